// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument list: ten instruments (five in the compact layout) around
// the current one, its scroll bar over 1..254, and the name field of the
// current instrument. A click on a row makes that instrument current without
// scrolling; the scroll bar scrolls the list under the highlight. While the
// name field has the focus the score keyboard rests; Enter stores the name,
// Esc puts the stored one back, and both hand the focus to the score.
//
// Threading: window thread only; changes go through tracker/commands/instrument_commands.h.

#include <QObject>

#include "tracker/tracker_view.h"
#include "tracker/window/tracker_panel_group.h"
#include "ui/layout.h"

class QMouseEvent;
class QScrollBar;

namespace korvel::ui {

class ListPanel;
class NameEdit;
class Panel;
class TrackerWindow;

// Colours of the list's rows.
namespace list_colour {
inline const QColor kCurrent(255, 0, 0);
inline const QColor kCurrentCopying(0, 128, 0);
inline const QColor kCurrentText(255, 255, 0);
inline const QColor kOddText(0, 255, 0);
inline const QColor kEven(14, 14, 14);
inline const QColor kEvenText(0, 153, 0);
}  // namespace list_colour

class InstrumentList : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit InstrumentList(TrackerWindow& window);

    static constexpr int kRowHeight = 14;
    static constexpr int kFirstRowY = 6;   // in the inner panel
    static constexpr int kMaxNameLength = 31;

    ListPanel* rows_panel() const { return rows_panel_; }
    QScrollBar* scroll_bar() const { return scroll_bar_; }
    NameEdit* name_field() const { return name_field_; }

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void on_press(QMouseEvent* e);
    void on_scroll(int value);
    void show_name();
    void paint_frame(Panel* p);
    void paint_rows(Panel* p);
    // A row's background and text colour.
    void row_colours(int k, QColor& background, QColor& text) const;

    enum class Row;   // of the layout table
    TrackerWindow& window_;
    RowControls<Row> controls_;
    Panel* frame_ = nullptr;
    ListPanel* rows_panel_ = nullptr;
    QScrollBar* scroll_bar_ = nullptr;
    NameEdit* name_field_ = nullptr;
    bool refreshing_ = false;
    bool drawn_ = false;
    // What the list shows now.
    int list_shown_instrument_ = -1;
    int current_ = 1;
    int list_row_ = 5;
    int list_rows_ = kInstrumentListRows;
    bool copy_mode_ = false;
    int dim_level_ = 2;
    InstrumentListRow rows_[kInstrumentListRows] = {};
    NameField name_;
};

}  // namespace korvel::ui
