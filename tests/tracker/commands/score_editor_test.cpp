// SPDX-License-Identifier: GPL-3.0-or-later
// The score keyboard: note entry, hex entry, cursor moves, the Alt and Ctrl
// commands, key release, the key echo, and typed notes played through the
// chip.
#include <functional>
#include <string>
#include <vector>

#include <cstring>

#include "tracker/commands/edit_history.h"
#include "tracker/commands/score_editor.h"
#include "tests/tracker/tracker_fixture.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;
using tk::Focus;
using tk::KeyResult;
namespace key = tk::key;
namespace mod = tk::mod;

// A fresh engine with the editor's keys at hand. Public, so that a table of
// cases can build one per row.
class Editor : public TrackerTest {
public:
    using TrackerTest::cell;
    using TrackerTest::chip;
    using TrackerTest::engine;
    using TrackerTest::frame;
    using TrackerTest::plain;
    using TrackerTest::reg;
    using TrackerTest::run;
    using TrackerTest::s;
    using TrackerTest::t;

    // The latest result of each kind, kept so that a case's last step can check what a key pressed
    // in an earlier step returned. A tap fills both: its release goes to last_up and leaves
    // last_down as the press set it.
    KeyResult last_down, last_up;

    // A key of a US keyboard by its code, as a window without scan codes
    // would pass it.
    static tk::KeyPress us(uint16_t code, uint8_t mods = 0, bool repeat = false)
    {
        return tk::make_key_press(code, 0, mods, std::nullopt, repeat);
    }
    KeyResult down(uint16_t code, uint8_t mods = 0, Focus f = Focus::Score, bool repeat = false)
    {
        return last_down = tk::key_down(t, chip, us(code, mods, repeat), f);
    }
    KeyResult up(uint16_t code, uint8_t mods = 0, Focus f = Focus::Score, bool repeat = false)
    {
        return last_up = tk::key_up(t, chip, us(code, mods, repeat), f);
    }
    // Press and release; returns the key-down result.
    KeyResult tap(uint16_t code, uint8_t mods = 0, Focus f = Focus::Score)
    {
        // The release carries the same modifiers and focus as the press. Note entry steps the
        // cursor on the release while Delete steps it on the press, so a case that looks at the
        // cursor line needs both halves.
        down(code, mods, f);
        up(code, mods, f);
        return last_down;
    }

    // ASSERT_TRUE returns from this helper alone, not from the test that called it. A refused
    // column is reported as a failure, but the caller carries on with the cursor where it was.
    void column(int c) { ASSERT_TRUE(tk::set_cursor_column(s, c)); }
    // A song where line n of channel c holds note n + 1 and instrument c + 1.
    void song(int length)
    {
        s.score_length = length;
        for (int line = 0; line < length; ++line)
            for (int c = 0; c < 3; ++c)
                cell(line, c) = {static_cast<uint8_t>(line + 1), static_cast<uint8_t>(c + 1), 0, 0, 0};
    }
    // The original line of a cell of song(), -1 when empty.
    int origin(int line, int c) { return cell(line, c).note == 0 ? -1 : cell(line, c).note - 1; }
    std::vector<int> column_origins(int c, int first, int last)
    {
        std::vector<int> out;
        for (int line = first; line <= last; ++line)
            out.push_back(origin(line, c));
        return out;
    }

private:
    // The test base class leaves TestBody abstract. This empty one makes the class concrete, so
    // that "Editor f;" compiles outside TEST_F. An object built that way gets no SetUp or TearDown
    // call from the framework, just its constructor and destructor.
    void TestBody() override {}
};

// The class that TEST_F derives from. It adds nothing, and keeps the tests' own fixture apart from
// the Editor objects which the tables build by hand.
class ScoreEditorTest : public Editor {};
using Fixture = Editor;

// The keyboard's main promises, one row each: given a state, when keys are
// pressed, then the score and the cursor are as stated.
TEST_F(ScoreEditorTest, KeyboardCases)
{
    // The steps run in the order given, when, then. A null given means the fresh engine's state is
    // what the case wants; the other two are called unchecked and must be set.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> given, when, then;
    };
    // Shared first step for cases that need nothing beyond score edit; without it a note key
    // previews and writes no cell.
    const auto edit = [](Fixture& f) { f.s.score_edit = true; };
    const Case cases[] = {
        {"octave 6 with P gives note 101 (E-8)",
         [](Fixture& f) { f.s.score_edit = true; f.s.octave = 6; },
         [](Fixture& f) { f.tap('P'); },
         [](Fixture& f) {
             EXPECT_EQ(f.cell(0, 0).note, 101);
             EXPECT_EQ(tk::note_text(f.cell(0, 0).note), "E-8");
             EXPECT_EQ(f.cell(0, 0).instrument, 1);
             EXPECT_EQ(f.s.cursor_line, 1);
         }},
        {"octave 0 with Z gives note 1 (C-0)",
         [](Fixture& f) { f.s.score_edit = true; f.s.octave = 0; },
         [](Fixture& f) { f.tap('Z'); },
         [](Fixture& f) { EXPECT_EQ(tk::note_text(f.cell(0, 0).note), "C-0"); }},
        {"a held key writes once and sounds once; the cursor waits for the release",
         [](Fixture& f) { f.s.score_edit = true; f.s.current_instrument = 7; },
         [](Fixture& f) {
             // The order matters: a true press, one rendered frame, then repeats in both shapes, a
             // bare repeated press and a release and press pair that are both flagged as repeats.
             // The true release is left to the checks below.
             f.down('Z');
             f.frame();   // the sequencer plays and clears the live line
             f.down('Z', 0, Focus::Score, true);
             f.up('Z', 0, Focus::Score, true);   // X11 repeats as release and press
             f.down('Z', 0, Focus::Score, true);
         },
         [](Fixture& f) {
             EXPECT_EQ(f.cell(0, 0).note, 37);
             EXPECT_EQ(f.cell(0, 0).instrument, 7);
             EXPECT_EQ(f.cell(1, 0).note, 0);
             EXPECT_EQ(f.s.cursor_line, 0);
             EXPECT_EQ(f.s.live_line.cell[0].note, 0) << "a repeat must not sound the note again";
             // This release has no repeat flag, so it is the one that moves the cursor, and its
             // result carries the new scroll position for the window.
             f.up('Z');
             EXPECT_EQ(f.s.cursor_line, 1);
             EXPECT_EQ(f.last_up.scroll_position, 1);
         }},
        {"with Shift held the note is written and the cursor stays",
         edit,
         [](Fixture& f) { f.tap('C', mod::Shift); },
         [](Fixture& f) {
             // C lies four semitones above Z, so octave 3 gives 37 + 4 = 41. The tap sends Shift
             // with the release as well, and that is where the step would have happened.
             EXPECT_EQ(f.cell(0, 0).note, 41);
             EXPECT_EQ(f.s.cursor_line, 0);
         }},
        {"key jump 0: note entry and Delete leave the cursor line",
         [](Fixture& f) { f.s.score_edit = true; f.s.key_jump = 0; },
         [](Fixture& f) {
             // Q is one octave above Z, 37 + 12 = 49. With a jump of 0 the cursor is still on the
             // note just typed, so the Delete that follows clears that same cell.
             f.tap('Q');
             EXPECT_EQ(f.cell(0, 0).note, 49);
             f.tap(key::Delete);
         },
         [](Fixture& f) {
             EXPECT_EQ(f.s.cursor_line, 0);
             EXPECT_EQ(f.cell(0, 0).note, 0);
             EXPECT_EQ(f.cell(0, 0).instrument, 0);
         }},
        {"a note key without the score focus only previews",
         [](Fixture& f) { f.s.score_edit = true; f.s.current_instrument = 9; f.column(13); },
         [](Fixture& f) { f.down('Q', 0, Focus::Elsewhere); },
         [](Fixture& f) {
             // Column 13 is the first column of channel B, so the preview goes to index 1 of the
             // live line with the current instrument, and the score's own cell stays empty even
             // though score edit is on.
             EXPECT_EQ(f.cell(0, 1).note, 0);
             EXPECT_EQ(f.s.live_line.cell[1].note, 49);
             EXPECT_EQ(f.s.live_line.cell[1].instrument, 9);
             EXPECT_EQ(f.run(0).instrument_number, 255);
             EXPECT_EQ(f.s.last_buzzer_shape, 255);
             // The release follows the same route as the press: it replaces the previewed note on
             // the live line with a release and leaves the cursor line alone.
             f.up('Q', 0, Focus::Elsewhere);
             EXPECT_EQ(f.s.cursor_line, 0);
             EXPECT_EQ(f.s.live_line.cell[1].note, kNoteRelease);
         }},
        {"the same note key pressed again previews again, also with the cursor on a hex column",
         [](Fixture& f) { f.column(5); },
         [](Fixture& f) {
             // Column 5 is the low digit of channel A's instrument. The first tap must leave a
             // release on the live line; otherwise the 49 expected after the second press could
             // simply be left over from the first.
             f.tap('Q');
             EXPECT_EQ(f.s.live_line.cell[0].note, kNoteRelease);
             f.down('Q');
         },
         [](Fixture& f) {
             EXPECT_EQ(f.s.live_line.cell[0].note, 49);
             EXPECT_EQ(f.s.cursor_column, 5);
             EXPECT_EQ(f.s.cursor_line, 0);
         }},
        {"with score edit off a focused note key only previews",
         nullptr,
         [](Fixture& f) { f.tap('Z'); },
         [](Fixture& f) {
             EXPECT_EQ(f.cell(0, 0).note, 0);
             EXPECT_EQ(f.s.cursor_line, 0);
             EXPECT_EQ(f.s.live_line.cell[0].note, kNoteRelease);
         }},
        {"command digit 1 on channel B clears the first parameter and goes to column 24",
         [](Fixture& f) {
             // Column 20 is channel B's command digit. All three command bytes start out non-zero,
             // so that a cleared byte can be told from one left alone.
             f.s.score_edit = true;
             f.column(20);
             f.cell(0, 1) = {0, 0, 0x30, 0x5A, 0x33};
         },
         [](Fixture& f) { f.tap('1'); },
         [](Fixture& f) {
             // The digit replaces the low nibble: 0x30 becomes 0x31. This command takes no first
             // parameter, so 0x5A is cleared and the cursor skips to column 24, the low digit of
             // the second parameter, whose 0x33 is kept.
             EXPECT_EQ(f.cell(0, 1).command, 0x31);
             EXPECT_EQ(f.cell(0, 1).param1, 0);
             EXPECT_EQ(f.cell(0, 1).param2, 0x33);
             EXPECT_EQ(f.s.cursor_column, 24);
             EXPECT_EQ(f.s.cursor_line, 0);
         }},
        {"instrument digits 0 then 5 give instrument 05 and stay on the low digit",
         [](Fixture& f) { f.s.score_edit = true; f.column(4); f.cell(0, 0).instrument = 0x3C; },
         [](Fixture& f) { f.tap('0'); f.tap('5'); },
         [](Fixture& f) {
             // Two steps from 0x3C: the 0 replaces the high nibble and gives 0x0C, moving from
             // column 4 to 5; the 5 replaces the low nibble and gives 0x05. There is no further
             // digit in the instrument field, so the cursor stays.
             EXPECT_EQ(f.cell(0, 0).instrument, 0x05);
             EXPECT_EQ(f.s.cursor_column, 5);
             EXPECT_EQ(f.s.cursor_field_kind, 2);
             EXPECT_EQ(f.s.cursor_line, 0);
         }},
        {"Ctrl+B at line 4 and Ctrl+E at line 8 mark lines 4..7",
         [](Fixture& f) { f.s.cursor_line = 4; },
         [](Fixture& f) {
             // The end key marks up to the line before the cursor. With the cursor on 8 the stored
             // end is 7, and both stored bounds belong to the block.
             f.tap('B', mod::Ctrl);
             tk::scroll_score(f.t, f.chip, 8);
             f.tap('E', mod::Ctrl);
         },
         [](Fixture& f) {
             EXPECT_EQ(f.s.block_state, BlockState::Marked);
             EXPECT_EQ(f.s.block_start, 4);
             EXPECT_EQ(f.s.block_end, 7);
         }},
        {"transposing up wraps 107 to 1 and leaves Rel and Rst",
         [](Fixture& f) {
             f.cell(0, 0).note = 107;
             f.cell(1, 0).note = 1;
             f.cell(2, 0).note = kNoteRelease;
             f.cell(3, 0).note = kNoteRest;
             f.cell(4, 2).note = 50;   // outside the block
             f.s.block_start = 0;
             f.s.block_end = 3;
             f.s.block_state = BlockState::Marked;
         },
         [](Fixture& f) { f.tap(key::NumpadAdd, mod::Alt); },
         [](Fixture& f) {
             EXPECT_EQ(f.cell(0, 0).note, 1);
             EXPECT_EQ(f.cell(1, 0).note, 2);
             EXPECT_EQ(f.cell(2, 0).note, kNoteRelease);
             EXPECT_EQ(f.cell(3, 0).note, kNoteRest);
             EXPECT_EQ(f.cell(4, 2).note, 50);
             f.tap(key::NumpadSubtract, mod::Alt);
             EXPECT_EQ(f.cell(0, 0).note, 107);
             EXPECT_EQ(tk::note_text(f.cell(0, 0).note), "A#8");
             EXPECT_EQ(f.cell(1, 0).note, 1);
             EXPECT_EQ(tk::note_text(kNoteRest), "Rst");
         }},
        {"Ctrl+Insert with B muted shifts A and C down and lengthens the song",
         [](Fixture& f) { f.s.score_edit = true; f.song(6); f.s.cursor_line = 2; },
         [](Fixture& f) {
             // Muting takes a channel out of line insertion and deletion. The result also asks the
             // window to redraw the channel headers.
             EXPECT_TRUE(f.tap('2', mod::Alt).channel_headers);
             f.tap(key::Insert, mod::Ctrl);
         },
         [](Fixture& f) {
             EXPECT_EQ(f.chip.channel_mute[1], 1);
             EXPECT_EQ(f.column_origins(0, 0, 6), (std::vector<int>{0, 1, -1, 2, 3, 4, 5}));
             EXPECT_EQ(f.column_origins(1, 0, 6), (std::vector<int>{0, 1, 2, 3, 4, 5, -1}));
             EXPECT_EQ(f.column_origins(2, 0, 6), (std::vector<int>{0, 1, -1, 2, 3, 4, 5}));
             EXPECT_EQ(f.s.score_length, 7);
             EXPECT_EQ(f.last_down.scroll_maximum, 7);
         }},
        {"Ctrl+Delete with B muted shifts A and C up and keeps the length",
         [](Fixture& f) { f.s.score_edit = true; f.song(6); f.s.cursor_line = 2; },
         [](Fixture& f) { f.tap('2', mod::Alt); f.tap(key::Delete, mod::Ctrl); },
         [](Fixture& f) {
             EXPECT_EQ(f.column_origins(0, 0, 5), (std::vector<int>{0, 1, 3, 4, 5, -1}));
             EXPECT_EQ(f.column_origins(1, 0, 5), (std::vector<int>{0, 1, 2, 3, 4, 5}));
             EXPECT_EQ(f.column_origins(2, 0, 5), (std::vector<int>{0, 1, 3, 4, 5, -1}));
             EXPECT_EQ(f.s.score_length, 6);
             // No value here means that the window need not change its scroll range. That differs
             // from a value of 0, which the next case expects for an emptied score.
             EXPECT_FALSE(f.last_down.scroll_maximum);
         }},
        {"Ctrl+End on line 0 empties the score",
         [](Fixture& f) { f.s.score_edit = true; f.song(6); },
         [](Fixture& f) { f.tap(key::End, mod::Ctrl); },
         [](Fixture& f) {
             EXPECT_EQ(f.s.score_length, 0);
             EXPECT_EQ(f.last_down.scroll_maximum, 0);
             EXPECT_EQ(f.origin(0, 0), -1);
             EXPECT_EQ(f.origin(5, 2), -1);
             EXPECT_EQ(f.s.cursor_line, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for every row, so that no mute, block, held key or cursor position leaks
        // from one case into the next.
        Editor f;
        if (c.given)
            c.given(f);
        c.when(f);
        c.then(f);
    }
}

TEST_F(ScoreEditorTest, TypedNotesSoundAndPlayFromTheStart)
{
    // The chip's registers are read after real frames here, so the test goes through the whole
    // path: key, live line or score, sequencer, tone registers.
    plain(1);
    s.score_edit = true;
    chip.Reset_Ym2149();
    std::vector<int16_t> samples(kMaxSamplesPerFrame);
    // The YM2149 splits channel A's tone period over two registers: eight low bits in register 0
    // and four high bits in register 1. A period of 480 is 1 * 256 + 224.
    const auto period_a = [&] { return reg(0) | (reg(1) & 15) << 8; };

    // Typed through the window's entries, each note sounds at once.
    const uint16_t typed[] = {'Z', 'C', 'B'};   // C-3, E-3, G-3
    std::vector<int> heard;
    for (uint16_t k : typed) {
        // The frame has to be rendered between press and release. The release overwrites the live
        // line, so rendering after it would no longer play the typed note.
        tk::key_down(*engine, us(k), Focus::Score);
        chip.render_frame(samples.data());
        heard.push_back(period_a());
        tk::key_up(*engine, us(k), Focus::Score);
    }
    // A shorter period is a higher tone. 480 / 384 is 5/4, a major third, and 480 / 320 is 3/2, a
    // fifth, which matches C, E and G.
    EXPECT_EQ(heard, (std::vector<int>{480, 384, 320}));
    EXPECT_EQ(cell(2, 0).note, 44);
    EXPECT_EQ(s.cursor_line, 3);

    // "Play From Start": one line per five frames.
    play_score(t, chip, PlayFrom::Start);
    // Fifteen frames cover three lines of five. Frames 2, 7 and 12 are sampled, the middle of each
    // line, so the reading does not depend on the exact frame in which a line takes effect.
    std::vector<int> played;
    for (int f = 0; f < 15; ++f) {
        chip.render_frame(samples.data());
        if (f % 5 == 2)
            played.push_back(period_a());
        // In the mixer register a cleared bit switches a tone on, so 0 in bit 0 means that channel
        // A sounds. It is checked on all fifteen frames, not just on the sampled ones.
        EXPECT_EQ(reg(7) & 1, 0) << "tone A enabled, frame " << f;
    }
    EXPECT_EQ(played, (std::vector<int>{480, 384, 320}));
}

TEST(ScoreEditor, NoteTexts)
{
    // Both sides of every boundary. Notes 1 to 107 split as (note - 1) / 12 for the octave and the
    // remainder for the name: 107 gives 106 = 8 * 12 + 10, which is A# in octave 8. Values between
    // the notes and the special codes have no name.
    const std::pair<int, const char*> cases[] = {
        {0, "---"}, {1, "C-0"}, {13, "C-1"}, {96, "B-7"}, {97, "C-8"}, {107, "A#8"},
        {108, "???"}, {252, "???"}, {253, "Rel"}, {254, "Rst"}, {255, "???"},
    };
    for (auto [note, text] : cases)
        EXPECT_EQ(tk::note_text(static_cast<uint8_t>(note)), text) << note;
}

TEST_F(ScoreEditorTest, CursorColumns)
{
    // Right walks every non-blank column once and wraps; Left walks back.
    std::vector<int> walk;
    // There are 24 columns that can hold the cursor, eight per channel, so 29 steps show the wrap
    // and five columns beyond it. The column is recorded before the key, which is why the list
    // starts with 0.
    for (int i = 0; i < 29; ++i) {
        walk.push_back(s.cursor_column);
        EXPECT_EQ(tap(key::Right).caption, "0") << "Right is consumed";
    }
    EXPECT_EQ(walk, (std::vector<int>{0, 4, 5, 7, 8, 9, 10, 11, 13, 17, 18, 20, 21, 22, 23, 24,
                                      26, 30, 31, 33, 34, 35, 36, 37, 0, 4, 5, 7, 8}));
    std::vector<int> back;
    column(4);
    for (int i = 0; i < 4; ++i) {
        tap(key::Left);
        back.push_back(s.cursor_column);
    }
    EXPECT_EQ(back, (std::vector<int>{0, 37, 36, 35}));
    // The cursor byte counts five bytes per cell. Column 35 is the low digit of channel C's first
    // parameter: 2 * 5 + 3 = 13. Kind 2 marks a low digit, as it does on the instrument's second
    // column.
    EXPECT_EQ(s.cursor_byte, 13);
    EXPECT_EQ(s.cursor_field_kind, 2);

    // Ctrl+Right and Ctrl+Left jump between field starts.
    struct Case { int from; uint16_t k; int to; };
    // Right goes to the next of 0, 7, 13, 20, 26 and 33. Left is not its mirror: from anywhere in
    // the command and parameters it goes to the note of the same channel, so 11 leads to 0 and not
    // to 7. From the second or third character of a note it does not move.
    const Case cases[] = {
        {0, key::Right, 7},  {5, key::Right, 7},  {7, key::Right, 13}, {11, key::Right, 13},
        {13, key::Right, 20}, {24, key::Right, 26}, {26, key::Right, 33}, {37, key::Right, 0},
        {37, key::Left, 26}, {30, key::Left, 26}, {26, key::Left, 20}, {24, key::Left, 13},
        {17, key::Left, 13}, {13, key::Left, 7},  {11, key::Left, 0},  {4, key::Left, 0},
        {0, key::Left, 33},  {1, key::Left, 1},   {14, key::Left, 14}, {28, key::Left, 28},
    };
    for (const Case& c : cases) {
        column(c.from);
        const KeyResult r = tap(c.k, mod::Ctrl);
        EXPECT_EQ(s.cursor_column, c.to) << c.from << (c.k == key::Right ? " right" : " left");
        // The column is reported also when the key did not move the cursor, as in the last three
        // rows.
        EXPECT_EQ(r.diagnostic_column, c.to);
    }
    // This relies on the table's last row having left the cursor on column 28. The byte is 2 * 5 +
    // 0 = 10, and kind 0 is the note field.
    EXPECT_EQ(s.cursor_byte, 10);   // column 28 belongs to channel C's note
    EXPECT_EQ(s.cursor_field_kind, 0);
    // Column 12 is the blank between channels A and B, and 38 lies past the last column. A refusal
    // must leave the cursor alone, hence the check for 28 below.
    EXPECT_FALSE(tk::set_cursor_column(s, 12));
    EXPECT_FALSE(tk::set_cursor_column(s, 38));
    EXPECT_EQ(s.cursor_column, 28);
}

TEST_F(ScoreEditorTest, HexEntryMovesThroughTheCell)
{
    s.score_edit = true;
    // The digits are typed one after another from the start column. The expected cell uses the
    // order note, instrument, command, first and second parameter.
    struct Case { int column; std::vector<uint16_t> digits; ScoreCell want; int end_column; };
    const Case cases[] = {
        {33, {'3', '0', '8', '0', 'C'}, {0, 0, 0x03, 0x08, 0x0C}, 37},   // slide: command, p1, p2
        {33, {'2', 'F'}, {0, 0, 0x02, 0, 0x0F}, 37},                      // volume cut: on to p2 low
        {8, {'A', 'B', 'C', 'D', 'E'}, {0, 0, 0, 0xAB, 0xCE}, 11},        // stays on the last digit
        {18, {'9'}, {0, 0x09, 0, 0, 0}, 18},
    };
    for (const Case& c : cases) {
        // Rows share channels, so the line is emptied first. The zeros in the expected cells then
        // also prove that no neighbouring field was touched.
        t.score_lines[0] = ScoreLine{};
        column(c.column);
        for (uint16_t d : c.digits)
            tap(d);
        // The channel is taken from the start column. That is enough because hex entry stops at
        // the last digit of the cell and does not run on into the next channel.
        const ScoreCell& got = cell(0, tk::channel_of_column(c.column));
        EXPECT_EQ(got.command, c.want.command) << c.column;
        EXPECT_EQ(got.param1, c.want.param1) << c.column;
        EXPECT_EQ(got.param2, c.want.param2) << c.column;
        EXPECT_EQ(got.instrument, c.want.instrument) << c.column;
        EXPECT_EQ(s.cursor_column, c.end_column) << c.column;
    }
    // A digit keeps the other nibble; non-hex letters and the End line write nothing.
    cell(0, 0).instrument = 0x47;
    // The first digit moves the cursor on to column 5, so the column is set again before each try
    // at the high nibble. 0x47 with A typed there becomes 0xA7.
    column(4);
    tap('A');
    EXPECT_EQ(cell(0, 0).instrument, 0xA7);
    column(4);
    tap('G');
    EXPECT_EQ(cell(0, 0).instrument, 0xA7);
    s.score_length = 0;
    tap('1');
    EXPECT_EQ(cell(0, 0).instrument, 0xA7);
}

TEST_F(ScoreEditorTest, DeleteClearsAFieldAndSteps)
{
    s.score_edit = true;
    struct Case { int column; ScoreCell want; };
    // Five different non-zero values, so that any byte cleared or swapped by mistake shows up.
    const ScoreCell full{40, 2, 3, 4, 5};
    // What is cleared depends on the field under the cursor, not on the single digit. Columns 7,
    // 22 and 37 are a command digit, a low digit of the first parameter and a low digit of the
    // second, and all three clear the same group.
    const Case cases[] = {
        {0, {0, 0, 3, 4, 5}},     // note and instrument
        {14, {0, 0, 3, 4, 5}},
        {30, {40, 0, 0, 4, 5}},   // instrument and command, the parameters stay
        {31, {40, 0, 0, 4, 5}},
        {7, {40, 2, 0, 0, 0}},    // command and both parameters
        {22, {40, 2, 0, 0, 0}},
        {37, {40, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (ScoreCell& x : t.score_lines[0].cell)
            x = full;
        s.cursor_line = 0;
        column(c.column);
        tap(key::Delete);
        const ScoreCell& got = cell(0, tk::channel_of_column(c.column));
        EXPECT_EQ(got.note, c.want.note) << c.column;
        EXPECT_EQ(got.instrument, c.want.instrument) << c.column;
        EXPECT_EQ(got.command, c.want.command) << c.column;
        EXPECT_EQ(got.param1, c.want.param1) << c.column;
        EXPECT_EQ(got.param2, c.want.param2) << c.column;
        EXPECT_EQ(s.cursor_line, 1) << c.column;
        EXPECT_EQ(last_down.scroll_position, 1);
    }
    // The step stops on the last line, and not at all with Shift held.
    s.key_jump = 24;
    // 50 + 24 would be 74. Delete holds the cursor on 63, the last line of the 64-line song,
    // whereas the step after a typed note may go on to the End line, 64.
    s.cursor_line = 50;
    tap(key::Delete);
    EXPECT_EQ(s.cursor_line, 63);
    s.cursor_line = 10;
    tap(key::Delete, mod::Shift);
    EXPECT_EQ(s.cursor_line, 10);
}

TEST_F(ScoreEditorTest, KeyEchoInTheCaption)
{
    // With replace set the caption becomes the new text, otherwise the text is added to it. The
    // number is the key code in decimal, so A appears as 65. A key may also show its code and
    // still not be passed on, as Shift+Ctrl+Up does.
    struct Case { uint8_t mods; uint16_t k; bool replace; const char* caption; bool pass_on; };
    const Case cases[] = {
        {0, 'A', false, "65", true},
        {0, key::Down, false, "40", true},
        {0, key::Left, false, "0", false},
        {mod::Shift, 'Z', true, "Shift+90", true},
        {mod::Alt, key::F1 + 3, true, "Alt+0", false},   // Alt+F4 is consumed
        {mod::Ctrl, 'Q', true, "Ctrl+0", false},
        {mod::Shift | mod::Ctrl, key::Up, true, "shift+ Ctrl+38", false},
        {mod::Shift | mod::Ctrl, 'X', true, "shift+ Ctrl+88", true},
        {mod::Alt | mod::Ctrl, 'Q', true, "Alt+ Ctrl+81", true},
        {mod::Alt | mod::Ctrl | mod::Shift, key::Right, true, "Alt+ Ctrl+ Shift+0", false},
        {mod::Alt | mod::Shift, 'M', false, "77", true},
    };
    for (const Case& c : cases) {
        const KeyResult r = down(c.k, c.mods);
        EXPECT_EQ(r.caption_replace, c.replace) << c.caption;
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.pass_on, c.pass_on) << c.caption;
        EXPECT_EQ(s.ctrl_held, (c.mods & mod::Ctrl) ? 1 : 0) << c.caption;
        // The release comes without modifiers, as if they had been let go too, so that a held
        // Shift+Ctrl does not reach into the next row.
        up(c.k, 0);
    }
    // The three ways a caption changes: a plain key is appended, a key with Shift replaces the
    // text, and a release empties it.
    EXPECT_EQ(down('A').apply_caption("Tracker"), "Tracker65");
    EXPECT_EQ(down('B', mod::Shift).apply_caption("Tracker65"), "Shift+66");
    const KeyResult released = up('B');
    EXPECT_TRUE(released.caption_replace);
    EXPECT_EQ(released.apply_caption("Shift+66"), "");
}

TEST_F(ScoreEditorTest, SettingsKeysClamp)
{
    // The member pointer lets one loop drive four different settings. Each row sets only its own
    // field, and rows whose from and to are equal check that the value stops at its limit.
    struct Case { const char* name; uint8_t mods; uint16_t k; int TrackerState::*field; int from; int to; };
    const Case cases[] = {
        {"bar size down", mod::Alt, key::PageUp, &TrackerState::bar_size, 2, 1},
        {"bar size floor", mod::Alt, key::PageUp, &TrackerState::bar_size, 1, 1},
        {"bar size ceiling", mod::Alt, key::PageDown, &TrackerState::bar_size, 48, 48},
        {"key jump floor", mod::Alt, key::Left, &TrackerState::key_jump, 0, 0},
        {"key jump up", mod::Alt, key::Right, &TrackerState::key_jump, 23, 24},
        {"key jump ceiling", mod::Alt, key::Right, &TrackerState::key_jump, 24, 24},
        {"octave up", mod::Alt, key::Up, &TrackerState::octave, 5, 6},
        {"octave ceiling", mod::Alt, key::Up, &TrackerState::octave, 6, 6},
        {"octave floor", mod::Alt, key::Down, &TrackerState::octave, 0, 0},
        {"cursor row up", mod::Ctrl, key::PageUp, &TrackerState::cursor_row, 1, 0},
        {"cursor row floor", mod::Ctrl, key::PageUp, &TrackerState::cursor_row, 0, 0},
        {"cursor row ceiling", mod::Ctrl, key::PageDown, &TrackerState::cursor_row, 29, 29},
    };
    for (const Case& c : cases) {
        s.*c.field = c.from;
        const KeyResult r = tap(c.k, c.mods);
        EXPECT_EQ(s.*c.field, c.to) << c.name;
        // The bar size is also the scroll bar's page step, so the window has to be told about it,
        // even when the value was already at its limit.
        if (c.field == &TrackerState::bar_size) {
            EXPECT_EQ(r.scroll_page_step, c.to) << c.name;
        }
    }
    // The compact layout shows fewer rows, so the cursor row stops at 19 and not at 29. Of the two
    // presses the first goes from 18 to 19 and the second has no effect.
    s.compact_layout = true;
    s.cursor_row = 18;
    tap(key::PageDown, mod::Ctrl);
    tap(key::PageDown, mod::Ctrl);
    EXPECT_EQ(s.cursor_row, 19);

    // The current instrument steps within 1..254 and tells the window when it moved.
    s.current_instrument = 2;
    // Ctrl+Up counts down: 2 becomes 1 and is reported, then 1 stays 1 and is not. The upper end
    // below works the same way, from 253 to 254.
    EXPECT_TRUE(tap(key::Up, mod::Ctrl).instrument_changed);
    EXPECT_FALSE(tap(key::Up, mod::Ctrl).instrument_changed);
    EXPECT_EQ(s.current_instrument, 1);
    s.current_instrument = 253;
    EXPECT_EQ(tap(key::Down, mod::Ctrl).current_instrument, 254);
    EXPECT_FALSE(tap(key::Down, mod::Ctrl).instrument_changed);
    EXPECT_EQ(s.current_instrument, 254);
}

TEST_F(ScoreEditorTest, BlockBeginAndEnd)
{
    // Keys are pairs of a letter and the cursor line at which it is pressed with Ctrl. The wanted
    // start and end are checked for dropped blocks too, since a later key can build on these
    // leftover bounds.
    struct Case {
        const char* name;
        BlockState state;
        int start, end;   // before
        std::vector<std::pair<char, int>> keys;   // 'B' or 'E' at a cursor line
        BlockState want_state;
        int want_start, want_end;
    };
    constexpr BlockState none = BlockState::None, marked = BlockState::Marked;
    // A begin key stores the cursor line, an end key the line before it, and a block whose end
    // lies above its start is dropped. In the last row E at 2 stores end 1 and drops the block, B
    // at 0 sets the start, and E at 1 stores end 0, which leaves the one-line block 0 to 0.
    const Case cases[] = {
        {"a block from nothing", none, 0, 0, {{'B', 4}, {'E', 8}}, marked, 4, 7},
        {"end without begin, below line 0", none, 0, 0, {{'E', 3}}, marked, 0, 2},
        {"end on the begin line drops it", none, 0, 0, {{'B', 4}, {'E', 4}}, none, 4, 3},
        {"begin inside a block keeps it", marked, 2, 9, {{'B', 5}}, marked, 5, 9},
        {"begin below a block drops it", marked, 2, 9, {{'B', 12}}, none, 12, 9},
        {"end moves a block's end down", marked, 2, 9, {{'E', 20}}, marked, 2, 19},
        {"end inside a block shortens it", marked, 2, 9, {{'E', 6}}, marked, 2, 5},
        {"end above a block drops it", marked, 4, 20, {{'E', 2}}, none, 4, 1},
        {"begin set over a stale end still completes", marked, 4, 20, {{'E', 2}, {'B', 0}, {'E', 1}}, marked, 0, 0},
    };
    for (const Case& c : cases) {
        // State, start and end are all written for each row, which is why one engine can serve the
        // whole table here.
        s.block_state = c.state;
        s.block_start = c.start;
        s.block_end = c.end;
        for (auto [k, line] : c.keys) {
            s.cursor_line = line;
            tap(static_cast<uint16_t>(k), mod::Ctrl);
        }
        EXPECT_EQ(s.block_state, c.want_state) << c.name;
        EXPECT_EQ(s.block_start, c.want_start) << c.name;
        EXPECT_EQ(s.block_end, c.want_end) << c.name;
    }
    // Ctrl+B keeps the end inside the song.
    s.block_state = BlockState::Marked;
    // The end of 100 lies past the 64 lines of this song. Setting a new begin pulls it back to the
    // last line, 63.
    s.block_start = 2;
    s.block_end = 100;
    s.cursor_line = 3;
    tap('B', mod::Ctrl);
    EXPECT_EQ(s.block_end, 63);
}

TEST_F(ScoreEditorTest, ModesMutesAndInstrumentKeys)
{
    KeyResult r = tap(key::Backspace);
    EXPECT_TRUE(s.score_edit);
    EXPECT_TRUE(r.mode_buttons);
    tap(key::ScrollLock);
    EXPECT_TRUE(s.score_follow);
    // The same key with Alt switches the other follow mode. Score follow is checked again to show
    // that it was not switched back.
    tap(key::ScrollLock, mod::Alt);
    EXPECT_TRUE(s.instrument_follow);
    EXPECT_TRUE(s.score_follow);
    r = tap(key::Pause);
    EXPECT_TRUE(s.instrument_edit);
    EXPECT_TRUE(r.instrument_edit_switched);
    // Alt with a digit is a toggle: two presses leave channel C sounding, one press leaves channel
    // A muted.
    tap('3', mod::Alt);
    tap('3', mod::Alt);
    tap('1', mod::Alt);
    EXPECT_EQ(chip.channel_mute[0], 1);
    EXPECT_EQ(chip.channel_mute[2], 0);

    // Alt+Enter writes the current instrument into the cursor's channel.
    s.current_instrument = 0x21;
    column(31);
    s.cursor_line = 5;
    tap(key::Enter, mod::Alt);
    EXPECT_EQ(cell(5, 2).instrument, 0x21);

    // Esc picks the nearest instrument above the cursor in its channel.
    cell(2, 2).instrument = 0x0B;
    cell(7, 2).instrument = 0x0C;
    cell(3, 1).instrument = 0x0D;
    s.cursor_line = 4;
    r = tap(key::Escape);
    EXPECT_EQ(s.current_instrument, 0x0B);
    EXPECT_TRUE(r.instrument_selected);
    EXPECT_EQ(r.current_instrument, 0x0B);
    // ... keeps it when there is none ...
    column(0);
    tap(key::Escape);
    EXPECT_EQ(s.current_instrument, 0x0B);
    // ... and in copy mode only leaves that mode.
    s.copy_instrument_mode = true;
    column(13);
    r = tap(key::Escape);
    EXPECT_FALSE(s.copy_instrument_mode);
    EXPECT_TRUE(r.instrument_list);
    EXPECT_FALSE(r.instrument_selected);
    EXPECT_EQ(s.current_instrument, 0x0B);
}

TEST_F(ScoreEditorTest, KeyRelease)
{
    s.score_edit = true;
    // Any release sends a release to the cursor's channel.
    column(26);
    // The live cell is set by hand after the press. The release must then overwrite a value that
    // this key did not put there.
    down('A');
    s.live_line.cell[2].note = 40;
    up('A');
    EXPECT_EQ(s.live_line.cell[2].note, kNoteRelease);
    EXPECT_EQ(s.live_line.cell[0].note, 0);

    // Shift+Ctrl fast-forwards until one of them is released.
    down(key::Ctrl, mod::Shift | mod::Ctrl);
    EXPECT_TRUE(s.fast_forward);
    // Releasing some other key while both modifiers are still reported does not end the
    // fast-forward. The Ctrl release after it reports Shift alone, and that does.
    up('K', mod::Shift | mod::Ctrl);
    EXPECT_TRUE(s.fast_forward);
    up(key::Ctrl, mod::Shift);
    EXPECT_FALSE(s.fast_forward);

    // On the End line no note is written; the release keeps the cursor there.
    column(0);
    s.cursor_line = 64;
    tap('Z');
    EXPECT_EQ(t.score_lines[64].cell[0].note, 0);
    EXPECT_EQ(s.cursor_line, 64);
    // The step after a note is held at the End line: 62 + 5 = 67 becomes 64.
    s.key_jump = 5;
    s.cursor_line = 62;
    tap('Z');
    EXPECT_EQ(s.cursor_line, 64);

    // Score follow while playing: the music moves the cursor, not the keys.
    s.score_follow = true;
    // Both conditions are needed to hold the step back: score follow switched on and the chip
    // playing. X is D-3, 37 + 2 = 39, and is still written at the cursor.
    chip.playing = PlayState::Playing;
    s.cursor_line = 10;
    tap('X');
    EXPECT_EQ(cell(10, 0).note, 39);
    EXPECT_EQ(s.cursor_line, 10);
    EXPECT_FALSE(last_up.scroll_position);

    // A release on a hex column does not step, not even for a note key.
    chip.playing = PlayState::Stopped;
    column(5);
    tap('C');
    EXPECT_EQ(cell(10, 0).instrument, 0x0C);
    EXPECT_EQ(s.cursor_line, 10);

    // While a text field has the focus the keyboard rests.
    tk::set_typing_in_field(*engine, true);
    // A copy from before the keys, because Ctrl+B would normally set a block bound and the release
    // of B would put a note release on the live line.
    const TrackerState before = s;
    KeyResult r = down('B', mod::Ctrl);
    EXPECT_TRUE(r.pass_on);
    EXPECT_EQ(r.caption, "");
    EXPECT_FALSE(r.caption_replace);
    r = up('B');
    EXPECT_FALSE(r.caption_replace);
    EXPECT_EQ(s.block_state, before.block_state);
    EXPECT_EQ(s.live_line.cell[0].note, before.live_line.cell[0].note);
    tk::set_typing_in_field(*engine, false);
    EXPECT_FALSE(s.typing_in_field);
}

TEST_F(ScoreEditorTest, ScrollAndClick)
{
    // The scroll bar moves the cursor; with Ctrl at the last key, or score
    // follow while playing, the play line goes along.
    tk::scroll_score(t, chip, 20);
    EXPECT_EQ(s.cursor_line, 20);
    EXPECT_EQ(s.play_line, 0);
    // A position past the song is held at the End line, 64, so scrolling reaches one line further
    // than a click does.
    tk::scroll_score(t, chip, 500);
    EXPECT_EQ(s.cursor_line, 64);
    // Pressed and not released, so the editor still counts Ctrl as held when the scroll bar moves.
    down(key::Ctrl, mod::Ctrl);
    tk::scroll_score(t, chip, 30);
    EXPECT_EQ(s.play_line, 30);

    // A click picks a row and a column; blanks keep the column, lines
    // outside the song do nothing.
    s.cursor_line = 20;
    s.cursor_row = 16;
    column(4);
    struct Case { int row, col; bool moved; int line, cursor_row, column; };
    // The rows build on each other. The clicked line is cursor line + clicked row - cursor row: 20
    // + 10 - 16 = 14, then 14 + 29 - 10 = 33, then 33 + 0 - 29 = 4. A refused click leaves line,
    // row and column as the row before set them.
    const Case cases[] = {
        {10, 8, true, 14, 10, 8},
        {10, 12, true, 14, 10, 8},    // the blank between two cells
        {29, 27, true, 33, 29, 27},   // a note's third character
        {30, 0, false, 33, 29, 27},   // below the last row
        {0, 0, true, 4, 0, 0},
        {-1, 0, false, 4, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const tk::ClickResult r = tk::click_score(t, c.row, c.col);
        EXPECT_EQ(r.moved, c.moved) << i;
        EXPECT_EQ(s.cursor_line, c.line) << i;
        EXPECT_EQ(s.cursor_row, c.cursor_row) << i;
        EXPECT_EQ(s.cursor_column, c.column) << i;
        if (c.moved) {
            EXPECT_EQ(r.scroll_position, c.line) << i;
        }
    }
    // Rows before line 0 or after the song's last line are empty.
    s.cursor_line = 2;
    s.cursor_row = 16;
    EXPECT_FALSE(tk::click_score(t, 5, 0).moved);   // line -9
    // 60 + 20 - 16 = 64 is the End line and is refused; one row higher gives 63, which is
    // accepted.
    s.cursor_line = 60;
    EXPECT_FALSE(tk::click_score(t, 20, 0).moved);  // line 64, the End line
    EXPECT_TRUE(tk::click_score(t, 19, 0).moved);
    EXPECT_EQ(s.cursor_line, 63);
    s.cursor_line = 2;
    s.cursor_row = 16;
    // With score follow on, a click still moves the cursor, to 2 + 20 - 16 = 6, but the result has
    // no scroll position.
    s.score_follow = true;
    const tk::ClickResult r = tk::click_score(t, 20, 0);
    EXPECT_TRUE(r.moved);
    EXPECT_EQ(s.cursor_line, 6);
    EXPECT_FALSE(r.scroll_position);
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

// The key list (Help -> Keys) cannot drift from the keyboard: every key it
// lists does something to the editor, the song, the chip or the window.
TEST(KeyHelpTest, EveryKeyListedDoesSomething)
{
    for (const tk::KeyHelp& h : tk::key_help()) {
        SCOPED_TRACE(tk::key_name(h.key) + " with modifiers " + std::to_string(h.modifiers) + ": " + h.what);
        Editor f;
        // The starting values lie away from their limits, so that a key which raises or lowers a
        // setting has room to do so. The marked block gives the block commands something to work
        // on.
        f.song(40);
        f.s.score_edit = true;
        f.s.cursor_line = 8;
        f.s.current_instrument = 5;
        f.s.bar_size = 8;
        f.s.key_jump = 2;
        f.s.block_start = 2;
        f.s.block_end = 6;
        f.s.block_state = BlockState::Marked;
        f.column(4);
        const std::vector<uint8_t> before = tk::EditHistory::capture(f.t);
        const TrackerState s = f.s;
        const uint8_t mutes[3] = {f.chip.channel_mute[0], f.chip.channel_mute[1], f.chip.channel_mute[2]};
        // An entry with key 0 stands for no single key, so A is pressed for it. On column 4 that
        // is a hex digit and changes the instrument under the cursor.
        const tk::KeyPress k = tk::make_key_press(h.key == 0 ? uint16_t('A') : h.key, 0, h.modifiers, std::nullopt);
        const KeyResult r = tk::key_down(f.t, f.chip, k, Focus::Score);
        // Comparing the whole state means that a key for a newly added setting is noticed without
        // a change here. Mutes live in the chip and the cells in the song, so they are compared
        // separately.
        const bool state_changed = std::memcmp(&s, &f.s, sizeof s) != 0;
        const bool song_changed = tk::EditHistory::capture(f.t) != before;
        const bool muted = std::memcmp(mutes, f.chip.channel_mute, 3) != 0;
        // Some listed keys act through the window and leave no trace in the state, so being passed
        // on or raising one of these flags also counts as an effect.
        const bool window = r.pass_on || r.mode_buttons || r.instrument_edit_switched || r.instrument_selected;
        EXPECT_TRUE(state_changed || song_changed || muted || window);
    }
}

}  // namespace
}  // namespace korvel::test
