// SPDX-License-Identifier: GPL-3.0-or-later
// SNDH seeks: a seek to 3:00 on a source just loaded (the machine replayed
// from its start, or from what was kept at load) and one on a source that
// has been there before, on the shared fixtures when present.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "chip/chip.h"
#include "formats/sndh/sndh_source.h"

namespace {

using namespace korvel;

std::shared_ptr<const sndh::SndhFile> fixture(const char* name)
{
    std::ifstream in(std::string(KORVEL_FIXTURES_SNDH) + "/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string problem;
    auto f = sndh::parse_sndh(bytes, problem);
    return f ? std::make_shared<const sndh::SndhFile>(std::move(*f)) : nullptr;
}

void seek_to_3_minutes(benchmark::State& state, const char* name, bool again)
{
    const auto file = fixture(name);
    if (!file) {
        state.SkipWithError("no SNDH fixture");
        return;
    }
    Chip chip;
    const int32_t target = int32_t(180 * file->rate);
    std::unique_ptr<sndh::SndhSource> source;
    if (again) {
        source = std::make_unique<sndh::SndhSource>(file);
        source->start(file->default_subtune, chip);
        source->restart_at(target, chip);
    }
    for (auto _ : state) {
        if (!again) {
            state.PauseTiming();
            source = std::make_unique<sndh::SndhSource>(file);
            source->start(file->default_subtune, chip);
            state.ResumeTiming();
        }
        source->restart_at(target, chip);
        benchmark::DoNotOptimize(source->machine().steps());
    }
}

void BM_SndhFirstSeekTo3MinTimers(benchmark::State& s) { seek_to_3_minutes(s, "timers-sid-mad-max-car-race.sndh", false); }
void BM_SndhFirstSeekTo3MinDma(benchmark::State& s) { seek_to_3_minutes(s, "ste-dma-wings-of-death-remix.sndh", false); }
void BM_SndhFirstSeekTo3MinPlain(benchmark::State& s) { seek_to_3_minutes(s, "plain-dr-beat-ntm-new.sndh", false); }
void BM_SndhSeekAgainTo3MinTimers(benchmark::State& s) { seek_to_3_minutes(s, "timers-sid-mad-max-car-race.sndh", true); }

}  // namespace

BENCHMARK(BM_SndhFirstSeekTo3MinTimers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndhFirstSeekTo3MinDma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndhFirstSeekTo3MinPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndhSeekAgainTo3MinTimers)->Unit(benchmark::kMillisecond);
