// SPDX-License-Identifier: GPL-3.0-or-later
// The seam between the player and the music formats: every reader goes
// through the one table, and a source of a format the player does not know
// (a stand-in for a program such as an SNDH or AY file) plays, seeks, loops
// and writes the chip in the middle of its steps through that seam alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/refusal.h"
#include "formats/ym/ymk_file.h"
#include "player/score_reader.h"
#include "player/song_formats.h"
#include "player_fixture.h"
#include "tests/support/ay_builders.h"

namespace korvel::test {
namespace {

TestAyFile one_ay_song()
{
    TestAySong song;
    song.blocks = {{0x8000, {0xC9}}};
    TestAyFile f;
    f.songs = {song};
    return f;
}

TEST(SongFormats, EveryReaderGoesThroughTheOneTable)
{
    const std::span<const SongFormat> table = song_formats();
    ASSERT_EQ(table.size(), 5u);
    PlayerState held;
    held.stream = {0, 0, 0, 0};   // two empty records: frame 0 and the end
    held.stream_length = 4;
    held.frame_count = 1;
    struct Case {
        const char* what;
        Bytes file;
        size_t row;
    };
    TrackerSpec ymt;
    ymt.samples = {{{1, 2, 3}}};
    ymt.lines = {{TrackerCell{0, 63, 8000}}};
    const Case cases[] = {
        // The three branches to one rts, "SNDH", a TC50 tag, "HDNS", the rts.
        {"SNDH", Bytes{0x60, 0, 0, 0x18, 0x60, 0, 0, 0x14, 0x60, 0, 0, 0x10, 'S', 'N', 'D', 'H', 'T', 'C', '5',
                       '0', 0, 0, 'H', 'D', 'N', 'S', 0x4e, 0x75}, 0},
        {"own file", build_own_file(held), 1},
        {"MIX1", make_mix1({1, 2, 3, 4}, {{0, 4, 1, 8000}}), 2},
        {"YMT1", make_ymt(ymt), 2},
        {"AY", build_ay(one_ay_song()), 3},
        {"YM5!", make_ym56(korvel_test_matrix(10)), 4},
        {"YM3! packed", make_lha_stored(make_ym2(korvel_test_matrix(10)), 0), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadedScore s = parse_score(c.file, "tune");
        ASSERT_NE(s.format, nullptr);
        EXPECT_EQ(s.format, &table[c.row]) << s.format->name;
    }
    EXPECT_THROW(parse_score(Bytes{'n', 'o', 'p', 'e', 0, 0, 0, 0}, "tune"), Refused)
        << "what no row claims is the YM row's to refuse";
}

// A program's stand-in: step k writes channel A's volume at once and, half a
// 50 Hz step later, channel B's, both k & 15; it counts what it is asked.
class ProgramSource final : public SongSource {
public:
    explicit ProgramSource(SongInfo info) : info_(std::move(info)) {}
    const SongInfo& info() const override { return info_; }
    void start(int32_t subsong, Chip& chip) override
    {
        started_subsong = subsong;
        info_.length = 6 + subsong;   // each subsong a step longer
        restart_at(0, chip);
    }
    void advance(Chip& chip, TimedWrites& later) override
    {
        ++step_;
        chip.write(8, static_cast<uint8_t>(step_ & 15));
        later.at(kUnitsPerSecond / 100);
        later.select_register(9);
        later.write_register(static_cast<uint8_t>(step_ & 15));
    }
    void restart_at(int32_t step, Chip& chip) override
    {
        restarts.push_back(step);
        step_ = step;
        chip.write(7, 0x3F);   // no tone, no noise: each channel sounds its volume
        chip.write(8, static_cast<uint8_t>(step & 15));
        chip.write(9, static_cast<uint8_t>(step & 15));
    }

    static inline int32_t started_subsong = -1;
    static inline std::vector<int32_t> restarts;

private:
    SongInfo info_;
    int32_t step_ = 0;
};

std::unique_ptr<SongSource> make_program(const LoadedScore& score, PlayerState&, SampleMixer&)
{
    SongInfo info = song_info_of(score);
    info.subsong_count = 3;
    info.first_subsong = 2;
    return std::make_unique<ProgramSource>(info);
}

const SongFormat kProgramFormat{"program", [](std::span<const uint8_t>) { return false; }, nullptr, make_program};

class ProgramSourceTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        ProgramSource::started_subsong = -1;
        ProgramSource::restarts.clear();
        LoadedScore s;
        s.format = &kProgramFormat;
        s.format_tag = "PROG";
        s.frame_count = 6;
        s.loop_frame = 2;
        s.chip_clock = 2000000;
        player->load_score(s, "/music/program.prg");
    }
};

TEST_F(ProgramSourceTest, StartsAtItsFirstSubsongAndLoopsAtItsLoopStep)
{
    EXPECT_EQ(ProgramSource::started_subsong, 2);
    EXPECT_EQ(ps().format_tag, "PROG");
    ASSERT_TRUE(player->play()) << "a source without a register stream is a loaded score";
    ProgramSource::restarts.clear();
    render(6);
    EXPECT_EQ(ps().position, 2) << "after its six steps the song goes on at its loop step";
    EXPECT_EQ(ProgramSource::restarts, (std::vector<int32_t>{2}));
}

TEST_F(ProgramSourceTest, ASubsongStartsAtItsStepZeroWithItsOwnLength)
{
    EXPECT_EQ(ps().subsong, 2);
    EXPECT_EQ(ps().subsong_count, 3);
    ASSERT_TRUE(player->play());
    render(3);
    EXPECT_TRUE(player->select_subsong(0));
    EXPECT_EQ(ProgramSource::started_subsong, 0);
    EXPECT_EQ(ps().subsong, 0);
    EXPECT_EQ(ps().position, 0);
    EXPECT_EQ(ps().frame_count, 6);
    EXPECT_EQ(chip().playing, PlayState::Playing) << "the run state stays";
    render(2);
    EXPECT_EQ(ps().position, 2);
    EXPECT_FALSE(player->select_subsong(3));
    EXPECT_FALSE(player->select_subsong(-1));
    EXPECT_EQ(ps().subsong, 0);
    DisplaySnapshot shot;
    engine.take_display_snapshot(shot, false);
    EXPECT_EQ(shot.subsong, 0);
    EXPECT_EQ(shot.subsong_count, 3);
}

TEST_F(ProgramSourceTest, ASeekRestartsItAtTheStep)
{
    ProgramSource::restarts.clear();
    player->seek(4);
    ASSERT_FALSE(ProgramSource::restarts.empty());
    EXPECT_EQ(ProgramSource::restarts.back(), 4);
    EXPECT_EQ(ps().position, 4);
}

TEST_F(ProgramSourceTest, AWriteHalfAStepLaterLandsHalfwayThroughTheFrame)
{
    ASSERT_TRUE(player->play());
    render(1);   // step 1 at the end of the first frame
    const std::vector<int16_t> frame = render(1);
    ASSERT_EQ(frame.size(), 882u);
    // Channel B's level changes in the middle of the frame, not before
    // (channel A's, written at the frame's start, has settled by sample 100).
    size_t first_change = 0;
    for (size_t i = 100; i < frame.size() && first_change == 0; ++i)
        if (frame[i] != frame[i - 1])
            first_change = i;
    EXPECT_GE(first_change, 440u);
    EXPECT_LE(first_change, 443u);
    std::lock_guard lock(engine.mutex);
    chip().select_register(9);
    EXPECT_EQ(chip().read_register(), 1) << "step 1's later write is in";
}

}  // namespace
}  // namespace korvel::test
