// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The score editor: everything the tracker window's keyboard does to the
// score. Notes come from the two piano rows, hex digits fill instrument
// numbers and commands, the cursor walks the 38 character columns of a
// score line, and Alt and Ctrl give block marking, transposition, line
// insertion and deletion, channel muting and the editor's settings. The
// window translates each key event (tracker/score_keys.h) and calls
// key_down / key_up once; the KeyResult says what it must update
// afterwards. The score view draws everything else from the tracker state
// at its next refresh.
//
// A score line as the view prints it, 13 columns per channel; the cursor
// never stands on a blank:
//
//           0         1         2         3
//           01234567890123456789012345678901234567
//           E-3 01 10004 --- 00 00000 C#4 02 30302
//           nnn hl cpppp
//
// n the note (one field, drawn around column 0), h and l the instrument's
// high and low hex digit, c the command (its low nibble), then the first
// and the second parameter, two hex digits each.
//
// Threading: key_down, key_up, scroll_score, click_score and
// set_typing_in_field on Engine take the engine mutex themselves; the
// functions on Tracker and Chip expect the caller to hold it. The window
// never locks and never writes tracker fields.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "chip/chip.h"
#include "tracker/tables.h"
#include "tracker/score_keys.h"

namespace korvel {
class Engine;
}

namespace korvel::tracker {

inline constexpr int kColumnCount = 38;
inline constexpr int kScoreRows = kScoreViewRows;
inline constexpr int kCompactScoreRows = kCompactScoreViewRows;

// What a column of the score line text is.
enum class ColumnKind : uint8_t { Note = 0, High = 1, Low = 2, Blank = 3 };

struct ColumnInfo {
    ColumnKind kind;
    uint8_t byte;    // byte of the 16-byte score line edited there
    uint8_t home;    // where the cursor box is drawn and a hex digit stays
    uint8_t right;   // the column the Right key goes to
    uint8_t left;    // the column the Left key goes to
};

// Row `column` (0..37) of the column table.
const ColumnInfo& column_info(int column);
// The channel 0..2 (A, B, C) a column belongs to.
constexpr int channel_of_column(int column) { return column < 13 ? 0 : column < 26 ? 1 : 2; }
// Moves the cursor to a column and sets cursor_byte and cursor_field_kind
// from its row (the view reads them; the editor goes by the column). A blank
// column is refused (returns false).
bool set_cursor_column(TrackerState& s, int column);

// How a note code reads in the score: "---", "Rel", "Rst", the note name
// and its octave ("C-0", "E-8", up to "A#8"), or "???" above that.
std::string note_text(uint8_t note);

// Where the keyboard focus is when a key arrives: the score (its scroll
// bar) or any other control of the window.
enum class Focus : uint8_t { Score, Elsewhere };

// What the window does after one key.
struct KeyResult {
    // The key echo in the window caption: replaces it or is appended.
    bool caption_replace = false;
    std::string caption;
    // The key goes on to the focused control: the score scroll bar moves on
    // Up, Down, PgUp, PgDn, Home and End (line step 1, page step bar_size)
    // and reports its new position through scroll_score.
    bool pass_on = false;

    // The score scroll bar: new position, maximum, page step. The position
    // is already the cursor line; setting it needs no scroll_score.
    std::optional<int> scroll_position;
    std::optional<int> scroll_maximum;
    std::optional<int> scroll_page_step;

    // Only what the score view's refresh does not redraw by itself:
    bool channel_headers = false;      // a mute flag changed
    bool mode_buttons = false;         // score edit, score follow or instrument follow changed
    bool instrument_edit_switched = false; // the Pause key flipped instrument_edit: resize
                                           // the window; when off, refresh the type buttons
    bool instrument_changed = false;   // current_instrument stepped (Ctrl+Up/Down): name
                                       // field, type buttons, instrument list
    bool instrument_selected = false;  // Esc: the instrument scroll bar goes to
                                       // current_instrument (list and panels), name field
    bool instrument_list = false;      // copy-instrument mode left: redraw the list
    std::optional<int> diagnostic_column; // every Ctrl key: the cursor column for the
                                          // diagnostic panel
    uint8_t current_instrument = 1;
    // The name of the edit the key made to the song, for the undo history
    // ("Note", "Delete Line"); empty for a key that edits nothing.
    std::string edit;
    // A MIDI note added to a chord already held: its edit and the chord's
    // earlier notes are one step.
    bool chord_note = false;

    // The caption after this key, given the caption before it.
    std::string apply_caption(std::string_view current) const
    {
        return caption_replace ? caption : std::string(current) + caption;
    }
};

// One line of the key list (Help -> Keys): a key with its modifiers and
// what it does. Kept beside the handlers below; a test presses every key
// listed and checks that it does something.
struct KeyHelp {
    uint8_t modifiers;     // mod:: bits
    uint16_t key;          // key:: code or character
    const char* what;
};
std::span<const KeyHelp> key_help();
// A key's name as the list shows it ("PgUp", "Num +", "B").
std::string key_name(uint16_t key);

// One key pressed (or repeated while held).
KeyResult key_down(Tracker& t, Chip& chip, const KeyPress& k, Focus focus);
// One key released. Auto-repeat releases are ignored.
KeyResult key_up(Tracker& t, Chip& chip, const KeyPress& k, Focus focus);

// A note from a MIDI keyboard (MIDI note numbers, 60 the middle C, "C-3"):
// pressed, it is entered at the cursor and sounds exactly as a piano key
// does; released, it stops sounding and the cursor moves on. Notes outside
// the editor's range are ignored.
//
// A chord: a note pressed while others are held goes to the next channel
// not holding one, from the cursor's channel on (A after C), on the same
// line, and sounds there; the cursor moves on once, when the last of them
// is released. A fourth note while three are held is ignored. The result's
// `chord_note` tells the window that the note joins the chord's edit.
KeyResult midi_note_on(Tracker& t, Chip& chip, int midi_note, Focus focus);
KeyResult midi_note_off(Tracker& t, Chip& chip, int midi_note, Focus focus);
// The note code of a MIDI note number, 0 when there is none.
uint8_t note_of_midi(int midi_note);

// The score scroll bar moved to `position`: the cursor line follows, and
// with Ctrl held at the last key, or score follow on while the score plays,
// so does the play line. The position is kept for score follow, which
// compares it with the play line after every frame.
void scroll_score(Tracker& t, const Chip& chip, int position);

// A click on the score grid at view row `row` and text column `column`
// (negative or past the end for a click outside the text). Returns the
// position the scroll bar goes to, if any. The window gives the focus to
// the score first.
struct ClickResult {
    bool moved = false;                    // the cursor line and row changed
    std::optional<int> scroll_position;
};
ClickResult click_score(Tracker& t, int row, int column);

// The editor settings steps shared by the keys and the window's buttons,
// each within its limits: bar size 1..48, key jump 0..24, octave 0..6.
void step_bar_size(TrackerState& s, int delta);
void step_key_jump(TrackerState& s, int delta);
void step_octave(TrackerState& s, int delta);

// The same entries for the window, under the engine mutex.
KeyResult key_down(Engine& engine, const KeyPress& k, Focus focus);
KeyResult key_up(Engine& engine, const KeyPress& k, Focus focus);
KeyResult midi_note(Engine& engine, bool on, int midi_note, Focus focus);
void scroll_score(Engine& engine, int position);
ClickResult click_score(Engine& engine, int row, int column);
// A text field of the window took (true) or left (false) the focus: the
// score keyboard rests meanwhile.
void set_typing_in_field(Engine& engine, bool typing);

}  // namespace korvel::tracker
