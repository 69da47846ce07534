// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo: every kind of edit taken back and done again exactly, redo
// after undo, a new edit ending redo, merged slider drags, the saved mark,
// and the history's bounds.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "tests/support/demo_song.h"
#include "tests/tracker/tracker_fixture.h"
#include "tracker/commands/block_commands.h"
#include "tracker/commands/score_commands.h"
#include "tracker/commands/edit_history.h"
#include "tracker/commands/instrument_commands.h"
#include "tracker/commands/score_editor.h"
#include "tracker/commands/editor_commands.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;

// Builds a demo song on an engine and keeps an EditHistory beside it, so that a test can type
// keys, place the cursor and mark blocks, then compare byte captures of the song. The tests create
// it as a local object instead of going through TEST_F; googletest runs no SetUp on such an
// object, so the constructor does the preparation. A test makes a change, calls record_edit to
// turn it into a step, then undoes or redoes it and compares captures.
class History : public TrackerTest {
public:
    using TrackerTest::chip;
    using TrackerTest::engine;
    using TrackerTest::s;
    using TrackerTest::t;
    tk::EditHistory history;

    History()
    {
        make_demo_instruments(t);
        make_demo_score(t);
        s.score_edit = true;
        // The history starts last, from the finished demo song; started earlier, it would see the
        // demo tables as a change not yet recorded.
        tk::reset_history(*engine, history);
    }
    void key(uint16_t code, uint8_t mods = 0)
    {
        const tk::KeyPress k = tk::make_key_press(code, 0, mods, std::nullopt);
        tk::key_down(*engine, k, tk::Focus::Score);
        tk::key_up(*engine, k, tk::Focus::Score);
    }
    void at(int line, int column)
    {
        s.cursor_line = line;
        // ASSERT_TRUE returns from this helper only: a refused column marks the test as failed,
        // but the caller still runs on.
        ASSERT_TRUE(tk::set_cursor_column(s, column));
    }
    void mark(int start, int end)
    {
        // Both ends belong to the block, so mark(0, 7) takes eight lines.
        s.block_start = start;
        s.block_end = end;
        s.block_state = BlockState::Marked;
    }
    std::vector<uint8_t> song() const { return tk::EditHistory::capture(t); }
    // The song's content, without the play range and the block.
    std::vector<uint8_t> content() const
    {
        std::vector<uint8_t> c = song();
        // Cutting the tail off works only as long as capture puts the content first and the play
        // range and block after it.
        c.resize(tk::EditHistory::content_size());
        return c;
    }
    // TestBody is pure virtual in testing::Test; without this empty body the class could not be
    // created as a local object.
    void TestBody() override {}
};

struct EditCase {
    // Serves three times: as the trace of a failing case, as the name given to record_edit, and as
    // the name undo and redo must report.
    const char* name;
    std::function<void(History&)> edit;
};

// An entry only makes its change; the test loop records it. It must really alter the demo song's
// content, and it sets its own cursor, block or current instrument because it starts on a fresh
// History.
const EditCase kEdits[] = {
    {"Note", [](History& h) { h.at(2, 0); h.key('Q'); }},
    {"Release", [](History& h) { h.at(5, 13); h.key(tk::key::Space); }},
    {"Instrument Digit", [](History& h) { h.at(0, 5); h.key('7'); }},
    {"Command", [](History& h) { h.at(1, 20); h.key('3'); }},
    {"Delete Field", [](History& h) { h.at(0, 0); h.key(tk::key::Delete); }},
    {"Instrument Cell", [](History& h) { h.at(3, 0); h.key(tk::key::Enter, tk::mod::Alt); }},
    {"Insert Bar", [](History& h) { h.at(4, 0); tk::insert_bar(*h.engine); }},
    {"Insert Mark", [](History& h) { h.mark(2, 5); h.at(10, 0); tk::insert_mark(*h.engine); }},
    {"Delete Mark", [](History& h) { h.mark(2, 5); tk::delete_mark(h.t, h.chip); }},
    {"Transpose Block", [](History& h) { h.mark(0, 12); h.key(tk::key::NumpadAdd, tk::mod::Alt); }},
    {"Insert Line", [](History& h) { h.at(3, 0); h.key(tk::key::Insert, tk::mod::Ctrl); }},
    {"Delete Line", [](History& h) { h.at(0, 0); h.key(tk::key::Delete, tk::mod::Ctrl); }},
    {"Cut Score", [](History& h) { h.at(20, 0); h.key(tk::key::End, tk::mod::Ctrl); }},
    {"Song Name", [](History& h) { tk::set_song_name(*h.engine, tk::SongName::Composer, "someone"); }},
    {"Instrument Field",
     [](History& h) {
         h.s.current_instrument = 3;
         tk::edit_instrument(*h.engine, {tk::field_at<uint8_t>(offsetof(InstrumentRecord, release)), tk::Rule::Position}, 77);
     }},
    {"Instrument Name", [](History& h) { h.s.current_instrument = 2; tk::set_instrument_name(*h.engine, "deep"); }},
    {"Synth Wave",
     [](History& h) {
         // The generator refuses an instrument that is not of the synth type, so this case relies
         // on instrument 3 of the demo bank being one.
         h.s.current_instrument = 3;
         tk::generate_synth_wave(*h.engine, tk::WaveShape::Ramp, false, false);
     }},
    {"Copy Instrument",
     [](History& h) {
         // Two calls, with instrument 1 and then 9 current, make one step, since the loop records
         // only after both.
         h.s.current_instrument = 1;
         tk::copy_instrument(*h.engine);
         h.s.current_instrument = 9;
         tk::copy_instrument(*h.engine);
     }},
    {"Delete Instrument", [](History& h) { h.s.current_instrument = 5; tk::delete_instrument(h.t); }},
    {"Clear Bank", [](History& h) { tk::Clear_Main_instrument_Bank(h.t); }},
    {"Cut", [](History& h) { h.mark(0, 7); tk::cut_block_text(*h.engine); }},
    {"Paste Insert",
     [](History& h) {
         // Insert lengthens the score by the lines pasted, so undo has to bring back the song
         // length as well as the cells.
         h.mark(0, 7);
         const auto text = tk::copy_block_text(*h.engine);
         h.at(12, 13);
         tk::paste_block_text(*h.engine, *text, tk::PasteMode::Insert);
     }},
    {"Paste Over",
     [](History& h) {
         h.mark(0, 7);
         const auto text = tk::copy_block_text(*h.engine);
         h.at(20, 0);
         tk::paste_block_text(*h.engine, *text, tk::PasteMode::Over);
     }},
    {"Transpose Octave", [](History& h) { h.mark(0, 31); tk::transpose_block_by(*h.engine, -12); }},
    {"Interpolate", [](History& h) { h.mark(0, 16); h.at(0, 0); tk::interpolate_command(*h.engine); }},
};

// Each kind of edit: one step under its name; undo gives back the song
// byte for byte (with the range and block it had), redo the edited one.
TEST(EditHistoryTest, EveryKindOfEditUndoesAndRedoesExactly)
{
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        History h;
        // Captured before the edit runs, so a block marked inside the edit is also something undo
        // must take back.
        const std::vector<uint8_t> before = h.song();
        c.edit(h);
        const std::vector<uint8_t> after_content = h.content();
        ASSERT_TRUE(tk::record_edit(*h.engine, h.history, c.name));
        // The full capture is cut to the content's length before comparing. A case that moved only
        // the block or the play range would stop the test here.
        ASSERT_NE(after_content, std::vector<uint8_t>(before.begin(), before.begin() + ptrdiff_t(after_content.size())));
        const std::vector<uint8_t> after = h.song();
        EXPECT_EQ(h.history.undo_name(), c.name);
        EXPECT_TRUE(h.history.modified());

        const tk::HistoryMove back = tk::undo(*h.engine, h.history);
        EXPECT_TRUE(back.done);
        EXPECT_EQ(back.name, c.name);
        EXPECT_EQ(h.song(), before);
        EXPECT_FALSE(h.history.can_undo());
        // Back at the state the history started from, the song counts as unmodified even though a
        // redo is waiting.
        EXPECT_FALSE(h.history.modified());
        EXPECT_EQ(h.history.redo_name(), c.name);
        // Undo may shorten the song under the cursor. A cursor line equal to score_length is still
        // valid: that is the End line.
        EXPECT_LE(h.s.cursor_line, h.s.score_length);

        EXPECT_TRUE(tk::redo(*h.engine, h.history).done);
        EXPECT_EQ(h.song(), after);
        EXPECT_FALSE(h.history.can_redo());
    }
}

TEST(EditHistoryTest, TwoNotesUndoneRedoneOneAtATimeAndANewEditEndsRedo)
{
    History h;
    h.at(2, 0);
    const auto start = h.content();
    h.key('Q');
    tk::record_edit(*h.engine, h.history, "Note");
    const auto one = h.content();
    h.key('W');
    tk::record_edit(*h.engine, h.history, "Note");
    const auto two = h.content();
    // Two records with the same name stay two steps when no merge key is given, unlike the slider
    // drag further down.
    EXPECT_EQ(h.history.depth(), 2u);

    tk::undo(*h.engine, h.history);
    EXPECT_EQ(h.content(), one);
    EXPECT_EQ(h.s.cursor_line, 3);   // the cursor goes to the line undone
    tk::undo(*h.engine, h.history);
    EXPECT_EQ(h.content(), start);
    EXPECT_FALSE(tk::undo(*h.engine, h.history).done);
    tk::redo(*h.engine, h.history);
    EXPECT_EQ(h.content(), one);

    // A new edit drops the second note's redo.
    h.at(9, 0);
    h.key('E');
    tk::record_edit(*h.engine, h.history, "Note");
    EXPECT_FALSE(h.history.can_redo());
    EXPECT_FALSE(tk::redo(*h.engine, h.history).done);
    EXPECT_NE(h.content(), two);
}

TEST(EditHistoryTest, ChangesNotRecordedAreNotLostToAnUndo)
{
    History h;
    const auto start = h.content();
    h.at(2, 0);
    h.key('Q');
    tk::record_edit(*h.engine, h.history, "Note");
    h.at(7, 0);
    h.key('W');   // no record: the undo takes this one back first
    tk::undo(*h.engine, h.history);
    EXPECT_EQ(h.t.score_lines[2].cell[0].note, 13 * 1 + 36);
    EXPECT_EQ(h.t.score_lines[7].cell[0].note, 0);
    tk::undo(*h.engine, h.history);
    EXPECT_EQ(h.content(), start);
}

TEST(EditHistoryTest, ADraggedSliderIsOneStepUntilSealed)
{
    History h;
    h.s.current_instrument = 2;
    const tk::Edit attack{tk::field_at<uint8_t>(offsetof(InstrumentRecord, attack)), tk::Rule::Position};
    const uint8_t was = h.t.instrument(2).attack;
    // Forty edits recorded under one name and one merge key, the last argument, join into a single
    // step from the old value to 40.
    for (int p = 1; p <= 40; ++p) {
        tk::edit_instrument(*h.engine, attack, p);
        tk::record_edit(*h.engine, h.history, "Attack", 77);
    }
    EXPECT_EQ(h.history.depth(), 1u);
    h.history.seal();
    tk::edit_instrument(*h.engine, attack, 90);
    tk::record_edit(*h.engine, h.history, "Attack", 77);
    EXPECT_EQ(h.history.depth(), 2u);

    // The first undo stops at 40, the last value before seal; the second goes back past the whole
    // first drag.
    tk::undo(*h.engine, h.history);
    EXPECT_EQ(h.t.instrument(2).attack, 40);
    tk::undo(*h.engine, h.history);
    EXPECT_EQ(h.t.instrument(2).attack, was);

    // Dragged away and back: no step at all.
    h.history.reset(h.t);
    // The two undos have brought the attack back to its old value, so the reset history starts
    // from there and the second edit below ends where the first began.
    tk::edit_instrument(*h.engine, attack, 5);
    tk::record_edit(*h.engine, h.history, "Attack", 77);
    tk::edit_instrument(*h.engine, attack, was);
    tk::record_edit(*h.engine, h.history, "Attack", 77);
    EXPECT_FALSE(h.history.can_undo());
    EXPECT_FALSE(h.history.modified());
}

TEST(EditHistoryTest, SavedMarkFollowsUndoAndReset)
{
    History h;
    h.at(2, 0);
    h.key('Q');
    tk::record_edit(*h.engine, h.history, "Note");
    h.history.mark_saved();
    EXPECT_FALSE(tk::song_modified(*h.engine, h.history));
    // The saved mark belongs to a point in the history: undo moves away from it and redo returns
    // to it, so modified turns on and off again.
    tk::undo(*h.engine, h.history);
    EXPECT_TRUE(h.history.modified());
    tk::redo(*h.engine, h.history);
    EXPECT_FALSE(h.history.modified());
    h.key('W');   // typed, not yet recorded
    // song_modified also compares the song itself, so it notices a change that has no step yet.
    EXPECT_TRUE(tk::song_modified(*h.engine, h.history));

    // Marking a block or moving the play range is no edit.
    tk::record_edit(*h.engine, h.history, "Note");
    const size_t depth = h.history.depth();
    h.mark(1, 3);
    // The block lies outside the content, so record_edit finds nothing to record and returns
    // false.
    EXPECT_FALSE(tk::record_edit(*h.engine, h.history, "Mark"));
    EXPECT_EQ(h.history.depth(), depth);

    // A load or a clear starts anew.
    tk::new_score(h.t, h.chip);
    tk::reset_history(*h.engine, h.history);
    EXPECT_FALSE(h.history.can_undo());
    EXPECT_FALSE(h.history.can_redo());
    EXPECT_FALSE(h.history.modified());
}

// Hundreds of steps deep; whole-score steps within the byte budget, the
// oldest dropped first.
TEST(EditHistoryTest, DepthAndMemoryStayWithinTheirBounds)
{
    History h;
    // 600 rounds of two records make 1200, enough to run into the step limit.
    for (int k = 0; k < 600; ++k) {
        h.at(k % 30, 0);
        h.key('Q');
        tk::record_edit(*h.engine, h.history, "Note");
        // Typing the note moved the cursor one line down; without this, Delete would clear the
        // line below.
        h.at(k % 30, 0);
        h.key(tk::key::Delete);
        tk::record_edit(*h.engine, h.history, "Delete Field");
    }
    EXPECT_EQ(h.history.depth(), tk::EditHistory::kDefaultStepLimit);
    EXPECT_LT(h.history.step_bytes(), size_t{1} << 20);   // a note is a small step

    // Forty fills cannot reach a limit of 1000 steps, so here only the budget of 1 MiB can drop
    // any.
    tk::EditHistory small(1000, size_t{1} << 20);
    small.reset(h.t);
    for (int k = 0; k < 40; ++k) {
        // The fills take the three channels in turn, and a channel's new number is 3 higher than
        // its last, so no fill leaves the song as it was.
        for (int line = 0; line < kScoreLineCount; ++line)
            h.t.score_lines[line].cell[k % 3].note = uint8_t(k + 1);
        small.record(h.t, "Fill");
    }
    EXPECT_LE(small.step_bytes(), size_t{1} << 20);
    EXPECT_GE(small.depth(), 2u);
    EXPECT_LT(small.depth(), 40u);
    // The oldest are gone; the newest still undo exactly.
    const auto last = h.content();
    // The last fill, k = 39, wrote 40 into channel 39 % 3 = 0. That channel was filled before at k
    // = 36, which wrote 37, and undo must show that again.
    small.undo(h.t);
    EXPECT_EQ(h.t.score_lines[0].cell[39 % 3].note, 37);
    small.redo(h.t);
    EXPECT_EQ(h.content(), last);
}

}  // namespace
}  // namespace korvel::test
