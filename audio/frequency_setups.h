// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What carrying out one of the output setups (chip/output_setups.h)
// leaves for the window to show.

#include <cstdint>
#include <string>

#include "chip/output_setups.h"
#include "engine/settings.h"

namespace korvel {

// What the window shows after a setup: the menu item checked, the
// clock-skip slider's bound and position, and a message for the user when
// the sound output had something to say (empty otherwise).
struct SetupResult {
    FrequencySetup setup = FrequencySetup::Hz44100;
    int32_t clock_skip_bound = kMaxClockSkip;
    int32_t clock_skip = kMaxClockSkip;
    std::string notice;
};

}  // namespace korvel
