// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's live displays: the display tick (texts, oscilloscope,
// read-back of the registers into the controls) and the fade of "Update
// Display".
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <array>

#include "app/main_window.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

QColor green(int level) { return QColor(0, std::clamp(level, 0, 255), 0); }

}  // namespace

void MainWindow::on_display_tick()
{
    display_timer_->stop();
    // What the player's loader thread had to say, shown here on the window thread.
    session_.deliver_messages();
    audio_.take_display_snapshot(snapshot_, true);
    apply_snapshot(true);
    if (!display_off_) {
        draw_oscilloscope();
        read_back();
    } else {
        draw_zeros();
    }
    if (!closing_) display_timer_->start();
}

void MainWindow::draw_oscilloscope()
{
    const int h = scope_->height() - 4;
    const int mid = h / 2 + 2;
    const int n = snapshot_.frame_samples;
    const int16_t* frame = snapshot_.frame;
    auto sample = [&](int index) { return n > 0 ? frame[std::min(index, n - 1)] / 704 : 0; };
    QPoint trace[394];
    trace[0] = QPoint(4, mid + sample(0));
    for (int j = 0; j <= 392; ++j) trace[j + 1] = QPoint(6 + j, mid + sample((2 * j * n + 393) / 786));
    // Drawn only where it can be seen and when the picture changes (a
    // silent chip draws the same flat line every tick).
    std::array<int, 396> picture;
    picture[0] = grid_colour_;
    picture[1] = trace_colour_;
    for (size_t i = 0; i < 394; ++i) picture[i + 2] = trace[i].y();
    if (!on_screen(scope_) || !scope_drawn_.changed(scope_, picture)) return;
    CanvasPainter c(scope_);
    const QRect screen(QPoint(2, 2), QPoint(399, h + 1));
    c.fillRect(screen, kBlack);
    // A loud frame swings past the screen: what lies outside it is never
    // cleared, so nothing is drawn there.
    c.setClipRect(screen);
    c.setPen(green(grid_colour_));
    for (int k = 1; k <= 8; ++k) {
        const int y = (h / 8) * k + 5;
        c.drawLine(2, y, 399, y);
    }
    for (int k = 0; k <= 36; ++k) {
        const int x = 11 * k + 2;
        c.drawLine(x, 2, x, h);
    }
    c.setPen(green(trace_colour_));
    c.drawPolyline(trace, 394);
}

void MainWindow::on_fade_tick()
{
    if (display_switch_off_) {
        grid_colour_ -= 17;
        trace_colour_ -= 51;
        fade_steps_ -= 1;
        if (fade_steps_ > 0) return;
        fade_timer_->stop();
        display_off_ = true;
        for (ProgressBar* bar : level_bars_) bar->setPosition(0);
        if (windows_.displays) windows_.displays->display_faded_out();
        for (int i = 0; i < slider_controls_.size(); ++i) {
            TrackBar* s = slider_controls_.get<TrackBar>(i);
            s->setPosition(0);
            s->setEnabled(false);
        }
        for (int i = 0; i < mixer_controls_.size(); ++i) mixer_controls_.get<SpeedButton>(i)->setDown(false);
        return;
    }
    if (fade_steps_ >= 6) {   // already fully on: a switch flipped twice within one tick
        fade_timer_->stop();
        return;
    }
    display_off_ = false;
    for (int i = 0; i < slider_controls_.size(); ++i) slider_controls_.get<TrackBar>(i)->setEnabled(true);
    grid_colour_ += 17;
    trace_colour_ += 51;
    fade_steps_ += 1;
    if (fade_steps_ >= 6) fade_timer_->stop();
}

}  // namespace korvel::ui
