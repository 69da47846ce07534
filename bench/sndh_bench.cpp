// SPDX-License-Identifier: GPL-3.0-or-later
// SNDH seeks on the shared fixtures (when present), to 0:30, 3:00 and the
// end of the default subtune, those within its length; each fixture as the
// file gives its length, and played as a 5-minute song ("/5min", its TIME
// and FRMS dropped) to reach 3:00 in the short ones; "3:00-1" is a step
// before 3:00, the most a seek from snapshots replays:
//   FirstSeek      a source just loaded, before any snapshot is there: the
//                  machine replayed from its start;
//   SeekSnapshots  a source whose snapshots have been built (what a seek
//                  meets once the loader thread's work after a load is done);
//   BuildSnapshots the work ahead itself: all snapshots of the subtune.
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>

#include "chip/chip.h"
#include "formats/sndh/sndh_source.h"

namespace {

using namespace korvel;

const char* const kFixtures[] = {
    "plain-dr-beat-ntm-new.sndh",       "timers-sid-mad-max-car-race.sndh", "ste-dma-wings-of-death-remix.sndh",
    "subtunes-4-fun-school-3.sndh",     "ice-packed-tao-12.sndh",           "unpacked-tao-12.sndh",
};

constexpr uint32_t kLongSong = 300;

std::shared_ptr<const sndh::SndhFile> fixture(const std::string& name, bool long_song)
{
    std::ifstream in(std::string(KORVEL_FIXTURES_SNDH) + "/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string problem;
    auto f = sndh::parse_sndh(bytes, problem);
    if (f && long_song)
        for (sndh::SndhSubtune& t : f->subtunes)
            t.seconds = t.frames = 0;
    return f ? std::make_shared<const sndh::SndhFile>(std::move(*f)) : nullptr;
}

std::unique_ptr<sndh::SndhSource> loaded(const std::shared_ptr<const sndh::SndhFile>& file, Chip& chip, bool built)
{
    auto source = std::make_unique<sndh::SndhSource>(file, -1, kLongSong);
    source->start(file->default_subtune, chip);
    if (built) {
        const std::atomic<bool> stop{false};
        if (auto work = source->work_ahead())
            work(stop);
    }
    return source;
}

enum class Kind { First, Snapshots };

// `seconds` < 0: the end of the subtune; `before` steps earlier (a seek just
// short of a snapshot replays the most).
void seek(benchmark::State& state, const std::string& name, bool long_song, int seconds, int before, Kind kind)
{
    const auto file = fixture(name, long_song);
    if (!file) {
        state.SkipWithError("no SNDH fixture");
        return;
    }
    Chip chip;
    std::unique_ptr<sndh::SndhSource> source = loaded(file, chip, kind == Kind::Snapshots);
    const int32_t target = (seconds < 0 ? source->info().length : int32_t(seconds * file->rate)) - before;
    for (auto _ : state) {
        if (kind == Kind::First) {
            state.PauseTiming();
            source = loaded(file, chip, false);
            state.ResumeTiming();
        } else {
            // From a snapshot, not from the machine as it stands (there already).
            state.PauseTiming();
            source->restart_at(target + 1, chip);
            state.ResumeTiming();
        }
        source->restart_at(target, chip);
        benchmark::DoNotOptimize(source->machine().steps());
    }
}

void build_snapshots(benchmark::State& state, const std::string& name, bool long_song)
{
    const auto file = fixture(name, long_song);
    if (!file) {
        state.SkipWithError("no SNDH fixture");
        return;
    }
    Chip chip;
    size_t bytes = 0, count = 0;
    for (auto _ : state) {
        const auto source = loaded(file, chip, true);
        bytes = source->snapshots().bytes();
        count = source->snapshots().count();
    }
    state.counters["snapshots"] = double(count);
    state.counters["KiB"] = double(bytes) / 1024.0;
}

const int registered = [] {
    for (const char* f : kFixtures) {
        const std::string name = f;
        for (const bool long_song : {false, true}) {
            const auto file = fixture(name, long_song);
            const int32_t length = file ? sndh::SndhSource(file, -1, kLongSong).info().length : 0;
            const std::string shown =
                name.substr(0, name.find('-', name.find('-') + 1)) + (long_song ? "/5min" : "");
            for (const auto& [kind, what] :
                 {std::pair{Kind::First, "FirstSeek"}, std::pair{Kind::Snapshots, "SeekSnapshots"}})
                for (const auto& [seconds, before, at] :
                     {std::tuple{30, 0, "0:30"}, std::tuple{180, 0, "3:00"}, std::tuple{180, 1, "3:00-1"},
                      std::tuple{-1, 0, "end"}})
                    if (seconds < 0 || (file && int64_t(seconds) * file->rate < length))
                        benchmark::RegisterBenchmark(
                            (std::string("Sndh") + what + "/" + shown + "/" + at).c_str(),
                            [=](benchmark::State& s) { seek(s, name, long_song, seconds, before, kind); })
                            ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("SndhBuildSnapshots/" + shown).c_str(),
                                         [=](benchmark::State& s) { build_snapshots(s, name, long_song); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

}  // namespace
