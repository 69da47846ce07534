// SPDX-License-Identifier: GPL-3.0-or-later
// An AY song playing into the chip: heard at its pitch, chip writes at
// their sample, the beeper in the sound, the end of the song, and a seek
// that lands on the sound a straight play reaches.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "formats/ay/ay_playback.h"
#include "tests/support/ay_builders.h"

namespace korvel {
namespace {

using namespace test::z80;

std::shared_ptr<const ay::AyFile> parse(const test::TestAyFile& f)
{
    std::string problem;
    auto ay = ay::parse_ay(test::build_ay(f), problem);
    EXPECT_TRUE(ay) << problem;
    return std::make_shared<const ay::AyFile>(std::move(*ay));
}

// Plays an AyPlayback as the player does: the playback renders the chip
// as its frame source, and moves on one frame after each.
struct Rig {
    Chip chip;
    ay::AyPlayback playback;
    std::vector<int16_t> out;

    Rig()
    {
        chip.build_noise_table(1);
        chip.set_exact_timing(true);
        chip.reset();
        chip.frame_source = &playback;
        chip.playing = PlayState::Playing;
    }
    int32_t samples() const { return chip.render_settings.samples_per_frame; }
    void play(int frames)
    {
        int16_t frame[kMaxSamplesPerFrame];
        for (int f = 0; f < frames && !playback.ended(); ++f) {
            chip.render_frame(frame);
            playback.advance();
            out.insert(out.end(), frame, frame + samples());
        }
    }
};

int rising_crossings(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int64_t mean = 0;
    for (size_t i = from; i < to; ++i)
        mean += s[i];
    mean /= int64_t(to - from);
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += s[i - 1] < mean && s[i] >= mean;
    return n;
}

// Tone A at period 100 (1773400 / 1600 = 1108 Hz), full volume, for 2 s.
test::TestAyFile tone_song(uint16_t length = 100)
{
    test::TestAySong s;
    s.length = length;
    s.interrupt = 0x8100;
    s.blocks = {{0x8000, write_chip(0, 100) + write_chip(1, 0) + write_chip(7, 0x3E) + write_chip(8, 15) + ret},
                {0x8100, ret}};
    test::TestAyFile f;
    f.songs = {s};
    return f;
}

TEST(AyPlayback, ASongSoundsAtTheSpectrumClocksPitchAndEndsAtItsLength)
{
    Rig rig;
    rig.playback.start(parse(tone_song()), 0, rig.chip);
    EXPECT_EQ(rig.chip.state.chip_clock, kSpectrumClock);
    rig.play(1000);
    EXPECT_TRUE(rig.playback.ended());
    EXPECT_EQ(rig.playback.position(), 100u);
    ASSERT_EQ(rig.out.size(), 100u * 882);
    // One second from 0.5 s on.
    const double hz = rising_crossings(rig.out, 22050, 66150);
    EXPECT_NEAR(hz, kSpectrumClock / 1600.0, 3);
}

TEST(AyPlayback, AWriteInsideTheFrameTakesEffectAtItsSample)
{
    // The interrupt routine waits about half a frame, then turns the volume
    // up: the frame is silent before that sample and sounds after it.
    std::vector<uint8_t> wait_then_loud = {
        0x01, 0x00, 0x0A,               // LD BC,2560
        0x0B, 0x78, 0xB1, 0x20, 0xFB,   // loop: DEC BC; LD A,B; OR C; JR NZ loop (26 T)
    };
    wait_then_loud = wait_then_loud + write_chip(8, 15) + ret;
    test::TestAySong s;
    s.length = 10;
    s.interrupt = 0x8100;
    s.blocks = {{0x8000, write_chip(0, 20) + write_chip(7, 0x3E) + ret}, {0x8100, wait_then_loud}};
    test::TestAyFile f;
    f.songs = {s};
    Rig rig;
    rig.playback.start(parse(f), 0, rig.chip);
    rig.play(2);
    // Frame 1: the interrupt (13 T-states, from T-state 2), EI, RET, CALL,
    // LD BC, the loop (2560 x 26 - 5), then the OUT's write: T-state 66663,
    // which takes effect from sample 66663 x 882 / 70908 on, rounded up.
    size_t first_loud = 0;
    for (size_t i = 882; i < 2 * 882; ++i)
        if (rig.out[i] != rig.out[882]) {
            first_loud = i - 882;
            break;
        }
    EXPECT_EQ(first_loud, 830u);
}

TEST(AyPlayback, TheBeeperIsHeard)
{
    test::TestAySong s;
    s.length = 50;
    s.blocks = {{0x8000, {0xAF, 0xEE, 0x10, 0xD3, 0xFE, 0x06, 0x4B, 0x10, 0xFE, 0x18, 0xF6}}};
    test::TestAyFile f;
    f.songs = {s};
    Rig rig;
    rig.playback.start(parse(f), 0, rig.chip);
    rig.play(50);
    const double period = 7 + 11 + 7 + 74 * 13 + 8 + 12;
    const double hz = rising_crossings(rig.out, 4410, 4410 + 22050) * 2;
    EXPECT_NEAR(hz, 3546900 / (2 * period) * (3546900.0 / 50 / 70908), 20);
}

TEST(AyPlayback, ASeekLandsWhereAStraightPlayIs)
{
    // The interrupt routine moves the period on every frame: the sound at
    // frame 700 (past the first snapshot) tells where the song is.
    test::TestAySong s;
    s.length = 1000;
    s.interrupt = 0x8100;
    s.blocks = {{0x8000, write_chip(7, 0x3E) + write_chip(8, 15) + ret},
                {0x8100, std::vector<uint8_t>{0x3A, 0x00, 0x90, 0x3C, 0x32, 0x00, 0x90,
                                              0x01, 0xFD, 0xFF, 0x3E, 0x00, 0xED, 0x79,
                                              0x06, 0xBF, 0x3A, 0x00, 0x90, 0xED, 0x79, 0xC9}}};
    test::TestAyFile f;
    f.songs = {s};
    const auto file = parse(f);
    Rig straight;
    straight.playback.start(file, 0, straight.chip);
    straight.play(705);
    Rig jumped;
    jumped.playback.start(file, 0, jumped.chip);
    jumped.playback.seek(700);
    EXPECT_EQ(jumped.playback.position(), 700u);
    jumped.play(5);
    EXPECT_EQ(jumped.chip.state.registers[0], straight.chip.state.registers[0]);
    const size_t at = 700 * 882;
    const int a = rising_crossings(straight.out, at + 882, at + 5 * 882);
    const int b = rising_crossings(jumped.out, 882, 5 * 882);
    EXPECT_EQ(a, b);
    // And back again, before the snapshot: frame 3 writes period 3.
    jumped.playback.seek(3);
    EXPECT_EQ(jumped.playback.position(), 3u);
    jumped.play(1);
    EXPECT_EQ(jumped.chip.state.registers[0], 3);
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

// The real files rendered: every song is heard, at a rate of waves a
// pitch has (the beeper's tune included).
TEST(AyPlayback, FixturesEverySongSoundsAtAPlausiblePitch)
{
    if (!std::filesystem::exists(KORVEL_FIXTURES_AY))
        GTEST_SKIP() << "no AY fixtures here";
    for (const char* name : {"songs-4-subsonic.ay", "songs-5-killers.ay", "tiny-ms-pacman.ay"}) {
        std::ifstream in(std::string(KORVEL_FIXTURES_AY) + "/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string problem;
        auto parsed = ay::parse_ay(bytes, problem);
        ASSERT_TRUE(parsed) << name << ": " << problem;
        const auto file = std::make_shared<const ay::AyFile>(std::move(*parsed));
        for (size_t song = 0; song < file->songs.size(); ++song) {
            const std::string what = std::string(name) + " song " + std::to_string(song + 1);
            Rig rig;
            rig.playback.start(file, int(song), rig.chip);
            rig.play(50 * 5);
            ASSERT_GE(rig.out.size(), 44100u * 2) << what;
            const size_t end = std::min<size_t>(rig.out.size(), 44100 * 5);
            double power = 0;
            for (size_t i = 0; i < end; ++i)
                power += double(rig.out[i]) * rig.out[i];
            const double rms = std::sqrt(power / double(end));
            const double hz = rising_crossings(rig.out, 0, end) / (double(end) / 44100);
            EXPECT_GT(rms, 500) << what;
            EXPECT_GT(hz, 40) << what;
            EXPECT_LT(hz, 5000) << what;
        }
    }
}

}  // namespace
}  // namespace korvel
