// SPDX-License-Identifier: GPL-3.0-or-later
// The songs of an AY file in the player: each in turn, next and previous
// between them, one named alone ("tune.ay#3"), a playlist entry naming
// one, and a song without a length ended where it falls silent.

#include <gtest/gtest.h>

#include "player_fixture.h"
#include "tests/support/ay_builders.h"

namespace korvel::test {
namespace {

using namespace z80;

// Song k (1..3) sets tone A to period k at full volume and lasts 10 k
// frames; song 4 has no length and is silent from its fifth frame on.
TestAyFile four_songs()
{
    TestAyFile f;
    f.author = "Composer";
    const char* names[] = {"one", "two", "three"};
    for (int k = 1; k <= 3; ++k) {
        TestAySong s;
        s.name = names[k - 1];
        s.length = static_cast<uint16_t>(10 * k);
        s.interrupt = 0x8100;
        s.blocks = {{0x8000, write_chip(7, 0x3E) + write_chip(8, 15) + write_chip(0, static_cast<uint8_t>(k)) + ret},
                    {0x8100, ret}};
        f.songs.push_back(s);
    }
    TestAySong quiet;
    quiet.name = "fades";
    quiet.interrupt = 0x8100;
    // The interrupt routine counts to 5, then turns the volume off.
    quiet.blocks = {{0x8000, write_chip(7, 0x3E) + write_chip(8, 15) + ret},
                    {0x8100, std::vector<uint8_t>{0x3A, 0x00, 0x90, 0x3C, 0x32, 0x00, 0x90, 0xFE, 5, 0xC0} +
                                 write_chip(8, 0) + ret}};
    f.songs.push_back(quiet);
    return f;
}

class AySongsTest : public PlayerFixture {
protected:
    std::string file = dir.write("tune.ay", build_ay(four_songs()));
};

TEST_F(AySongsTest, TheSongsPlayInTurnEachWithItsLengthAndName)
{
    ASSERT_TRUE(player->load_and_play(file));
    EXPECT_EQ(ps().subsong_count, 4);
    EXPECT_EQ(ps().subsong, 0);
    EXPECT_EQ(ps().frame_count, 10);
    EXPECT_EQ(ps().song_name, "one");
    EXPECT_EQ(ps().title_line, "one / Composer / built by a test (song 1 of 4)");
    EXPECT_EQ(chip().state.chip_clock, kSpectrumClock);
    render(10);
    EXPECT_EQ(ps().subsong, 1);
    EXPECT_EQ(ps().frame_count, 20);
    EXPECT_EQ(ps().song_name, "two");
    render(1);
    EXPECT_EQ(chip().state.registers[0], 2);
    render(19 + 30);
    EXPECT_EQ(ps().subsong, 3);
    // No length: measured when read, up to where it was last heard.
    EXPECT_EQ(ps().frame_count, 5);
}

TEST_F(AySongsTest, NextAndPreviousMoveBetweenTheSongs)
{
    ASSERT_TRUE(player->load_and_play(file));
    player->next();
    EXPECT_EQ(ps().subsong, 1);
    player->next();
    EXPECT_EQ(ps().subsong, 2);
    render(3);
    EXPECT_EQ(chip().state.registers[0], 3);
    player->previous();   // early in the song: the one before
    EXPECT_EQ(ps().subsong, 1);
    EXPECT_EQ(ps().position, 0);
    render(12);
    player->previous();   // still in its first two seconds
    EXPECT_EQ(ps().subsong, 0);
    player->previous();   // the first song: its start, as any file's
    EXPECT_EQ(ps().subsong, 0);
    EXPECT_EQ(ps().position, 0);
    EXPECT_TRUE(player->select_subsong(3));
    EXPECT_FALSE(player->select_subsong(4));
    EXPECT_EQ(ps().subsong, 3);
}

TEST_F(AySongsTest, ASongNamedInThePathPlaysAlone)
{
    ASSERT_TRUE(player->load_and_play(file + "#3"));
    EXPECT_EQ(ps().subsong, 2);
    EXPECT_EQ(ps().frame_count, 30);
    EXPECT_EQ(ps().song_name, "three");
    render(31);
    EXPECT_EQ(ps().subsong, 2) << "the named song loops instead of going on to the next";
    EXPECT_EQ(ps().position, 1);
    EXPECT_FALSE(player->load_and_play(file + "#9"));
    ASSERT_FALSE(view.messages.empty());
    EXPECT_NE(view.messages.back().text.find("no song 9 (the file holds 4 songs)"), std::string::npos)
        << view.messages.back().text;
}

TEST_F(AySongsTest, APlaylistEntryNamesASong)
{
    add_to_playlist(file + "#2");
    add_to_playlist(file + "#1");
    ASSERT_TRUE(player->start_playlist());
    EXPECT_EQ(ps().subsong, 1);
    render(20);
    EXPECT_EQ(ps().subsong, 0) << "after its song the next entry";
    EXPECT_EQ(engine.playlist.playlist_index, 1);
}

TEST_F(AySongsTest, ASeekWithinASongReplaysToIt)
{
    ASSERT_TRUE(player->LoadYMFile(file + "#2"));
    player->seek(15);
    EXPECT_EQ(ps().position, 15);
    ASSERT_TRUE(player->play());
    render(1);
    EXPECT_EQ(chip().state.registers[0], 2);
    EXPECT_EQ(chip().state.registers[8], 15);
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

TEST_F(AySongsTest, TheCopyAnExportTakesIsTheSongPlayingAndSavingIsRefused)
{
    ASSERT_TRUE(player->load_and_play(file));
    player->next();
    const LoadedScore copy = player->copy_score();
    EXPECT_EQ(copy.start_subsong, 1);
    EXPECT_EQ(copy.frame_count, 20);
    EXPECT_EQ(copy.song_name, "two");
    ASSERT_NE(copy.program, nullptr);
    // The copy plays in a player of its own as the original does.
    Engine other(1);
    ScriptedPlayerPrompts other_view;
    Player second(other, other_view.bind(), AdvanceLoading::Inline);
    second.load_score(copy, file);
    EXPECT_EQ(other.player.subsong, 1);
    EXPECT_EQ(other.player.frame_count, 20);

    view.save_choice = dir.path() + "/out.ymk";
    EXPECT_FALSE(player->save_score());
    ASSERT_FALSE(view.messages.empty());
    EXPECT_NE(view.messages.back().text.find("has no register score to save"), std::string::npos);
}

}  // namespace
}  // namespace korvel::test
