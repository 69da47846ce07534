// SPDX-License-Identifier: GPL-3.0-or-later
// The AY machine: Z80 frames of a chip song and of a beeper engine, a
// frame rendered through the chip with the beeper mixed in, and a seek.
#include <benchmark/benchmark.h>

#include <memory>

#include "formats/ay/ay_playback.h"
#include "tests/support/ay_builders.h"

namespace {

using namespace korvel;
using namespace korvel::test::z80;

std::shared_ptr<const ay::AyFile> file_of(const test::TestAySong& song)
{
    test::TestAyFile f;
    f.songs = {song};
    std::string problem;
    return std::make_shared<const ay::AyFile>(*ay::parse_ay(test::build_ay(f), problem));
}

// Writes all fourteen registers once a frame, as a tracker's player does.
test::TestAySong chip_song()
{
    std::vector<uint8_t> play;
    for (uint8_t r = 0; r < 14; ++r)
        play = play + write_chip(r, static_cast<uint8_t>(r * 7));
    test::TestAySong s;
    s.length = 50 * 600;
    s.interrupt = 0x8100;
    s.blocks = {{0x8000, ret}, {0x8100, play + ret}};
    return s;
}

// Toggles the beeper every thousand T-states, for ever.
test::TestAySong beeper_song()
{
    test::TestAySong s;
    s.length = 50 * 600;
    s.blocks = {{0x8000, {0xAF, 0xEE, 0x10, 0xD3, 0xFE, 0x06, 0x4B, 0x10, 0xFE, 0x18, 0xF6}}};
    return s;
}

void run_frames(benchmark::State& state, const test::TestAySong& song)
{
    const auto file = file_of(song);
    ay::AyMachine machine;
    auto frame = std::make_unique<ay::AyFrame>();
    machine.start(*file, 0);
    for (auto _ : state) {
        machine.run_frame(*frame);
        benchmark::DoNotOptimize(frame->count);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AyMachineChipSongFrame(benchmark::State& state) { run_frames(state, chip_song()); }
void BM_AyMachineBeeperFrame(benchmark::State& state) { run_frames(state, beeper_song()); }

void BM_AyPlaybackBeeperFrameRendered(benchmark::State& state)
{
    const auto file = file_of(beeper_song());
    Chip chip;
    chip.build_noise_table(1);
    chip.reset();
    ay::AyPlayback playback;
    chip.frame_source = &playback;
    chip.playing = PlayState::Playing;
    playback.start(file, 0, chip);
    int16_t out[kMaxSamplesPerFrame];
    for (auto _ : state) {
        chip.render_frame(out);
        playback.advance();
        if (playback.ended())
            playback.seek(0);
        benchmark::DoNotOptimize(out[0]);
    }
}

// A seek five minutes in from the start: the replay past the snapshots.
void BM_AyPlaybackSeekFiveMinutes(benchmark::State& state)
{
    const auto file = file_of(chip_song());
    Chip chip;
    chip.reset();
    ay::AyPlayback playback;
    for (auto _ : state) {
        playback.start(file, 0, chip);
        playback.seek(50 * 300);
        benchmark::DoNotOptimize(playback.position());
    }
}

}  // namespace

BENCHMARK(BM_AyMachineChipSongFrame);
BENCHMARK(BM_AyMachineBeeperFrame);
BENCHMARK(BM_AyPlaybackBeeperFrameRendered);
BENCHMARK(BM_AyPlaybackSeekFiveMinutes)->Unit(benchmark::kMillisecond);
