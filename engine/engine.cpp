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

void Engine::set_exact_chip_timing(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    chip.set_exact_timing(on);
}

bool Engine::exact_chip_timing()
{
    std::lock_guard<std::mutex> lock(mutex);
    return chip.options.exact_timing;
}

void Engine::set_play_ym_effects(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    chip.set_play_effects(on);
}

bool Engine::play_ym_effects()
{
    std::lock_guard<std::mutex> lock(mutex);
    return chip.options.play_effects;
}

}  // namespace korvel
