// The six setups of the "Freque&ncy" menu and their start-up forms.
#include <algorithm>

#include "audio/audio_output.h"

namespace korvel {

std::optional<FrequencySetup> frequency_setup_named(const std::string& caption)
{
    for (const FrequencySetupRow& row : kFrequencySetups)
        if (caption == row.caption)
            return row.setup;
    return std::nullopt;
}

std::optional<FrequencySetup> stored_frequency_setup(const ChipSettings& s)
{
    if (s.oversampling_code == 0 && s.sample_rate == 44100)
        return FrequencySetup::Hz44100;
    if (s.oversampling_code == 0 && s.sample_rate == 22050)
        return FrequencySetup::Hz22050;
    if (s.oversampling_code == 0 && s.sample_rate == 11025)
        return FrequencySetup::Hz11025;
    if (s.oversampling_code == 4)
        return FrequencySetup::Hz44100Ox2;
    if (s.oversampling_code == 8)
        return FrequencySetup::Hz44100Ox4;
    if (s.oversampling_code == 12)
        return FrequencySetup::Hz44100Ox8;
    return std::nullopt;
}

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
