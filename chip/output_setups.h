// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The six output setups of the main window's "Freque&ncy" menu: the one
// table that the audio output, korvel-cli, the tests and the benchmarks
// take rates, frame lengths, oversampling and noise dividers from.

#include <cstdint>
#include <optional>
#include <string>

#include "chip/chip.h"

namespace korvel {

enum class FrequencySetup : uint8_t { Hz11025, Hz22050, Hz44100, Hz44100Ox2, Hz44100Ox4, Hz44100Ox8 };

struct FrequencySetupRow {
    FrequencySetup setup;
    const char* caption;            // the menu item
    int32_t sample_rate;
    int32_t samples_per_frame;
    int32_t oversampling;           // factor 1, 2, 4, 8
    int32_t oversampling_code;      // 0, 4, 8, 12
    int32_t noise_divider_reload;
    int32_t clock_skip_bound;       // the clock-skip slider's upper bound
};

inline constexpr FrequencySetupRow kFrequencySetups[] = {
    // setup                        caption          rate   frame ox code reload bound
    {FrequencySetup::Hz11025,    "11025",         11025, 220, 1, 0,  0, 44},
    {FrequencySetup::Hz22050,    "22050 Hz",      22050, 441, 1, 0,  0, 45},
    {FrequencySetup::Hz44100,    "44100 Hz",      44100, 882, 1, 0,  0, 45},
    {FrequencySetup::Hz44100Ox2, "44100 Hz Ox2",  44100, 882, 2, 4,  2, 20},
    {FrequencySetup::Hz44100Ox4, "44100 Hz Ox4",  44100, 882, 4, 8,  4, 10},
    {FrequencySetup::Hz44100Ox8, "44100 Hz Ox8",  44100, 882, 8, 12, 7, 5},
};

inline const FrequencySetupRow& frequency_setup_row(FrequencySetup s)
{
    return kFrequencySetups[static_cast<int>(s)];
}

// The output values a setup gives, with this clock skip.
inline ChipSettings output_of(const FrequencySetupRow& row, int32_t clock_skip)
{
    ChipSettings output;
    output.sample_rate = row.sample_rate;
    output.oversampling_code = row.oversampling_code;
    output.noise_divider_reload = row.noise_divider_reload;
    output.clock_skip = clock_skip;
    return output;
}

// The setup of this rate and oversampling factor, if any.
inline const FrequencySetupRow* output_setup_for(int32_t rate, int32_t oversampling)
{
    for (const FrequencySetupRow& row : kFrequencySetups)
        if (row.sample_rate == rate && row.oversampling == oversampling)
            return &row;
    return nullptr;
}

// The setup whose menu caption is `caption`, if any.
std::optional<FrequencySetup> frequency_setup_named(const std::string& caption);

// The start-up setup that matches stored settings: oversampling code 0 picks
// by sample rate (44100, 22050, 11025), codes 4, 8 and 12 pick "44100 Hz
// Ox2", "Ox4" and "Ox8" whatever the rate. None for any other combination.
std::optional<FrequencySetup> stored_frequency_setup(const ChipSettings& settings);

}  // namespace korvel
