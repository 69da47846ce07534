// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-score and bank commands (new score, clear all, new bank, copy and
// delete an instrument, insert bar, insert and delete the block) and the
// line operations (cut, insert and delete line, transpose).
#include <gtest/gtest.h>

#include "tests/tracker/commands/files_fixture.h"
#include "tracker/commands/score_commands.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;

// Checks the editing commands by giving each line a recognisable note, running one operation and
// reading back where the lines ended up. Tests fill the score, set cursor, block, mutes and play
// position, call the operation, then compare columns of original line numbers along with the song
// length, block and play range. Score, tracker state and chip are shared by all steps of a test,
// and filling the score resets neither block, mutes nor cursor, so later steps must set what they
// rely on. Scripted prompts stand in for the user where a command asks first.
class CommandsTest : public TrackerFilesTest {
protected:
    Chip& chip = engine.chip;
    TrackerState& s = t.state;

    // A song of `length` lines where line n of channel c holds note n + 1
    // and instrument c + 1, so every move can be traced.
    void song(int length)
    {
        // Only lines below the length are written. Cells after them keep what an earlier step left
        // there.
        s.score_length = length;
        for (int line = 0; line < length; ++line)
            for (int c = 0; c < 3; ++c)
                cell(line, c) = {static_cast<uint8_t>(line % 250 + 1), static_cast<uint8_t>(c + 1), 0, 0, 0};
    }
    // The original line a cell came from (-1 for an empty cell).
    int origin(int line, int c) { return cell(line, c).note == 0 ? -1 : cell(line, c).note - 1; }
    // Both ends are included, so a range of 0 to 9 returns ten entries.
    std::vector<int> column(int c, int first, int last)
    {
        std::vector<int> out;
        for (int line = first; line <= last; ++line)
            out.push_back(origin(line, c));
        return out;
    }
    void mark(int start, int end)
    {
        // Block ends are inclusive, unlike the end of the play range, which is one past the last
        // line.
        s.block_start = start;
        s.block_end = end;
        s.block_state = BlockState::Marked;
    }
    void mute(int c) { chip.channel_mute[c] = 1; }
};

// Only the notes, names and positions go. Speeds, bar size, block and instruments belong to the
// setup that a new score keeps.
TEST_F(CommandsTest, NewScoreKeepsSpeedsBlockAndBank)
{
    song(100);
    s.line_speed = 7;
    s.bar_size = 8;
    s.sound_speed = 2;
    s.cursor_line = 50;
    mark(3, 9);
    t.names.song_name.assign("Song");
    t.names.composer.assign("Me");
    t.instrument(4).attack = 3;
    chip.playing = PlayState::Playing;

    tk::ScoreReset reset = tk::new_score(t, chip);
    EXPECT_EQ(chip.playing, PlayState::Stopped);
    EXPECT_EQ(s.score_length, 64);
    EXPECT_EQ(s.cursor_line, 0);
    EXPECT_EQ(reset.scroll_line, 0);
    EXPECT_EQ(origin(0, 0), -1);
    EXPECT_EQ(origin(99, 2), -1);
    EXPECT_TRUE(t.names.song_name.empty() && t.names.composer.empty());
    EXPECT_EQ(s.line_speed, 7);
    EXPECT_EQ(s.bar_size, 8);
    EXPECT_EQ(s.sound_speed, 2);
    EXPECT_EQ(s.block_end, 9);
    EXPECT_EQ(t.instrument(4).attack, 3);

    // With score follow on, the stop moves the view to the play line, held
    // inside the new score.
    s.score_follow = true;
    s.play_line = 300;
    EXPECT_EQ(tk::new_score(t, chip).scroll_line, 64);
    EXPECT_EQ(s.cursor_line, 64);
}

TEST_F(CommandsTest, ClearAllAndNewBankEmptyInstrumentsOneTo254)
{
    // Instruments 1 and 254 are the two ends of the range that is cleared. Instrument 255 lies
    // just outside it and must keep its record and name.
    for (unsigned n : {1u, 254u, 255u}) {
        t.instrument(n).decay = 5;
        t.instrument_name(n).assign("N");
    }
    t.synth_waves[31][3] = 2;
    song(10);
    tk::clear_all(t, chip);
    EXPECT_EQ(t.instrument(1).decay, 0);
    EXPECT_EQ(t.instrument(254).decay, 0);
    EXPECT_TRUE(t.instrument_name(254).empty());
    EXPECT_EQ(t.instrument(255).decay, 5);
    EXPECT_EQ(t.instrument_name(255).view(), "N");
    EXPECT_EQ(t.synth_waves[31][3], 0);
    EXPECT_EQ(origin(0, 0), -1);

    // The commands ask first; No changes nothing.
    song(10);
    t.instrument(2).decay = 1;
    ScriptedPrompts script;
    script.answer = false;
    const tk::Prompts prompts = script.bind();
    // Taken after the setup, so the comparison shows that four declined commands together changed
    // nothing.
    const Bytes before = snapshot();
    EXPECT_FALSE(tk::new_score_command(engine, prompts));
    EXPECT_FALSE(tk::clear_all_command(engine, prompts));
    EXPECT_FALSE(tk::new_instrument_bank_command(engine, prompts));
    EXPECT_FALSE(tk::delete_instrument_command(engine, prompts));
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Clear Score                 ",
                                                       "Clear Score and Instrument Bank      ",
                                                       "Clear All Instruments           ",
                                                       "Delete Instrument          "}));
    script.answer = true;
    // After Yes the bank is emptied, but the notes remain, unlike with clear_all.
    EXPECT_TRUE(tk::new_instrument_bank_command(engine, prompts));
    EXPECT_EQ(t.instrument(2).decay, 0);
    EXPECT_EQ(origin(0, 0), 0);   // the score stays
}

// Copying takes two presses: the first remembers the current instrument as the source and returns
// false, the second copies it to whatever is current by then and returns true.
TEST_F(CommandsTest, CopyAndDeleteInstrument)
{
    t.instrument(3).attack = 7;
    t.instrument_name(3).assign("Source");
    s.current_instrument = 3;
    EXPECT_FALSE(tk::copy_instrument_press(t));
    EXPECT_TRUE(s.copy_instrument_mode);
    s.current_instrument = 8;
    EXPECT_TRUE(tk::copy_instrument_press(t));
    EXPECT_FALSE(s.copy_instrument_mode);
    EXPECT_EQ(t.instrument(8).attack, 7);
    EXPECT_EQ(t.instrument_name(8).view(), "Source");

    // Onto itself: unchanged.
    tk::copy_instrument_press(t);
    // Source and target are both instrument 8 here, so the copy must not clear the target before
    // reading the source.
    tk::copy_instrument_press(t);
    EXPECT_EQ(t.instrument(8).attack, 7);
    EXPECT_EQ(t.instrument_name(8).view(), "Source");

    // Deletes the current instrument, number 8. The source it was copied from and the blank
    // instrument must not change.
    tk::delete_instrument(t);
    EXPECT_EQ(t.instrument(8).attack, 0);
    EXPECT_TRUE(t.instrument_name(8).empty());
    EXPECT_EQ(t.instrument(3).attack, 7);
    EXPECT_EQ(t.instrument(kBlankInstrument).attack, 0);
}

// The bar goes in before the cursor line. Positions after the cursor move down by the bar size, a
// play line on the cursor stays, and a block around the cursor grows.
TEST_F(CommandsTest, InsertBar)
{
    struct Case {
        const char* name;
        int length, cursor, bar;
        int muted;                  // channel, or -1
        bool block;                 // block 10..13 marked
        int range_start, range_end, play_line;
        bool done;
        int expect_length, expect_range_start, expect_range_end, expect_play_line;
        int expect_block_start, expect_block_end;
    };
    const Case cases[] = {
        {"no block", 20, 5, 4, -1, false, 0, 20, 12, true, 24, 0, 24, 16, 0, 0},
        {"play line above the cursor stays", 20, 5, 4, -1, false, 0, 20, 5, true, 24, 0, 24, 5, 0, 0},
        {"at the End line", 20, 20, 4, -1, false, 0, 20, 0, true, 24, 0, 24, 0, 0, 0},
        {"block below, range on the block", 20, 5, 4, -1, true, 10, 14, 12, true, 24, 14, 18, 16, 14, 17},
        {"cursor inside the block", 20, 12, 4, -1, true, 10, 14, 11, true, 24, 10, 18, 11, 10, 17},
        {"block below, whole song playing", 20, 5, 4, -1, true, 0, 20, 0, true, 24, 0, 24, 0, 14, 17},
        {"block above the cursor", 20, 15, 4, -1, true, 0, 20, 16, true, 24, 0, 20, 20, 10, 13},
        {"channel B muted", 20, 5, 4, 1, true, 0, 20, 12, true, 24, 0, 20, 12, 10, 13},
        {"refused at 4096 lines", 4080, 5, 16, -1, false, 0, 4080, 0, false, 4080, 0, 4080, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases differ in length and song() writes only its own lines, so notes from the previous
        // case would otherwise remain after the end.
        tk::Clear_tracker_score(t);
        std::fill(std::begin(chip.channel_mute), std::end(chip.channel_mute), uint8_t{0});
        s.block_state = BlockState::None;
        s.block_start = s.block_end = 0;
        song(c.length);
        s.cursor_line = c.cursor;
        s.bar_size = c.bar;
        if (c.muted >= 0)
            mute(c.muted);
        if (c.block)
            mark(10, 13);
        s.play_range_start = c.range_start;
        s.play_range_end = c.range_end;
        s.play_line = c.play_line;

        EXPECT_EQ(tk::insert_bar(t, chip), c.done);
        EXPECT_EQ(s.score_length, c.expect_length);
        EXPECT_EQ(s.play_range_start, c.expect_range_start);
        EXPECT_EQ(s.play_range_end, c.expect_range_end);
        EXPECT_EQ(s.play_line, c.expect_play_line);
        EXPECT_EQ(s.block_start, c.expect_block_start);
        EXPECT_EQ(s.block_end, c.expect_block_end);
        // A refused insert has no moved lines to compare, and the checks above have already shown
        // that length and positions stayed.
        if (!c.done)
            continue;
        for (int ch = 0; ch < 3; ++ch) {
            std::vector<int> expected;
            for (int line = 0; line < c.length + c.bar; ++line) {
                if (ch == c.muted)
                    expected.push_back(line < c.length ? line : -1);
                else
                    expected.push_back(line < c.cursor ? line : line < c.cursor + c.bar ? -1 : line - c.bar);
            }
            EXPECT_EQ(column(ch, 0, c.length + c.bar - 1), expected) << "channel " << ch;
        }
    }
}

// A copy of the block goes in before the cursor line. The marked block is still the original, so
// it moves down with its lines when it lies at or after the cursor.
TEST_F(CommandsTest, InsertMarkAboveAndBelowTheCursor)
{
    // Cursor on the block's first line: the copy goes above, the block moves.
    song(10);
    mark(4, 6);
    s.cursor_line = 4;
    s.play_range_start = 4;
    s.play_range_end = 7;
    s.play_line = 5;
    ASSERT_TRUE(tk::insert_mark(t, chip));
    EXPECT_EQ(column(0, 0, 12), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(s.score_length, 13);
    EXPECT_EQ(s.block_start, 7);
    EXPECT_EQ(s.block_end, 9);
    EXPECT_EQ(s.play_range_start, 7);
    EXPECT_EQ(s.play_range_end, 10);
    EXPECT_EQ(s.play_line, 8);

    // Block above the cursor, whole song in range; channel C muted.
    song(10);
    mark(1, 2);
    mute(2);
    s.cursor_line = 8;
    s.play_range_start = 0;
    s.play_range_end = 10;
    ASSERT_TRUE(tk::insert_mark(t, chip));
    EXPECT_EQ(column(0, 0, 11), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 8, 9}));
    // Muted channel C receives no copy. It gets two empty lines at its end, so that it is as long
    // as the other channels.
    EXPECT_EQ(column(2, 0, 11), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1}));
    EXPECT_EQ(s.score_length, 12);
    EXPECT_EQ(s.play_range_end, 10);   // a muted channel keeps the ranges
    EXPECT_EQ(s.block_start, 1);
}

// Each row breaks one condition and must leave the song as it was. A block that is only begun
// doesn't count, and 4000 + 100 lines would pass the limit of 4096.
TEST_F(CommandsTest, InsertMarkRefusals)
{
    using B = BlockState;
    struct Case { const char* name; BlockState block_state; int start, end, cursor, length; bool all_muted; };
    const Case cases[] = {
        {"no block", B::Begun, 2, 4, 0, 10, false},
        {"cursor inside the block", B::Marked, 2, 4, 3, 10, false},
        {"all channels muted", B::Marked, 2, 4, 0, 10, true},
        {"would reach 4096 lines", B::Marked, 0, 99, 0, 4000, false},
        {"block beyond the song", B::Marked, 20, 30, 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        song(c.length);
        s.block_state = c.block_state;
        s.block_start = c.start;
        s.block_end = c.end;
        s.cursor_line = c.cursor;
        for (int ch = 0; ch < 3; ++ch)
            chip.channel_mute[ch] = c.all_muted ? 1 : 0;
        // song() writes nothing after its last line, so the end note is set here in all three
        // channels.
        if (c.length < kScoreLineCount)
            for (ScoreCell& end : t.score_lines[c.length].cell)
                end.note = kNoteEnd;
        EXPECT_FALSE(tk::insert_mark(t, chip));
        EXPECT_EQ(s.score_length, c.length);
        EXPECT_EQ(column(1, 0, c.length - 1)[1], 1);
    }
}

TEST_F(CommandsTest, DeleteMark)
{
    song(10);
    mark(2, 4);
    s.cursor_line = 8;
    s.play_line = 4;   // on the block's last line
    // Three lines go, so the length drops from 10 to 7. The cursor lands on the block's first
    // line, and the play line moves from inside the block to the line before it, here 1.
    ASSERT_TRUE(tk::delete_mark(t, chip));
    EXPECT_EQ(column(1, 0, 9), (std::vector<int>{0, 1, 5, 6, 7, 8, 9, -1, -1, -1}));
    EXPECT_EQ(s.score_length, 7);
    EXPECT_EQ(s.cursor_line, 2);
    EXPECT_EQ(s.play_range_end, 7);
    EXPECT_EQ(s.play_line, 1);
    EXPECT_EQ(s.block_state, BlockState::None);

    // A block at line 0 holding the play line: the play line stays on the song.
    song(10);
    mark(0, 3);
    s.play_line = 3;
    ASSERT_TRUE(tk::delete_mark(t, chip));
    EXPECT_EQ(s.play_line, 0);

    // Channel B muted: A and C close up, B and the song length stay.
    song(10);
    mark(2, 4);
    mute(1);
    // With a muted channel the song can't get shorter, because B still fills all ten lines. The
    // block stays marked as well.
    ASSERT_TRUE(tk::delete_mark(t, chip));
    EXPECT_EQ(column(0, 0, 9), (std::vector<int>{0, 1, 5, 6, 7, 8, 9, -1, -1, -1}));
    EXPECT_EQ(column(1, 0, 9), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(s.score_length, 10);
    EXPECT_EQ(s.block_state, BlockState::Marked);

    // The command asks only when it would act.
    chip.channel_mute[1] = 0;
    ScriptedPrompts script;
    script.answer = false;
    // Without a marked block there is nothing to delete, so the user must not be asked.
    s.block_state = BlockState::None;
    EXPECT_FALSE(tk::delete_mark_command(engine, script.bind()));
    EXPECT_TRUE(script.asked.empty());
    mark(2, 4);
    EXPECT_FALSE(tk::delete_mark_command(engine, script.bind()));
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Delete Mark                "}));
    EXPECT_EQ(s.score_length, 10);
}

TEST_F(CommandsTest, CutAtCursor)
{
    song(10);
    s.cursor_line = 0;
    tk::cut_at_cursor(t, chip);
    EXPECT_EQ(s.score_length, 0);
    EXPECT_EQ(origin(0, 0), -1);
    EXPECT_EQ(origin(9, 2), -1);

    // For block 2 to 8, a cut at 5 moves the block end to 4, the last line kept. A cut at 2
    // removes the block's first line and with it the whole block, and a cut at 9 doesn't touch it.
    struct Case { const char* name; int cursor; BlockState expect_block_state; int expect_block_end; };
    const Case cases[] = {
        {"block cut short", 5, BlockState::Marked, 4},
        {"block cut away", 2, BlockState::None, 0},
        {"block above the cut", 9, BlockState::Marked, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case emptied the lines after its cursor, so the song is filled again each
        // time.
        song(10);
        mark(2, 8);
        s.cursor_line = c.cursor;
        tk::cut_at_cursor(t, chip);
        EXPECT_EQ(s.score_length, c.cursor);
        EXPECT_EQ(origin(c.cursor - 1, 1), c.cursor - 1);
        EXPECT_EQ(origin(c.cursor, 1), -1);
        EXPECT_EQ(s.block_state, c.expect_block_state);
        EXPECT_EQ(s.block_end, c.expect_block_end);
    }

    // While playing a part of the song, the play position follows the cut.
    song(20);
    mark(2, 8);
    s.play_range_start = 2;
    s.play_range_end = 9;
    s.play_line = 7;
    s.cursor_line = 5;
    chip.playing = PlayState::Playing;
    tk::cut_at_cursor(t, chip);
    EXPECT_EQ(s.play_line, 0);
    EXPECT_EQ(s.play_range_end, 5);
}

// Deleting at the same cursor undoes the insert, including the shift of the play line from 6 to 7
// and back.
TEST_F(CommandsTest, InsertAndDeleteLine)
{
    song(10);
    s.cursor_line = 3;
    s.play_line = 6;
    ASSERT_TRUE(tk::insert_line(t, chip));
    EXPECT_EQ(column(0, 0, 10), (std::vector<int>{0, 1, 2, -1, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(s.score_length, 11);
    EXPECT_EQ(s.play_line, 7);
    ASSERT_TRUE(tk::delete_line(t, chip));
    EXPECT_EQ(column(0, 0, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}));
    EXPECT_EQ(s.score_length, 10);
    EXPECT_EQ(s.play_line, 6);

    // Channel B muted: only A and C move; inserting still lengthens the song,
    // deleting keeps its length.
    mute(1);
    ASSERT_TRUE(tk::insert_line(t, chip));
    EXPECT_EQ(column(2, 0, 10), (std::vector<int>{0, 1, 2, -1, 3, 4, 5, 6, 7, 8, 9}));
    // Channel B doesn't move, and the line that the longer song gains is empty there.
    EXPECT_EQ(column(1, 0, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}));
    EXPECT_EQ(s.score_length, 11);
    ASSERT_TRUE(tk::delete_line(t, chip));
    ASSERT_TRUE(tk::delete_line(t, chip));
    EXPECT_EQ(column(0, 0, 10), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, -1, -1}));
    EXPECT_EQ(column(1, 0, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}));
    EXPECT_EQ(s.score_length, 11);

    // The block and the play range follow the lines.
    chip.channel_mute[1] = 0;
    song(10);
    mark(4, 6);
    s.cursor_line = 2;
    ASSERT_TRUE(tk::insert_line(t, chip));
    EXPECT_EQ(s.block_start, 5);
    EXPECT_EQ(s.block_end, 7);
    // The test sets no play range here. It comes out as the block's lines, with the end one past
    // the last: block 5 to 7 gives 5 and 8.
    EXPECT_EQ(s.play_range_start, 5);
    EXPECT_EQ(s.play_range_end, 8);
    s.cursor_line = 6;
    ASSERT_TRUE(tk::delete_line(t, chip));
    EXPECT_EQ(s.block_start, 5);
    EXPECT_EQ(s.block_end, 6);
    EXPECT_EQ(s.play_range_end, 7);

    // Refusals.
    for (int ch = 0; ch < 3; ++ch)
        mute(ch);
    // With every channel muted there is nothing to move, so both operations refuse.
    EXPECT_FALSE(tk::insert_line(t, chip));
    EXPECT_FALSE(tk::delete_line(t, chip));
    chip.channel_mute[0] = 0;
    song(1);
    // Channel A can be edited again, so this refusal comes from the length: the last remaining
    // line can't be deleted.
    EXPECT_FALSE(tk::delete_line(t, chip));
    // Only the length is set, which is enough to show that a full score refuses another line.
    s.score_length = kScoreLineCount;
    s.cursor_line = 0;
    EXPECT_FALSE(tk::insert_line(t, chip));
}

TEST_F(CommandsTest, TransposeBlock)
{
    s.score_length = 6;
    // Holds the highest and lowest note, the two special notes, an ordinary note and an empty
    // cell, so each kind is met once.
    const uint8_t notes[6] = {107, 1, kNoteRelease, kNoteRest, 50, 0};
    for (int line = 0; line < 6; ++line)
        for (int c = 0; c < 3; ++c)
            cell(line, c).note = notes[line];
    EXPECT_FALSE(tk::transpose_block(t, chip, +1));   // no block
    mark(0, 4);
    mute(2);
    ASSERT_TRUE(tk::transpose_block(t, chip, +1));
    // Note 107 wraps round to 1. Release, rest and empty cells are no pitches and stay as they
    // are.
    const uint8_t up[6] = {1, 2, kNoteRelease, kNoteRest, 51, 0};
    for (int line = 0; line < 6; ++line) {
        EXPECT_EQ(cell(line, 0).note, up[line]) << line;
        EXPECT_EQ(cell(line, 2).note, notes[line]) << line;   // muted
    }
    mark(0, 1);
    ASSERT_TRUE(tk::transpose_block(t, chip, -1));
    ASSERT_TRUE(tk::transpose_block(t, chip, -1));
    EXPECT_EQ(cell(0, 1).note, 106);
    EXPECT_EQ(cell(1, 1).note, 107);
    EXPECT_EQ(cell(4, 1).note, 51);   // outside the block now
}

}  // namespace
}  // namespace korvel::test
