// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the YM player: loading (read, unpack, convert, swap in), the
// seek replay to the last frame, and real songs played frame by frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "formats/ym/register_stream.h"
#include "player/player.h"

namespace {

using namespace korvel;

// Messages on stderr, questions answered No, dialogs cancelled.
Prompts quiet()
{
    Prompts p;
    p.tell = [](std::string_view t, std::string_view) { std::fprintf(stderr, "%.*s\n", int(t.size()), t.data()); };
    return p;
}

// A YM6! file of 65536 frames x 16 registers (1 MiB of register data) with
// busy registers, written once to the temporary folder.
std::string synthetic_1mb()
{
    const std::string path = (std::filesystem::temp_directory_path() / "korvel-bench-1mb.ym").string();
    // A file already there is taken as it is: after a change to the generator below, the old one
    // has to be deleted to have any effect.
    if (std::filesystem::exists(path))
        return path;
    const uint32_t n = 65536;
    std::vector<uint8_t> f = {'Y', 'M', '6', '!', 'L', 'e', 'O', 'n', 'A', 'r', 'D', '!'};
    // Appends the low bytes of v, highest first: be(50, 2) gives 0, 50.
    auto be = [&](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            f.push_back(uint8_t(v >> (8 * i)));
    };
    // The YM6 header in its fixed order: frame count, attributes (bit 0: registers stored
    // interleaved), digidrum count, chip clock, frame rate, loop frame, size of extra data. The
    // interleaving is why the data loop below runs over registers outside and frames inside.
    be(n, 4);
    be(1, 4);
    be(0, 2);
    be(2000000, 4);
    be(50, 2);
    be(0, 4);
    be(0, 2);
    for (const char* s : {"Bench", "Korvel", "synthetic"}) {
        f.insert(f.end(), s, s + std::char_traits<char>::length(s));
        f.push_back(0);
    }
    // A fixed start value gives the same bytes in every run, so timings compare.
    uint32_t x = 1;
    for (int r = 0; r < 16; ++r)
        for (uint32_t i = 0; i < n; ++i) {
            // The product wraps at 32 bits. The top four bits are below 4 in 4 cases of 16, so
            // registers 6 to 15 change in about a quarter of the frames.
            x = x * 1664525u + 1013904223u;
            // Tone periods change every frame, the rest now and then.
            const bool change = r < 6 || (x >> 28) < 4;
            // In a YM file 255 for register 13 means that the envelope shape is not written; other
            // idle registers hold a constant, 24 for register 8.
            f.push_back(uint8_t(change ? x >> 16 : r == 13 ? 255 : r * 3));
        }
    f.insert(f.end(), {'E', 'n', 'd', '!'});
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    return path;
}

// False, and the benchmark skipped, when the file is absent.
bool present(benchmark::State& st, const std::string& path)
{
    if (std::filesystem::exists(path))
        return true;
    st.SkipWithError(("missing " + path).c_str());
    return false;
}

void load(benchmark::State& st, const std::string& path)
{
    if (!present(st, path))
        return;
    auto engine = std::make_unique<Engine>(1);
    Player player(*engine, quiet(), AdvanceLoading::Inline);
    for (auto _ : st)
        if (!player.LoadYMFile(path))
            st.SkipWithError("refused");
    st.counters["frames"] = engine->player.frame_count;
    st.counters["stream_bytes"] = engine->player.stream_length;
}

void BM_LoadLargestFixture(benchmark::State& st)
{
    load(st, std::string(KORVEL_FIXTURES_YM) + "/ym6-spectrum-clock-etendard.ym");
}
void BM_LoadSynthetic1MB(benchmark::State& st) { load(st, synthetic_1mb()); }

void BM_ReplayToLastFrame1MB(benchmark::State& st)
{
    auto engine = std::make_unique<Engine>(1);
    Player player(*engine, quiet(), AdvanceLoading::Inline);
    if (!player.LoadYMFile(synthetic_1mb())) {
        st.SkipWithError("refused");
        return;
    }
    PlayerState& ps = engine->player;
    ps.position = ps.frame_count;
    for (auto _ : st) {
        Update_Player_register(ps, engine->chip);
        benchmark::DoNotOptimize(ps.register_cache);
    }
    st.counters["stream_bytes"] = ps.stream_length;
}

BENCHMARK(BM_LoadLargestFixture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSynthetic1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayToLastFrame1MB)->Unit(benchmark::kMillisecond);

// One frame of a real song as the sound thread plays it: the chip's frame,
// then the player's step.
void play_song(benchmark::State& st, const char* file, int32_t code, int32_t skip, RenderLoop loop)
{
    const std::string path = std::string(KORVEL_FIXTURES_YM) + "/" + file;
    if (!present(st, path))
        return;
    auto engine = std::make_unique<Engine>(1);
    Player player(*engine, quiet(), AdvanceLoading::Inline);
    ChipSettings s;
    s.sample_rate = 44100;
    s.oversampling_code = code;
    s.noise_divider_reload = code == 12 ? 7 : code == 8 ? 4 : code == 4 ? 2 : 0;
    s.clock_skip = skip;
    engine->set_output_locked(s);
    engine->chip.render_settings.samples_per_frame = 882;
    engine->chip.render_loop = loop;
    if (!player.LoadYMFile(path)) {
        st.SkipWithError("refused");
        return;
    }
    player.play();
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    for (auto _ : st) {
        engine->chip.render_frame(frame.data());
        player.after_frame();
        benchmark::DoNotOptimize(frame.data());
    }
    // Frames per second of CPU time; 50 is real time.
    st.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(st.iterations()) / 50.0, benchmark::Counter::kIsRate);
}

constexpr const char* kEtendard = "ym6-spectrum-clock-etendard.ym";
constexpr const char* kRick = "ym3-rick-dangerous-2-2.ym";
BENCHMARK_CAPTURE(play_song, etendard_44100_events, kEtendard, 0, 45, RenderLoop::Events);
BENCHMARK_CAPTURE(play_song, etendard_44100_steps, kEtendard, 0, 45, RenderLoop::Steps);
BENCHMARK_CAPTURE(play_song, etendard_44100_ox8_events, kEtendard, 12, 5, RenderLoop::Events);
BENCHMARK_CAPTURE(play_song, etendard_44100_ox8_steps, kEtendard, 12, 5, RenderLoop::Steps);
BENCHMARK_CAPTURE(play_song, rick_44100_events, kRick, 0, 45, RenderLoop::Events);
BENCHMARK_CAPTURE(play_song, rick_44100_steps, kRick, 0, 45, RenderLoop::Steps);
BENCHMARK_CAPTURE(play_song, rick_44100_ox8_events, kRick, 12, 5, RenderLoop::Events);
BENCHMARK_CAPTURE(play_song, rick_44100_ox8_steps, kRick, 12, 5, RenderLoop::Steps);

}  // namespace
