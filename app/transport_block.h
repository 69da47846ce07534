// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's block of the main window's left column: previous, stop,
// next, play and pause, the seek bar, the position and length texts with
// the remaining-time switch, and the format tag of the loaded score.

#include <QString>
#include <array>
#include <cstdint>

#include "app/main_panel_group.h"
#include "ui/panel.h"

namespace korvel::ui {

class MainWindow;

class TransportBlock : public MainPanelGroup {
public:
    // The rows of its layout table.
    enum class Row {
        TransportBox, TimeBox, FormatTag,
        RemainingTime, Previous, Stop, Next, Play, Pause, SeekBar,
        Count
    };

    explicit TransportBlock(MainWindow& window);

    // The buttons and the seek bar.
    void on_previous();
    void on_stop();
    void on_next();
    void on_play();
    void on_pause();
    void on_remaining_time();
    void on_seek_bar_moved(int position);

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;

private:
    // The length line is drawn again only when asked (it changes with the
    // score, not each frame).
    void draw_time_panel(bool with_length = true);

    MainWindow& window_;
    RowControls<Row> controls_;
    uint32_t shown_load_ = 0;
    bool syncing_ = false;   // the seek bar set from the engine: no command runs
    QString time_text_ = QStringLiteral("00:00:00");
    QString length_text_ = QStringLiteral("00:00:00");
    std::array<int, 4> shown_times_{-1, -1, -1, -1};   // position, length, remaining, rate of the texts
    // What the texts last drew (they draw only what changed).
    DrawnValues time_drawn_;
    DrawnValues length_drawn_;
};

}  // namespace korvel::ui
