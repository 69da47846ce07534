// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's oscilloscope: the frame rendered last, drawn at each
// display tick over its grid; and "Update Display", the switch that fades
// the grid and the trace out (then every live display stops) and back in.

#include <QImage>
#include <array>

#include "app/main_panel_group.h"
#include "ui/panel.h"

class QPainter;
class QRect;
class QTimer;

namespace korvel::ui {

class MainWindow;

class Oscilloscope : public MainPanelGroup {
public:
    // The rows of its layout table.
    enum class Row { SwitchBox, Screen, Switch, Count };

    explicit Oscilloscope(MainWindow& window);

    // "Update Display" pressed: the fade starts, out or in.
    void on_display_switch();
    // One step of the fade (every 20 ms while it runs).
    void on_fade_tick();
    void stop_fade();
    QTimer* fade_timer() const { return fade_timer_; }
    // The displays have faded out: the tick draws zeros, no trace.
    bool display_off() const { return display_off_; }

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;

private:
    void draw(const DisplaySnapshot& snapshot);
    // The grid on the screen `screen` of height h, clipped to it.
    void draw_grid(QPainter& p, const QRect& screen, int h) const;

    MainWindow& window_;
    RowControls<Row> controls_;
    QTimer* fade_timer_ = nullptr;
    bool switch_off_ = false;
    bool display_off_ = false;
    int grid_colour_ = 85;
    int trace_colour_ = 238;
    int fade_steps_ = 6;
    DrawnValues drawn_;   // what the screen last showed (it draws only what changed)
    QImage grid_;                // the screen with its grid, at the colour
    int grid_colour_drawn_ = -1;
};

}  // namespace korvel::ui
