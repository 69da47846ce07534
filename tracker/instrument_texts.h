// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument view's texts: the fixed labels chosen by an instrument's
// type or a mode, and the value texts beside the controls. Every text is the
// program's own, trailing blanks included.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tracker/tables.h"

namespace korvel::tracker {

namespace labels {
// By inst_type 0, 1, 2 (standard, synth, sample).
inline constexpr std::array<std::string_view, 3> kInstType{"Standard          ", "Synth Sound      ",
                                                           "Sample Sound    "};
inline constexpr std::array<std::string_view, 3> kWaveField{"Buzzer Wave     ", "Synth Wave      ",
                                                            "Sampling Wave   "};
inline constexpr std::array<std::string_view, 3> kWaveTranspose{"Buzz.Trans", "Synt.Trans ", "Sam.Trans"};
inline constexpr std::array<std::string_view, 3> kWaveFinetune{"     N/A        ", "Synth Fine   ", "Sample Fine "};
inline constexpr std::array<std::string_view, 3> kRestart{"Buzz Restart", "Synth restart    ", "         N/A        "};
// The buzzer shapes, wave_number 0..3 of a standard instrument.
inline constexpr std::array<std::string_view, 4> kBuzzerShapes{"Sawtooth Down   ", "Triangle Down   ",
                                                               "Sawtooth Up     ", "Triangle Up     "};
// The 16-step graph's title by view (amplitude, synth wave) and the step
// editor's by table (vibrato, arpeggio).
inline constexpr std::array<std::string_view, 2> kGraphTitle{" Amp Modulation ", " Synth Wave "};
inline constexpr std::array<std::string_view, 2> kStepTitle{"      Vibrato   ", "    Arpeiggio  "};
inline constexpr std::array<std::string_view, 3> kNoiseBendMode{"Saw       ", "Saw Off  ", "Triangle "};
inline constexpr std::array<std::string_view, 4> kToneBendMode{"Saw          ", "Saw Off    ", "Triangle     ",
                                                               "Invert Saw "};
inline constexpr std::array<std::string_view, 2> kWay{"Down  ", "Up    "};
inline constexpr std::array<std::string_view, 3> kAddMode{"OFF  ", "Inc  ", "Dec  "};
// Tone bend's bound and amp sync, and the arpeggio's buzzer restart.
inline constexpr std::array<std::string_view, 2> kOffOn{"OFF  ", "ON   "};
// The instrument list's type tags.
inline constexpr std::array<std::string_view, 4> kListTags{" :Std ", " :Buzz", " :Synt", " :Samp"};

inline constexpr std::string_view kInstTypeLabel = "Inst Type : ";
inline constexpr std::string_view kBuzzer = "Buzzer ";
inline constexpr std::string_view kNotApplicable = ": N/A";
inline constexpr std::string_view kPwmNotApplicable = ": N/A ";
inline constexpr std::string_view kRestartBuzzerDecay = "Restart Buzzer Decay : ";
}  // namespace labels

// A label table's entry for `index`, clamped into the table.
template <std::size_t N>
std::string_view label(const std::array<std::string_view, N>& table, int index)
{
    return table[index < 0 ? 0 : index >= static_cast<int>(N) ? N - 1 : static_cast<std::size_t>(index)];
}

// The list's tag of an instrument: 0 standard, 1 standard with the buzzer,
// 2 synth, 3 sample (and any other type).
int list_tag(const InstrumentRecord& r);

// ": ON  " or ": OFF".
std::string on_off_text(int value);
// A signed change beside its -/+ pair: " :" and the value (" :-5").
std::string signed_add_text(int value);
// A finetune, negated: a larger period is a lower pitch (+5 reads "-5").
std::string finetune_text(int value);
// A transpose: a note name and octave ("C-0" .. "C-8") for an absolute note
// code 1..97, otherwise the signed offset.
std::string transpose_text(uint8_t value, bool note_form);
// A step of the vibrato or arpeggio table: bytes above 128 as "-" and their
// magnitude ("-10" for 0xF6), others as they are.
std::string step_text(uint8_t value);
// The wave field: the buzzer shape of a standard instrument, "Synth Wave
// Nr : " or "Samples Nr : " with the wave's number.
std::string wave_field_text(const InstrumentRecord& r);
// A pulse-width value: ": OFF" for 0, else ": " and the number; ": N/A "
// when the instrument is not a synth instrument.
std::string pwm_text(const InstrumentRecord& r, int value);

}  // namespace korvel::tracker
