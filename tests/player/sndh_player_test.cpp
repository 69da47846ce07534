// SPDX-License-Identifier: GPL-3.0-or-later
// An SNDH file in the player, as the main window and korvel-cli play it:
// loaded through the format table, its subtunes, its chip writes heard,
// another subtune selected and a seek; STe DMA sound heard beside the chip.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "player_fixture.h"
#include "tests/formats/sndh/sndh_support.h"

namespace korvel::test {
namespace {

using namespace std::string_literals;

class SndhPlayerTest : public PlayerFixture {};

TEST_F(SndhPlayerTest, PlaysSubtunesAndSeeks)
{
    // init: the subtune number into $2000; play: channel A's volume counts
    // up from it, tone A on.
    const auto file = build_sndh("TITLCounting\0##02\0TIME\0\x02\0\x03"s,
                                 {0x11c0, 0x2000, 0x11fc, 7, 0x8800, 0x11fc, 0x3e, 0x8802, 0x4e75},
                                 {0x5238, 0x2000, 0x11fc, 8, 0x8800, 0x11f8, 0x2000, 0x8802, 0x4e75});
    ASSERT_TRUE(player->LoadYMFile(dir.write("count.sndh", file)));
    EXPECT_EQ(ps().format_tag, "SNDH");
    EXPECT_EQ(ps().subsong_count, 2);
    EXPECT_EQ(ps().frame_count, 100);
    ASSERT_TRUE(player->play());
    render(10);
    // The playing step's write lands within the frame after it.
    EXPECT_EQ(chip().state.registers[8], 1 + 9);
    EXPECT_EQ(chip().state.registers[7], 0x3e);

    ASSERT_TRUE(player->select_subsong(1));
    EXPECT_EQ(ps().frame_count, 150);
    render(4);
    EXPECT_EQ(chip().state.registers[8], 2 + 3);
    EXPECT_FALSE(player->select_subsong(2));
}

TEST_F(SndhPlayerTest, DmaSoundIsHeardFromTheFirstStepAndAfterASeek)
{
    // init: a looping mono frame at 50066 Hz of 32 samples of +100, then 32
    // of -100 (a 782 Hz square), started by the first play call.
    std::vector<uint16_t> init;
    for (uint16_t k = 0; k < 64; k += 2)
        init.insert(init.end(), {0x31fc, uint16_t(k < 32 ? 0x6464 : 0x9c9c), uint16_t(0x3000 + k)});
    const uint8_t regs[][2] = {{0x05, 0x30}, {0x11, 0x30}, {0x13, 0x40}, {0x21, 0x83}};
    for (const auto& r : regs)
        init.insert(init.end(), {0x11fc, r[1], uint16_t(0x8900 + r[0])});
    init.push_back(0x4e75);
    const auto file = build_sndh("TC50\0TIME\0\x04"s, init, {0x11fc, 3, 0x8901, 0x4e75});
    ASSERT_TRUE(player->LoadYMFile(dir.write("dma.sndh", file)));
    ASSERT_TRUE(player->play());
    const auto level = [](const std::vector<int16_t>& x, size_t from) {
        double sum = 0;
        for (size_t i = from; i < x.size(); ++i)
            sum += double(x[i]) * x[i];
        return std::sqrt(sum / double(x.size() - from));
    };
    // Silent while the init's state plays (one step), then the square: 100
    // on each side, 2 x 100 x 2645 / 256 in the output.
    const auto first = render(6);
    const size_t frame = size_t(chip().render_settings.samples_per_frame);
    EXPECT_LT(level(std::vector<int16_t>(first.begin(), first.begin() + long(frame)), 0), 400.0);
    EXPECT_NEAR(level(first, 2 * frame), 2066, 80);
    player->seek(150);
    const auto later = render(6);
    EXPECT_NEAR(level(later, 2 * frame), 2066, 80);
}

TEST_F(SndhPlayerTest, ABrokenDriverIsRefusedAndTheOldSongStays)
{
    ASSERT_TRUE(player->LoadYMFile(tune("old.ym", 20)));
    const std::string bad = dir.write("bad.sndh", build_sndh("TC50\0"s, {0x4afc}));
    EXPECT_FALSE(player->LoadYMFile(bad));
    EXPECT_EQ(ps().format_tag, "YM5!");
    ASSERT_FALSE(view.messages.empty());
    EXPECT_NE(view.messages.back().text.find("bad.sndh: the SNDH driver was stopped: init: an illegal instruction"),
              std::string::npos)
        << view.messages.back().text;
}

TEST_F(SndhPlayerTest, TheDefaultLengthIsTheSettingAndAReferenceNamesOneSubtune)
{
    // Subtune 1 is 2 s long by its TIME; subtune 2 gives none.
    const auto file = build_sndh("##02\0TIME\0\x02\0\0"s, {0x4e75});
    engine.settings.default_song_seconds = 7;
    const std::string path = dir.write("half.sndh", file);
    ASSERT_TRUE(player->LoadYMFile(path + "#2"));
    EXPECT_EQ(ps().subsong, 1);
    EXPECT_EQ(ps().frame_count, 7 * 50);
    EXPECT_TRUE(ps().one_subsong);
    ASSERT_TRUE(player->LoadYMFile(path));
    EXPECT_EQ(ps().frame_count, 100);
    EXPECT_FALSE(ps().one_subsong);
    ASSERT_TRUE(player->select_subsong(1));
    EXPECT_EQ(ps().frame_count, 7 * 50);
}

// The loader thread builds a subtune's seek snapshots after the load while
// the song plays and seeks: every seek, before, during and after the build,
// lands where one of a player that replays from the start does.
class SndhWorkAheadTest : public PlayerFixture {
protected:
    SndhWorkAheadTest() : PlayerFixture(AdvanceLoading::Background) {}
};

TEST_F(SndhWorkAheadTest, SeeksLandAsReplaysWhileTheSnapshotsAreBuilt)
{
    // play: channel A's volume counts up, tone A's period follows it; 30 s.
    const auto file = build_sndh("TIME\0\x1e"s, {0x4e75},
                                 {0x5238, 0x2000, 0x11fc, 8, 0x8800, 0x11f8, 0x2000, 0x8802,
                                  0x11fc, 0, 0x8800, 0x11f8, 0x2000, 0x8802, 0x4e75});
    const std::string path = dir.write("long.sndh", file);
    Engine replay_engine{1};
    use_classic_stage(replay_engine);
    ScriptedPlayerPrompts replay_prompts;
    Player replay(replay_engine, replay_prompts.bind(), AdvanceLoading::Inline);
    ASSERT_TRUE(replay.LoadYMFile(path));
    ASSERT_TRUE(player->LoadYMFile(path));
    ASSERT_TRUE(replay.play());
    ASSERT_TRUE(player->play());
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    const auto render_replay = [&](int n) {
        for (int i = 0; i < n; ++i) {
            std::lock_guard<std::mutex> lock(replay_engine.mutex);
            replay_engine.chip.render_frame(frame.data());
            replay.after_frame();
        }
    };
    for (const bool built : {false, true}) {
        if (built)
            player->work_ahead_now();
        for (const int32_t to : {1234, 17, 600, 1499, 250, 999, 0}) {
            SCOPED_TRACE(testing::Message() << to << (built ? " with every snapshot" : ""));
            player->seek(to);
            replay.seek(to);
            render(3);
            render_replay(3);
            EXPECT_EQ(ps().position, replay_engine.player.position);
            for (int r = 0; r < 14; ++r)
                EXPECT_EQ(chip().state.registers[r], replay_engine.chip.state.registers[r]) << r;
        }
    }
}

}  // namespace
}  // namespace korvel::test
