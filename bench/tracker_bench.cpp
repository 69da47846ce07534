// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the tracker per frame: one frame step and sound_speed (6) engine
// ticks, with three channels running every modulator, against the render of
// one frame at 44100 Hz without oversampling.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "tests/support/busy_song.h"
#include "tracker/sequencer.h"

namespace {

using namespace korvel;

// The tests' busy song (every modulator running on three channels), played
// from its start.
std::unique_ptr<Engine> busy_tracker()
{
    auto engine = std::make_unique<Engine>(uint64_t{1});
    Tracker& t = engine->tracker;
    test::make_busy_song(t);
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
