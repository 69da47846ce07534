// SPDX-License-Identifier: GPL-3.0-or-later
// The score keyboard typed through the tracker window as a US and a German
// keyboard send it: the piano keys by their position, hex digits and
// commands by the character they type.
#include "tests/windows/tracker_fixture.h"

#include <functional>

namespace korvel::test {
namespace {

using tracker::Focus;

// Runs one list of editor cases once per keyboard layout and checks that both layouts lead to the
// same score. SetUp() puts the layout under test into `layout`, which send() reads to choose what
// a physical key reports. A case usually calls fresh() for new windows, sets up tracker fields
// with edit() or column(), types keys, and reads the outcome back through state() and cell(). The
// cases share one fixture, so each has to start from fresh() to be rid of the cursor, notes and
// focus the previous one left.
class KeysThroughWindow : public TrackerWindowTest, public ::testing::WithParamInterface<KeyboardLayout> {
protected:
    void SetUp() override
    {
        TrackerWindowTest::SetUp();
        layout = GetParam();
    }

    // A fresh window with score edit on and the cursor on line 0 of a song
    // of `length` lines.
    void fresh(int length = 64)
    {
        // TearDown() does not run between cases, so the windows of the previous case are closed
        // here before open_tracker() builds new ones.
        close_all();
        open_tracker();
        edit([length](Tracker& t, Chip&) {
            t.state.score_edit = true;
            t.state.score_length = length;
        });
        // edit() changes the tracker without going through the window, so the window is brought up
        // to date before keys are typed.
        tracker_window->redraw();
    }
    void close_all()
    {
        // The tracker window was built with a pointer to the main window and a reference to the
        // session, so it goes first, as in TearDown().
        tracker_window.reset();
        close();
    }
    // Line i of every channel holds note i + 1 with instrument c + 1.
    void numbered_song(int length)
    {
        edit([length](Tracker& t, Chip&) {
            for (int line = 0; line < length; ++line)
                for (int c = 0; c < 3; ++c) t.score_lines[line].cell[c] = {uint8_t(line + 1), uint8_t(c + 1)};
            t.state.score_length = length;
        });
        tracker_window->redraw();
    }
    // Columns count across all channels: 4 and 5 are channel A's instrument digits, 20 is channel
    // B's command digit.
    void column(int c)
    {
        edit([c](Tracker& t, Chip&) { tracker::set_cursor_column(t.state, c); });
    }
};

TEST_P(KeysThroughWindow, TheEditorsCases)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const auto Alt = Qt::AltModifier;
    const auto Ctrl = Qt::ControlModifier;
    const auto Shift = Qt::ShiftModifier;
    const std::vector<Case> cases = {
        {"octave 6 with P writes note 101, shown E-8",
         [&] {
             fresh();
             // P lies 16 semitones above Q, and Q is the C one octave above the set one: (6 + 1) *
             // 12 + 16 + 1 = 101. Counting back, 100 is 8 * 12 + 4, the E of octave 8.
             edit([](Tracker& t, Chip&) { t.state.octave = 6; });
             type(keys::P);
             EXPECT_EQ(cell(0, 0).note, 101);
             tick();
             EXPECT_EQ(view().rows()[15].cells.left(3).toStdString(), "E-8") << "line 0, one row above the cursor";
         }},
        {"the piano keys go by position: bottom left is C, the key right of L is D#",
         [&] {
             fresh();
             edit([](Tracker& t, Chip&) {
                 t.state.octave = 0;
                 t.state.key_jump = 1;
             });
             type(keys::Z);           // "Y" on a German keyboard
             type(keys::Y);           // "Z" on a German keyboard: the upper row's A
             type(keys::Semicolon);   // "Ö" on a German keyboard
             EXPECT_EQ(cell(0, 0).note, 1) << "C-0";
             EXPECT_EQ(cell(1, 0).note, 22) << "A-1";
             EXPECT_EQ(cell(2, 0).note, 16) << "D#1";
         }},
        {"a held key writes once; the cursor steps on release, not with Shift",
         [&] {
             fresh();
             press(keys::Q);
             for (int i = 0; i < 3; ++i) {   // X11 repeats a held key as release and press pairs
                 release(keys::Q, {}, true);
                 press(keys::Q, {}, true);
             }
             EXPECT_EQ(state().cursor_line, 0);
             EXPECT_EQ(cell(0, 0).note, 49);
             EXPECT_EQ(cell(1, 0).note, 0);
             release(keys::Q);
             EXPECT_EQ(state().cursor_line, 1);
             EXPECT_EQ(score_bar()->value(), 1);
             type(keys::Q, Shift);
             EXPECT_EQ(cell(1, 0).note, 49);
             EXPECT_EQ(state().cursor_line, 1) << "no step with Shift";
         }},
        {"key jump 0 keeps the cursor on its line",
         [&] {
             fresh();
             // Alt+Left lowers the key jump by one, here from 1 to 0, so Delete afterwards hits
             // the line Q wrote to.
             type(keys::Left, Alt);
             EXPECT_EQ(state().key_jump, 0);
             type(keys::Q);
             type(keys::Delete);
             EXPECT_EQ(state().cursor_line, 0);
             EXPECT_EQ(cell(0, 0).note, 0) << "Delete cleared what Q wrote";
         }},
        {"a note key without the score's focus only sounds",
         [&] {
             fresh();
             // Score edit is still on from fresh(), so the missing focus is what must keep the
             // note out of the cell.
             score_bar()->clearFocus();
             ASSERT_FALSE(tracker_window->score_focused());
             // The sound thread takes the live line at its next frame: the
             // note is either still waiting there or already on channel A.
             edit([](Tracker& t, Chip&) { t.channel_runtime[0] = ChannelRuntime{}; });
             // An empty live line alone proves nothing, as it is also empty before the key press;
             // `taken` must then find the trace on the channel, whose runtime was cleared above.
             // Both are read under one lock.
             const auto live_or_taken = [&](uint8_t note, auto taken) {
                 bool ok = false;
                 edit([&](Tracker& t, Chip&) {
                     const uint8_t waiting = t.state.live_line.cell[0].note;
                     ok = waiting == note || (waiting == kNoNote && taken(t.channel_runtime[0]));
                 });
                 return ok;
             };
             press(keys::Q);
             EXPECT_TRUE(live_or_taken(49, [](const ChannelRuntime& r) { return r.note_period != 0; }));
             EXPECT_EQ(cell(0, 0).note, 0);
             release(keys::Q);
             // Taken, the release ends the envelope's attack, decay and sustain: it
             // is in its release or already done.
             EXPECT_TRUE(live_or_taken(kNoteRelease, [](const ChannelRuntime& r) {
                 return r.env_state == EnvelopePhase::Off || r.env_state == EnvelopePhase::Release;
             }));
         }},
        {"the command digit 1 on channel B clears the first parameter and jumps to column 24",
         [&] {
             fresh();
             // The parameter starts non-zero so that its clearing can be seen.
             edit([](Tracker& t, Chip&) { t.score_lines[0].cell[1].param1 = 0x55; });
             column(20);
             type(keys::D1);
             EXPECT_EQ(cell(0, 1).command, 1);
             EXPECT_EQ(cell(0, 1).param1, 0);
             EXPECT_EQ(state().cursor_column, 24);
         }},
        {"instrument digits 0 then 5 give 05 and stay on the low digit",
         [&] {
             fresh();
             // The 0 goes into the high digit and moves on to column 5; the 5 goes into the low
             // digit, where the cursor stays.
             column(4);
             type(keys::D0);
             type(keys::D5);
             EXPECT_EQ(cell(0, 0).instrument, 0x05);
             EXPECT_EQ(state().cursor_column, 5);
         }},
        {"Ctrl+B on line 4 and Ctrl+E on line 8 mark lines 4..7",
         [&] {
             fresh();
             tracker_window->scroll_to(4);
             // Press and release are sent apart so that the title can be read while the key is
             // down.
             press(keys::B, Ctrl);
             EXPECT_EQ(tracker_window->windowTitle().toStdString(), "Untitled - Tracker   Ctrl+0") << "the key echo";
             release(keys::B, Ctrl);
             tracker_window->scroll_to(8);
             type(keys::E, Ctrl);
             const TrackerState s = state();
             EXPECT_EQ(s.block_state, BlockState::Marked);
             // The block's end is inclusive and lies one line above the cursor: 8 - 1 = 7.
             EXPECT_EQ(s.block_start, 4);
             EXPECT_EQ(s.block_end, 7);
         }},
        {"transposing wraps 107 and 1 and leaves Rel and Rst",
         [&] {
             fresh();
             edit([](Tracker& t, Chip&) {
                 const uint8_t notes[4] = {107, 1, kNoteRelease, kNoteRest};
                 for (int line = 0; line < 4; ++line) t.score_lines[line].cell[0].note = notes[line];
                 t.state.block_state = BlockState::Marked;
                 t.state.block_start = 0;
                 t.state.block_end = 3;
             });
             // Notes run from 1 to 107, so one step up turns 107 into 1, and the step down below
             // turns it back into 107.
             type(keys::KeypadPlus, Alt);
             EXPECT_EQ(cell(0, 0).note, 1);
             EXPECT_EQ(cell(1, 0).note, 2);
             EXPECT_EQ(cell(2, 0).note, kNoteRelease);
             EXPECT_EQ(cell(3, 0).note, kNoteRest);
             type(keys::KeypadMinus, Alt);
             EXPECT_EQ(cell(0, 0).note, 107);
             EXPECT_EQ(cell(1, 0).note, 1);
             EXPECT_EQ(cell(3, 0).note, kNoteRest);
         }},
        {"Ctrl+Insert and Ctrl+Delete with channel B muted move A and C only",
         [&] {
             fresh();
             numbered_song(4);
             type(keys::D2, Alt);
             ASSERT_EQ(tracker_window->snapshot().tracker.channel_mute[1], 1);
             tracker_window->scroll_to(1);
             type(keys::Insert, Ctrl);
             EXPECT_EQ(state().score_length, 5);
             EXPECT_EQ(cell(1, 0).note, 0);
             EXPECT_EQ(cell(2, 0).note, 2);
             EXPECT_EQ(cell(1, 1).note, 2) << "B stays";
             EXPECT_EQ(score_bar()->maximum(), 5);
             type(keys::Delete, Ctrl);
             EXPECT_EQ(state().score_length, 5) << "a muted channel keeps the length";
             EXPECT_EQ(cell(1, 0).note, 2);
             EXPECT_EQ(cell(1, 2).note, 2);
         }},
        {"Ctrl+End on line 0 empties the score",
         [&] {
             fresh();
             type(keys::End, Ctrl);
             EXPECT_EQ(state().score_length, 0);
             EXPECT_EQ(score_bar()->maximum(), 0);
             tick();
             EXPECT_EQ(view().rows()[16].kind, ScoreRow::Kind::End);
         }},
        {"Backspace and Scroll Lock switch score edit and score follow, and their buttons show it",
         [&] {
             fresh();
             type(keys::Backspace);
             EXPECT_FALSE(state().score_edit);
             EXPECT_FALSE(tracker_window->findChild<SpeedButton*>(QStringLiteral("SpeedButton5"))->Down());
             press(keys::named(70, Qt::Key_ScrollLock));
             EXPECT_TRUE(state().score_follow);
             EXPECT_TRUE(tracker_window->findChild<SpeedButton*>(QStringLiteral("SpeedButton7"))->Down());
         }},
        {"Up, Down and End move the cursor through the score scroll bar",
         [&] {
             fresh(20);
             type(keys::Down);
             type(keys::Down);
             type(keys::Up);
             EXPECT_EQ(state().cursor_line, 1);
             type(keys::End);
             EXPECT_EQ(state().cursor_line, 20) << "the End line";
         }},
    };
    for (const Case& c : cases) {
        // The trace names layout and case in each failure message. A failed ASSERT leaves just the
        // case's own lambda, so the remaining cases still run.
        SCOPED_TRACE(std::string(layout_name(layout)) + ": " + c.name);
        c.run();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysThroughWindow, ::testing::Values(KeyboardLayout::Us, KeyboardLayout::German),
                         [](const ::testing::TestParamInfo<KeyboardLayout>& param) {
                             // GoogleTest accepts letters, digits and underscores in these
                             // suffixes, so a new layout's name must keep to them.
                             return std::string(layout_name(param.param));
                         });

}  // namespace
}  // namespace korvel::test
