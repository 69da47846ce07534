// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's front panel: a slider for every level and period of
// the chip with its value below it, a button for every mixer and envelope
// bit, "Restart Env." and the level bars. At each display tick the
// controls follow the chip's registers; the display switch's fade stops
// them (sliders at 0 and disabled, buttons up, texts at zero).

#include <array>

#include "app/main_panel_group.h"
#include "ui/panel.h"

namespace korvel::ui {

class MainWindow;
class ProgressBar;

class FrontPanel : public MainPanelGroup {
public:
    // The rows of its four layout tables: the boxes around the sliders, the
    // sliders, the mixer and envelope buttons, and the bottom row.
    enum class Box { ChannelA, ChannelB, ChannelC, Noise, Envelope, Count };
    enum class Slider {
        VolumeA, ToneA, VolumeB, ToneB, VolumeC, ToneC, NoisePeriod, EnvelopeShape, EnvelopePeriod,
        Count
    };
    enum class Mixer { ToneA, NoiseA, ToneB, NoiseB, ToneC, NoiseC, EnvelopeA, EnvelopeB, EnvelopeC, Count };
    enum class Bottom { RestartEnvelope, LevelBox, LevelA, LevelB, LevelC, LevelSum, Count };

    explicit FrontPanel(MainWindow& window);

    // The level bars: channels A, B, C, then their sum.
    ProgressBar* level_bar(int index) const;

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;
    void display_faded_out() override;
    void display_coming_back() override;

private:
    void on_register_slider(Slider row, int value);
    void on_mixer_button(Mixer row);
    void draw_channel_labels(Box box);
    void read_back(const DisplaySnapshot& snapshot);
    // The numbers of the five register panels (two each: a level or
    // divider, and a period); all 0 show zeros.
    using RegisterTexts = std::array<std::array<int, 2>, 5>;
    void draw_register_texts(const RegisterTexts& values);

    MainWindow& window_;
    RowControls<Box> boxes_;
    RowControls<Slider> sliders_;
    RowControls<Mixer> mixer_;
    RowControls<Bottom> bottom_;
    bool display_off_ = false;
    // What the value texts last drew (they draw only what changed).
    std::array<DrawnValues, 5> texts_drawn_;
};

}  // namespace korvel::ui
