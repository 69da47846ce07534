// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/output_setups.h"

namespace korvel {

// Maps a menu caption or stored chip settings back to one of the output setups, giving nullopt
// when nothing matches.
std::optional<FrequencySetup> frequency_setup_named(const std::string& caption)
{
    // The comparison is by exact text: "11025" matches, "11025 Hz" does not.
    for (const FrequencySetupRow& row : kFrequencySetups)
        if (caption == row.caption)
            return row.setup;
    return std::nullopt;
}

// These cases don't read kFrequencySetups, so a row added there needs its own case here.
std::optional<FrequencySetup> stored_frequency_setup(const ChipSettings& s)
{
    if (s.oversampling_code == 0 && s.sample_rate == 44100)
        return FrequencySetup::Hz44100;
    if (s.oversampling_code == 0 && s.sample_rate == 22050)
        return FrequencySetup::Hz22050;
    if (s.oversampling_code == 0 && s.sample_rate == 11025)
        return FrequencySetup::Hz11025;
    // A stored rate of 22050 with code 4 still gives Hz44100Ox2, whose row says 44100.
    if (s.oversampling_code == 4)
        return FrequencySetup::Hz44100Ox2;
    if (s.oversampling_code == 8)
        return FrequencySetup::Hz44100Ox4;
    if (s.oversampling_code == 12)
        return FrequencySetup::Hz44100Ox8;
    return std::nullopt;
}

}  // namespace korvel
