// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the tracker per frame: one frame step and sound_speed (6) engine
// ticks, with three channels running every modulator, against the render of
// one frame at 44100 Hz without oversampling.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "tracker/sequencer.h"

namespace {

using namespace korvel;

// Three instruments with the pulse-width sweep, arpeggio, period-offset
// table, tone sweep, volume table and noise sweep all running, and a score
// with a note on every fourth line of every channel.
std::unique_ptr<Engine> busy_tracker()
{
    auto engine = std::make_unique<Engine>(uint64_t{1});
    Tracker& t = engine->tracker;
    for (unsigned n = 1; n <= 3; ++n) {
        InstrumentRecord& i = t.instrument(n);
        i.inst_type = n == 1 ? kInstStandard : kInstSynth;
        i.buzzer_on = n == 1;
        i.buzzer_length = 0;
        i.tone_on = i.tone_after_delay = 1;
        i.noise_on = i.noise_after_delay = 1;
        i.inst_volume = 15;
        i.start_volume = 100;
        i.attack = 2;
        i.decay = 1;
        i.sustain = 80;
        i.sustain_hold = 1;
        i.wave_transpose = 12;
        i.pwm_wave = 5;
        i.pwm_speed = 1;
        i.arp_times = 60000;
        const int8_t arp[8] = {0, 3, 7, 12, 7, 3, -5, 1};
        std::copy(arp, arp + 8, i.arp_steps);
        i.arp_speed_changes = 200;
        i.arp_speed_add = 1;
        i.vib_times = 60000;
        for (int k = 0; k < 16; ++k)
            i.vib_steps[k] = int8_t(k - 8);
        i.amp_times = 60000;
        for (int k = 0; k < 16; ++k)
            i.amp_steps[k] = uint8_t(k & 7);
        i.noise_bend_times = 60000;
        i.noise_bend_rate = 1;
        i.noise_bend_depth = 20;
        i.noise_bend_mode = 2;
        i.tone_bend_times = 60000;
        i.tone_bend_mode = uint8_t(n);
        i.tone_bend_rate = 3;
        i.tone_bend_depth = 300;
        i.tone_bend_add_mode = 1;
        i.tone_bend_add = 1;
        i.tb_depth_mod_add = 1;
        i.tb_rate_mod_add = 1;
    }
    t.state.score_length = 64;
    for (int line = 0; line < 64; line += 4)
        for (int c = 0; c < 3; ++c)
            t.score_lines[line].cell[c] = {uint8_t(30 + c * 12 + (line / 4) % 12), uint8_t(c + 1)};
    t.state.line_speed = 0;
    engine->chip.hook.tracker_mode = 1;
    play_score(t, engine->chip, PlayFrom::Start);
    return engine;
}

void BM_TrackerWorkPerFrame(benchmark::State& st)
{
    auto engine = busy_tracker();
    Tracker& t = engine->tracker;
    Chip& chip = engine->chip;
    for (auto _ : st) {
        frame_step(t, chip);
        for (int k = 0; k < t.state.sound_speed; ++k)
            engine_tick(t, chip);
        benchmark::DoNotOptimize(chip.state.registers);
    }
}
BENCHMARK(BM_TrackerWorkPerFrame);

void BM_RenderFrame44100(benchmark::State& st)
{
    auto engine = busy_tracker();
    engine->chip.hook.tracker_mode = 0;
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    for (auto _ : st) {
        engine->chip.render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_RenderFrame44100);

void BM_RenderFrame44100Tracker(benchmark::State& st, RenderLoop loop)
{
    auto engine = busy_tracker();
    engine->chip.render_loop = loop;
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    for (auto _ : st) {
        engine->chip.render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK_CAPTURE(BM_RenderFrame44100Tracker, events, RenderLoop::Events);
BENCHMARK_CAPTURE(BM_RenderFrame44100Tracker, steps, RenderLoop::Steps);

// The same at "44100 Hz Ox8", clock skip 5.
void BM_RenderFrame44100Ox8Tracker(benchmark::State& st, RenderLoop loop)
{
    auto engine = busy_tracker();
    ChipSettings s = engine->chip.settings;
    s.oversampling_code = 12;
    s.clock_skip = 5;
    s.noise_divider_reload = 7;
    engine->set_output_locked(s);
    engine->chip.render_loop = loop;
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    for (auto _ : st) {
        engine->chip.render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK_CAPTURE(BM_RenderFrame44100Ox8Tracker, events, RenderLoop::Events);
BENCHMARK_CAPTURE(BM_RenderFrame44100Ox8Tracker, steps, RenderLoop::Steps);

}  // namespace
