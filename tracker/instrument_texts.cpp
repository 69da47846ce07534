// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/instrument_texts.h"

namespace korvel::tracker {

namespace {

// One entry per semitone from C, so an index modulo 12 picks the name and the division by 12 gives
// the octave.
constexpr const char* kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

}  // namespace

int list_tag(const InstrumentRecord& r)
{
    switch (r.inst_type) {
    // The buzzer flag counts for a standard instrument alone; the other types keep their own tag
    // even when it is set.
    case kInstStandard: return r.buzzer_on ? 1 : 0;
    case kInstSynth: return 2;
    default: return 3;
    }
}

std::string on_off_text(int value) { return value ? ": ON  " : ": OFF"; }

std::string signed_add_text(int value) { return " :" + std::to_string(value); }

std::string finetune_text(int value) { return std::to_string(-value); }

std::string transpose_text(uint8_t value, bool note_form)
{
    if (!note_form) return std::to_string(static_cast<int8_t>(value));
    // Adding 255 modulo 256 subtracts 1 within a byte: code 13 gives index 12 and reads "C-1",
    // code 97 gives 96 and reads "C-8".
    const int index = (value + 255) % 256;   // note code 1 is C of octave 0
    return kNoteNames[index % 12] + std::to_string(index / 12);
}

std::string step_text(uint8_t value)
{
    // 128 itself stays positive; 129 is the first byte shown as negative, "-127".
    return value > 128 ? "-" + std::to_string(256 - value) : std::to_string(value);
}

std::string wave_field_text(const InstrumentRecord& r)
{
    switch (r.inst_type) {
    case kInstStandard:
        // The bound check keeps other wave numbers out of the table: 4 reads "Shape 4".
        if (r.wave_number < labels::kBuzzerShapes.size()) return std::string(labels::kBuzzerShapes[r.wave_number]);
        return "Shape " + std::to_string(r.wave_number);
    case kInstSynth: return "Synth Wave Nr : " + std::to_string(r.wave_number);
    default: return "Samples Nr : " + std::to_string(r.wave_number);
    }
}

std::string pwm_text(const InstrumentRecord& r, int value)
{
    if (r.inst_type != kInstSynth) return std::string(labels::kPwmNotApplicable);
    return value == 0 ? ": OFF" : ": " + std::to_string(value);
}

}  // namespace korvel::tracker
