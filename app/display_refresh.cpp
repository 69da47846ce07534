// TForm1's live displays: the Timer1 tick (texts, oscilloscope, read-back of
// the registers into the controls) and the Timer2 fade of "Update Display".
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "app/controls.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/vexa_panel.h"

namespace korvel::ui {

namespace {

QColor green(int level) { return QColor(0, std::clamp(level, 0, 255), 0); }

}  // namespace

void TForm1::take_snapshot()
{
    std::lock_guard lock(engine_.mutex);
    Chip& chip = engine_.chip;
    for (int r = 0; r < 15; ++r) {
        chip.select_register(static_cast<unsigned>(r));
        register_display_[r] = chip.read_register();
    }
    // Only a rendered frame is shown, whatever rate the settings hold.
    const std::span<const int16_t> frame = audio_->last_frame();
    frame_samples_ = static_cast<int>(std::min<size_t>(frame.size(), kMaxSamplesPerFrame));
    std::copy_n(frame.begin(), frame_samples_, frame_);
    take_player_snapshot(true);
}

void TForm1::Timer1Timer()
{
    timer1_->stop();
    take_snapshot();
    apply_player_snapshot(true);
    if (windows_.displays && windows_.tracker && windows_.tracker->isVisible()) windows_.displays->refresh_tracker();
    if (!display_off_) {
        draw_oscilloscope();
        read_back();
    } else {
        draw_zeros();
    }
    if (!closing_) timer1_->start();
}

void TForm1::draw_oscilloscope()
{
    CanvasPainter c(VexaPanel1);
    const int h = VexaPanel1->height() - 4;
    const int mid = h / 2 + 2;
    c.fillRect(QRect(QPoint(2, 2), QPoint(399, h + 1)), kBlack);
    c.setPen(green(grid_colour_));
    for (int k = 1; k <= 8; ++k) {
        const int y = (h / 8) * k + 5;
        c.drawLine(2, y, 399, y);
    }
    for (int k = 0; k <= 36; ++k) {
        const int x = 11 * k + 2;
        c.drawLine(x, 2, x, h);
    }
    const int n = frame_samples_;
    auto sample = [&](int index) { return n > 0 ? frame_[std::min(index, n - 1)] / 704 : 0; };
    QPoint trace[394];
    trace[0] = QPoint(4, mid + sample(0));
    for (int j = 0; j <= 392; ++j) trace[j + 1] = QPoint(6 + j, mid + sample((2 * j * n + 393) / 786));
    c.setPen(green(trace_colour_));
    c.drawPolyline(trace, 394);
}

void TForm1::Timer2Timer()
{
    if (display_switch_off_) {
        grid_colour_ -= 17;
        trace_colour_ -= 51;
        fade_steps_ -= 1;
        if (fade_steps_ > 0) return;
        timer2_->stop();
        display_off_ = true;
        for (ProgressBar* bar : level_bars_) bar->setPosition(0);
        if (windows_.displays) windows_.displays->display_faded_out();
        for (TrackBar* s : register_sliders_) {
            s->setPosition(0);
            s->setEnabled(false);
        }
        for (SpeedButton* b : mixer_buttons_) b->setDown(false);
        return;
    }
    if (fade_steps_ >= 6) {   // already fully on: a switch flipped twice within one tick
        timer2_->stop();
        return;
    }
    display_off_ = false;
    for (TrackBar* s : register_sliders_) s->setEnabled(true);
    grid_colour_ += 17;
    trace_colour_ += 51;
    fade_steps_ += 1;
    if (fade_steps_ >= 6) timer2_->stop();
}

}  // namespace korvel::ui
