// SPDX-License-Identifier: GPL-3.0-or-later
// The timer effects of YM files as they sound: SID voices, digidrums,
// Sinus-SID, the sync-buzzer, and the codes that ask for nothing. Each test
// builds a small file with one effect and measures the rendered output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "formats/ym/ym_effects.h"
#include "player_fixture.h"
#include "tests/support/measure.h"
#include "tests/support/sha256.h"
#include "tracker/sequencer.h"

namespace korvel {
namespace {

using test::Bytes;
using test::HeaderOptions;
using test::Jump;
using test::Matrix;
using test::jumps;
using test::measured_frequency;

constexpr int kTop = 10581;   // amplitude of fixed volume 15

// A tune of `frames` frames with every tone and noise off, no envelope
// shape written, and `set` filling in the rest.
Matrix tune_of(int frames, const std::function<void(Matrix&, int)>& set)
{
    Matrix m(frames, 16);
    for (int f = 0; f < frames; ++f) {
        m.at(f, 7) = 0x3F;
        m.at(f, 13) = 255;
        set(m, f);
    }
    return m;
}

// Slot 1 in every frame: the code in r1's high nibble, the timer's
// predivisor bits in r6 and its count in r14; voice A's volume byte r8.
Matrix slot_one(int frames, uint8_t code, uint8_t predivisor, uint8_t count, uint8_t volume_a)
{
    return tune_of(frames, [&](Matrix& t, int f) {
        t.at(f, 1) = code;
        t.at(f, 6) = predivisor;
        t.at(f, 14) = count;
        t.at(f, 8) = volume_a;
    });
}

class Effects : public test::PlayerFixture {
protected:
    // Loads the tune, plays it from frame 0 and renders `frames` frames.
    std::vector<int16_t> play(const Bytes& file, int frames)
    {
        EXPECT_TRUE(player->LoadYMFile(dir.write("tune.ym", file)));
        player->play();
        return render(frames);
    }
    static std::vector<int16_t> part(const std::vector<int16_t>& s, size_t from, size_t to)
    {
        return {s.begin() + std::ptrdiff_t(from), s.begin() + std::ptrdiff_t(to)};
    }
};

TEST_F(Effects, SidVoiceIsASquareAtHalfTheTimerRateAsHighAsItsLevel)
{
    // Timer 2457600 / (64 * 48) = 800 Hz on voice A, level 15, tone and
    // noise off: the register bytes read the same in both layouts.
    const Matrix m = slot_one(60, 0x10, 0xA0, 48, 15);
    for (const char* tag : {"YM6!", "YM5!"}) {
        SCOPED_TRACE(tag);
        const std::vector<int16_t> out = part(play(test::make_ym56(m, {}, tag), 60), 10 * 882, 55 * 882);
        EXPECT_NEAR(measured_frequency(out, 44100), 400.0, 0.04);
        const std::vector<Jump> edges = jumps(out, kTop / 2);
        ASSERT_GT(edges.size(), 300u);
        for (const Jump& j : edges)
            ASSERT_NEAR(std::abs(j.size), kTop, 1) << "at " << j.at;
    }
    // Without the effects the voice holds its level: no edges at all.
    engine.set_play_ym_effects(false);
    EXPECT_TRUE(jumps(part(play(test::make_ym56(m, {}, "YM6!"), 30), 10 * 882, 29 * 882), kTop / 2).empty());
}

TEST_F(Effects, DigidrumPlaysToItsEndOverTheVoicesToneAndNoise)
{
    // A drum of 300 samples at the top level, at 2457600 / (4 * 128) =
    // 4800 Hz: 2756.25 output samples. Voice C has its tone and noise on
    // and volume 0; the file stops the timer after the trigger frame.
    struct Case {
        const char* name;
        const char* tag;
        uint8_t code;          // r3: the digidrum code on voice C
        uint32_t attributes;   // bit 2: samples are chip volumes
        uint8_t sample;        // every byte of the drum
        int retrigger;         // frame that triggers it again, or -1
        size_t end;            // output sample at which it ends
    };
    const Case cases[] = {
        {"YM6!, 8-bit", "YM6!", 0x70, 0, 255, -1, 2756},
        {"YM5!, 8-bit", "YM5!", 0x30, 0, 255, -1, 2756},
        {"YM6!, 4-bit", "YM6!", 0x70, 4, 15, -1, 2756},
        {"a new trigger restarts it", "YM6!", 0x70, 0, 255, 2, 2 * 882 + 2756},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix m = tune_of(10, [&](Matrix& t, int f) {
            const bool trigger = f == 0 || f == c.retrigger;
            t.at(f, 7) = 0x00;
            t.at(f, 4) = 100;
            t.at(f, 6) = 5;
            t.at(f, 3) = trigger ? c.code : 0;
            t.at(f, 8) = trigger ? 0x20 : 0;
            t.at(f, 15) = trigger ? 128 : 0;
        });
        HeaderOptions o;
        o.attributes = c.attributes;
        o.digidrums = {Bytes(300, c.sample)};
        const std::vector<int16_t> out = play(test::make_ym56(m, o, c.tag), 8);
        // While it plays only the DC offset moves: no tone, no noise.
        for (size_t i = 1; i + 2 < c.end; ++i)
            ASSERT_LE(std::abs(out[i] - out[i - 1]), 1) << "at " << i;
        EXPECT_LT(out[c.end - 3], -kTop / 2);
        // Then the voice is back at volume 0.
        const std::vector<Jump> after = jumps(part(out, 1, c.end + 3), kTop / 2);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_NEAR(double(after[0].at + 1), double(c.end), 2);
    }
}

TEST_F(Effects, SyncBuzzerRestartsTheEnvelopeAtTheTimerRateWithTheVolumeNibblesShape)
{
    // Timer 2457600 / (64 * 192) = 200 Hz on voice A; envelope period 10
    // (32 steps in 1.3 ms); register 13 is never written.
    struct Case {
        uint8_t shape;
        int sign;   // shape 13 starts at level 0 after rising to 31 and holding; 9 the other way
    };
    for (const Case c : {Case{13, +1}, Case{9, -1}}) {
        SCOPED_TRACE(int(c.shape));
        Matrix m = slot_one(60, 0xD0, 0xA0, 192, uint8_t(0x10 | c.shape));
        for (int f = 0; f < m.frames; ++f)
            m.at(f, 11) = 10;
        const std::vector<int16_t> out = part(play(test::make_ym56(m, {}, "YM6!"), 60), 5 * 882, 55 * 882);
        const std::vector<Jump> restarts = jumps(out, kTop / 2);
        ASSERT_NEAR(double(restarts.size()), 200.0, 1.0);
        for (size_t i = 0; i < restarts.size(); ++i) {
            ASSERT_EQ(restarts[i].size > 0 ? 1 : -1, c.sign) << i;
            if (i > 0) {
                ASSERT_NEAR(double(restarts[i].at - restarts[i - 1].at), 44100.0 / 200, 1.0) << i;
            }
        }
    }
}

TEST_F(Effects, SinusSidIsAnEightStepSinePeakingAtTheVolume)
{
    // Timer 2457600 / (16 * 48) = 3200 Hz: one step a tick, 400 Hz.
    const Matrix m = slot_one(40, 0x90, 0x60, 48, 15);
    const std::vector<int16_t> out = part(play(test::make_ym56(m, {}, "YM6!"), 40), 10 * 882, 38 * 882);
    EXPECT_NEAR(measured_frequency(out, 44100), 400.0, 0.04);
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    EXPECT_NEAR(double(*hi - *lo), kTop, 120);   // from silence to the peak, give or take the DC drift
    EXPECT_EQ(sinus_sid_steps[15][0], 0);
    EXPECT_EQ(sinus_sid_steps[15][4], 15);
}

TEST_F(Effects, CodesThatAskForNothingChangeNothing)
{
    // Tones on A and B; each case adds an effect code that names no timer,
    // no voice or a drum the file does not hold.
    const auto base = [](Matrix& t, int f) {
        t.at(f, 0) = uint8_t(50 + f);
        t.at(f, 2) = 90;
        t.at(f, 7) = 0x3C;
        t.at(f, 8) = 12;
        t.at(f, 9) = 10;
        t.at(f, 10) = 5;
    };
    struct Case {
        const char* name;
        uint8_t r1, r3, r6, r8_high, r14, r15;
    };
    const Case cases[] = {
        {"SID, stopped predivisor", 0x10, 0, 0x00, 0, 48, 0},
        {"SID, count 0", 0x10, 0, 0xA0, 0, 0, 0},
        {"sync-buzzer, voice bits 0", 0xC0, 0, 0xA0, 0, 48, 0},
        {"digidrum the file does not hold", 0, 0x70, 0, 0x20, 0, 128},
    };
    auto hash = [](const std::vector<int16_t>& s) {
        return test::sha256_hex({reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2});
    };
    HeaderOptions o;
    o.digidrums = {Bytes(100, 255)};   // drum 0 only; voice C's volume 5 names drum 5
    // Played twice: the DC offsets carry over from one play to the next.
    play(test::make_ym56(tune_of(20, base), o, "YM6!"), 20);
    const std::string plain = hash(play(test::make_ym56(tune_of(20, base), o, "YM6!"), 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix m = tune_of(20, [&](Matrix& t, int f) {
            base(t, f);
            t.at(f, 1) = uint8_t(t.at(f, 1) | c.r1);
            t.at(f, 3) = uint8_t(t.at(f, 3) | c.r3);
            t.at(f, 6) = uint8_t(t.at(f, 6) | c.r6);
            t.at(f, 8) = uint8_t(t.at(f, 8) | c.r8_high);
            t.at(f, 14) = c.r14;
            t.at(f, 15) = c.r15;
        });
        EXPECT_EQ(hash(play(test::make_ym56(m, o, "YM6!"), 20)), plain);
    }
}

TEST_F(Effects, SwitchedOffTheyStopAtOnce)
{
    const Matrix m = slot_one(10, 0x10, 0xA0, 48, 15);
    play(test::make_ym56(m, {}, "YM6!"), 2);
    EXPECT_TRUE(chip().effects.running);
    engine.set_play_ym_effects(false);
    EXPECT_FALSE(chip().effects.running);
    EXPECT_EQ(chip().effects.sid_gate[0], 0xFFFFFFFFu);
    render(2);   // the following frames do not start it again
    EXPECT_FALSE(chip().effects.running);
}

TEST_F(Effects, TheTrackerTakingTheChipEndsThem)
{
    // A SID voice playing when the tracker window is shown: the file's
    // frames no longer come, and the tracker's voice A must not be gated by
    // the file's timer. A drum on C likewise stops.
    Matrix m = slot_one(10, 0x10, 0xA0, 48, 15);
    m.at(0, 3) = 0x70;
    m.at(0, 10) = 0x00;
    m.at(0, 15) = 1;
    HeaderOptions o;
    o.digidrums = {Bytes(40000, 255)};
    play(test::make_ym56(m, o, "YM6!"), 2);
    ASSERT_TRUE(chip().effects.running);
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        tracker_window_shown(engine.tracker, chip());
    }
    EXPECT_FALSE(chip().effects.running);
    // Voice A at a fixed level, tone and noise off, as the tracker might
    // leave it: a constant, no SID edges.
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        chip().write(7, 0x3F);
        chip().write(8, 15);
    }
    EXPECT_TRUE(jumps(part(render(10), 2 * 882, 10 * 882), kTop / 2).empty());
}

TEST(DigidrumSamples, EightBitPcmTakesTheNearestFixedVolume)
{
    // 255 is the top volume's amplitude; the rest in proportion.
    struct Case { uint8_t pcm, volume; };
    for (const Case c : {Case{0, 0}, {1, 0}, {2, 1}, {3, 2}, {32, 9}, {64, 11}, {128, 13}, {180, 14}, {255, 15}})
        EXPECT_EQ(pcm_to_volume(c.pcm), c.volume) << int(c.pcm);
    DrumBank four;
    four.four_bit = true;
    add_drum_sample(four, Bytes{0x1F, 0x03});
    EXPECT_EQ(four.sample(0)[0], 15);   // low four bits only
    EXPECT_EQ(four.sample(0)[1], 3);
}

}  // namespace
}  // namespace korvel
