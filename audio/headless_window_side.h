#pragma once
// The window side of the audio output for programs without windows
// (korvel-cli): TrackBar2 is a bounded number, messages go to a stream.
//
// Threading: window thread only; takes the engine mutex to set clock_skip.

#include <cstdio>

#include "audio/audio_window_side.h"
#include "engine/engine.h"

namespace korvel {

class HeadlessWindowSide final : public AudioWindowSide {
public:
    // The clock-skip position starts at the engine's clock_skip.
    explicit HeadlessWindowSide(Engine& engine, std::FILE* messages = stderr);

    void stop_display_timer() override {}
    void start_display_timer() override {}
    void check_frequency_item(FrequencySetup setup) override { checked_ = setup; }
    void set_clock_skip_bound(int32_t bound) override;
    int32_t clock_skip_position() const override { return position_; }
    void draw_clock_skip_label(int32_t) override {}
    void audio_message(const std::string& text) override;

    std::optional<FrequencySetup> checked() const { return checked_; }

private:
    Engine& engine_;
    std::FILE* messages_;
    int32_t bound_ = 45;
    int32_t position_;
    std::optional<FrequencySetup> checked_;
};

}  // namespace korvel
