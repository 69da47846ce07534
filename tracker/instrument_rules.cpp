// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/instrument_rules.h"

#include <algorithm>

namespace korvel::tracker {

namespace {

// Key lock: a transpose is an absolute note code 1..97, shown on a slider of
// 0..96 with the highest note at the top.
constexpr int kNoteFormMax = 96;
// Position and note are each 97 minus the other: position 0 is note 97, position 96 is note 1.
constexpr int kNoteFormBase = 97;
// Without it: a signed offset -36..36 on a slider of 0..72.
constexpr int kOffsetFormMax = 72;
// The same mirrored scheme for offsets: position 0 is +36, 36 is no offset, 72 is -36.
constexpr int kOffsetFormBase = 36;

constexpr int kAmpSteps = 16;
constexpr int kArpSteps = 8;
constexpr int kVibSteps = 16;
constexpr int kStepLimit = 127;
constexpr int kLastBuzzerShape = 3;
// ShapeUp stops here although the wave table is larger; a loaded instrument may already point past
// it.
constexpr int kLastEditedSynthWave = 15;

// The sine shape, 7 - floor(trunc(sin(2 pi i / 16) * 120) / 16).
constexpr uint8_t kSinus[kWaveLength] = {7, 5, 2, 1, 0, 1, 2, 5, 7, 10, 13, 14, 15, 14, 13, 10};

bool is_standard(const InstrumentRecord& r) { return r.inst_type == kInstStandard; }

// On a standard instrument with key lock the tone transpose is a note while the wave transpose
// stays an offset.
bool note_form(const Edit& e, const InstrumentRecord& r)
{
    if (e.rule == Rule::ToneTranspose) return r.key_lock != 0;
    return r.key_lock != 0 && !is_standard(r);
}

// Undoes the transpose rules of apply_edit. The mask and the cast make the result independent of
// the field's signedness: a byte read as 251 is the offset -5, giving position 41.
int transpose_position(const Edit& e, const InstrumentRecord& r, int value)
{
    if (note_form(e, r)) return kNoteFormBase - (value & 0xFF);
    return kOffsetFormBase - static_cast<int8_t>(value);
}

// The two tables differ in length, so the pointer must be used with table_size for the same mode.
int8_t* step_table(InstrumentRecord& r, StepTable mode)
{
    return mode == StepTable::Arpeggio ? r.arp_steps : r.vib_steps;
}
const int8_t* step_table(const InstrumentRecord& r, StepTable mode)
{
    return mode == StepTable::Arpeggio ? r.arp_steps : r.vib_steps;
}
int table_size(StepTable mode) { return mode == StepTable::Arpeggio ? kArpSteps : kVibSteps; }

}  // namespace

// Bytes 0xF0, 0xFF read as -16 when signed and 65520 when not. A field of width 0 reads as 0.
int read_field(const InstrumentRecord& r, Field f)
{
    const uint8_t* b = r.bytes() + f.offset;
    if (f.width == 2) {
        const uint16_t w = static_cast<uint16_t>(b[0] | b[1] << 8);
        return f.is_signed ? static_cast<int16_t>(w) : w;
    }
    if (f.width == 1) return f.is_signed ? static_cast<int8_t>(b[0]) : b[0];
    return 0;
}

// Keeps only the low 8 or 16 bits without a range check, so -5 becomes 0xFB in a byte. Width 0
// writes nothing.
void write_field(InstrumentRecord& r, Field f, int value)
{
    uint8_t* b = r.bytes() + f.offset;
    if (f.width >= 1) b[0] = static_cast<uint8_t>(value & 0xFF);
    if (f.width == 2) b[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

bool applies(const Edit& e, const InstrumentRecord& r, StepTable step_table_mode)
{
    switch (e.applies) {
    case Applies::Always: return true;
    case Applies::NoBuzzer: return r.buzzer_on == 0;
    case Applies::Standard: return is_standard(r);
    case Applies::Synth: return r.inst_type == kInstSynth;
    case Applies::NotStandard: return !is_standard(r);
    case Applies::Arpeggio: return step_table_mode == StepTable::Arpeggio;
    }
    return false;
}

// An edit without a vibrato twin uses its main field in both modes.
Field field_of(const Edit& e, StepTable step_table_mode)
{
    return step_table_mode == StepTable::Vibrato && e.vibrato.valid() ? e.vibrato : e.field;
}

// Positions are clamped only for the two step counts; for the other sliders the caller must stay
// within range. True means the edit applied, even if the value was already at its stop.
bool apply_edit(InstrumentRecord& r, const Edit& e, int position, const EditContext& c)
{
    if (e.rule == Rule::None || !applies(e, r, c.step_table_mode)) return false;
    const Field f = field_of(e, c.step_table_mode);
    const int step = c.ctrl ? 10 : 1;
    switch (e.rule) {
    case Rule::None: return false;
    case Rule::Position: write_field(r, f, position); break;
    case Rule::FromMax: write_field(r, f, e.max - position); break;
    // Position 128 stores 0, position 0 stores -128 and position 255 stores 127.
    case Rule::Centred: write_field(r, f, position - 128); break;
    case Rule::ToneTranspose:
    case Rule::WaveTranspose:
        write_field(r, f, note_form(e, r) ? kNoteFormBase - position : kOffsetFormBase - position);
        break;
    case Rule::Toggle: write_field(r, f, read_field(r, f) != 0 ? 0 : 1); break;
    case Rule::Choice: write_field(r, f, e.value); break;
    case Rule::StepDown: write_field(r, f, std::max(0, read_field(r, f) - step)); break;
    // The sum is limited before it is stored, as a byte would wrap: 250 + 10 with a maximum of 255
    // gives 255, not 4.
    case Rule::StepUp: write_field(r, f, std::min(e.max, read_field(r, f) + step)); break;
    // The cast reads the byte as signed even if its field is declared unsigned: 0x85 is -123, and
    // a step of 10 stops at -128.
    case Rule::SignedStepDown: write_field(r, f, std::max(-128, static_cast<int8_t>(read_field(r, f)) - step)); break;
    case Rule::SignedStepUp: write_field(r, f, std::min(127, static_cast<int8_t>(read_field(r, f)) + step)); break;
    case Rule::ShapeDown:
        // Without the test, 0 would wrap to 255.
        if (r.wave_number > 0) r.wave_number = static_cast<uint8_t>(r.wave_number - 1);
        break;
    case Rule::ShapeUp:
        // A wave number already past the stop stays where it is; ShapeDown can still lower it.
        if (r.wave_number < (is_standard(r) ? kLastBuzzerShape : kLastEditedSynthWave))
            r.wave_number = static_cast<uint8_t>(r.wave_number + 1);
        break;
    case Rule::KeyLock:
        r.key_lock = r.key_lock ? 0 : 1;
        // The transposes restart from the slider's top (the lowest note) or
        // its middle (no offset).
        r.tone_transpose = r.key_lock ? 1 : 0;
        r.wave_transpose = r.key_lock && !is_standard(r) ? 1 : 0;
        break;
    case Rule::Type:
        r.inst_type = static_cast<uint8_t>(e.value);
        // The number means a buzzer shape or a synth wave depending on the type, so it is not
        // carried over. The new type must be stored before apply_type_rules, which reads it.
        r.wave_number = 0;
        apply_type_rules(r);
        break;
    case Rule::AmpCount: set_amp_count(r, position); break;
    case Rule::StepCount: set_step_count(r, c.step_table_mode, position); break;
    }
    return true;
}

int slider_max(const Edit& e, const InstrumentRecord& r)
{
    switch (e.rule) {
    case Rule::ToneTranspose:
    case Rule::WaveTranspose: return note_form(e, r) ? kNoteFormMax : kOffsetFormMax;
    case Rule::FromMax: return e.max;
    default: return 0;
    }
}

bool uses_note_form(const Edit& e, const InstrumentRecord& r) { return note_form(e, r); }

int shown_value(const Edit& e, const InstrumentRecord& r, StepTable step_table_mode)
{
    const Field f = field_of(e, step_table_mode);
    // Only the display is zeroed; the record keeps its value, which shows again once the buzzer is
    // off.
    const bool zeroed = e.applies == Applies::NoBuzzer && r.buzzer_on != 0;
    return zeroed || !f.valid() ? 0 : read_field(r, f);
}

// The inverse of apply_edit: with a maximum of 64, position 10 stores 54 and 54 shows at position
// 10. With the buzzer on, a FromMax slider covered by NoBuzzer therefore stands at its maximum.
int control_position(const Edit& e, const InstrumentRecord& r, StepTable step_table_mode)
{
    const bool zeroed = e.applies == Applies::NoBuzzer && r.buzzer_on != 0;
    const int value = shown_value(e, r, step_table_mode);
    switch (e.rule) {
    case Rule::FromMax: return e.max - value;
    case Rule::Centred: return static_cast<int8_t>(value) + 128;
    case Rule::ToneTranspose:
    case Rule::WaveTranspose: return transpose_position(e, r, value);
    case Rule::Toggle: return value != 0 ? 1 : 0;
    case Rule::Choice:
    case Rule::Type: return value == e.value ? 1 : 0;
    case Rule::KeyLock: return r.key_lock != 0 ? 1 : 0;
    // The count comes from the table and not from shown_value, so the buzzer case is handled here.
    case Rule::AmpCount: return zeroed ? 16 : amp_step_count(r);
    case Rule::StepCount: return step_count(r, step_table_mode);
    default: return value;
    }
}

// A full table has no marker and counts as 16.
int amp_step_count(const InstrumentRecord& r)
{
    for (int i = 0; i < kAmpSteps; ++i)
        if (r.amp_steps[i] == kAmpTableEnd) return i;
    return kAmpSteps;
}

int step_count(const InstrumentRecord& r, StepTable step_table_mode)
{
    const int8_t* table = step_table(r, step_table_mode);
    const int size = table_size(step_table_mode);
    for (int i = 0; i < size; ++i)
        if (table[i] == kTableEnd) return i;
    return size;
}

void set_amp_count(InstrumentRecord& r, int count)
{
    count = std::clamp(count, 1, kAmpSteps);
    // Must run before the new marker is placed, because it finds the old one by scanning. Going
    // from 4 to 8 steps zeroes slots 4 to 7 and puts the marker in slot 8.
    for (int i = amp_step_count(r); i < kAmpSteps; ++i) r.amp_steps[i] = 0;
    if (count < kAmpSteps) {
        r.amp_steps[count] = kAmpTableEnd;
        for (int i = count + 1; i < kAmpSteps; ++i) r.amp_steps[i] = 0;
    }
}

int set_step_count(InstrumentRecord& r, StepTable step_table_mode, int count)
{
    int8_t* table = step_table(r, step_table_mode);
    const int size = table_size(step_table_mode);
    const int old = step_count(r, step_table_mode);
    // When the table grows, a marker left here would still end it. Unlike the amplitude table,
    // steps beyond the marker survive: going from 8 to 4 and back to 8 restores slots 5 to 7,
    // while slot 4 returns as 0.
    if (old < size) table[old] = 0;
    count = std::clamp(count, 1, size);
    if (count < size) table[count] = kTableEnd;
    return count;
}

void apply_type_rules(InstrumentRecord& r)
{
    if (is_standard(r)) r.wave_finetune = 0;
    else r.buzzer_on = 0;
}

// The sum is an int, so 120 + 10 is limited to 127 instead of wrapping.
int8_t nudged_step(int8_t value, int delta)
{
    return static_cast<int8_t>(std::clamp(value + delta, -kStepLimit, kStepLimit));
}

int shape_level(WaveShape shape, int i, bool invert)
{
    // Wraps the position around the wave: 16 is 0 and -1 is 15.
    i &= kWaveLength - 1;
    int g = 0;
    switch (shape) {
    case WaveShape::Sinus: g = kSinus[i]; break;
    case WaveShape::Square: g = i < 8 ? 15 : 0; break;
    case WaveShape::Ramp: g = 15 - i; break;
    // Falls 15, 13, ... 1 over the first half, then rises 0, 2, ... 14.
    case WaveShape::Triangle: g = i < 8 ? 15 - 2 * i : 2 * (i - 8); break;
    }
    return invert ? 15 - g : g;
}

uint8_t merged_level(int g, int o)
{
    // (g - 7.5)(o - 7.5) / 7.5 + 7.5 = ((2g - 15)(2o - 15) + 225) / 30; the
    // product of two odd numbers is odd, so the numerator is even and never
    // falls on a half.
    const int numerator = (2 * g - 15) * (2 * o - 15) + 225;
    // Adding 15 before dividing by 30 rounds to nearest. The numerator lies in 0..450, so the
    // level stays in 0..15: levels 15 and 0 merge to 0, but 0 and 0 merge to 15.
    return static_cast<uint8_t>((numerator + 15) / 30);
}

void generate_wave(uint8_t (&wave)[kWaveLength], WaveShape shape, bool merge, bool invert)
{
    for (int i = 0; i < kWaveLength; ++i) {
        const int g = shape_level(shape, i, invert);
        wave[i] = merge ? merged_level(g, wave[i] & 15) : static_cast<uint8_t>(g);
    }
}

void rotate_wave(uint8_t (&wave)[kWaveLength], int direction)
{
    // The level pushed off one end comes back at the other; direction 0 leaves the wave alone.
    if (direction < 0) std::rotate(wave, wave + 1, wave + kWaveLength);
    else if (direction > 0) std::rotate(wave, wave + kWaveLength - 1, wave + kWaveLength);
}

bool draw_amp_step(InstrumentRecord& r, int column, int row)
{
    // Columns from the end marker on are refused, so drawing cannot overwrite it. The row itself
    // is stored: the top row gives 0, where draw_wave_level gives 15.
    if (column < 0 || column >= amp_step_count(r) || row < 0 || row > 15) return false;
    r.amp_steps[column] = static_cast<uint8_t>(row);
    return true;
}

void draw_wave_level(uint8_t (&wave)[kWaveLength], int column, int row, bool mirror_x, bool mirror_xy)
{
    if (column < 0 || column >= kWaveLength || row < 0 || row > 15) return;
    const uint8_t level = static_cast<uint8_t>(15 - row);
    wave[column] = level;
    if (mirror_x) wave[15 - column] = level;
    // Written last, so it wins when both mirrors are on. Column 3, row 2 sets wave[3] to 13 and
    // wave[12] to 2.
    if (mirror_xy) wave[15 - column] = static_cast<uint8_t>(row);
}

}  // namespace korvel::tracker
