// Speed of the emulation: one frame of audio at each output setting.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"

namespace {

void render_setting(benchmark::State& st, int32_t oversampling_code, int32_t clock_skip, int32_t noise_reload)
{
    korvel::Engine engine(1);
    korvel::Chip& chip = engine.chip;
    chip.settings.oversampling_code = oversampling_code;
    chip.settings.clock_skip = clock_skip;
    chip.settings.noise_divider_reload = noise_reload;
    const uint8_t regs[][2] = {{0, 28}, {1, 1}, {2, 200}, {4, 77}, {6, 9}, {7, 0x30},
                               {8, 15}, {9, 0x10}, {10, 11}, {11, 40}, {13, 10}};
    for (auto [r, v] : regs)
        chip.write(r, v);
    std::vector<int16_t> frame(882);
    for (auto _ : st) {
        chip.render_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    // Frames per second of CPU time; 50 is real time.
    st.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(st.iterations()) / 50.0, benchmark::Counter::kIsRate);
}

void BM_Frame44100(benchmark::State& st) { render_setting(st, 0, 45, 0); }
void BM_Frame44100Ox8(benchmark::State& st) { render_setting(st, 12, 5, 7); }
BENCHMARK(BM_Frame44100);
BENCHMARK(BM_Frame44100Ox8);

}  // namespace
