// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying out the setups of the "Freque&ncy" menu, at start and from the menu.
#include <algorithm>

#include "audio/audio_output.h"

namespace korvel {

SetupResult AudioOutput::apply(FrequencySetup setup, int32_t clock_skip)
{
    return carry_out(setup, clock_skip, false);
}

std::optional<SetupResult> AudioOutput::apply_stored_setup()
{
    std::optional<FrequencySetup> setup;
    int32_t clock_skip = kMaxClockSkip;
    {
        std::lock_guard lock(engine_.mutex);
        setup = stored_frequency_setup(engine_.settings);
        clock_skip = engine_.settings.clock_skip;
    }
    if (!setup)
        return std::nullopt;
    return carry_out(*setup, clock_skip, true);
}

SetupResult AudioOutput::carry_out(FrequencySetup setup, int32_t clock_skip, bool at_start)
{
    const FrequencySetupRow& row = frequency_setup_row(setup);
    // Besides a change of rate, a sound thread that never started (stored
    // settings that matched no setup) needs the restart to be heard.
    bool restarts = true;
    if (!at_start && row.sample_rate == 44100 && sound_running_) {
        std::lock_guard lock(engine_.mutex);
        restarts = engine_.settings.sample_rate != 44100;
    }
    // A thread about to be replaced renders nothing with half the new setup.
    if (restarts)
        stop();
    SetupResult result;
    result.setup = setup;
    result.clock_skip_bound = row.clock_skip_bound;
    result.clock_skip = std::clamp(clock_skip, kMinClockSkip, row.clock_skip_bound);
    {
        std::lock_guard lock(engine_.mutex);
        engine_.set_output_locked(output_of(row, result.clock_skip));
        engine_.chip.render_settings.samples_per_frame = row.samples_per_frame;
    }
    if (restarts)
        result.notice = restart();
    return result;
}

}  // namespace korvel
