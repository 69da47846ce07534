// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's oscilloscope and the fade of "Update Display".
#include "app/oscilloscope.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "app/main_window.h"
#include "ui/controls.h"
#include "ui/look.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
using Row = Oscilloscope::Row;

const ControlRow kLayout[] = {
    {K::Panel, "VexaPanel7", "", {8, 96, 89, 17}},
    {K::Panel, "VexaPanel1", "", {106, 25, 402, 75}},
    {K::LatchButton, "SpeedButton19", "VexaPanel7", {78, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {2, true, true}},
};

QColor green(int level) { return QColor(0, std::clamp(level, 0, 255), 0); }

}  // namespace

Oscilloscope::Oscilloscope(MainWindow& window) : window_(window)
{
    fade_timer_ = new QTimer(&window);
    fade_timer_->setInterval(20);
    QObject::connect(fade_timer_, &QTimer::timeout, &window, [this] { on_fade_tick(); });
    RowEvents<Row> events;
    events.clicked = [this](Row) { on_display_switch(); };
    controls_ = build_rows<Row>(window.client(), kLayout, events);
    controls_.get<Panel>(Row::SwitchBox)->OnPaint = [](Panel* p) {
        CanvasPainter c(p);
        text_out(c, 4, 2, QStringLiteral("Update Display"));
    };
}

void Oscilloscope::refresh(const DisplaySnapshot& s, bool tick)
{
    if (tick && !display_off_) draw(s);
}

void Oscilloscope::draw(const DisplaySnapshot& s)
{
    Panel* screen_panel = controls_.get<Panel>(Row::Screen);
    const int h = screen_panel->height() - 4;
    const int mid = h / 2 + 2;
    const int n = s.frame_samples;
    const int16_t* frame = s.frame;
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
    if (!on_screen(screen_panel) || !drawn_.changed(screen_panel, picture)) return;
    const QRect screen(QPoint(2, 2), QPoint(399, h + 1));
    CanvasPainter c(screen_panel, screen);
    if (c.worldTransform().isIdentity() && screen_panel->Canvas().devicePixelRatio() == 1.0) {
        // The black screen with its grid changes only with the grid's
        // colour (the fade of "Update Display") and the box's size: it is
        // drawn once into a picture of its own and copied from there.
        const QSize size = screen_panel->Canvas().size();
        if (grid_.size() != size || grid_colour_drawn_ != grid_colour_) {
            grid_ = QImage(size, QImage::Format_RGB32);
            grid_.fill(kBlack);
            grid_colour_drawn_ = grid_colour_;
            QPainter g(&grid_);
            draw_grid(g, screen, h);
        }
        c.drawImage(screen.topLeft(), grid_, screen);
    } else {
        c.fillRect(screen, kBlack);
        draw_grid(c, screen, h);
    }
    // A loud frame swings past the screen: what lies outside it is never
    // cleared, so nothing is drawn there.
    c.setClipRect(screen);
    c.setPen(green(trace_colour_));
    draw_trace(c, trace, 394);
}

void Oscilloscope::draw_grid(QPainter& p, const QRect& screen, int h) const
{
    p.setClipRect(screen);
    p.setPen(green(grid_colour_));
    for (int k = 1; k <= 8; ++k) {
        const int y = (h / 8) * k + 5;
        p.drawLine(2, y, 399, y);
    }
    for (int k = 0; k <= 36; ++k) {
        const int x = 11 * k + 2;
        p.drawLine(x, 2, x, h);
    }
}

void Oscilloscope::on_display_switch()
{
    switch_off_ = !controls_.get<SpeedButton>(Row::Switch)->Down();
    fade_timer_->start();
}

void Oscilloscope::stop_fade() { fade_timer_->stop(); }

void Oscilloscope::on_fade_tick()
{
    if (switch_off_) {
        grid_colour_ -= 17;
        trace_colour_ -= 51;
        fade_steps_ -= 1;
        if (fade_steps_ > 0) return;
        fade_timer_->stop();
        display_off_ = true;
        window_.displays_faded_out();
        return;
    }
    if (fade_steps_ >= 6) {   // already fully on: a switch flipped twice within one tick
        fade_timer_->stop();
        return;
    }
    display_off_ = false;
    window_.displays_coming_back();
    grid_colour_ += 17;
    trace_colour_ += 51;
    fade_steps_ += 1;
    if (fade_steps_ >= 6) fade_timer_->stop();
}

}  // namespace korvel::ui
