// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument editor's rules: what each control of the instrument panels
// does to the current instrument's record, as plain functions on the record.
// A control is described by an Edit: the field it changes (an offset into
// InstrumentRecord with width and signedness), the rule that turns the
// control's position or click into the new value, and when it applies. The
// same description gives the control's position back from the record, so
// one table row both edits and shows a field.
//
// Also here: the end markers of the step tables, the type rules, the synth
// wave generators and drawing with the mouse on the 16-step graph.
//
// Threading: none; the engine commands that run these under the engine
// mutex are in tracker/commands/instrument_commands.h.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "tracker/tables.h"

namespace korvel::tracker {

// Where a value lives in an InstrumentRecord.
struct Field {
    uint8_t offset = 0;
    uint8_t width = 0;   // 1 or 2 bytes (little-endian); 0 for no field
    bool is_signed = false;

    constexpr bool valid() const { return width == 1 || width == 2; }
};

// The field of a member, its width and signedness from its declared type.
template <typename T>
constexpr Field field_at(std::size_t offset)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2);
    return {static_cast<uint8_t>(offset), static_cast<uint8_t>(sizeof(T)), std::is_signed_v<T>};
}
// A byte holding a two's-complement value though declared unsigned.
constexpr Field signed_byte_at(std::size_t offset) { return {static_cast<uint8_t>(offset), 1, true}; }

// The field's value (sign-extended when signed).
int read_field(const InstrumentRecord& r, Field f);
// Stores the low bits of `value` into the field.
void write_field(InstrumentRecord& r, Field f, int value);

// How a control's position or click becomes the field's value.
enum class Rule : uint8_t {
    None,            // not a field control: a view switch, a generator
    Position,        // field := position
    FromMax,         // field := max - position (a vertical slider where up is more)
    Centred,         // field := position - 128 (the finetunes)
    ToneTranspose,   // key lock off: 36 - position (max 72); on: 97 - position (max 96)
    WaveTranspose,   // the same, the note form only for synth and sample instruments
    Toggle,          // 0 <-> 1
    Choice,          // field := value (a radio button)
    StepDown,        // -1, or -10 with Ctrl held; stops at 0
    StepUp,          // +1 or +10; stops at max
    SignedStepDown,  // the same on a signed byte, stopping at -128
    SignedStepUp,    // ... and at 127
    ShapeDown,       // wave_number -1, stops at 0
    ShapeUp,         // wave_number +1, stops at 3 (standard: buzzer shapes) or 15
    KeyLock,         // key_lock flips, then both transposes are reset
    Type,            // inst_type := value, wave_number := 0, then the type rules
    AmpCount,        // the end marker of amp_steps: position = used steps 1..16
    StepCount,       // the end marker of the step table on show, 1..16 (8 for arpeggio)
};

// When a control does something.
enum class Applies : uint8_t {
    Always,
    NoBuzzer,      // not while buzzer_on is set (envelope, volume, amplitude modulation)
    Standard,      // standard instruments only (buzzer)
    Synth,         // synth instruments only (pulse width)
    NotStandard,   // synth and sample instruments (wave finetune)
    Arpeggio,      // only while the step editor shows the arpeggio table
};

// One control's edit.
struct Edit {
    Field field;                 // the field; in the step panels the arpeggio's
    Rule rule = Rule::None;
    int max = 0;                 // FromMax: the slider's maximum; StepUp: the stop
    int value = 0;               // Choice and Type: the value stored
    Applies applies = Applies::Always;
    Field vibrato = {};          // the field while the vibrato table is on show
};

// What the rules read besides the record.
struct EditContext {
    bool ctrl = false;           // Ctrl held: -/+ steps of 10
    StepTable step_table_mode = StepTable::Vibrato;
};

// Whether the edit does something to this record now.
bool applies(const Edit& e, const InstrumentRecord& r, StepTable step_table_mode);
// The field the edit changes now (the vibrato twin while that table shows).
Field field_of(const Edit& e, StepTable step_table_mode);
// Applies the control's `position` (sliders; buttons pass anything) to the
// record. False when the edit does not apply (nothing changes).
bool apply_edit(InstrumentRecord& r, const Edit& e, int position, const EditContext& c);
// The slider's maximum for this record (the transposes change theirs with
// key lock); 0 for edits without a fixed range.
int slider_max(const Edit& e, const InstrumentRecord& r);
// Where the control stands for this record: a slider's position, or 1 for
// a button shown down. Zero values stand in for the fields a buzzer turns off.
int control_position(const Edit& e, const InstrumentRecord& r, StepTable step_table_mode);
// Whether a transpose edit shows and takes a note (key lock) rather than a
// signed offset for this record.
bool uses_note_form(const Edit& e, const InstrumentRecord& r);
// The value the control's text shows: its field (sign-extended when signed),
// 0 for the fields a buzzer turns off.
int shown_value(const Edit& e, const InstrumentRecord& r, StepTable step_table_mode);

// The used steps of a table: the index of its first end marker, or its size.
int amp_step_count(const InstrumentRecord& r);
int step_count(const InstrumentRecord& r, StepTable step_table_mode);
// The amplitude table's end marker set for `count` used steps (1..16):
// everything from the old marker on becomes 0, then the marker.
void set_amp_count(InstrumentRecord& r, int count);
// The step table's end marker moved to `count` (1..16, at most 8 for the
// arpeggio table, which then has no marker when full). Returns the count.
int set_step_count(InstrumentRecord& r, StepTable step_table_mode, int count);

// The type rules, whenever an instrument is shown or its type changes: a
// standard instrument has no wave finetune; only a standard instrument can
// have the buzzer.
void apply_type_rules(InstrumentRecord& r);

// The step editor: a step moved by `delta`, within -127..127.
int8_t nudged_step(int8_t value, int delta);

// The synth wave generators' shapes.
enum class WaveShape : uint8_t { Sinus, Square, Ramp, Triangle };
// The shape at position i, or mirrored (15 - level) with `invert`.
int shape_level(WaveShape shape, int i, bool invert);
// Two levels 0..15 merged: the integer nearest to
// (g - 7.5) * (o - 7.5) / 7.5 + 7.5, which is never a tie.
uint8_t merged_level(int g, int o);
// A generator on a wave: replaces it by the shape, or merges the shape
// with the old levels.
void generate_wave(uint8_t (&wave)[kWaveLength], WaveShape shape, bool merge, bool invert);
// Rotates a wave one position: -1 to the left (w[i] := w[i + 1]), +1 to
// the right.
void rotate_wave(uint8_t (&wave)[kWaveLength], int direction);

// A click on the 16-step graph at `column` 0..15 and `row` 0..15 (row 0 at
// the top): in the amplitude view the step, if it is in use; false when
// nothing changed.
bool draw_amp_step(InstrumentRecord& r, int column, int row);
// The same on a synth wave: level 15 - row, and with the mirrors also the
// column's mirror image across the middle (same level, or upside down).
void draw_wave_level(uint8_t (&wave)[kWaveLength], int column, int row, bool mirror_x, bool mirror_xy);

}  // namespace korvel::tracker
