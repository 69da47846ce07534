// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transport panel: rewind, play, stop, an idle button, fast forward
// while held, and the times "Score Position : " and "Score Length : ".

#include <QObject>
#include <QString>

#include "tracker/window/tracker_panel_group.h"
#include "ui/panel.h"

namespace korvel::ui {

class Panel;
class SpeedButton;
class TrackerWindow;

class TransportPanel : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit TransportPanel(TrackerWindow& window);

    // The rows of the two times, given by the panel's small toggle button.
    int position_row() const;
    int length_row() const;
    static constexpr int kValueX = 108;
    Panel* panel() const { return panel_; }
    const QString& position_text() const { return position_text_; }
    const QString& length_text() const { return length_text_; }

    // The buttons.
    void on_rewind();
    void on_play();
    void on_stop();

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;

private:
    enum class Row;   // of the layout table
    void draw_labels();

    TrackerWindow& window_;
    RowControls<Row> controls_;
    Panel* panel_ = nullptr;
    SpeedButton* row_marker_ = nullptr;
    SpeedButton* play_button_ = nullptr;
    SpeedButton* stop_button_ = nullptr;
    SpeedButton* idle_button_ = nullptr;
    QString position_text_, length_text_;
    DrawnValues times_drawn_;   // the line, frames a line and length the texts show
};

}  // namespace korvel::ui
