// SPDX-License-Identifier: GPL-3.0-or-later
// MIX1 and YMT sample songs: read from small files built here, played
// through the chip's frame in place of the generators, at their own rates,
// with the player's transport.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/refusal.h"
#include "player/score_reader.h"
#include "player/time_text.h"
#include "player_fixture.h"
#include "refusal.h"

namespace korvel {
namespace {

using test::Bytes;
using test::MixBlockSpec;
using test::TrackerCell;
using test::TrackerSpec;

// Sign changes in samples [from, to), skipping zeros: two per period.
int crossings(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int n = 0, last = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) {
        const int sign = (s[i] > 0) - (s[i] < 0);
        if (sign != 0 && last != 0 && sign != last)
            ++n;
        if (sign != 0)
            last = sign;
    }
    return n;
}

// 0.5 s of 1000 Hz (a square of 8 samples at 8000 samples per second), then
// the same samples at 4000 per second, twice: 2.5 s, 125 frames.
Bytes two_rate_mix(bool is_signed = true)
{
    return test::make_mix1(test::square_wave(8, 500), {{0, 4000, 1, 8000}, {0, 4000, 2, 4000}}, is_signed);
}

// One voice: a looped square of 16 samples at 8000 per second (500 Hz) for
// 25 lines, then silence for 25: one second at 50 lines per second.
TrackerSpec half_second_tone()
{
    TrackerSpec t;
    t.samples = {{test::square_wave(16, 1)}};
    for (int l = 0; l < 50; ++l)
        t.lines.push_back({l == 0 ? TrackerCell{0, 0x40 | 63, 8000} : TrackerCell{0xFF, 0x40 | 63, uint16_t(l < 25 ? 8000 : 0)}});
    return t;
}

class SampleSongs : public test::PlayerFixture {
protected:
    // Loads and plays `file`; returns `frames` frames as the sound thread
    // renders them (render, then one step of the player).
    std::vector<int16_t> play(const Bytes& file, int frames, const std::string& name = "song.ym")
    {
        EXPECT_TRUE(player->LoadYMFile(dir.write(name, file))) << (view.messages.empty() ? "" : view.messages.back().text);
        player->play();
        return render(frames);
    }

    void set_rate(int32_t rate)
    {
        ChipSettings output = engine.chip.settings;
        output.sample_rate = rate;
        engine.set_output_locked(output);
        chip().render_settings.samples_per_frame = rate == 11025 ? 220 : rate / 50;
    }

    size_t spf() const { return size_t(engine.chip.render_settings.samples_per_frame); }
};

TEST_F(SampleSongs, MixPlaysEachBlockAtItsOwnRateAtEveryOutputRate)
{
    for (int32_t rate : {44100, 22050, 11025}) {
        SCOPED_TRACE(rate);
        set_rate(rate);
        const std::vector<int16_t> s = play(two_rate_mix(), 125);
        EXPECT_EQ(ps().frame_count, 125);
        EXPECT_EQ(ps().format_tag, "MIX1");
        const size_t half = size_t(rate) / 2;
        // 1000 Hz for half a second, 500 Hz for two seconds (one crossing
        // may fall on a window's edge).
        EXPECT_NEAR(crossings(s, 0, half), 1000, 2);
        EXPECT_NEAR(crossings(s, half, s.size()), 2000, 2);
        // A flat sample of 100 is 100 × 124, the chip's full swing at 127.
        EXPECT_EQ(*std::max_element(s.begin(), s.end()), 12400);
        EXPECT_EQ(*std::min_element(s.begin(), s.end()), -12400);
    }
}

TEST_F(SampleSongs, AfterA200HzScoreASampleSongStillCountsFiftyFramesASecond)
{
    test::HeaderOptions o;
    o.rate = 200;
    play(test::make_ym56(test::korvel_test_matrix(400), o, "YM6!"), 10, "fast.ym");
    EXPECT_EQ(ps().position, 40) << "four records a frame";

    // Loaded while playing: the mix plays from its frame 0, one frame a frame.
    ASSERT_TRUE(player->LoadYMFile(dir.write("mix.ym", two_rate_mix())));
    EXPECT_EQ(ps().record_rate, 50u);
    EXPECT_EQ(Print_len(ps()), "00:02:25");
    const std::vector<int16_t> s = render(100);
    EXPECT_EQ(ps().position, 100);
    EXPECT_NEAR(crossings(s, 0, 25 * spf()), 1000, 2) << "1000 Hz in the first half second";
}

TEST_F(SampleSongs, UnsignedMixSamplesSoundTheSameAsSigned)
{
    const std::vector<int16_t> is_signed = play(two_rate_mix(true), 30, "signed.ym");
    EXPECT_EQ(play(two_rate_mix(false), 30, "unsigned.ym"), is_signed);
}

TEST_F(SampleSongs, TrackerVoicesPlayTheirNotesAtTheirFrequencyAndVolume)
{
    const std::vector<int16_t> s = play(test::make_ymt(half_second_tone()), 50);
    EXPECT_EQ(ps().frame_count, 50);
    EXPECT_NEAR(crossings(s, 0, 25 * spf()), 500, 2);
    // Level 63 of 64 on a single voice.
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 100 * 63 * 124 / 64);
    // Frequency 0 silences the voice from line 25 on.
    EXPECT_TRUE(std::all_of(s.begin() + std::ptrdiff_t(25 * spf()), s.end(), [](int16_t v) { return v == 0; }));

    // YMT2 with frequencies doubled by its shift, its lines interleaved:
    // the same sound.
    TrackerSpec second = half_second_tone();
    second.tag = "YMT2";
    second.shift = 1;
    second.interleaved = true;
    second.samples[0].loop_length = 16;
    for (auto& line : second.lines)
        line[0].frequency /= 2;
    EXPECT_EQ(play(test::make_ymt(second), 50, "second.ym"), s);
}

TEST_F(SampleSongs, TrackerSamplesEndUnlessLoopedAndVoicesShareTheRange)
{
    // Voice 0: 800 samples (0.1 s at 8000 Hz) without the loop bit; voice 1
    // starts the same sample at line 10 (0.2 s), looping its last 16.
    TrackerSpec t;
    t.tag = "YMT2";
    t.voices = 2;
    t.samples = {{test::square_wave(16, 50), 16}};
    for (int l = 0; l < 20; ++l)
        t.lines.push_back({TrackerCell{uint8_t(l == 0 ? 0 : 0xFF), 63, 8000},
                           TrackerCell{uint8_t(l == 10 ? 0 : 0xFF), 0x40 | 63, uint16_t(l >= 10 ? 8000 : 0)}});
    const std::vector<int16_t> s = play(test::make_ymt(t), 20);
    const auto silent = [&](size_t from, size_t to) {
        return std::all_of(s.begin() + std::ptrdiff_t(from), s.begin() + std::ptrdiff_t(to),
                           [](int16_t v) { return v == 0; });
    };
    EXPECT_NEAR(crossings(s, 0, 5 * spf()), 100, 2);
    EXPECT_TRUE(silent(5 * spf() + 10, 10 * spf()));
    // The looped voice keeps sounding past its 800 samples (0.3 s on).
    EXPECT_NEAR(crossings(s, 10 * spf(), 20 * spf()), 200, 2);
    // Two voices: each has half the range.
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 100 * 63 * 124 / 128);
}

// Playing from the start and seeking to a frame give the same samples, so
// seek, loop and resume never jump; the end of the score loops.
TEST_F(SampleSongs, SeekingGivesTheFrameThatPlayingThroughGives)
{
    TrackerSpec looped = half_second_tone();
    looped.line_rate = 60;   // lines fall between frames
    looped.loop = 12;        // frame 10
    looped.lines[30][0] = TrackerCell{0, 0x40 | 40, 5000};
    struct Case {
        const char* name;
        Bytes file;
        int32_t loop_frame;
    };
    const Case cases[] = {{"mix", two_rate_mix(), 0}, {"tracker", test::make_ymt(looped), 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> through = play(c.file, 20);
        const int32_t n = ps().frame_count;
        for (int32_t f : {0, 7, 13, 19}) {
            SCOPED_TRACE(f);
            player->stop();
            player->seek(f);
            player->play();
            const std::vector<int16_t> one = render(1);
            EXPECT_TRUE(std::equal(one.begin(), one.end(), through.begin() + std::ptrdiff_t(size_t(f) * spf())));
        }
        EXPECT_EQ(ps().loop_frame, c.loop_frame);
        player->stop();
        player->seek(n - 1);
        player->play();
        const std::vector<int16_t> wrapped = render(2);
        EXPECT_EQ(ps().position, c.loop_frame + 1);
        const std::vector<int16_t> loop_frame = [&] {
            player->stop();
            player->seek(c.loop_frame);
            player->play();
            return render(1);
        }();
        EXPECT_TRUE(std::equal(loop_frame.begin(), loop_frame.end(), wrapped.begin() + std::ptrdiff_t(spf())));
    }
}

// A block that repeats for ever (plays 0xFFFF) ends the song's first pass
// and is its loop: the loop starts with the block itself, and the blocks
// after it are never heard.
TEST_F(SampleSongs, AMixBlockPlayedForEverLoopsFromItsStart)
{
    std::vector<int8_t> samples(8, 100);
    samples.insert(samples.end(), 8, -60);
    samples.insert(samples.end(), 8, 30);
    // 501 plays of 1 ms (25.05 frames), the looping block of 2 ms, then one
    // that follows it.
    const Bytes file = test::make_mix1(samples, {{0, 8, 501, 8000}, {8, 8, 0xFFFF, 4000}, {16, 8, 1, 8000}});
    const std::vector<int16_t> first = play(file, 26);
    EXPECT_EQ(ps().frame_count, 26);
    EXPECT_EQ(ps().loop_frame, 25);
    EXPECT_EQ(ps().position, 25) << "looped";
    const int16_t high = 100 * 124, low = -60 * 124;
    // Frame 25 of the first pass: the end of the first block, then the loop.
    const auto frame25 = first.begin() + std::ptrdiff_t(25 * spf());
    EXPECT_EQ(*frame25, high);
    EXPECT_EQ(first.back(), low);
    // Every later pass starts with the looping block and holds nothing else.
    const std::vector<int16_t> later = render(5);
    EXPECT_TRUE(std::all_of(later.begin(), later.end(), [&](int16_t v) { return v == low; }));
    EXPECT_EQ(ps().position, 25);
}

TEST_F(SampleSongs, PauseResumesStopSilencesAndTheTrackerWindowTakesTheChip)
{
    const std::vector<int16_t> through = play(two_rate_mix(), 12);
    player->stop();
    player->play();
    std::vector<int16_t> s = render(5);
    player->pause();
    const std::vector<int16_t> paused = render(2);
    EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](int16_t v) { return v == 0; }));
    player->play();
    const std::vector<int16_t> rest = render(7);
    s.insert(s.end(), rest.begin(), rest.end());
    EXPECT_EQ(s, through);

    player->stop();
    EXPECT_TRUE([&] {
        const std::vector<int16_t> r = render(2);
        return std::all_of(r.begin(), r.end(), [](int16_t v) { return v == 0; });
    }());

    // While the song plays, the chip holds silence: every tone and noise
    // off, volumes 0. With the tracker in charge, the chip renders its own
    // frame.
    player->play();
    EXPECT_EQ(chip().state.registers[7] & 0x3F, 0x3F);
    EXPECT_EQ(chip().state.registers[8] | chip().state.registers[9] | chip().state.registers[10], 0);
    chip().hook.tracker_mode = 1;
    chip().write(8, 15);
    chip().write(7, 0x3E);
    const std::vector<int16_t> tracker = render(1);
    EXPECT_NE(tracker, std::vector<int16_t>(through.begin() + std::ptrdiff_t(5 * spf()),
                                            through.begin() + std::ptrdiff_t(6 * spf())));
    EXPECT_LT(*std::max_element(tracker.begin(), tracker.end()), 12400);
}

TEST_F(SampleSongs, CuttingBeforeThePositionStartsTheSongThere)
{
    const std::vector<int16_t> through = play(two_rate_mix(), 40);
    player->stop();
    player->seek(30);
    player->cut_before_position();
    EXPECT_EQ(ps().frame_count, 95);
    player->play();
    const std::vector<int16_t> s = render(3);
    EXPECT_TRUE(std::equal(s.begin(), s.end(), through.begin() + std::ptrdiff_t(30 * spf())));
}

TEST_F(SampleSongs, SaveRefusesASampleSong)
{
    ASSERT_TRUE(player->LoadYMFile(dir.write("mix.ym", two_rate_mix())));
    view.save_choice = dir.file("mix.ymk");
    EXPECT_FALSE(player->save_score());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find("mix.ym: a song of samples cannot be saved"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("mix.ymk")));
}

TEST(SampleSongFiles, LengthLoopNamesAndLayout)
{
    TrackerSpec sixty;
    sixty.line_rate = 60;
    sixty.loop = 30;
    sixty.voices = 3;
    sixty.samples = {{test::square_wave(4, 2)}, {{}}};
    sixty.lines.assign(100, {});
    TrackerSpec loop_past_end = sixty;
    loop_past_end.loop = 100;
    struct Case {
        const char* name;
        Bytes file;
        const char* tag;
        int32_t frames, loop;
        SampleSongKind kind;
    };
    const std::vector<int8_t> second_of_samples = test::square_wave(8, 1000);
    const Case cases[] = {
        {"two rates", two_rate_mix(), "MIX1", 125, 0, SampleSongKind::Mix},
        // 0.5 s, then a second played for ever: its first play ends the song.
        {"last block for ever",
         test::make_mix1(test::square_wave(8, 500), {{0, 4000, 1, 8000}, {0, 4000, 0xFFFF, 4000}}), "MIX1", 75, 25,
         SampleSongKind::Mix},
        // The second half second stops 3 samples short: cut to 4000 samples.
        {"block 3 bytes short", test::make_mix1(second_of_samples, {{0, 4000, 1, 8000}, {4000, 4003, 1, 8000}}),
         "MIX1", 50, 0, SampleSongKind::Mix},
        // 441 samples at 44100 per second: 1/100 s, played 0 times counts as once.
        {"zero plays and a third of a frame",
         test::make_mix1(test::square_wave(2, 300), {{0, 441, 0, 44100}, {100, 0, 3, 8000}}), "MIX1", 1, 0,
         SampleSongKind::Mix},
        {"60 lines a second", test::make_ymt(sixty), "YMT1", 84, 25, SampleSongKind::Tracker},
        {"loop past the end", test::make_ymt(loop_past_end), "YMT1", 84, 0, SampleSongKind::Tracker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedScore s = parse_score(c.file, "song.ym");
        EXPECT_EQ(s.format_tag, c.tag);
        EXPECT_EQ(s.frame_count, c.frames);
        EXPECT_EQ(s.loop_frame, c.loop);
        EXPECT_EQ(s.sample_song.kind, c.kind);
        EXPECT_EQ(s.stream_length, kFullRecordLength + 2 * c.frames);
        EXPECT_FALSE(s.song_name.empty());
        EXPECT_EQ(s.author, "Me");
    }
    // Only the cut block is reported, once.
    EXPECT_TRUE(parse_score(cases[1].file, "f").warnings.empty());
    const LoadedScore cut = parse_score(cases[2].file, "c");
    EXPECT_EQ(cut.warnings, std::vector<std::string>{
                                "sample block 2 of 2 runs 3 samples past the 8000 bytes of sample data: cut to the data"});
    EXPECT_EQ(cut.sample_song.blocks[1].length, 4000u);
    // Blocks that last no time are left out; the tracker's samples keep
    // their order, empty ones included.
    EXPECT_EQ(parse_score(cases[3].file, "z").sample_song.blocks.size(), 1u);
    const SampleSong t = parse_score(cases[4].file, "t").sample_song;
    ASSERT_EQ(t.instruments.size(), 2u);
    EXPECT_EQ(t.instruments[1].length, 0u);
    EXPECT_EQ(t.voices, 3);
}

TEST(SampleSongFiles, RefusedFilesNameTheFileAndTheProblem)
{
    const std::vector<int8_t> eight = test::square_wave(4, 2);
    Bytes short_samples = test::make_mix1(eight, {{0, 8, 1, 8000}});
    short_samples.pop_back();
    Bytes unterminated = test::make_mix1(eight, {}, true, "Mix", "");
    unterminated.resize(24 + 4);   // "Mix" and its zero, then nothing
    Bytes nine_blocks_announced = test::make_mix1({}, {});
    nine_blocks_announced[23] = 9;
    TrackerSpec t = half_second_tone();
    TrackerSpec nine = t;
    nine.voices = 9;
    TrackerSpec no_rate = t;
    no_rate.line_rate = 0;
    Bytes short_lines = test::make_ymt(t);
    short_lines.resize(short_lines.size() - 3);
    Bytes sample_past_end = test::make_ymt(t);
    sample_past_end.resize(sample_past_end.size() - 50 * 4 - 1);
    struct Case {
        const char* name;
        Bytes file;
        const char* problem;
        RefusalKind kind;
    };
    const Case cases[] = {
        {"MIX1 header cut", {'M', 'I', 'X', '1', 'L'}, "too short for the MIX1 header", RefusalKind::BadHeader},
        {"block after the samples", test::make_mix1(eight, {{0, 8, 1, 8000}, {8, 5, 1, 8000}}),
         "sample block 2 of 2 (5 samples from 8) starts past the 8 bytes", RefusalKind::BadHeader},
        {"block at rate 0", test::make_mix1(eight, {{0, 8, 1, 8000}, {0, 8, 1, 0}}),
         "sample block 2 of 2 plays at 0 samples per second", RefusalKind::BadHeader},
        {"blocks past the end", nine_blocks_announced, "9 sample blocks of 12 bytes run past the end",
         RefusalKind::ShortData},
        {"names unterminated", unterminated, "the author is not terminated", RefusalKind::BadHeader},
        {"sample data short", short_samples, "8 bytes of sample data announced, but only 7", RefusalKind::ShortData},
        {"nine voices", test::make_ymt(nine), "9 voices: a sample tracker song has 1 to 8", RefusalKind::BadHeader},
        {"no line rate", test::make_ymt(no_rate), "plays 0 lines per second", RefusalKind::BadHeader},
        {"lines short", short_lines, "50 lines of 1 voice need 200 bytes, but only 197", RefusalKind::ShortData},
        {"sample past the end", sample_past_end, "sample 1 of 1 (16 bytes) runs past the end", RefusalKind::ShortData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::expect_refused(c.file, c.problem, c.kind);
    }
}

}  // namespace
}  // namespace korvel
