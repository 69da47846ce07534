// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Editor functions": the four mode switches (score edit, instrument edit,
// score follow, instrument follow), the block button, and the -/+ pairs of
// bar size, key jump, octave and sound speed, each with its value beside
// its label.

#include <QObject>
#include <QString>

#include "tracker/window/tracker_panel_group.h"
#include "ui/layout.h"
#include "ui/panel.h"

namespace korvel::ui {

class Panel;
class SpeedButton;
class TrackerWindow;

class EditorFunctions : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit EditorFunctions(TrackerWindow& window);

    static constexpr int kLabelX = 8;
    static constexpr int kValueX = 110;
    static constexpr int kSpeedValueX = 108;
    // The top of the label row of row `k` (0 "Score Edit" .. 8 "Sound Speed").
    static int row_y(int k);
    // The value text row `k` shows for `view`.
    static QString value_text(int k, const TrackerView& view);
    Panel* panel() const { return panel_; }

    // "Instrument Edit": the window's size follows.
    void on_instrument_edit();

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;

private:
    enum class Row;   // of the layout table
    void draw_labels();

    TrackerWindow& window_;
    RowControls<Row> controls_;
    Panel* panel_ = nullptr;
    SpeedButton* mode_buttons_[4] = {};
    DrawnValues values_drawn_;   // what the last refresh drew
};

}  // namespace korvel::ui
