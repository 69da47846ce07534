// SPDX-License-Identifier: GPL-3.0-or-later
// Loading into the engine, the transport, the end-of-score rule with the
// playlist, and the time texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <thread>

#include "formats/ym/register_stream.h"
#include "player/time_text.h"
#include "player_fixture.h"

namespace korvel {
namespace {

// Adds nothing to PlayerFixture; the name only groups the loading tests. GoogleTest builds a new
// fixture object for each TEST_F, so each starts with its own engine, player, temporary folder and
// prompt record.
class Loading : public test::PlayerFixture {};

// Loads a score in each of the three run states. The load must keep the state it finds, and the
// registers and position afterwards show what that state requires.
TEST_F(Loading, KeepsTheRunState)
{
    const std::string a = tune("a.ym", 60), b = tune("b.ym", 40);
    // Stopped: silent afterwards (the reset state).
    ASSERT_TRUE(player->LoadYMFile(a));
    EXPECT_EQ(chip().playing, PlayState::Stopped);
    // Register 7 is the mixer, where a set bit closes a source; 0xFF closes tone and noise on all
    // three channels, and register 8 at 0 turns channel A's volume off.
    EXPECT_EQ(chip().state.registers[7], 0xFF);
    EXPECT_EQ(chip().state.registers[8], 0);
    // Paused: stays paused, holding record 0.
    chip().playing = PlayState::Paused;
    // The state was set directly and not through pause(), so the registers read next come from the
    // load itself. 0x38 closes the noise bits and opens the three tone bits.
    ASSERT_TRUE(player->LoadYMFile(b));
    EXPECT_EQ(chip().playing, PlayState::Paused);
    EXPECT_EQ(chip().state.registers[7], 0x38);
    EXPECT_EQ(chip().state.registers[4], 200);
    // Playing: the new score plays from frame 0.
    player->play();
    // Moves the old score off frame 0, so that a position of 0 after the load shows it was reset
    // and not just untouched.
    steps(7);
    ASSERT_TRUE(player->LoadYMFile(a));
    EXPECT_EQ(chip().playing, PlayState::Playing);
    EXPECT_EQ(ps().position, 0);
    steps(3);
    EXPECT_EQ(ps().position, 3);
    EXPECT_EQ(ps().display_name, "a.ym");
}

// Loads files one after another into the same player, so each expectation also shows which values
// a load replaces and which survive from the file before.
TEST_F(Loading, SetsMachineClockCaptionNamesAndTitle)
{
    ASSERT_TRUE(player->LoadYMFile(tune("amstrad.ym", 10, 0, 1000000)));
    EXPECT_EQ(ps().machine, Machine::Amstrad);
    EXPECT_EQ(ps().load_count, 1u);
    EXPECT_EQ(chip().state.chip_clock, 1000000u);
    EXPECT_EQ(ps().format_tag, "YM5!");
    // The chip takes the header's clock even when the clock names no machine. The machine then
    // stays what the previous load made it, so the order of these two loads matters.
    ASSERT_TRUE(player->LoadYMFile(tune("two-mhz.ym", 10, 0, 2000000)));
    EXPECT_EQ(ps().machine, Machine::Amstrad);   // not a machine's clock: unchanged
    EXPECT_EQ(chip().state.chip_clock, 2000000u);
    // A YM2 file brings no clock or names of its own here: the machine and clock go to the Atari
    // ST values, each name becomes a single space, and the title falls back to the file name.
    ASSERT_TRUE(player->LoadYMFile(dir.write("plain.bin", test::make_ym2(test::korvel_test_matrix(10, 14)))));
    EXPECT_EQ(ps().machine, Machine::AtariST);
    EXPECT_EQ(chip().state.chip_clock, 2005311u);
    EXPECT_EQ(ps().title_line, "plain.bin");
    EXPECT_EQ(ps().song_name, " ");
    EXPECT_EQ(ps().author, " ");
    EXPECT_EQ(ps().converter_name, " ");
    EXPECT_EQ(ps().file_name, "plain.bin");

    struct Case {
        const char* song;
        const char* author;
        const char* converter;
        const char* title;
    };
    // The title joins song, author and converter with " / " and drops a part that is empty or one
    // space. A blank song gives way to the file name if another part follows, as in "named.ym /
    // Me".
    const Case cases[] = {
        {"Tune", "Me", "Conv", "Tune / Me / Conv"},
        {" ", "Me", "", "named.ym / Me"},
        {"Tune", "", " ", "Tune"},
    };
    for (const Case& c : cases) {
        test::HeaderOptions o;
        o.song = c.song;
        o.author = c.author;
        o.converter = c.converter;
        ASSERT_TRUE(player->LoadYMFile(dir.write("named.ym", test::make_ym56(test::korvel_test_matrix(5), o))));
        EXPECT_EQ(ps().title_line, c.title);
    }
}

TEST_F(Loading, RefusedFileLeavesEverythingAsItWas)
{
    // Loop frame 9, clock 1773400 and 25 played frames differ from what a fresh load would leave,
    // so a partly applied load would show in the comparisons below.
    ASSERT_TRUE(player->LoadYMFile(tune("good.ym", 80, 9, 1773400)));
    player->play();
    steps(25);
    // Both snapshots are copies, taken because ps() and chip() return references to live state; a
    // reference would compare the state with itself. No step may run between here and the
    // comparisons.
    const PlayerState before = ps();
    const ChipState chip_before = chip().state;
    test::Bytes bad = test::make_ym56(test::korvel_test_matrix(10));
    // Of the 30 bytes, 4 are the "End!" mark and 26 are register data stored register by register,
    // 10 bytes each: all of 15 and 14 and 6 bytes of 13. That is more than the short tail that is
    // mended with a warning elsewhere.
    bad.resize(bad.size() - 30);   // frames past the end of the data
    const std::string path = dir.write("bad.ym", bad);
    EXPECT_FALSE(player->LoadYMFile(path));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].caption, "Load File");
    // rfind with start 0 can match only at index 0, so this is a starts-with test: the message
    // must open with the full path, and the reason after it is left free.
    EXPECT_EQ(view.messages[0].text.rfind(path + ": ", 0), 0u);
    EXPECT_EQ(ps().stream, before.stream);
    EXPECT_EQ(ps().frame_count, before.frame_count);
    EXPECT_EQ(ps().loop_frame, before.loop_frame);
    EXPECT_EQ(ps().position, before.position);
    EXPECT_EQ(ps().stream_position, before.stream_position);
    EXPECT_EQ(ps().song_name, before.song_name);
    EXPECT_EQ(ps().format_tag, before.format_tag);
    EXPECT_EQ(ps().machine, before.machine);
    EXPECT_EQ(chip().playing, PlayState::Playing);
    EXPECT_EQ(0, std::memcmp(&chip_before.registers, &chip().state.registers, sizeof chip_before.registers));
    EXPECT_EQ(chip().state.chip_clock, 1773400u);
}

TEST_F(Loading, OpenChecksTheFileExistsAndRemembersTheFolder)
{
    // dir.file() only forms a path and writes nothing, so the dialog returns a name with no file
    // behind it.
    view.open_choice = dir.file("missing.ym");
    EXPECT_FALSE(player->open_score());
    ASSERT_EQ(view.messages.size(), 1u);
    // The comparison is exact, so the trailing spaces are part of the expected text.
    EXPECT_EQ(view.messages[0].text, "file was not found                   ");
    view.open_choice = tune("here.ym", 5);
    EXPECT_TRUE(player->open_score());
    EXPECT_EQ(engine.settings.ym_files_dir, std::filesystem::path(*view.open_choice).parent_path().string());
    // An empty choice stands for a cancelled dialog; open_score() then reports false, as it does
    // for a missing file.
    view.open_choice.reset();
    EXPECT_FALSE(player->open_score());
}

// Groups the tests of play, pause, stop, seek and the end-of-score rule. They load inline, so a
// playlist advance is complete when steps() returns.
class Transport : public test::PlayerFixture {};

TEST_F(Transport, WithoutPlaylistTheScoreLoopsForEverFromItsLoopFrame)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 30, 10)));
    EXPECT_TRUE(player->play());
    // One short of the end: the 30 frames are numbered 0 to 29, and the position reaches 29
    // without wrapping.
    steps(29);
    EXPECT_EQ(ps().position, 29);
    steps(1);   // frame 30 = N: back to the loop frame
    EXPECT_EQ(ps().position, 10);
    // The stream position runs one record ahead of the position: frame 10's record has been taken
    // at the wrap, so frame 11's is next.
    EXPECT_EQ(ps().stream_position, record_offset(ps(), 11));
    // The loop covers frames 10 to 29, which is 20 frames, so 20 more steps end at frame 10 again.
    steps(20);
    EXPECT_EQ(ps().position, 10);
    EXPECT_EQ(chip().playing, PlayState::Playing);
}

TEST_F(Transport, LoopFrameAtTheEndStartsOverFromFrameZero)
{
    // With 30 frames, loop frame 30 lies just past the last one and cannot be played, so the wrap
    // goes to 0 instead.
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 30, 30)));
    player->play();
    steps(30);
    EXPECT_EQ(ps().position, 0);
    steps(5);
    EXPECT_EQ(ps().position, 5);
}

TEST_F(Transport, PauseResumesWhereItWasAndStopStartsAgainAtZero)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 100)));
    player->play();
    steps(40);
    player->pause();
    EXPECT_EQ(chip().playing, PlayState::Paused);
    EXPECT_EQ(chip().state.registers[7], 0xFF);   // silent
    // Steps go on arriving while paused, as they would from the sound thread, and must not move
    // the position.
    steps(10);
    EXPECT_EQ(ps().position, 40);
    player->play();
    steps(1);
    EXPECT_EQ(ps().position, 41);
    player->stop();
    EXPECT_EQ(chip().playing, PlayState::Stopped);
    EXPECT_EQ(ps().position, 0);
    EXPECT_EQ(chip().state.registers[7], 0xFF);
    player->play();
    steps(2);
    EXPECT_EQ(ps().position, 2);
}

TEST_F(Transport, SeekWhileStoppedReplaysSilentlyAndWhilePausedOnlyMovesThePosition)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 100)));
    // With no sound running the seek takes effect at once, without a step. The stream position
    // again points one record past the target, while channel A's volume stays 0.
    player->seek(60);
    EXPECT_EQ(ps().position, 60);
    EXPECT_EQ(ps().stream_position, record_offset(ps(), 61));
    EXPECT_EQ(chip().state.registers[8], 0);
    // The target is clamped to the frame count, 100, and not to the last frame, 99.
    player->seek(1000);
    EXPECT_EQ(ps().position, 100);
    player->play();
    steps(1);
    player->pause();
    player->seek(30);
    EXPECT_EQ(ps().position, 30);
    EXPECT_EQ(chip().state.registers[7], 0xFF) << "silent";
    // Unlike seek(), seek_and_hold() refuses while paused: it returns false and leaves the
    // position at 30.
    EXPECT_FALSE(player->seek_and_hold(40)) << "the score information window's bar waits for Play";
    EXPECT_EQ(ps().position, 30);
    player->play();
    steps(1);
    EXPECT_EQ(ps().position, 31);
}

// The registers a playing player jumps to: those Play gives from a pause
// at the same frame.
std::array<uint8_t, 16> registers_after_paused_seek(Player& player, Engine& engine, int32_t frame)
{
    // The order matters: paused, the seek moves the position at once, and play() then loads the
    // registers for that frame. The player is left playing at `frame`, so a caller that needs its
    // old place must seek back.
    player.pause();
    player.seek(frame);
    player.play();
    // Held until the copy is complete, since steps() changes the registers under the same mutex.
    std::lock_guard lock(engine.mutex);
    std::array<uint8_t, 16> r{};
    std::copy(std::begin(engine.chip.state.registers), std::begin(engine.chip.state.registers) + 16, r.begin());
    return r;
}

TEST_F(Transport, SeekWhilePlayingJumpsAtTheFramesEndAndPlaysOnFromThere)
{
    // Loop frame 100 lies away from both ends, so a wrap after a jump to the end can be told from
    // a restart at 0.
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 300, 100)));
    player->play();
    steps(10);
    struct Case {
        const char* name;
        std::function<void()> move;
        int32_t target;
    };
    // Each case gives a move and the position expected one step later. Targets are clamped to 0 to
    // 300, so -5 becomes 0 and 1000 becomes 300.
    const Case cases[] = {
        {"main seek bar", [&] { player->seek(200); }, 200},
        {"score information window", [&] { EXPECT_TRUE(player->seek_and_hold(120)); }, 120},
        {"several moves in a frame: the last", [&] { player->seek(50); player->seek(250); player->seek(77); }, 77},
        {"keys faster than the frames add up",
         [&] {
             // seek_by() adds to the target still waiting, not to the position being played: 10 +
             // 100 + 100 - 50 = 160.
             player->seek(10);
             player->seek_by(100);
             player->seek_by(100);
             player->seek_by(-50);
         },
         160},
        {"back to the start", [&] { player->seek(-5); }, 0},
        {"past the end: the loop", [&] { player->seek(1000); }, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = ps().position;
        c.move();
        EXPECT_EQ(ps().position, before) << "nothing moves before the frame ends";
        steps(1);
        // The end is a valid target for one step. The next step wraps to loop frame 100, so three
        // steps go 100, 101, 102 instead of 301 to 303.
        const bool at_end = c.target == 300;
        EXPECT_EQ(ps().position, c.target);
        // Copied right after the jump, because the three steps below overwrite the registers.
        const std::array<uint8_t, 16> jumped = [&] {
            std::array<uint8_t, 16> r{};
            std::copy(std::begin(chip().state.registers), std::begin(chip().state.registers) + 16, r.begin());
            return r;
        }();
        steps(3);
        EXPECT_EQ(ps().position, at_end ? 102 : c.target + 3) << "plays on from the target";
        EXPECT_EQ(chip().playing, PlayState::Playing);
        const int32_t now = ps().position;
        EXPECT_EQ(registers_after_paused_seek(*player, engine, c.target), jumped);
        // The helper left the player at the target. While playing, a seek only waits, so the step
        // after it is needed to carry it out before the next case reads its starting position.
        player->seek(now);   // back where it was
        steps(1);
    }
}

TEST_F(Transport, ASeekWhilePlayingIsDroppedByStopPauseALoadOrATrackerScore)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 300)));
    // Each action falls between the seek and the step that would carry it out. The position then
    // tells whether the seek survived: it would give 200, while the load gives 0 plus one step, 1.
    const struct {
        const char* name;
        std::function<void()> between;
        PlayState state;
        int32_t position;
    } cases[] = {
        {"stop", [&] { player->stop(); }, PlayState::Stopped, 0},
        {"pause", [&] { player->pause(); }, PlayState::Paused, 10},
        {"a load", [&] { ASSERT_TRUE(player->LoadYMFile(tune("u.ym", 300))); }, PlayState::Playing, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopping first puts every case at frame 0 whatever the last one left, so ten steps
        // always reach frame 10.
        player->stop();
        player->play();
        steps(10);
        player->seek(200);
        c.between();
        steps(1);
        EXPECT_EQ(chip().playing, c.state);
        EXPECT_EQ(ps().position, c.position);
    }
    player->stop();
    player->play();
    // The mode is on only during the seek. With it off again, a request that had been kept would
    // jump to 200 at the next step.
    chip().hook.tracker_mode = 1;
    player->seek(200);
    chip().hook.tracker_mode = 0;
    steps(1);
    EXPECT_EQ(ps().position, 1) << "the tracker's run is no score's";
}

// The jump is heard as a few milliseconds down to silence and up again:
// no step in the sound, and past the fade the frame a paused seek plays.
TEST_F(Transport, ASeekWhilePlayingFadesOutAndIn)
{
    // As the listener, the player gets its step from render_next_frame(), so this test calls no
    // steps(); the fade is applied in that path too.
    engine.frame_listener = player.get();
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 300)));
    auto frames = [&](int n) {
        std::vector<int16_t> out;
        std::vector<int16_t> frame(kMaxSamplesPerFrame);
        for (int i = 0; i < n; ++i) {
            const int k = engine.render_next_frame(frame.data());
            out.insert(out.end(), frame.begin(), frame.begin() + k);
        }
        return out;
    };
    player->play();
    frames(10);
    // The request waits for the end of the next frame. Of the two frames rendered, the first is
    // the old place fading out and the second is frame 200 fading in, which leaves the position at
    // 201.
    player->seek(200);
    const std::vector<int16_t> s = frames(2);
    // The fade is 3/20 of a frame, or 3 ms of a 20 ms frame. With 882 samples it is 2646 / 20 =
    // 132 samples after integer division.
    const size_t n = s.size() / 2, fade = n * 3 / 20;
    EXPECT_EQ(ps().position, 201);
    EXPECT_EQ(s[n - 1], 0);
    EXPECT_EQ(s[n], 0);
    // Renders the same frame from a paused seek, which has no such fade, to compare the faded one
    // against.
    player->pause();
    player->seek(200);
    player->play();
    const std::vector<int16_t> reference = frames(1);
    ASSERT_EQ(reference.size(), n);
    // The output stage's memory of the sound before the jump shifts the
    // level a little (a decaying offset); the tone is the reference's.
    const int32_t offset = 3000;
    // During the fade the limit grows in a line from 0. Halfway, at sample 66 of 132, a reference
    // of 10000 allows (10000 + 3000) * 66 / 132 = 6500. Past the fade the two may differ by the
    // offset only.
    for (size_t i = 0; i < n; ++i) {
        const int32_t heard = s[n + i], played = reference[i];
        if (i < fade) {
            ASSERT_LE(std::abs(heard), (std::abs(played) + offset) * int32_t(i) / int32_t(fade)) << i;
        } else {
            ASSERT_LE(std::abs(heard - played), offset) << i;
        }
    }
    // The frame before the jump fades out the same way, down to its end.
    for (size_t i = 0; i < fade; ++i)
        ASSERT_LE(std::abs(int32_t{s[n - 1 - i]}), 32767 * int32_t(i) / int32_t(fade)) << i;
    // The fixture destroys the player before the engine, so the engine must not keep pointing at
    // it.
    engine.frame_listener = nullptr;
}

TEST_F(Transport, PlaylistEntryWithTwoRepeatsPlaysThreeTimes)
{
    // Playing three times takes 10 + 6 + 6 = 22 steps, since only the first pass starts at frame 0
    // and the others at loop frame 4.
    const std::string a = tune("a.ym", 10, 4), b = tune("b.ym", 12);
    add_to_playlist(a, 2);
    add_to_playlist(b);
    // No file was loaded by hand: play() loads the current entry and sets the repeat counter from
    // it.
    player->play();
    EXPECT_EQ(ps().display_name, "a.ym");
    EXPECT_EQ(engine.playlist.repeat_counter, 2);
    steps(10);   // first time through
    EXPECT_EQ(ps().position, 4);
    steps(6);    // second, from the loop frame
    EXPECT_EQ(ps().position, 4);
    EXPECT_EQ(ps().display_name, "a.ym");
    steps(5);
    EXPECT_EQ(ps().display_name, "a.ym");
    steps(1);    // end of the third: the next entry from frame 0
    EXPECT_EQ(ps().display_name, "b.ym");
    EXPECT_EQ(ps().position, 0);
    EXPECT_EQ(engine.playlist.playlist_index, 1);
    EXPECT_TRUE(ps().refresh_after_load);
    EXPECT_EQ(chip().playing, PlayState::Playing);
}

TEST_F(Transport, NormalModeWrapsToTheFirstEntry)
{
    add_to_playlist(tune("a.ym", 10));
    add_to_playlist(tune("b.ym", 5));
    // Starts on the last entry, so that its end must wrap to index 0.
    engine.playlist.playlist_index = 1;
    player->play();
    EXPECT_EQ(ps().display_name, "b.ym");
    steps(5);
    EXPECT_EQ(engine.playlist.playlist_index, 0);
    EXPECT_EQ(ps().display_name, "a.ym");
}

TEST_F(Transport, RepeatModeStartsTheSameScoreFromFrameZero)
{
    // Loop frame 6 separates the two rules: an ordinary loop would return to 6, while repeat mode
    // goes to 0.
    add_to_playlist(tune("a.ym", 10, 6));
    add_to_playlist(tune("b.ym", 5));
    engine.playlist.play_mode = PlayMode::Repeat;
    player->play();
    ps().file_name = "marker";   // a reload would overwrite it
    steps(10);
    EXPECT_EQ(ps().position, 0);
    EXPECT_EQ(ps().file_name, "marker");
    EXPECT_EQ(engine.playlist.playlist_index, 0);
}

// A constant seed makes the random draws the same in each run, so a failure can be repeated.
uint64_t fixed_seed() { return 12345; }

TEST_F(Transport, RandomModeDrawsAnEntryOfTheList)
{
    for (const char* n : {"a.ym", "b.ym", "c.ym", "d.ym", "e.ym"})
        add_to_playlist(tune(n, 3));
    engine.playlist.play_mode = PlayMode::Random;
    player->set_seed_source(&fixed_seed);
    player->play();
    // Every entry is 3 frames long, so each round ends one score and draws another. The order is
    // not checked, only that the index is in range and the loaded file matches it: index 2 must
    // show "c.ym".
    for (int i = 0; i < 10; ++i) {
        steps(3);
        const int32_t index = engine.playlist.playlist_index;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 5);
        EXPECT_EQ(ps().display_name, std::string(1, char('a' + index)) + ".ym");
    }
}

TEST_F(Transport, PreviousNearTheStartGoesBackAnEntryLaterItRestarts)
{
    add_to_playlist(tune("a.ym", 200));
    add_to_playlist(tune("b.ym", 200));
    player->play();
    steps(2);   // a few bytes into a
    // previous() decides by the byte position in the stream, not by frames. These asserts confirm
    // that each call is made on the intended side of 580, which a change in the record size could
    // upset.
    ASSERT_LT(ps().stream_position, 580);
    player->previous();   // from entry 0 to the last
    EXPECT_EQ(engine.playlist.playlist_index, 1);
    EXPECT_EQ(ps().display_name, "b.ym");
    EXPECT_EQ(ps().position, 0);
    steps(150);
    ASSERT_GE(ps().stream_position, 580);
    player->previous();   // the same score from its start
    EXPECT_EQ(engine.playlist.playlist_index, 1);
    EXPECT_EQ(ps().position, 0);
    EXPECT_EQ(ps().stream_position, 0);
    EXPECT_EQ(chip().playing, PlayState::Playing);
}

TEST_F(Transport, NextStepsThroughTheListKeepingTheRunState)
{
    add_to_playlist(tune("a.ym", 20));
    add_to_playlist(tune("b.ym", 20));
    // While stopped, next() loads the following entry but starts nothing.
    player->next();
    EXPECT_EQ(ps().display_name, "b.ym");
    EXPECT_EQ(chip().playing, PlayState::Stopped);
    player->play();
    steps(4);
    // From the last entry next() wraps to the first, and as the player is running the new score
    // plays on from frame 0.
    player->next();
    EXPECT_EQ(ps().display_name, "a.ym");
    EXPECT_EQ(chip().playing, PlayState::Playing);
    EXPECT_EQ(ps().position, 0);
}

TEST_F(Transport, UnreadableEntriesAreSkippedAndAllUnreadableStops)
{
    add_to_playlist(tune("a.ym", 5));
    add_to_playlist(dir.file("gone.ym"));
    add_to_playlist(tune("c.ym", 5));
    player->play();
    // Ends a.ym; the same step refuses the missing entry, reports it and goes on to c.ym.
    steps(5);
    EXPECT_EQ(ps().display_name, "c.ym");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find("gone.ym"), std::string::npos);

    std::filesystem::remove(dir.file("a.ym"));
    std::filesystem::remove(dir.file("c.ym"));
    // c.ym is already loaded, so it plays to its end without its file. The step there tries all
    // three entries and reports each by itself, which makes 1 + 3 = 4 messages.
    steps(5);   // every entry refused: stopped, silent
    EXPECT_EQ(chip().playing, PlayState::Stopped);
    EXPECT_EQ(chip().state.registers[7], 0xFF);
    EXPECT_EQ(view.messages.size(), 4u);
}

// Files that had to be mended to be read (a rebuilt archive header, register
// data a little short) load and play like any other: one warning line each,
// never a message or a question, whether loaded by hand or by the playlist.
TEST_F(Transport, MendedFilesPlayWithAWarningLineAndNoMessage)
{
    test::Bytes recovered = test::make_lha_stored(test::make_ym56(test::korvel_test_matrix(5)), 0);
    // Damages bytes on both sides of the LHA method id, which fills bytes 2 to 6 and is left
    // whole.
    for (size_t i : {0, 1, 7, 8})
        recovered[i] = 'x';
    test::Bytes short_tail = test::make_ym56(test::korvel_test_matrix(5));
    short_tail.resize(short_tail.size() - 4 - 3);   // "End!" and 3 bytes of register 15
    const std::string a = dir.write("recovered.ym", recovered), b = dir.write("short.ym", short_tail);

    EXPECT_TRUE(player->LoadYMFile(a));
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0], a + ": recovered a damaged archive header");

    add_to_playlist(a);
    add_to_playlist(b);
    player->play();
    EXPECT_EQ(ps().display_name, "recovered.ym");
    steps(5);   // the end of the first: the second loads inside the sound step
    EXPECT_EQ(ps().display_name, "short.ym");
    EXPECT_EQ(ps().frame_count, 5);
    EXPECT_EQ(chip().playing, PlayState::Playing);
    steps(5);   // and back to the first
    EXPECT_EQ(ps().display_name, "recovered.ym");
    // Each load warns anew, even for a file already reported: by hand, by play(), then at the two
    // advances. The exact comparison also fixes their order.
    EXPECT_EQ(view.warnings,
              (std::vector<std::string>{a + ": recovered a damaged archive header",
                                        a + ": recovered a damaged archive header",
                                        b + ": the register data is 3 bytes short of 5 frames: the missing bytes of "
                                            "registers 14 and 15 are read as 0",
                                        a + ": recovered a damaged archive header"}));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.questions.empty());
}

TEST_F(Transport, PlayPassesOverUnreadableEntriesWithOneMessage)
{
    add_to_playlist(tune("a.ym", 5));
    add_to_playlist(dir.file("gone.ym"));
    add_to_playlist(dir.write("junk.ym", test::Bytes(40, 0x55)));
    add_to_playlist(tune("d.ym", 5), 2);
    // Starts on the missing file, so play() must pass two bad entries to reach index 3. The repeat
    // counter must then be that entry's 2, not the 0 of the one it started from.
    engine.playlist.playlist_index = 1;
    EXPECT_TRUE(player->play());
    EXPECT_EQ(engine.playlist.playlist_index, 3) << "the next readable entry";
    EXPECT_EQ(ps().display_name, "d.ym");
    EXPECT_EQ(engine.playlist.repeat_counter, 2);
    EXPECT_EQ(chip().playing, PlayState::Playing);
    ASSERT_EQ(view.messages.size(), 1u) << "both refusals in one message";
    EXPECT_EQ(view.messages[0].caption, "Load File");
    EXPECT_NE(view.messages[0].text.find("gone.ym: "), std::string::npos) << view.messages[0].text;
    EXPECT_NE(view.messages[0].text.find("junk.ym: "), std::string::npos) << view.messages[0].text;
    // The 5 steps use up one pass of d.ym. Repeats remain, so it loops to frame 0 and the list
    // does not advance.
    steps(5);
    EXPECT_EQ(ps().position, 0) << "the entry plays on from its start";

    // Nothing readable: reported once, nothing starts, the chip is left alone.
    player->stop();
    std::filesystem::remove(dir.file("a.ym"));
    std::filesystem::remove(dir.file("d.ym"));
    view.messages.clear();
    // A marker value in channel A's volume: a silencing or a replay by the failed play() would
    // overwrite it.
    chip().write(8, 9);
    // Starts in the middle, so the search has to wrap past the end of the list to name all four
    // entries.
    engine.playlist.playlist_index = 2;
    EXPECT_FALSE(player->play());
    EXPECT_EQ(chip().playing, PlayState::Stopped);
    EXPECT_EQ(engine.playlist.playlist_index, 2) << "every entry tried once; the current one stays";
    EXPECT_EQ(chip().state.registers[8], 9);
    ASSERT_EQ(view.messages.size(), 1u);
    for (const char* name : {"a.ym", "gone.ym", "junk.ym", "d.ym"})
        EXPECT_NE(view.messages[0].text.find(name), std::string::npos) << name;
}

TEST_F(Transport, LongRunsOfUnreadableEntriesAreSummedUp)
{
    for (int i = 0; i < 20; ++i)
        add_to_playlist(dir.file("gone-" + std::to_string(i) + ".ym"));
    EXPECT_FALSE(player->play());
    ASSERT_EQ(view.messages.size(), 1u);
    const std::string& text = view.messages[0].text;
    // Eight entries are named and 12 are counted, 20 in all. Eight lines and the closing one make
    // nine, which 8 line breaks separate.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << text;
    EXPECT_NE(text.find("... and 12 more entries that cannot be read"), std::string::npos) << text;
}

TEST_F(Transport, WithNothingLoadedPlayAndPreviousLeaveTheChipAlone)
{
    // What the front panel set stays: no replay of an empty score.
    chip().write(0, 0x1C);
    // 0x3E leaves only channel A's tone open, so together with volume 12 the chip is set to sound,
    // and a silencing would show.
    chip().write(7, 0x3E);
    chip().write(8, 12);
    const ChipState before = chip().state;
    EXPECT_FALSE(player->play());
    player->previous();
    EXPECT_EQ(chip().playing, PlayState::Stopped);
    // Registers 0 to 13 make the sound; 14 and 15 are the chip's port registers and are not
    // compared.
    for (unsigned r = 0; r < 14; ++r)
        EXPECT_EQ(chip().state.registers[r], before.registers[r]) << "register " << r;
    EXPECT_TRUE(view.messages.empty());

    // The same call works once a score is loaded, so the refusal above came from having none.
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 10)));
    EXPECT_TRUE(player->play()) << "a loaded score plays";
}

TEST_F(Transport, LoadAndPlayPlaysTheFileItselfAlsoWithAPlaylist)
{
    add_to_playlist(tune("listed.ym", 20));
    // load_and_play() must start the file even from a pause, where a plain load would keep the
    // paused state.
    player->pause();
    EXPECT_TRUE(player->load_and_play(tune("dropped.ym", 30)));
    EXPECT_EQ(ps().display_name, "dropped.ym");
    EXPECT_EQ(chip().playing, PlayState::Playing);
    EXPECT_EQ(ps().position, 0);
    steps(3);
    EXPECT_EQ(ps().position, 3);

    EXPECT_FALSE(player->load_and_play(dir.file("missing.ym")));
    EXPECT_EQ(ps().display_name, "dropped.ym") << "a refused file changes nothing";
    EXPECT_EQ(view.messages.size(), 1u);

    // The playlist was only passed over, not dropped: start_playlist() loads its entry and plays
    // it from frame 0.
    EXPECT_TRUE(player->start_playlist());
    EXPECT_EQ(ps().display_name, "listed.ym");
    EXPECT_EQ(ps().position, 0);
    EXPECT_EQ(chip().playing, PlayState::Playing);
}

TEST_F(Transport, TrackerModeLeavesTheButtonsToTheTracker)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 10)));
    EXPECT_TRUE(player->play());
    EXPECT_FALSE(engine.tracker.state.instrument_edit) << "the player leaves the tracker's state alone";
    chip().hook.tracker_mode = 1;
    steps(3);
    EXPECT_EQ(ps().position, 0);   // the player step stands aside
    EXPECT_FALSE(player->play()) << "the tracker's window plays";
    // In tracker mode pause() and stop() still change the shared run state, while play(),
    // previous() and next() do nothing to the score.
    player->pause();
    EXPECT_EQ(chip().playing, PlayState::Paused);
    player->previous();
    player->next();
    EXPECT_EQ(ps().position, 0) << "previous and next leave the tracker's score alone";
    player->stop();
    EXPECT_EQ(chip().playing, PlayState::Stopped);
}

// Same fixture with the other loading mode: the step that ends a score only starts the load, and
// another thread finishes it.
class BackgroundAdvance : public test::PlayerFixture {
protected:
    BackgroundAdvance() : PlayerFixture(AdvanceLoading::Background) {}
};

TEST_F(BackgroundAdvance, TheNextEntryIsLoadedOffTheSoundThread)
{
    add_to_playlist(tune("a.ym", 8));
    add_to_playlist(tune("b.ym", 9));
    player->play();
    steps(8);
    // Waits up to 500 * 10 ms = 5 s and leaves as soon as the load is done. No steps run
    // meanwhile, so the new score must still be at frame 0.
    for (int i = 0; i < 500 && player->advance_pending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stops the test if the load is still running, since the state read below could then change
    // during the checks.
    ASSERT_FALSE(player->advance_pending());
    EXPECT_EQ(ps().display_name, "b.ym");
    EXPECT_EQ(ps().position, 0);
    steps(2);
    EXPECT_EQ(ps().position, 2);
}

TEST(TimeTexts, PositionAndLengthInMinutesSecondsAndFrames)
{
    PlayerState p;
    // At 50 frames a second, 3000 frames are one minute and position 50 is one second. The
    // remaining time is 3000 - 50 = 2950 frames, or 59 seconds.
    p.frame_count = 3000;
    p.position = 50;
    EXPECT_EQ(Print_Scoretime(p), "00:01:00");
    EXPECT_EQ(Print_len(p), "01:00:00");
    p.remaining_time = true;
    EXPECT_EQ(Print_Scoretime(p), "00:59:00");
    struct Case {
        int64_t frames;
        const char* player;
        const char* tracker;
    };
    // The player's last field counts frames, 0 to 49, and the tracker's counts hundredths of a
    // second, so frame 49 reads 98. Minutes run on past 99 without hours: 50 * 60 * 120 frames
    // give 120:00:00.
    const Case cases[] = {
        {0, "00:00:00", "00:00:00"},
        {49, "00:00:49", "00:00:98"},
        {25, "00:00:25", "00:00:50"},
        {50 * 61 + 7, "01:01:07", "01:01:14"},
        {50 * 60 * 120, "120:00:00", "120:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame_time_text(c.frames), c.player);
        EXPECT_EQ(tracker_time_text(c.frames), c.tracker);
    }
}

}  // namespace
}  // namespace korvel
