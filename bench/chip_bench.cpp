// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the emulation: one frame of audio at each output setting, from
// event to event and, for comparison, one step at a time.
#include <benchmark/benchmark.h>

#include <vector>

#include "chip/chip.h"
#include "chip/output_setups.h"

namespace {

// A busy frame of a YM6! file, both slots in use: a SID voice on A (800 Hz)
// and a digidrum on C (4800 Hz), asked for again every frame.
const korvel::FrameEffects& busy_effects()
{
    using korvel::EffectKind;
    static const std::vector<uint8_t> drum(4096, 9);
    static const korvel::FrameEffects fx = [] {
        korvel::FrameEffects f;
        f.slot[0] = {EffectKind::Sid, 0, 15, 64 * 48, nullptr, 0};
        f.slot[1] = {EffectKind::Digidrum, 2, 0, 4 * 128, drum.data(), uint32_t(drum.size())};
        return f;
    }();
    return fx;
}

// A chip at one of the output setups, at its largest clock skip.
void render_setting(benchmark::State& st, korvel::RenderLoop loop, korvel::FrequencySetup setup,
                    bool effects = false)
{
    const korvel::FrequencySetupRow& row = korvel::frequency_setup_row(setup);
    korvel::Chip chip(korvel::output_of(row, row.clock_skip_bound), 1);
    chip.render_loop = loop;
    const uint8_t regs[][2] = {{0, 28}, {1, 1}, {2, 200}, {4, 77}, {6, 9}, {7, 0x30},
                               {8, 15}, {9, 0x10}, {10, 11}, {11, 40}, {13, 10}};
    for (auto [r, v] : regs)
        chip.write(r, v);
    std::vector<int16_t> frame(882);
    for (auto _ : st) {
        if (effects)
            chip.set_frame_effects(busy_effects());
        chip.render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    // Frames per second of CPU time; 50 is real time.
    st.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(st.iterations()) / 50.0, benchmark::Counter::kIsRate);
}

using korvel::FrequencySetup;
using korvel::RenderLoop;
void BM_Frame44100(benchmark::State& st, RenderLoop loop) { render_setting(st, loop, FrequencySetup::Hz44100); }
void BM_Frame44100Ox8(benchmark::State& st, RenderLoop loop) { render_setting(st, loop, FrequencySetup::Hz44100Ox8); }
void BM_Frame44100Effects(benchmark::State& st, RenderLoop loop)
{
    render_setting(st, loop, FrequencySetup::Hz44100, true);
}
void BM_Frame44100Ox8Effects(benchmark::State& st, RenderLoop loop)
{
    render_setting(st, loop, FrequencySetup::Hz44100Ox8, true);
}
BENCHMARK_CAPTURE(BM_Frame44100, events, RenderLoop::Events);
BENCHMARK_CAPTURE(BM_Frame44100, steps, RenderLoop::Steps);
BENCHMARK_CAPTURE(BM_Frame44100Ox8, events, RenderLoop::Events);
BENCHMARK_CAPTURE(BM_Frame44100Ox8, steps, RenderLoop::Steps);
BENCHMARK_CAPTURE(BM_Frame44100Effects, events, RenderLoop::Events);
BENCHMARK_CAPTURE(BM_Frame44100Effects, steps, RenderLoop::Steps);
BENCHMARK_CAPTURE(BM_Frame44100Ox8Effects, events, RenderLoop::Events);
BENCHMARK_CAPTURE(BM_Frame44100Ox8Effects, steps, RenderLoop::Steps);

}  // namespace
