// TForm1's front panel: a slider or a button for every register field.
#include <QString>

#include "app/controls.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/vexa_panel.h"

namespace korvel::ui {

namespace {

struct ChannelPanelRow {
    const char* name;
    int x, y, w, h;
    const char* title;
    int title_x;
    const char* heading;
    int heading_x;
};

// The five boxes around the register sliders; the two label lines stand at
// y 2 and 15, the values at y 95.
const ChannelPanelRow kChannelPanels[] = {
    {"VexaPanel2", 115, 104, 75, 113, "Channel A", 12, "Vol.     Freq.", 12},
    {"VexaPanel3", 203, 104, 75, 113, "Channel B", 12, "Vol.     Freq.", 12},
    {"VexaPanel4", 291, 104, 75, 113, "Channel C", 12, "Vol.     Freq.", 12},
    {"VexaPanel5", 379, 104, 39, 113, "Noise", 6, "Freq.", 8},
    {"VexaPanel6", 425, 104, 75, 113, "Envlope", 18, "Wave.Speed.", 5},
};
constexpr int kValueY = 95;

enum class Rule {
    Volume,          // register := (its value AND 0x10) OR value
    TonePeriod,      // low byte to `reg`, value shifted right by 8 to reg + 1
    Noise,           // register 6 := value AND 0x1F
    Shape,           // register 13 := value, written before the text is drawn
    EnvelopePeriod,  // register 11 := low byte, then register 12 := high byte
};

struct SliderRow {
    const char* name;
    int panel;   // index into kChannelPanels
    int x;       // the sliders stand at y 32, 14 x 60
    int max;
    int digits;
    int text_x;
    Rule rule;
    int reg;
};

const SliderRow kSliders[] = {
    {"slidebar1", 0, 10, 15, 2, 14, Rule::Volume, 8},
    {"slidebar2", 0, 44, 4094, 4, 42, Rule::TonePeriod, 0},
    {"slidebar3", 1, 10, 15, 2, 14, Rule::Volume, 9},
    {"Slidebar4", 1, 44, 4094, 4, 42, Rule::TonePeriod, 2},
    {"slidebar5", 2, 10, 15, 2, 14, Rule::Volume, 10},
    {"slidebar6", 2, 44, 4094, 4, 42, Rule::TonePeriod, 4},
    {"slidebar7", 3, 8, 31, 2, 13, Rule::Noise, 6},
    {"slidebar8", 4, 10, 15, 2, 14, Rule::Shape, 13},
    {"slidebar9", 4, 44, 65535, 5, 40, Rule::EnvelopePeriod, 11},
};

struct MixerRow {
    const char* name;
    int x;   // at y 4, 28 x 17
    Glyph glyph;
    int reg;
    uint8_t bit;
};

// SpeedButton1 .. SpeedButton9 in the order of their names; on screen they
// run tone, noise, envelope for channel A, then B, then C.
const MixerRow kMixer[] = {
    {"SpeedButton1", 107, Glyph::Tone, 7, 0x01},      {"SpeedButton2", 136, Glyph::Noise, 7, 0x08},
    {"SpeedButton3", 198, Glyph::Tone, 7, 0x02},      {"SpeedButton4", 227, Glyph::Noise, 7, 0x10},
    {"SpeedButton5", 289, Glyph::Tone, 7, 0x04},      {"SpeedButton6", 318, Glyph::Noise, 7, 0x20},
    {"SpeedButton7", 165, Glyph::Envelope, 8, 0x10},  {"SpeedButton8", 256, Glyph::Envelope, 9, 0x10},
    {"SpeedButton9", 347, Glyph::Envelope, 10, 0x10},
};

struct LevelRow {
    const char* name;
    int x, w, max;   // in Panel33 at y 2, 13 high
};

const LevelRow kLevels[] = {
    {"ProgressBar1", 2, 74, 15},
    {"ProgressBar2", 88, 74, 15},
    {"ProgressBar3", 176, 74, 15},
    {"ProgressBar4", 264, 120, 47},
};

}  // namespace

template <typename F> void TForm1::write_chip(F write)
{
    std::lock_guard lock(engine_.mutex);
    if (engine_.chip.playing != 1) write(engine_.chip);
}

void TForm1::build_front_panel(QWidget* client)
{
    for (size_t i = 0; i < channel_panels_.size(); ++i) {
        const ChannelPanelRow& row = kChannelPanels[i];
        auto* p = new TVexaPanel(client);
        p->setObjectName(QString::fromLatin1(row.name));
        p->setGeometry(row.x, row.y, row.w, row.h);
        p->OnPaint = [this](TVexaPanel* panel) { draw_register_labels(panel); };
        channel_panels_[i] = p;
    }
    for (size_t i = 0; i < register_sliders_.size(); ++i) {
        const SliderRow& row = kSliders[i];
        auto* s = new TrackBar(Qt::Vertical, channel_panels_[row.panel]);
        s->setObjectName(QString::fromLatin1(row.name));
        s->setGeometry(row.x, 32, 14, 60);
        s->setRange(0, row.max);
        s->OnChange = [this, i] { register_slider_changed(static_cast<int>(i)); };
        register_sliders_[i] = s;
    }
    for (size_t i = 0; i < mixer_buttons_.size(); ++i) {
        const MixerRow& row = kMixer[i];
        auto* b = new SpeedButton(row.glyph, 100 + static_cast<int>(i), true, client);
        b->setObjectName(QString::fromLatin1(row.name));
        b->setGeometry(row.x, 4, 28, 17);
        b->OnClick = [this, i] { mixer_button_clicked(static_cast<int>(i)); };
        mixer_buttons_[i] = b;
    }
    SpeedButton10 = new SpeedButton(Glyph::Restart, 0, false, client);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setGeometry(423, 4, 84, 17);
    SpeedButton10->setCaption(QStringLiteral("Restart Env."));
    SpeedButton10->OnClick = [this] { SpeedButton10Click(); };

    Panel33 = new TVexaPanel(client);
    Panel33->setObjectName(QStringLiteral("Panel33"));
    Panel33->setGeometry(115, 222, 386, 17);
    for (size_t i = 0; i < level_bars_.size(); ++i) {
        const LevelRow& row = kLevels[i];
        auto* bar = new ProgressBar(0, row.max, Panel33);
        bar->setObjectName(QString::fromLatin1(row.name));
        bar->setGeometry(row.x, 2, row.w, 13);
        level_bars_[i] = bar;
    }
}

void TForm1::draw_register_labels(TVexaPanel* p)
{
    for (const ChannelPanelRow& row : kChannelPanels) {
        if (p->objectName() != QLatin1String(row.name)) continue;
        CanvasPainter c(p);
        text_out(c, row.title_x, 2, QString::fromLatin1(row.title));
        text_out(c, row.heading_x, 15, QString::fromLatin1(row.heading));
    }
}

void TForm1::register_slider_changed(int index)
{
    const SliderRow& row = kSliders[index];
    const int value = register_sliders_[index]->Position();
    TVexaPanel* panel = channel_panels_[row.panel];
    auto draw = [&](int shown) {
        CanvasPainter c(panel);
        text_out(c, row.text_x, kValueY, zero_padded(shown, row.digits));
    };
    switch (row.rule) {
    case Rule::Volume:
        draw(value);
        write_chip([&](Chip& chip) {
            chip.select_register(row.reg);
            const uint8_t envelope_bit = chip.read_register() & 0x10;
            chip.write(row.reg, static_cast<uint8_t>(envelope_bit | value));
        });
        break;
    case Rule::TonePeriod:
        draw(value);
        write_chip([&](Chip& chip) {
            chip.write(row.reg, static_cast<uint8_t>(value & 0xFF));
            chip.write(row.reg + 1, static_cast<uint8_t>(value >> 8));
        });
        break;
    case Rule::Noise:
        draw(value & 0x1F);
        write_chip([&](Chip& chip) { chip.write(6, static_cast<uint8_t>(value & 0x1F)); });
        break;
    case Rule::Shape:
        write_chip([&](Chip& chip) { chip.write(13, static_cast<uint8_t>(value)); });
        draw(value);
        break;
    case Rule::EnvelopePeriod:
        draw(value);
        write_chip([&](Chip& chip) {
            chip.write(11, static_cast<uint8_t>(value & 0xFF));
            chip.write(12, static_cast<uint8_t>(value >> 8));
        });
        break;
    }
}

void TForm1::mixer_button_clicked(int index)
{
    const MixerRow& row = kMixer[index];
    write_chip([&](Chip& chip) {
        chip.select_register(row.reg);
        const uint8_t v = chip.read_register();
        chip.write(row.reg, static_cast<uint8_t>(v ^ row.bit));
    });
}

void TForm1::SpeedButton10Click()
{
    write_chip([](Chip& chip) {
        chip.select_register(13);
        chip.write_register(chip.read_register());
    });
}

void TForm1::read_back()
{
    const int32_t* r = register_display_;
    const int slider_values[9] = {
        r[8] & 15, r[1] * 256 + r[0], r[9] & 15, r[3] * 256 + r[2], r[10] & 15, r[5] * 256 + r[4],
        r[6] & 0x1F, r[13] & 15, r[12] * 256 + r[11],
    };
    for (int i = 0; i < 9; ++i) register_sliders_[i]->setPosition(slider_values[i]);
    // The texts follow the chip even where a slider did not move. Tone
    // periods above 4094 are clamped by their sliders; their text shows the
    // period as the chip holds it.
    for (int channel = 0; channel < 3; ++channel) {
        CanvasPainter c(channel_panels_[channel]);
        text_out(c, 14, kValueY, zero_padded(r[8 + channel] & 15, 2));
        text_out(c, 42, kValueY, zero_padded((r[2 * channel + 1] * 256 + r[2 * channel]) & 0xFFF, 4));
    }
    {
        CanvasPainter c(channel_panels_[3]);
        text_out(c, 13, kValueY, zero_padded(r[6] & 0x1F, 2));
    }
    {
        CanvasPainter c(channel_panels_[4]);
        text_out(c, 14, kValueY, zero_padded(r[13] & 15, 2));
        text_out(c, 40, kValueY, zero_padded(r[12] * 256 + r[11], 5));
    }
    for (int i = 0; i < 9; ++i) {
        const MixerRow& row = kMixer[i];
        const bool bit_set = (r[row.reg] & row.bit) != 0;
        // Tone and noise buttons are down while their channel sounds (bit
        // clear); envelope buttons while the channel follows the envelope.
        mixer_buttons_[i]->setDown(row.reg == 7 ? !bit_set : bit_set);
    }
    for (int c = 0; c < 3; ++c) level_bars_[c]->setPosition(r[8 + c]);
    level_bars_[3]->setPosition((r[8] & 15) + (r[9] & 15) + (r[10] & 15));
}

void TForm1::draw_zeros()
{
    for (int channel = 0; channel < 3; ++channel) {
        CanvasPainter c(channel_panels_[channel]);
        text_out(c, 42, kValueY, QStringLiteral("0000"));
        text_out(c, 14, kValueY, QStringLiteral("00"));
    }
    {
        CanvasPainter c(channel_panels_[3]);
        text_out(c, 13, kValueY, QStringLiteral("00"));
    }
    CanvasPainter c(channel_panels_[4]);
    text_out(c, 40, kValueY, QStringLiteral("00000"));
    text_out(c, 14, kValueY, QStringLiteral("00"));
}

}  // namespace korvel::ui
