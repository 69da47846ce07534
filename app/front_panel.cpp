// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's front panel: a slider or a button for every register
// field, and the level bars.
#include "app/front_panel.h"

#include <QString>

#include "app/main_window.h"
#include "engine/manual_controls.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
using Box = FrontPanel::Box;
using Slider = FrontPanel::Slider;
using Mixer = FrontPanel::Mixer;
using Bottom = FrontPanel::Bottom;

// The five boxes around the register sliders; the two label lines stand at
// y 2 and 15, the values at y 95.
struct ChannelBox {
    ControlRow control;
    const char* title;
    int title_x;
    const char* heading;
    int heading_x;
};

const ChannelBox kChannelBoxes[] = {
    {{K::Panel, "VexaPanel2", "", {115, 104, 75, 113}}, "Channel A", 12, "Vol.     Freq.", 12},
    {{K::Panel, "VexaPanel3", "", {203, 104, 75, 113}}, "Channel B", 12, "Vol.     Freq.", 12},
    {{K::Panel, "VexaPanel4", "", {291, 104, 75, 113}}, "Channel C", 12, "Vol.     Freq.", 12},
    {{K::Panel, "VexaPanel5", "", {379, 104, 39, 113}}, "Noise", 6, "Freq.", 8},
    {{K::Panel, "VexaPanel6", "", {425, 104, 75, 113}}, "Envlope", 18, "Wave.Speed.", 5},
};
constexpr int kValueY = 95;

// The box's strip from the values down, all that a value's drawing touches.
QRect value_strip(const Panel* box) { return QRect(0, kValueY, box->width(), box->height() - kValueY); }

// A register slider: its box, what it writes where, and where its value
// stands below it.
struct RegisterSlider {
    ControlRow control;
    RegisterField field;
    unsigned reg;
    Box box;
    int digits;
    int text_x;
};

const RegisterSlider kSliders[] = {
    {{K::VerticalSlider, "slidebar1", "VexaPanel2", {10, 32, 14, 60}, {0, 15}},
     RegisterField::Volume, 8, Box::ChannelA, 2, 14},
    {{K::VerticalSlider, "slidebar2", "VexaPanel2", {44, 32, 14, 60}, {0, 4094}},
     RegisterField::TonePeriod, 0, Box::ChannelA, 4, 42},
    {{K::VerticalSlider, "slidebar3", "VexaPanel3", {10, 32, 14, 60}, {0, 15}},
     RegisterField::Volume, 9, Box::ChannelB, 2, 14},
    {{K::VerticalSlider, "Slidebar4", "VexaPanel3", {44, 32, 14, 60}, {0, 4094}},
     RegisterField::TonePeriod, 2, Box::ChannelB, 4, 42},
    {{K::VerticalSlider, "slidebar5", "VexaPanel4", {10, 32, 14, 60}, {0, 15}},
     RegisterField::Volume, 10, Box::ChannelC, 2, 14},
    {{K::VerticalSlider, "slidebar6", "VexaPanel4", {44, 32, 14, 60}, {0, 4094}},
     RegisterField::TonePeriod, 4, Box::ChannelC, 4, 42},
    {{K::VerticalSlider, "slidebar7", "VexaPanel5", {8, 32, 14, 60}, {0, 31}},
     RegisterField::NoisePeriod, 6, Box::Noise, 2, 13},
    {{K::VerticalSlider, "slidebar8", "VexaPanel6", {10, 32, 14, 60}, {0, 15}},
     RegisterField::EnvelopeShape, 13, Box::Envelope, 2, 14},
    {{K::VerticalSlider, "slidebar9", "VexaPanel6", {44, 32, 14, 60}, {0, 65535}},
     RegisterField::EnvelopePeriod, 11, Box::Envelope, 5, 40},
};

// A mixer or envelope button and the bit it flips. SpeedButton1 ..
// SpeedButton9 in the order of their names; on screen they run tone, noise,
// envelope for channel A, then B, then C. Each latches on its own.
struct MixerButton {
    ControlRow control;
    unsigned reg;
    uint8_t bit;
};

constexpr Latch own_latch(int group) { return {group, true, false}; }

const MixerButton kMixer[] = {
    {{K::LatchButton, "SpeedButton1", "", {107, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Tone, own_latch(100)}, 7, 0x01},
    {{K::LatchButton, "SpeedButton2", "", {136, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Noise, own_latch(101)}, 7, 0x08},
    {{K::LatchButton, "SpeedButton3", "", {198, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Tone, own_latch(102)}, 7, 0x02},
    {{K::LatchButton, "SpeedButton4", "", {227, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Noise, own_latch(103)}, 7, 0x10},
    {{K::LatchButton, "SpeedButton5", "", {289, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Tone, own_latch(104)}, 7, 0x04},
    {{K::LatchButton, "SpeedButton6", "", {318, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Noise, own_latch(105)}, 7, 0x20},
    {{K::LatchButton, "SpeedButton7", "", {165, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Envelope, own_latch(106)}, 8, 0x10},
    {{K::LatchButton, "SpeedButton8", "", {256, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Envelope, own_latch(107)}, 9, 0x10},
    {{K::LatchButton, "SpeedButton9", "", {347, 4, 28, 17}, {}, nullptr, nullptr, Glyph::Envelope, own_latch(108)}, 10, 0x10},
};

// "Restart Env." and the level bars below the boxes.
const ControlRow kBottomRow[] = {
    {K::Button, "SpeedButton10", "", {423, 4, 84, 17}, {}, "Restart Env.", nullptr, Glyph::Restart},
    {K::Panel, "Panel33", "", {115, 222, 386, 17}},
    {K::LevelBar, "ProgressBar1", "Panel33", {2, 2, 74, 13}, {0, 15}},
    {K::LevelBar, "ProgressBar2", "Panel33", {88, 2, 74, 13}, {0, 15}},
    {K::LevelBar, "ProgressBar3", "Panel33", {176, 2, 74, 13}, {0, 15}},
    {K::LevelBar, "ProgressBar4", "Panel33", {264, 2, 120, 13}, {0, 47}},
};

}  // namespace

FrontPanel::FrontPanel(MainWindow& window) : window_(window)
{
    QWidget* client = window.client();
    boxes_ = build_rows<Box>(client, kChannelBoxes);
    for (int i = 0; i < RowControls<Box>::size(); ++i) {
        const Box box = static_cast<Box>(i);
        boxes_.get<Panel>(box)->OnPaint = [this, box](Panel*) { draw_channel_labels(box); };
    }
    sliders_ = build_rows<Slider>(client, kSliders,
                                  {.changed = [this](Slider row, int value) { on_register_slider(row, value); }});
    mixer_ = build_rows<Mixer>(client, kMixer, {.clicked = [this](Mixer row) { on_mixer_button(row); }});
    bottom_ = build_rows<Bottom>(client, kBottomRow,
                                 {.clicked = [this](Bottom) { restart_envelope(window_.engine()); }});
}

ProgressBar* FrontPanel::level_bar(int index) const
{
    return bottom_.get<ProgressBar>(static_cast<Bottom>(static_cast<int>(Bottom::LevelA) + index));
}

void FrontPanel::draw_channel_labels(Box box)
{
    const ChannelBox& b = kChannelBoxes[static_cast<int>(box)];
    CanvasPainter c(boxes_.get<Panel>(box));
    text_out(c, b.title_x, 2, QString::fromLatin1(b.title));
    text_out(c, b.heading_x, 15, QString::fromLatin1(b.heading));
}

void FrontPanel::on_register_slider(Slider row, int value)
{
    const RegisterSlider& s = kSliders[static_cast<int>(row)];
    auto draw = [&](int shown) {
        // Unseen, the next tick that can be seen draws it.
        Panel* box = boxes_.get<Panel>(s.box);
        if (!on_screen(box)) return;
        CanvasPainter c(box, value_strip(box));
        text_out(c, s.text_x, kValueY, zero_padded(shown, s.digits));
    };
    // The shape is written before its text is drawn; the others after.
    if (s.field != RegisterField::EnvelopeShape) draw(s.field == RegisterField::NoisePeriod ? value & 0x1F : value);
    set_register_field(window_.engine(), s.field, s.reg, value);
    if (s.field == RegisterField::EnvelopeShape) draw(value);
}

void FrontPanel::on_mixer_button(Mixer row)
{
    const MixerButton& b = kMixer[static_cast<int>(row)];
    toggle_register_bit(window_.engine(), b.reg, b.bit);
}

void FrontPanel::refresh(const DisplaySnapshot& s, bool tick)
{
    if (!tick) return;
    if (display_off_) draw_register_texts({});
    else read_back(s);
}

void FrontPanel::read_back(const DisplaySnapshot& s)
{
    const uint8_t* r = s.registers;
    const int slider_values[RowControls<Slider>::size()] = {
        r[8] & 15, r[1] * 256 + r[0], r[9] & 15, r[3] * 256 + r[2], r[10] & 15, r[5] * 256 + r[4],
        r[6] & 0x1F, r[13] & 15, r[12] * 256 + r[11],
    };
    for (int i = 0; i < RowControls<Slider>::size(); ++i)
        sliders_.get<TrackBar>(static_cast<Slider>(i))->setPosition(slider_values[i]);
    // The texts follow the chip even where a slider did not move. Tone
    // periods above 4094 are clamped by their sliders; their text shows the
    // period as the chip holds it.
    draw_register_texts({{
        {r[8] & 15, (r[1] * 256 + r[0]) & 0xFFF},
        {r[9] & 15, (r[3] * 256 + r[2]) & 0xFFF},
        {r[10] & 15, (r[5] * 256 + r[4]) & 0xFFF},
        {r[6] & 0x1F, 0},
        {r[13] & 15, r[12] * 256 + r[11]},
    }});
    for (int i = 0; i < RowControls<Mixer>::size(); ++i) {
        const MixerButton& b = kMixer[i];
        const bool bit_set = (r[b.reg] & b.bit) != 0;
        // Tone and noise buttons are down while their channel sounds (bit
        // clear); envelope buttons while the channel follows the envelope.
        mixer_.get<SpeedButton>(static_cast<Mixer>(i))->setDown(b.reg == 7 ? !bit_set : bit_set);
    }
    for (int c = 0; c < 3; ++c) level_bar(c)->setPosition(r[8 + c]);
    level_bar(3)->setPosition((r[8] & 15) + (r[9] & 15) + (r[10] & 15));
}

void FrontPanel::draw_register_texts(const RegisterTexts& values)
{
    // Per panel: where the two numbers stand and their digits (none: no
    // second number).
    struct TextPlace {
        int x, digits;
    };
    static constexpr TextPlace kPlaces[5][2] = {
        {{14, 2}, {42, 4}}, {{14, 2}, {42, 4}}, {{14, 2}, {42, 4}}, {{13, 2}, {0, 0}}, {{14, 2}, {40, 5}},
    };
    for (size_t p = 0; p < values.size(); ++p) {
        Panel* panel = boxes_.get<Panel>(static_cast<Box>(p));
        // Drawn only where it can be seen and has changed.
        if (!on_screen(panel) || !texts_drawn_[p].changed(panel, values[p])) continue;
        CanvasPainter c(panel, value_strip(panel));
        for (size_t k = 0; k < 2; ++k)
            if (kPlaces[p][k].digits)
                text_out(c, kPlaces[p][k].x, kValueY, zero_padded(values[p][k], kPlaces[p][k].digits));
    }
}

void FrontPanel::display_faded_out()
{
    display_off_ = true;
    for (int i = 0; i < 4; ++i) level_bar(i)->setPosition(0);
    for (int i = 0; i < RowControls<Slider>::size(); ++i) {
        TrackBar* s = sliders_.get<TrackBar>(static_cast<Slider>(i));
        s->setPosition(0);
        s->setEnabled(false);
    }
    for (int i = 0; i < RowControls<Mixer>::size(); ++i) mixer_.get<SpeedButton>(static_cast<Mixer>(i))->setDown(false);
}

void FrontPanel::display_coming_back()
{
    display_off_ = false;
    for (int i = 0; i < RowControls<Slider>::size(); ++i)
        sliders_.get<TrackBar>(static_cast<Slider>(i))->setEnabled(true);
}

}  // namespace korvel::ui
