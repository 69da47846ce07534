#pragma once
// The six frequency setups of the main window's "Freque&ncy" menu, and what
// the audio output asks of the window while it carries one out.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings.h"

namespace korvel {

enum class FrequencySetup : uint8_t { Hz11025, Hz22050, Hz44100, Hz44100Ox2, Hz44100Ox4, Hz44100Ox8 };

struct FrequencySetupRow {
    FrequencySetup setup;
    const char* caption;            // the menu item
    int32_t sample_rate;
    int32_t samples_per_frame;
    int32_t oversampling_code;      // 0, 4, 8, 12: factor 1, 2, 4, 8
    int32_t noise_divider_reload;
    int32_t clock_skip_bound;       // TrackBar2's upper bound
};

inline constexpr FrequencySetupRow kFrequencySetups[] = {
    // setup                        caption          rate   frame code reload bound
    {FrequencySetup::Hz11025,    "11025",         11025, 220, 0,  0, 44},
    {FrequencySetup::Hz22050,    "22050 Hz",      22050, 441, 0,  0, 45},
    {FrequencySetup::Hz44100,    "44100 Hz",      44100, 882, 0,  0, 45},
    {FrequencySetup::Hz44100Ox2, "44100 Hz Ox2",  44100, 882, 4,  2, 20},
    {FrequencySetup::Hz44100Ox4, "44100 Hz Ox4",  44100, 882, 8,  4, 10},
    {FrequencySetup::Hz44100Ox8, "44100 Hz Ox8",  44100, 882, 12, 7, 5},
};

inline const FrequencySetupRow& frequency_setup_row(FrequencySetup s)
{
    return kFrequencySetups[static_cast<int>(s)];
}

// The setup whose menu caption is `caption`, if any.
std::optional<FrequencySetup> frequency_setup_named(const std::string& caption);

// The start-up setup that matches stored settings: oversampling code 0 picks
// by sample rate (44100, 22050, 11025), codes 4, 8 and 12 pick "44100 Hz
// Ox2", "Ox4" and "Ox8" whatever the rate. None for any other combination.
std::optional<FrequencySetup> stored_frequency_setup(const Settings& settings);

// The main window's part in a frequency setup. Every call comes from the
// window thread with the engine mutex NOT held: an implementation that
// writes engine fields takes the mutex itself.
class AudioWindowSide {
public:
    virtual ~AudioWindowSide() = default;

    // Stops and restarts the display refresh timer (Timer1).
    virtual void stop_display_timer() = 0;
    virtual void start_display_timer() = 0;
    // Puts the check mark on the setup's menu item and takes it off the others.
    virtual void check_frequency_item(FrequencySetup setup) = 0;
    // Sets TrackBar2's upper bound. A position above it moves to the bound,
    // and that move sets clock_skip just as a move by the user does.
    virtual void set_clock_skip_bound(int32_t bound) = 0;
    // TrackBar2's position.
    virtual int32_t clock_skip_position() const = 0;
    // Redraws the clock-skip label for a position.
    virtual void draw_clock_skip_label(int32_t position) = 0;
    // Tells the user something about the sound output (once per event).
    virtual void audio_message(const std::string& text) = 0;
};

}  // namespace korvel
