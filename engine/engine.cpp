#include "engine/engine.h"

#include <chrono>

namespace korvel {

namespace {

uint64_t clock_seed()
{
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

Engine::Engine(std::optional<uint64_t> noise_seed) : noise_seed_(noise_seed.value_or(clock_seed()))
{
    make_tracker_volume_list(chip.tracker_volume_list);
    chip.render_settings.units_per_sample = kUnitsPerSecond / settings.sample_rate;
    chip.build_noise_table(noise_seed_);
    chip.build_tone_table();
    chip.Reset_Ym2149();
}

}  // namespace korvel
