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

std::optional<FrequencySetup> stored_frequency_setup(const Settings& s)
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

// What every setup does first: the clock-skip bound, the frame length,
// the oversampling and the noise divider, and the menu's check mark.
void AudioOutput::begin_setup(FrequencySetup setup)
{
    const FrequencySetupRow& row = frequency_setup_row(setup);
    // The bound comes first, so that no frame is rendered with a clock skip
    // too large for the new oversampling.
    window_.set_clock_skip_bound(row.clock_skip_bound);
    {
        std::lock_guard lock(engine_.mutex);
        engine_.settings.clock_skip = std::min(engine_.settings.clock_skip, row.clock_skip_bound);
        engine_.chip.render_settings.samples_per_frame = row.samples_per_frame;
        engine_.settings.oversampling_code = row.oversampling_code;
        engine_.settings.noise_divider_reload = row.noise_divider_reload;
    }
    window_.check_frequency_item(setup);
}

void AudioOutput::menu_setup(FrequencySetup setup)
{
    const FrequencySetupRow& row = frequency_setup_row(setup);
    window_.stop_display_timer();
    // Besides a change of rate, a sound thread that never started (stored
    // settings that matched no setup) needs the restart to be heard.
    bool restarts = true;
    if (row.sample_rate == 44100 && sound_running_) {
        std::lock_guard lock(engine_.mutex);
        restarts = engine_.settings.sample_rate != 44100;
    }
    // A thread about to be replaced renders nothing with half the new setup.
    if (restarts)
        stop();
    begin_setup(setup);
    {
        std::lock_guard lock(engine_.mutex);
        engine_.settings.sample_rate = row.sample_rate;
    }
    if (restarts)
        SaetSample();
    if (row.sample_rate == 44100)
        SaetSample1();
    window_.start_display_timer();
}

void AudioOutput::startup_setup(FrequencySetup setup)
{
    const FrequencySetupRow& row = frequency_setup_row(setup);
    window_.stop_display_timer();
    stop();
    begin_setup(setup);
    if (row.oversampling_code == 0) {
        SaetSample();
        SaetSample1();
    } else {
        {
            std::lock_guard lock(engine_.mutex);
            engine_.settings.sample_rate = 44100;
        }
        SaetSample1();
        SaetSample();
    }
    window_.start_display_timer();
}

bool AudioOutput::apply_stored_setup()
{
    std::optional<FrequencySetup> setup;
    {
        std::lock_guard lock(engine_.mutex);
        setup = stored_frequency_setup(engine_.settings);
    }
    if (!setup)
        return false;
    startup_setup(*setup);
    return true;
}

void AudioOutput::N11025Click() { menu_setup(FrequencySetup::Hz11025); }
void AudioOutput::N22050Click() { menu_setup(FrequencySetup::Hz22050); }
void AudioOutput::N44100Click() { menu_setup(FrequencySetup::Hz44100); }
void AudioOutput::N44100HzOx2Click() { menu_setup(FrequencySetup::Hz44100Ox2); }
void AudioOutput::N44100HzOx4Click() { menu_setup(FrequencySetup::Hz44100Ox4); }
void AudioOutput::N44100Ox8Click() { menu_setup(FrequencySetup::Hz44100Ox8); }

void AudioOutput::Ost11025() { startup_setup(FrequencySetup::Hz11025); }
void AudioOutput::Ost22050() { startup_setup(FrequencySetup::Hz22050); }
void AudioOutput::Ost44100() { startup_setup(FrequencySetup::Hz44100); }
void AudioOutput::Ost44100Ox2() { startup_setup(FrequencySetup::Hz44100Ox2); }
void AudioOutput::Ost44100Ox4() { startup_setup(FrequencySetup::Hz44100Ox4); }
void AudioOutput::Ost44100Ox8() { startup_setup(FrequencySetup::Hz44100Ox8); }

}  // namespace korvel
