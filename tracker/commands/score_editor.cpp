// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/commands/score_editor.h"

#include <algorithm>
#include <mutex>

#include "engine/engine.h"
#include "tracker/commands/score_commands.h"

namespace korvel::tracker {

namespace {

// Highest index into score_lines. A cursor on the End line of a full song is one past it, so code
// that indexes score_lines checks on_song_line or takes the minimum with this first.
constexpr int kLastLine = kScoreLineCount - 1;
constexpr int kMaxBarSize = 48;
// A key jump may be 0, unlike a bar size: note entry then leaves the cursor on its line.
constexpr int kMaxKeyJump = 24;
// The highest piano key offset is 29, so octave 6 tops out at 12 * 6 + 29 = 101. One octave more
// would reach 113, past A#8 (107), the last code note_text can name.
constexpr int kMaxOctave = 6;
// Byte and home of a blank column. A line has only bytes 0..14, so this must never be used as an
// index; check for ColumnKind::Blank before using the byte.
constexpr uint8_t kNone = 0xFF;

using K = ColumnKind;

// Kind, line byte, home column, Right and Left of every text column.
constexpr ColumnInfo kColumns[kColumnCount] = {
    {K::Note, 0, 0, 4, 37},       {K::Note, 0, 0, 4, 37},       {K::Note, 0, 0, 4, 37},
    {K::Blank, kNone, kNone, 4, 0},
    {K::High, 1, 4, 5, 0},        {K::Low, 1, 5, 7, 4},
    {K::Blank, kNone, kNone, 7, 5},
    {K::Low, 2, 7, 8, 5},         {K::High, 3, 8, 9, 7},        {K::Low, 3, 9, 10, 8},
    {K::High, 4, 10, 11, 9},      {K::Low, 4, 11, 13, 10},
    {K::Blank, kNone, kNone, 13, 11},
    {K::Note, 5, 13, 17, 11},     {K::Note, 5, 13, 17, 11},     {K::Note, 5, 13, 17, 11},
    {K::Blank, kNone, kNone, 17, 13},
    {K::High, 6, 17, 18, 13},     {K::Low, 6, 18, 20, 17},
    {K::Blank, kNone, kNone, 20, 18},
    {K::Low, 7, 20, 21, 18},      {K::High, 8, 21, 22, 20},     {K::Low, 8, 22, 23, 21},
    {K::High, 9, 23, 24, 22},     {K::Low, 9, 24, 26, 23},
    {K::Blank, kNone, kNone, 26, 24},
    {K::Note, 10, 26, 30, 24},    {K::Note, 10, 26, 30, 24},    {K::Note, 10, 26, 30, 24},
    {K::Blank, kNone, kNone, 30, 26},
    {K::High, 11, 30, 31, 26},    {K::Low, 11, 31, 33, 30},
    {K::Blank, kNone, kNone, 33, 31},
    {K::Low, 12, 33, 34, 31},     {K::High, 13, 34, 35, 33},    {K::Low, 13, 35, 36, 34},
    {K::High, 14, 36, 37, 35},    {K::Low, 14, 37, 0, 36},
};

bool is_playing(const Chip& chip) { return chip.playing == PlayState::Playing; }

// Any nonzero flag becomes 0 and only 0 becomes 1, so the result is 0 or 1 whatever was stored.
uint8_t toggled(uint8_t flag) { return flag ? 0 : 1; }

// The cursor stands on a line of the song, not on the End line.
bool on_song_line(const TrackerState& s)
{
    return s.cursor_line >= 0 && s.cursor_line < s.score_length && s.cursor_line <= kLastLine;
}

int cursor_channel(const TrackerState& s) { return channel_of_column(s.cursor_column); }

// '0'..'9' and 'A'..'F' by the typed character; -1 for any other key.
int hex_digit(uint16_t key)
{
    // Digits map to 0..9 and capital letters to 10..15. Lower-case characters are not matched, and
    // callers take a negative result to mean that the key is no digit.
    if (key >= '0' && key <= '9')
        return key - '0';
    if (key >= 'A' && key <= 'F')
        return key - 'A' + 10;
    return -1;
}

// The note code a piano key gives in the editor's octave: up to 101 in
// octave 6 ("E-8"); Space gives a release.
uint8_t note_code(const TrackerState& s, int offset)
{
    // Callers must rule out offset 0 first: from octave 1 up, 12 * octave alone is already a valid
    // note code. Octave 4 with offset 1 gives 49, which note_text shows as "C-4".
    return offset == kNoteRelease ? kNoteRelease : static_cast<uint8_t>(12 * s.octave + offset);
}

// Puts a note into the live line of a channel, so that the sequencer's next
// frame step sounds it with the current instrument.
void sound_note(Tracker& t, int channel, uint8_t note)
{
    TrackerState& s = t.state;
    // Only the live line is written here. Callers that record the note store it in score_lines
    // themselves, so preview and entry can share this function.
    ScoreCell& live = s.live_line.cell[channel];
    live.note = note;
    live.instrument = note == kNoteRelease ? 0 : s.current_instrument;
    t.channel_runtime[0].instrument_number = 255;
    s.last_buzzer_shape = 255;
}

// Has no prefix for a plain key or for Shift+Alt. On nullptr, key_down leaves caption_replace
// unset and hands over just the key number.
const char* echo_prefix(int m)
{
    switch (m) {
    case mod::Shift: return "Shift+";
    case mod::Alt: return "Alt+";
    case mod::Ctrl: return "Ctrl+";
    case mod::Shift | mod::Ctrl: return "shift+ Ctrl+";
    case mod::Alt | mod::Ctrl: return "Alt+ Ctrl+";
    case mod::Shift | mod::Alt | mod::Ctrl: return "Alt+ Ctrl+ Shift+";
    default: return nullptr;   // the caption stays
    }
}

// Left and Right are left out because key_down marks them consumed under every modifier.
bool is_navigation(uint16_t k)
{
    return k == key::Up || k == key::Down || k == key::PageUp || k == key::PageDown || k == key::Home
           || k == key::End;
}

// Ctrl+Right: the next field start among the columns 0, 7, 13, 20, 26, 33.
int next_field(int col)
{
    // Each range ends on the blank column before the next field, so every digit of a field jumps
    // to the same place. From 33..37 the cursor wraps to column 0.
    if (col <= 6)
        return 7;
    if (col <= 12)
        return 13;
    if (col <= 19)
        return 20;
    if (col <= 25)
        return 26;
    if (col <= 32)
        return 33;
    return 0;
}

// Ctrl+Left. The second and third characters of a note field, which only a
// click reaches, keep the cursor where it is.
int previous_field(int col)
{
    // From any command column the cursor goes to the note of the same channel, and from a note to
    // the command of the channel before. Repeated presses run 33, 26, 20, 13, 7, 0 and then 33
    // again.
    if (col >= 30)
        return 26;
    if (col == 26)
        return 20;
    if (col >= 17 && col <= 25)
        return 13;
    if (col == 13)
        return 7;
    if (col >= 4 && col <= 11)
        return 0;
    if (col == 0)
        return 33;
    return col;
}

// Ctrl+B.
void block_begin(TrackerState& s)
{
    if (s.block_state == BlockState::Marked && s.cursor_line < s.block_end) {
        // the block stays marked
    } else if (s.block_state == BlockState::None) {
        s.block_state = BlockState::Begun;
    } else if (s.block_state == BlockState::Marked && s.cursor_line > s.block_end) {
        // A begin below the old end leaves no valid block, so the mark is dropped. The new start
        // is still stored, and a later Ctrl+E below it marks the block from there.
        s.block_state = BlockState::None;
    }
    s.block_start = s.cursor_line;
    // The song may have become shorter since the end was set, so it is pulled back to the last
    // song line.
    if (s.block_end > s.score_length - 1)
        s.block_end = s.score_length - 1;
}

// Ctrl+E: the cursor line is the first line after the block. With only the
// begin set, any line below it completes the block, whatever end an
// earlier block left behind.
void block_end(TrackerState& s)
{
    // Ctrl+E can mark without a fresh Ctrl+B: it uses whatever block_start was last stored,
    // provided that the cursor is below it.
    if (s.block_state == BlockState::None && s.cursor_line > s.block_start)
        s.block_state = BlockState::Marked;
    else if (s.block_state != BlockState::None && s.cursor_line <= s.block_start)
        s.block_state = BlockState::None;
    else if (s.block_state == BlockState::Begun || (s.block_state != BlockState::None && s.block_end < s.cursor_line))
        s.block_state = BlockState::Marked;
    s.block_end = s.cursor_line - 1;
}

// Runs the Alt commands and notes in r what the window has to update. r.edit names the command
// even when its condition failed and nothing changed, so it is no proof of an edit.
void alt_command(Tracker& t, Chip& chip, uint16_t k, KeyResult& r)
{
    TrackerState& s = t.state;
    switch (k) {
    case key::PageUp:
    case key::PageDown:
        step_bar_size(s, k == key::PageUp ? -1 : +1);
        // Read back after the step, because step_bar_size clamps to 1..48 and the page step must
        // match the size really in force.
        r.scroll_page_step = s.bar_size;
        break;
    case key::Left: step_key_jump(s, -1); break;
    case key::Right: step_key_jump(s, +1); break;
    case key::Up: step_octave(s, +1); break;
    case key::Down: step_octave(s, -1); break;
    case '1':
    case '2':
    case '3':
        // '1'..'3' become the indices 0..2. The flag also decides which channels the line
        // operations act on.
        chip.channel_mute[k - '1'] = toggled(chip.channel_mute[k - '1']);
        r.channel_headers = true;
        break;
    case key::NumpadAdd:
    case key::NumpadSubtract:
        if (s.block_state == BlockState::Marked)
            transpose_block(t, chip, k == key::NumpadAdd ? +1 : -1);
        r.edit = "Transpose Block";
        break;
    case key::ScrollLock:
        s.instrument_follow = !s.instrument_follow;
        r.mode_buttons = true;
        break;
    case key::Enter:
        // Needs Score Edit and a real song line, since the End line may lie beyond the score
        // array. Only the instrument byte changes; the note stays.
        if (s.score_edit && on_song_line(s))
            t.score_lines[s.cursor_line].cell[cursor_channel(s)].instrument = s.current_instrument;
        r.edit = "Instrument";
        break;
    default: break;
    }
}

// Runs the Ctrl commands. Those that alter score lines need Score Edit, while cursor, block and
// instrument selection work without it.
void ctrl_command(Tracker& t, Chip& chip, uint16_t k, KeyResult& r)
{
    TrackerState& s = t.state;
    switch (k) {
    case key::PageUp:
        // Only the screen row changes, not cursor_line. click_score counts lines from this row, so
        // it must stay within the rows of the layout in use.
        if (s.cursor_row > 0)
            s.cursor_row -= 1;
        break;
    case key::PageDown:
        if (s.cursor_row < (s.compact_layout ? kCompactScoreRows : kScoreRows) - 1)
            s.cursor_row += 1;
        break;
    case key::Right: set_cursor_column(s, next_field(s.cursor_column)); break;
    case key::Left: set_cursor_column(s, previous_field(s.cursor_column)); break;
    case 'B': block_begin(s); break;
    case 'E': block_end(s); break;
    case key::Up:
        // Instrument 0 is never selected: in a score cell it means that no instrument is given.
        if (s.current_instrument > 1) {
            s.current_instrument -= 1;
            r.instrument_changed = true;
        }
        break;
    case key::Down:
        if (s.current_instrument < kLastEditorInstrument) {
            s.current_instrument += 1;
            r.instrument_changed = true;
        }
        break;
    case key::End:
        // Cutting, deleting and inserting can change score_length. Nothing is reported here, and
        // the commands' refusals are ignored; finish compares the length before and after and sets
        // the scroll bar's maximum.
        if (s.score_edit)
            cut_at_cursor(t, chip);
        r.edit = "Cut Score";
        break;
    case key::Delete:
        if (s.score_edit)
            delete_line(t, chip);
        r.edit = "Delete Line";
        break;
    case key::Insert:
        if (s.score_edit)
            insert_line(t, chip);
        r.edit = "Insert Line";
        break;
    default: break;
    }
    r.diagnostic_column = s.cursor_column;
}

// The cursor steps down after an entry: by key_jump, with no modifier held,
// the score focused, and not while score follow moves it with the music.
bool may_step(const TrackerState& s, const Chip& chip, int m, Focus focus)
{
    // m is the modifier mask that key_down and key_up build. MIDI releases pass 0, as they have no
    // modifiers.
    return m == 0 && focus == Focus::Score && !(s.score_follow && is_playing(chip));
}

// Delete on the cursor line: the command with both parameters on a command
// or parameter column, otherwise the byte under the cursor and the next.
void delete_field(Tracker& t, const Chip& chip, int m, Focus focus, KeyResult& r)
{
    TrackerState& s = t.state;
    // The caller must have checked that the cursor is on a song line and not on a blank column;
    // both the line and the byte are used here without a check.
    uint8_t* line = t.score_lines[s.cursor_line].bytes();
    const int col = s.cursor_column;
    // Each channel takes 13 columns and 5 bytes of the line, so the remainder is the same place in
    // every cell: 0..2 note, 4..5 instrument, 7 command, 8..11 parameters.
    const int in_cell = col % 13;
    if (in_cell >= 7 && in_cell <= 11) {
        // In column 22 the remainder is 9 and the channel is 1, so the command byte is 5 * 1 + 2 =
        // 7 and bytes 7, 8 and 9 are cleared together.
        const int command = 5 * channel_of_column(col) + 2;
        line[command] = line[command + 1] = line[command + 2] = 0;
    } else {
        const int at = column_info(col).byte;
        line[at] = 0;
        line[at + 1] = 0;
    }
    if (may_step(s, chip, m, focus)) {
        // Stops on the last song line, so a held Delete never leaves the song. The note step in
        // key_up goes one line further, to the End line.
        s.cursor_line = std::min(s.cursor_line + s.key_jump, s.score_length - 1);
        r.scroll_position = s.cursor_line;
    }
}

// A hex digit into the nibble under the cursor, then the cursor moves on:
// from a command digit 1 or 2 (speed, volume cut) to the second
// parameter's low digit; otherwise one column right, except that it stays
// on the instrument's low digit and on the cell's last digit.
void enter_hex_digit(Tracker& t, int value)
{
    TrackerState& s = t.state;
    const int col = s.cursor_column;
    const ColumnInfo& c = column_info(col);
    uint8_t* line = t.score_lines[s.cursor_line].bytes();
    const int in_cell = col % 13;
    const bool command = in_cell == 7;
    // A new command starts with its first parameter cleared; the second one keeps its value.
    if (command)
        line[c.byte + 1] = 0;
    uint8_t& b = line[c.byte];
    // Only the nibble under the cursor is replaced. With 0x3A stored, typing 5 gives 0x5A in the
    // High column and 0x35 in the Low column.
    b = c.kind == K::High ? static_cast<uint8_t>((b & 0x0F) | (value << 4))
                          : static_cast<uint8_t>((b & 0xF0) | value);
    // Adding 4 goes from cell column 7 to 11, past both digits of the first parameter and the high
    // digit of the second.
    if (command && (value == 1 || value == 2))
        set_cursor_column(s, col + 4);
    else if (in_cell == 5 || in_cell == 11)
        set_cursor_column(s, c.home);
    else
        set_cursor_column(s, c.right);
}

// Handles keys without Ctrl and without Alt alone. The steps are separate tests run in order, not
// one switch, so a key may pass through several; Score Edit is toggled only after the edit step,
// so Backspace takes effect from the next key.
void plain_key(Tracker& t, Chip& chip, const KeyPress& k, int m, Focus focus, KeyResult& r)
{
    TrackerState& s = t.state;
    const bool focused = focus == Focus::Score;
    const int channel = cursor_channel(s);
    const int offset = note_key_offset(k.note_key);
    // Fixed before the arrow keys below can move the cursor, so the rest of the function works on
    // the column where the key was pressed.
    const ColumnInfo& at = column_info(s.cursor_column);

    if (k.key == key::Escape) {
        // While a copy waits for its target, Escape only cancels the copy; the instrument search
        // needs another press.
        if (s.copy_instrument_mode) {
            s.copy_instrument_mode = false;
            r.instrument_list = true;
        } else {
            for (int line = std::min(s.cursor_line, kLastLine); line >= 0; --line) {
                const uint8_t n = t.score_lines[line].cell[channel].instrument;
                if (n != 0) {
                    s.current_instrument = n;
                    break;
                }
            }
            r.instrument_selected = true;
        }
    }
    if (k.key == key::Pause) {
        s.instrument_edit = !s.instrument_edit;
        r.instrument_edit_switched = true;
    }
    if (k.key == key::Right || k.key == key::Left) {
        const ColumnInfo& c = column_info(s.cursor_column);
        set_cursor_column(s, k.key == key::Right ? c.right : c.left);
    }

    // Preview: the note sounds, the score stays.
    if (is_typing_key(k.note_key) && (!s.score_edit || !focused) && k.note_key != s.last_note_key) {
        // Remembering the key keeps a held key from sounding again on each repeat; key_up clears
        // it when a note key is released.
        s.last_note_key = k.note_key;
        if (offset != 0)
            sound_note(t, channel, note_code(s, offset));
    }

    if (s.score_edit && on_song_line(s)) {
        // Delete is tested before notes and digits. The blank check matters because a blank column
        // has no byte that delete_field could clear.
        if (k.key == key::Delete && at.kind != K::Blank) {
            delete_field(t, chip, m, focus, r);
            r.edit = "Delete";
        } else if (focused && at.kind == K::Note && offset != 0 && k.note_key != s.last_note_key) {
            // The cursor moves on when the key is released.
            s.last_note_key = k.note_key;
            const uint8_t note = note_code(s, offset);
            uint8_t* line = t.score_lines[s.cursor_line].bytes();
            line[at.byte] = note;
            // The byte after the note is the cell's instrument. A release stores 0 there, so
            // Escape's upward search passes over it.
            line[at.byte + 1] = note == kNoteRelease ? 0 : s.current_instrument;
            sound_note(t, channel, note);
            r.edit = note == kNoteRelease ? "Release" : "Note";
        } else if ((at.kind == K::High || at.kind == K::Low) && hex_digit(k.key) >= 0) {
            const int in_cell = s.cursor_column % 13;
            // Named before the digit is entered, because enter_hex_digit moves the cursor. Blank
            // columns cannot get here, so 5 or less means an instrument digit.
            r.edit = in_cell <= 5 ? "Instrument Digit" : in_cell == 7 ? "Command" : "Command Parameter";
            enter_hex_digit(t, hex_digit(k.key));
        }
    }

    if (k.key == key::Backspace) {
        s.score_edit = !s.score_edit;
        r.mode_buttons = true;
    }
    if (k.key == key::ScrollLock) {
        s.score_follow = !s.score_follow;
        r.mode_buttons = true;
    }
}

// What every key leaves for the score scroll bar: a maximum that follows
// the song's length, and a cursor never beyond the End line.
void finish(TrackerState& s, int length_before, KeyResult& r)
{
    const int end_line = std::clamp(s.score_length, 0, kScoreLineCount);
    if (s.cursor_line > end_line || s.cursor_line < 0) {
        // The End line itself is allowed, so cursor_line may equal score_length. Code that writes
        // at the cursor must therefore test on_song_line again.
        s.cursor_line = std::clamp(s.cursor_line, 0, end_line);
        r.scroll_position = s.cursor_line;
    }
    if (s.score_length != length_before)
        r.scroll_maximum = end_line;
    // Filled in for every key, since Escape and Ctrl+Up or Ctrl+Down may have changed the
    // instrument.
    r.current_instrument = s.current_instrument;
}

}  // namespace

namespace {

constexpr uint8_t kAlt = mod::Alt;
constexpr uint8_t kCtrl = mod::Ctrl;

// Text for display only; key_down does not read it, so a changed binding must be changed here too.
// The plain Up, Down, PgUp, PgDn, Home and End have no handler here: key_down passes them on. Key
// 0 stands for any key.
const KeyHelp kKeyHelp[] = {
    {0, key::Left, "cursor to the column on the left"},
    {0, key::Right, "cursor to the column on the right"},
    {0, key::Up, "cursor one line up"},
    {0, key::Down, "cursor one line down"},
    {0, key::PageUp, "cursor one bar up"},
    {0, key::PageDown, "cursor one bar down"},
    {0, key::Home, "cursor to the first line"},
    {0, key::End, "cursor to the End line"},
    {0, key::Space, "a release (Rel) in the note column"},
    {0, key::Delete, "clear the note and instrument, or the command, under the cursor"},
    {0, key::Backspace, "Score Edit on or off"},
    {0, key::ScrollLock, "Score Follow on or off"},
    {0, key::Pause, "the instrument panels on or off"},
    {0, key::Escape, "the instrument last used above the cursor becomes current"},
    {kAlt, key::PageUp, "bar size one less"},
    {kAlt, key::PageDown, "bar size one more"},
    {kAlt, key::Left, "key jump one less"},
    {kAlt, key::Right, "key jump one more"},
    {kAlt, key::Up, "octave one up"},
    {kAlt, key::Down, "octave one down"},
    {kAlt, '1', "channel A muted or heard (also the channels block commands take)"},
    {kAlt, '2', "channel B muted or heard"},
    {kAlt, '3', "channel C muted or heard"},
    {kAlt, key::NumpadAdd, "the marked block one semitone up"},
    {kAlt, key::NumpadSubtract, "the marked block one semitone down"},
    {kAlt, key::ScrollLock, "Instrument Follow on or off"},
    {kAlt, key::Enter, "the current instrument into the cell under the cursor"},
    {kCtrl, key::PageUp, "the cursor's row on screen one up"},
    {kCtrl, key::PageDown, "the cursor's row on screen one down"},
    {kCtrl, key::Left, "cursor to the previous field"},
    {kCtrl, key::Right, "cursor to the next field"},
    {kCtrl, 'B', "block begins at the cursor line"},
    {kCtrl, 'E', "block ends on the line above the cursor"},
    {kCtrl, key::Up, "the previous instrument becomes current"},
    {kCtrl, key::Down, "the next instrument becomes current"},
    {kCtrl, key::End, "the song ends at the cursor line"},
    {kCtrl, key::Delete, "delete the cursor line"},
    {kCtrl, key::Insert, "insert an empty line at the cursor"},
    {mod::Shift | kCtrl, 0, "fast forward while held"},
};

}  // namespace

// The span points into a static table, so it stays valid for the whole run and needs no lock.
std::span<const KeyHelp> key_help() { return kKeyHelp; }

std::string key_name(uint16_t k)
{
    switch (k) {
    case 0: return "any key";
    case key::Backspace: return "Backspace";
    case key::Enter: return "Enter";
    case key::Pause: return "Pause";
    case key::Escape: return "Esc";
    case key::Space: return "Space";
    case key::PageUp: return "PgUp";
    case key::PageDown: return "PgDn";
    case key::End: return "End";
    case key::Home: return "Home";
    case key::Left: return "Left";
    case key::Up: return "Up";
    case key::Right: return "Right";
    case key::Down: return "Down";
    case key::Insert: return "Ins";
    case key::Delete: return "Del";
    case key::NumpadAdd: return "Num +";
    case key::NumpadSubtract: return "Num -";
    case key::ScrollLock: return "Scroll Lock";
    case key::Comma: return ",";
    case key::Period: return ".";
    case key::RightOfL: return ";";
    default: break;
    }
    // Function keys are numbered from their distance to F1, so F1 + 11 gives "F12". Any other code
    // is taken as a character, which suits the letters and digits of the help table.
    if (k >= key::F1 && k < key::F1 + 12) return "F" + std::to_string(k - key::F1 + 1);
    return std::string(1, char(k));
}

// Clamps instead of failing, so a column outside the table yields the nearest end column.
// set_cursor_column refuses such a column.
const ColumnInfo& column_info(int column)
{
    return kColumns[std::clamp(column, 0, kColumnCount - 1)];
}

// The one place here that moves the cursor sideways. Column, byte and field kind must agree, so
// they are set together, and a refused column changes none of them.
bool set_cursor_column(TrackerState& s, int column)
{
    if (column < 0 || column >= kColumnCount || kColumns[column].kind == K::Blank)
        return false;
    s.cursor_column = column;
    s.cursor_byte = kColumns[column].byte;
    s.cursor_field_kind = static_cast<int>(kColumns[column].kind);
    return true;
}

std::string note_text(uint8_t note)
{
    static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                               "F#", "G-", "G#", "A-", "A#", "B-"};
    switch (note) {
    case kNoNote: return "---";
    case kNoteRelease: return "Rel";
    case kNoteRest: return "Rst";
    default: break;
    }
    // No key gives a code above A#8; a file might.
    if (note > kHighestTypedNote)
        return "???";
    // Code 1 is C-0, so one is taken off before splitting into name and octave: 101 becomes 100,
    // 100 % 12 = 4 is "E-" and 100 / 12 = 8, giving "E-8".
    const int n = note - 1;
    return std::string(kNames[n % 12]) + char('0' + n / 12);
}

void step_bar_size(TrackerState& s, int delta) { s.bar_size = std::clamp(s.bar_size + delta, 1, kMaxBarSize); }
void step_key_jump(TrackerState& s, int delta) { s.key_jump = std::clamp(s.key_jump + delta, 0, kMaxKeyJump); }
void step_octave(TrackerState& s, int delta) { s.octave = std::clamp(s.octave + delta, 0, kMaxOctave); }

KeyResult key_down(Tracker& t, Chip& chip, const KeyPress& k, Focus focus)
{
    TrackerState& s = t.state;
    KeyResult r;
    // While a text field has the focus every key belongs to it, so the function returns before any
    // editor state, even ctrl_held, is touched.
    if (s.typing_in_field) {
        r.pass_on = true;
        r.current_instrument = s.current_instrument;
        return r;
    }
    // Must be taken before the key is carried out, as finish detects a changed song length by
    // comparing with it.
    const int length_before = s.score_length;
    const int m = k.modifiers & (mod::Shift | mod::Alt | mod::Ctrl);
    s.ctrl_held = (m & mod::Ctrl) != 0;

    bool consumed = false;
    switch (m) {
    case mod::Alt:
        alt_command(t, chip, k.key, r);
        consumed = true;
        break;
    case mod::Ctrl:
        ctrl_command(t, chip, k.key, r);
        consumed = true;
        break;
    case mod::Shift | mod::Ctrl:
        // Stays on until key_up sees modifiers other than exactly Shift and Ctrl.
        s.fast_forward = true;
        break;
    case mod::Alt | mod::Ctrl:
    case mod::Shift | mod::Alt | mod::Ctrl:
        break;
    default:   // none, Shift, Alt+Shift
        plain_key(t, chip, k, m, focus, r);
        break;
    }
    // Left and Right never reach the focused control, under any modifier, so it cannot move as
    // well.
    if (k.key == key::Left || k.key == key::Right)
        consumed = true;

    // The second test matters for combinations that were not consumed: Ctrl+Shift+Down did nothing
    // above, yet it must not scroll the score as a plain Down would.
    r.pass_on = !consumed && !(is_navigation(k.key) && (m & (mod::Alt | mod::Ctrl)));
    if (const char* prefix = echo_prefix(m)) {
        r.caption_replace = true;
        r.caption = prefix;
    }
    // A consumed key shows as 0, so Alt+Up gives "Alt+0".
    r.caption += std::to_string(consumed ? 0 : k.key);
    finish(s, length_before, r);
    return r;
}

KeyResult key_up(Tracker& t, Chip& chip, const KeyPress& k, Focus focus)
{
    TrackerState& s = t.state;
    KeyResult r;
    r.pass_on = true;
    r.current_instrument = s.current_instrument;
    // X11 repeats a held key as release and press pairs: only the real
    // release counts.
    if (s.typing_in_field || k.auto_repeat)
        return r;
    const int length_before = s.score_length;
    const int m = k.modifiers & (mod::Shift | mod::Alt | mod::Ctrl);
    s.ctrl_held = (m & mod::Ctrl) != 0;
    // Letting go of either modifier ends fast forward, whichever key was released.
    if (m != (mod::Shift | mod::Ctrl))
        s.fast_forward = false;
    r.caption_replace = true;

    // Done for the release of any key, not only a note key.
    s.live_line.cell[cursor_channel(s)].note = kNoteRelease;
    // A released note key sounds again when pressed again, wherever the
    // cursor stands; only on a note column does the cursor step.
    if (note_key_offset(k.note_key) != 0) {
        s.last_note_key = 0;
        if (column_info(s.cursor_column).kind == K::Note && s.score_edit && may_step(s, chip, m, focus)) {
            s.cursor_line = std::min(s.cursor_line + s.key_jump, s.score_length);
            r.scroll_position = s.cursor_line;
        }
    }
    finish(s, length_before, r);
    return r;
}

uint8_t note_of_midi(int midi_note)
{
    // MIDI note 24 becomes code 1 (C-0) and note 60 becomes 37 (C-3). Notes below 24 give no note,
    // and the range is checked before narrowing to a byte.
    const int code = midi_note - 23;
    return code >= 1 && code <= kHighestTypedNote ? uint8_t(code) : kNoNote;
}

// Gives each held MIDI note a chip channel of its own, records it when editing and sounds it. The
// cursor does not move here; midi_note_off steps it once the keys are up.
KeyResult midi_note_on(Tracker& t, Chip&, int midi_note, Focus focus)
{
    TrackerState& s = t.state;
    KeyResult r;
    r.current_instrument = s.current_instrument;
    const uint8_t note = note_of_midi(midi_note);
    if (s.typing_in_field || note == kNoNote)
        return r;
    // The first channel from the cursor's on that holds no note; the same
    // note pressed again (a keyboard that sends no release between) keeps
    // its channel.
    const int first = cursor_channel(s);
    int channel = -1;
    int others = 0;
    for (int c = 0; c < 3; ++c) {
        // All three channels are looked at even after a match, because others must count every
        // other held note to tell a chord from a single note.
        if (s.midi_held[c] == midi_note)
            channel = c;
        else if (s.midi_held[c] >= 0)
            ++others;
    }
    // Starts at the cursor's channel and wraps. With the cursor on channel 1 and that channel
    // held, channel 2 is tried next, then 0.
    for (int k = 0; k < 3 && channel < 0; ++k)
        if (s.midi_held[(first + k) % 3] < 0)
            channel = (first + k) % 3;
    if (channel < 0)
        return r;   // three notes held: the chip has no fourth voice
    if (s.score_edit && focus == Focus::Score && on_song_line(s) && column_info(s.cursor_column).kind == K::Note) {
        // The cell is on the cursor line but in the channel just found, so the notes of a chord
        // end up side by side on one line.
        ScoreCell& cell = t.score_lines[s.cursor_line].cell[channel];
        cell.note = note;
        cell.instrument = s.current_instrument;
        r.edit = others > 0 ? "Chord" : "Note";
        r.chord_note = others > 0;
    }
    s.midi_held[channel] = midi_note;
    sound_note(t, channel, note);
    return r;
}

KeyResult midi_note_off(Tracker& t, Chip& chip, int midi_note, Focus focus)
{
    TrackerState& s = t.state;
    KeyResult r;
    r.current_instrument = s.current_instrument;
    if (s.typing_in_field)
        return r;
    const int* held = std::find(std::begin(s.midi_held), std::end(s.midi_held), midi_note);
    // A negative number must be refused, since -1 marks a free entry and would be found as if
    // held. A fourth note that got no channel is not found, so its release does nothing.
    if (midi_note < 0 || held == std::end(s.midi_held))
        return r;
    const int channel = static_cast<int>(held - std::begin(s.midi_held));
    s.midi_held[channel] = -1;
    s.live_line.cell[channel].note = kNoteRelease;
    // A chord steps once, at the release of its last note.
    if (std::any_of(std::begin(s.midi_held), std::end(s.midi_held), [](int n) { return n >= 0; }))
        return r;
    if (column_info(s.cursor_column).kind == K::Note && s.score_edit && on_song_line(s) && may_step(s, chip, 0, focus)) {
        s.cursor_line = std::min(s.cursor_line + s.key_jump, s.score_length);
        r.scroll_position = s.cursor_line;
    }
    // The length cannot have changed here, so passing the current one leaves the scroll maximum
    // unset; the call only checks the cursor and reports the instrument.
    finish(s, s.score_length, r);
    return r;
}

void scroll_score(Tracker& t, const Chip& chip, int position)
{
    TrackerState& s = t.state;
    s.scroll_position = position;
    s.cursor_line = std::clamp(position, 0, std::clamp(s.score_length, 0, kScoreLineCount));
    // Playback jumps to the new line when Ctrl is held, as last noted by key_down or key_up, or
    // when the score is following the music.
    if (s.ctrl_held || (s.score_follow && is_playing(chip)))
        s.play_line = s.cursor_line;
}

ClickResult click_score(Tracker& t, int row, int column)
{
    TrackerState& s = t.state;
    ClickResult r;
    const int rows = s.compact_layout ? kCompactScoreRows : kScoreRows;
    if (row < 0 || row >= rows)
        return r;
    const int line = s.cursor_line + row - s.cursor_row;
    if (line < 0 || line > s.score_length - 1)
        return r;
    s.cursor_row = row;
    s.cursor_line = line;
    r.moved = true;
    // With score follow on, the line still changes but no scroll position is reported.
    if (!s.score_follow)
        r.scroll_position = line;
    // A click on a blank column is refused here, so the cursor changes line but keeps its column.
    set_cursor_column(s, column);
    return r;
}

// The Engine overloads take the mutex and call the Tracker and Chip versions, which do no locking
// of their own. Code already holding the mutex must call those versions directly.
KeyResult key_down(Engine& engine, const KeyPress& k, Focus focus)
{
    std::lock_guard lock(engine.mutex);
    return key_down(engine.tracker, engine.chip, k, focus);
}

KeyResult key_up(Engine& engine, const KeyPress& k, Focus focus)
{
    std::lock_guard lock(engine.mutex);
    return key_up(engine.tracker, engine.chip, k, focus);
}

KeyResult midi_note(Engine& engine, bool on, int midi_note, Focus focus)
{
    std::lock_guard lock(engine.mutex);
    return on ? midi_note_on(engine.tracker, engine.chip, midi_note, focus)
              : midi_note_off(engine.tracker, engine.chip, midi_note, focus);
}

void scroll_score(Engine& engine, int position)
{
    std::lock_guard lock(engine.mutex);
    scroll_score(engine.tracker, engine.chip, position);
}

ClickResult click_score(Engine& engine, int row, int column)
{
    std::lock_guard lock(engine.mutex);
    return click_score(engine.tracker, row, column);
}

// Sets the flag that makes key_down, key_up and the MIDI functions return early. It is changed
// under the same mutex so that it cannot switch in the middle of a key.
void set_typing_in_field(Engine& engine, bool typing)
{
    std::lock_guard lock(engine.mutex);
    engine.tracker.state.typing_in_field = typing;
}

}  // namespace korvel::tracker
