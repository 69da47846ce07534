// SPDX-License-Identifier: GPL-3.0-or-later
// Level bars, spectrum analyser and the diagnostic panel.
#include "tracker/window/meters.h"

#include <algorithm>

#include "tracker/window/tracker_window.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "ui/zoom.h"

namespace korvel::ui {

namespace {

using K = ControlKind;

}  // namespace

enum class Meters::Row { LevelA, LevelB, LevelC, Spectrum, Diagnostic, Count };

namespace {

const ControlRow kLayout[] = {
    {K::VerticalLevelBar, "ProgressBar1", "", {92, 521, 16, 44}, {0, 15}},
    {K::VerticalLevelBar, "ProgressBar2", "", {196, 521, 16, 44}, {0, 15}},
    {K::VerticalLevelBar, "ProgressBar3", "", {300, 521, 16, 44}, {0, 15}},
    {K::Panel, "VexaPanel6", "", {408, 460, 214, 100}},
    {K::Panel, "VexaPanel30", "", {8, 590, 332, 129}},
};

constexpr int kBarsTop = 20;
constexpr int kBarWidth = 7;

}  // namespace

Meters::Meters(TrackerWindow& window)
{
    controls_ = build_rows<Row>(window.client(), kLayout);
    level_bars_ = {controls_.get<ProgressBar>(Row::LevelA), controls_.get<ProgressBar>(Row::LevelB),
                   controls_.get<ProgressBar>(Row::LevelC)};
    spectrum_panel_ = controls_.get<Panel>(Row::Spectrum);
    diagnostic_ = controls_.get<Panel>(Row::Diagnostic);
    // The handler paints just the title. The bars come from draw_spectrum, which refresh calls at
    // a tick once spectrum_drawn_ reports a change.
    spectrum_panel_->OnPaint = [this](Panel* p) {
        CanvasPainter c(p);
        c.setPen(kBrightGreen);
        title_out(c, layout_size(p).width(), 3, QStringLiteral("Spectrum Analyzer"));
    };
}

void Meters::refresh(const DisplaySnapshot& s, bool tick)
{
    const uint8_t* r = s.registers;
    // Registers 8 to 10 are held to 15, the top of the bars' range in kLayout, so a register value
    // of 16 shows as a full bar.
    for (int c = 0; c < 3; ++c) level_bars_[static_cast<size_t>(c)]->setPosition(std::min<int>(r[8 + c], 15));
    // Register 1 is the high byte and register 0 the low one: 1 and 44 give 300. The largest
    // result, 65535, sets the padding of five below, which makes a short number cover the digits
    // of a longer one.
    const int diagnostic[2] = {r[1] * 256 + r[0], s.tracker.wave_player_byte};
    if (diagnostic_drawn_.changed(diagnostic_, diagnostic)) {
        CanvasPainter c(diagnostic_);
        c.setPen(kBrightGreen);
        text_out(c, 8, 8, QString::number(r[1] * 256 + r[0]).leftJustified(5, QLatin1Char(' ')));
        text_out(c, 8, 22, QString::number(s.tracker.wave_player_byte) + QStringLiteral("    "));
    }
    // A redraw after a command ends here, so the spectrum's state moves on with the 20 ms tick
    // alone and not with the user's keys.
    if (!tick) return;
    shown_ = spectrum_.refresh(s.registers);
    if (spectrum_drawn_.changed(spectrum_panel_, shown_)) draw_spectrum();
}

void Meters::draw_spectrum()
{
    CanvasPainter c(spectrum_panel_);
    const int h = layout_size(spectrum_panel_).height() - 8;
    // Bars 7 pixels wide on a pitch of 8, so that a column of black stays
    // between two bars; the right and bottom edges are not filled.
    for (int b = 1; b <= kSpectrumBands; ++b) {
        const int height = shown_[static_cast<size_t>(b - 1)];
        const int x = 8 * b + 4;
        // With h = 92 and a band height of 10, top is 81: black fills y 20 to 80 and green y 81 to
        // 91. The extra 1 leaves a band of height 0 with one green line. Painting both parts of
        // the column erases a falling bar without clearing the title above y 20.
        const int top = h - height - 1;
        c.fillRect(QRect(x, kBarsTop, kBarWidth, top - kBarsTop), kBlack);
        c.fillRect(QRect(x, top, kBarWidth, h - top), kBrightGreen);
    }
}

void Meters::key_handled(const tracker::KeyResult& r)
{
    // An empty value means that the key has nothing for this column. The number goes to y 70,
    // clear of the two lines that refresh keeps at y 8 and 22, and does not pass through
    // diagnostic_drawn_.
    if (!r.diagnostic_column) return;
    CanvasPainter c(diagnostic_);
    c.setPen(kBrightGreen);
    text_out(c, 10, 70, QString::number(*r.diagnostic_column).leftJustified(2, QLatin1Char(' ')));
}

void Meters::display_faded_out()
{
    for (ProgressBar* bar : level_bars_) bar->setPosition(0);
}

}  // namespace korvel::ui
