// SPDX-License-Identifier: GPL-3.0-or-later
// An AY song as played: its length, the silence rule, the beeper as sound,
// the fade, and the register frames of a YM file.

#include <gtest/gtest.h>

#include <memory>

#include "chip/chip.h"
#include "formats/ay/ay_song.h"
#include "tests/support/ay_builders.h"

namespace korvel {
namespace {

using namespace test::z80;

ay::AyFile parse(const test::TestAyFile& f)
{
    std::string problem;
    auto ay = ay::parse_ay(test::build_ay(f), problem);
    EXPECT_TRUE(ay) << problem;
    return *ay;
}

test::TestAyFile song_of(std::vector<uint8_t> init, std::vector<uint8_t> interrupt, uint16_t length = 0,
                         uint16_t fade = 0)
{
    test::TestAySong s;
    s.length = length, s.fade = fade;
    s.blocks = {{0x8000, std::move(init)}};
    if (!interrupt.empty()) {
        s.interrupt = 0x8100;
        s.blocks.push_back({0x8100, std::move(interrupt)});
    }
    test::TestAyFile f;
    f.songs = {s};
    return f;
}

TEST(AySong, TimesFromTheFileOrTheDefault)
{
    ay::AySong s;
    s.length_frames = 500, s.fade_frames = 100;
    const auto t = ay::song_times(s);
    EXPECT_EQ(t.frames, 600u);
    EXPECT_EQ(t.fade_frames, 100u);
    EXPECT_TRUE(t.from_file);
    s.length_frames = 0;
    const auto d = ay::song_times(s);
    EXPECT_EQ(d.frames, ay::kDefaultSongFrames);
    EXPECT_FALSE(d.from_file);
}

// Tone A on at full volume; the interrupt routine turns it off after 100
// frames by writing volume 0 once its counter reaches 100.
const std::vector<uint8_t> tone_then_silence_init = write_chip(7, 0x3E) + write_chip(8, 15) + write_chip(0, 0x40) + ret;
const std::vector<uint8_t> count_to_100_then_mute = {
    0x3A, 0x00, 0x90,         // LD A,($9000)
    0x3C,                     // INC A
    0x32, 0x00, 0x90,         // LD ($9000),A
    0xFE, 100,                // CP 100
    0xC0,                     // RET NZ
    0x01, 0xFD, 0xFF, 0x3E, 0x08, 0xED, 0x79, 0x06, 0xBF, 0xAF, 0xED, 0x79,   // register 8 := 0
    0xC9,
};

TEST(AySong, ASongWithoutLengthEndsWhereItWasLastHeard)
{
    const auto file = parse(song_of(tone_then_silence_init, count_to_100_then_mute));
    const ay::AyRegisterFrames d = ay::dump_song(file, 0);
    EXPECT_EQ(d.frame_count, 100u);
    EXPECT_EQ(d.chip_clock, kSpectrumClock);
    EXPECT_FALSE(d.beeper_used);
    // Frame 0 holds init's writes; register 13 is never written.
    EXPECT_EQ(d.registers[7], 0x3E);
    EXPECT_EQ(d.registers[8], 15);
    EXPECT_EQ(d.registers[0], 0x40);
    EXPECT_EQ(d.registers[13], 0xFF);
}

TEST(AySong, ASongWithALengthKeepsItWhateverItSounds)
{
    const auto file = parse(song_of(tone_then_silence_init, count_to_100_then_mute, 300, 50));
    const ay::AyRegisterFrames d = ay::dump_song(file, 0);
    EXPECT_EQ(d.frame_count, 350u);
    EXPECT_EQ(d.registers[16 * 349 + 8], 0);
}

TEST(AySong, AStoppedProgramEndsTheDumpWithItsReason)
{
    const auto file = parse(song_of({0x18, 0xFE}, {}, 1000));
    const ay::AyRegisterFrames d = ay::dump_song(file, 0);
    EXPECT_LT(d.frame_count, 1000u);
    EXPECT_NE(d.stop_text.find("did not return"), std::string::npos) << d.stop_text;
}

TEST(AySong, TheBeeperSoundsAtItsPitchWithoutDc)
{
    // One toggle every 1000 T-states: 3546900 / 2000 = 1773 Hz.
    auto frame = std::make_unique<ay::AyFrame>();
    frame->tstates = ay::kSpectrumFrameTstates;
    uint8_t level = 0;
    for (uint32_t t = 500; t < frame->tstates; t += 1000) {
        level ^= 1;
        frame->events[static_cast<size_t>(frame->count++)] = {t, ay::kBeeper, level};
    }
    ay::BeeperMixer mixer;
    std::vector<int16_t> out(882 * 10, 0);
    for (int f = 0; f < 10; ++f) {
        frame->beeper_at_start = f == 0 ? 0 : level;   // 71 toggles: the level alternates frame by frame
        mixer.mix(*frame, out.data() + 882 * f, 882);
        if (f % 2 == 0)
            level ^= 1;
    }
    EXPECT_TRUE(mixer.heard());
    // Rising zero crossings over the last 8 frames (0.16 s) at ~1773 Hz.
    int rises = 0;
    int64_t sum = 0;
    int16_t peak = 0;
    for (size_t i = 882 * 2; i < out.size(); ++i) {
        rises += out[i - 1] < 0 && out[i] >= 0;
        sum += out[i];
        peak = std::max<int16_t>(peak, out[i]);
    }
    const double hz = rises / 0.16;
    EXPECT_NEAR(hz, 3546900.0 / 2000, 30);
    EXPECT_LT(std::abs(sum / int64_t(out.size() - 882 * 2)), 200);   // centred on zero
    EXPECT_GT(peak, ay::BeeperMixer::kAmplitude / 3);
}

TEST(AySong, TheFadeFallsToSilenceOverItsFrames)
{
    ay::AySongTimes t;
    t.frames = 100, t.fade_frames = 50, t.from_file = true;
    std::vector<int16_t> out(10, 10000);
    ay::apply_fade(t, 49, out.data(), 10);   // before the fade
    EXPECT_EQ(out[9], 10000);
    ay::apply_fade(t, 75, out.data(), 10);   // half way
    EXPECT_NEAR(out[0], 5000, 30);
    std::fill(out.begin(), out.end(), 10000);
    ay::apply_fade(t, 99, out.data(), 10);   // the last frame
    EXPECT_LT(out[9], 50);
    EXPECT_GE(out[9], 0);
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

using namespace test::z80;

// A value replaced within a frame is reported lost to the register frames
// only when it was held long enough to be heard.
TEST(AySong, ReportsValuesLostWithinAFrameOnlyWhenTheyLasted)
{
    const std::vector<uint8_t> wait = {0x01, 0x00, 0x06, 0x0B, 0x78, 0xB1, 0x20, 0xFB};   // 1536 x 26 T-states
    struct Case {
        const char* what;
        std::vector<uint8_t> interrupt;
        bool lost;
    };
    const std::vector<Case> cases = {
        {"set up and replaced at once", write_chip(6, 1) + write_chip(6, 2) + ret, false},
        {"held half a frame", write_chip(6, 1) + wait + write_chip(6, 2) + ret, true},
        {"the same value twice", write_chip(6, 1) + wait + write_chip(6, 1) + ret, false},
    };
    for (const Case& c : cases) {
        test::TestAySong s;
        s.length = 5;
        s.interrupt = 0x8100;
        s.blocks = {{0x8000, ret}, {0x8100, c.interrupt}};
        test::TestAyFile f;
        f.songs = {s};
        const ay::AyRegisterFrames d = ay::dump_song(parse(f), 0);
        EXPECT_EQ(d.writes_within_frames, c.lost) << c.what;
    }
}

}  // namespace
}  // namespace korvel
