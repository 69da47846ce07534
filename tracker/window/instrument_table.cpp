// The instrument panels' controls and labels as tables: one row per slider
// or button with the field it edits and its rule, and one row per fixed text.
#include <cstddef>

#include "tracker/window/instrument_panels.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
using R = tracker::Rule;
using A = tracker::Applies;
using V = ValueText;
using L = LabelKind;
using tracker::Edit;

// The field of an InstrumentRecord member, its width and sign from its type.
#define FIELD(member) tracker::field_at<decltype(InstrumentRecord::member)>(offsetof(InstrumentRecord, member))
// A byte the controls treat as signed though the record declares it unsigned.
#define SIGNED(member) tracker::signed_byte_at(offsetof(InstrumentRecord, member))

// Slider sizes.
constexpr int kVw = 14, kVh = 48;   // vertical
// Only the height is shared, because each row gives its own width: 174 for the amplitude step
// count, 96 for the sliders beside the step editor. Those four start at y 3, 16, 29 and 42, a
// pitch of 13, so a height of 12 leaves one unit between neighbours (3 + 12 = 15, the next starts
// at 16). A larger value makes them touch or overlap unless their y positions are spread out as
// well.
constexpr int kHh = 12;             // horizontal height
// Small buttons.
constexpr int kBw = 12, kBh = 12;

// A toggle: a latching button in a group of its own that can be let up.
constexpr Latch toggle(int group) { return {group, true}; }
// A radio button of a group.
constexpr Latch radio(int group) { return {group, false}; }

// The first braces describe the control, the second its edit, and the rest how and where its value
// is printed, with a Shown condition in a few rows. In a pair of step buttons only the plus row
// prints the value, and a radio group prints at most on its first button, so a value appears once.
// Latch group numbers start again in each panel, so a new button needs a number unused in its own
// panel. FromMax rows repeat the range's upper end in .max (15 with {0, 15}); change both
// together. Rows with an empty .field, such as KeyLock, rely on the rule alone.
const InstrumentControlRow kRows[] = {
    // ---- Main panel: the six sliders, values under them.
    {{K::VerticalSlider, "TrackBar5", "VexaPanel15", {16, 16, kVw, kVh}, {0, 15}},
     {.field = FIELD(inst_volume), .rule = R::FromMax, .max = 15, .applies = A::NoBuzzer}, V::Number, 14, 66},
    {{K::VerticalSlider, "TrackBar6", "VexaPanel15", {76, 16, kVw, kVh}, {0, 72}},
     {.field = FIELD(tone_transpose), .rule = R::ToneTranspose}, V::Transpose, 74, 66},
    {{K::VerticalSlider, "TrackBar10", "VexaPanel15", {132, 16, kVw, kVh}, {0, 255}},
     {.field = FIELD(tone_finetune), .rule = R::Centred}, V::Finetune, 130, 66},
    {{K::VerticalSlider, "TrackBar7", "VexaPanel15", {196, 16, kVw, kVh}, {0, 31}},
     {.field = FIELD(noise_freq), .rule = R::FromMax, .max = 31}, V::Number, 194, 66},
    {{K::VerticalSlider, "TrackBar8", "VexaPanel15", {250, 16, kVw, kVh}, {0, 72}},
     {.field = FIELD(wave_transpose), .rule = R::WaveTranspose}, V::Transpose, 248, 66},
    {{K::VerticalSlider, "TrackBar9", "VexaPanel15", {306, 16, kVw, kVh}, {0, 255}},
     {.field = FIELD(wave_finetune), .rule = R::Centred, .applies = A::NotStandard}, V::Finetune, 304, 66},
    // Tone, noise and their delays.
    {{K::LatchButton, "SpeedButton28", "VexaPanel15", {4, 84, kBw, kBh}, {}, nullptr, "Tone on", Glyph::None,
      toggle(1)},
     {.field = FIELD(tone_on), .rule = R::Toggle}, V::OnOff, 46, 83},
    {{K::LatchButton, "SpeedButton29", "VexaPanel15", {84, 84, kBw, kBh}, {}, nullptr, "Tone after the delay",
      Glyph::None, toggle(2)},
     {.field = FIELD(tone_after_delay), .rule = R::Toggle}, V::OnOff, 126, 83},
    {{K::Button, "SpeedButton30", "VexaPanel15", {164, 84, kBw, kBh}, {}, "-", "Tone delay (Ctrl: by 10)"},
     {.field = FIELD(tone_delay), .rule = R::StepDown}},
    {{K::Button, "SpeedButton31", "VexaPanel15", {177, 84, kBw, kBh}, {}, "+", "Tone delay (Ctrl: by 10)"},
     {.field = FIELD(tone_delay), .rule = R::StepUp, .max = 255}, V::Number, 192, 83},
    {{K::LatchButton, "SpeedButton32", "VexaPanel15", {4, 100, kBw, kBh}, {}, nullptr, "Noise on", Glyph::None,
      toggle(3)},
     {.field = FIELD(noise_on), .rule = R::Toggle}, V::OnOff, 46, 99},
    {{K::LatchButton, "SpeedButton33", "VexaPanel15", {84, 100, kBw, kBh}, {}, nullptr, "Noise after the delay",
      Glyph::None, toggle(4)},
     {.field = FIELD(noise_after_delay), .rule = R::Toggle}, V::OnOff, 126, 99},
    {{K::Button, "SpeedButton34", "VexaPanel15", {164, 100, kBw, kBh}, {}, "-", "Noise delay (Ctrl: by 10)"},
     {.field = FIELD(noise_delay), .rule = R::StepDown}},
    {{K::Button, "SpeedButton35", "VexaPanel15", {177, 100, kBw, kBh}, {}, "+", "Noise delay (Ctrl: by 10)"},
     {.field = FIELD(noise_delay), .rule = R::StepUp, .max = 255}, V::Number, 192, 99},
    // Key lock and the restarts.
    {{K::LatchButton, "SpeedButton39", "VexaPanel15", {232, 84, kBw, kBh}, {}, nullptr,
      "Transposes as fixed notes", Glyph::None, toggle(5)},
     {.field = {}, .rule = R::KeyLock}, V::OnOff, 310, 83},
    {{K::LatchButton, "SpeedButton14", "VexaPanel15", {232, 100, kBw, kBh}, {}, nullptr, "Tone restart",
      Glyph::None, toggle(6)},
     {.field = FIELD(tone_restart), .rule = R::Toggle}, V::OnOff, 318, 99},
    {{K::LatchButton, "SpeedButton2", "VexaPanel15", {232, 132, kBw, kBh}, {}, nullptr, "Wave restart",
      Glyph::None, toggle(7)},
     {.field = FIELD(wave_restart), .rule = R::Toggle}, V::OnOff, 318, 131},
    // Buzzer, its length and the wave.
    {{K::LatchButton, "SpeedButton38", "VexaPanel15", {4, 116, kBw, kBh}, {}, nullptr, "Buzzer", Glyph::None,
      toggle(8)},
     {.field = FIELD(buzzer_on), .rule = R::Toggle, .applies = A::Standard}, V::Buzzer, 52, 115},
    {{K::Button, "SpeedButton40", "VexaPanel15", {84, 116, kBw, kBh}, {}, "-", "Buzzer length (Ctrl: by 10)"},
     {.field = FIELD(buzzer_length), .rule = R::StepDown, .applies = A::Standard}},
    {{K::Button, "SpeedButton41", "VexaPanel15", {97, 116, kBw, kBh}, {}, "+", "Buzzer length (Ctrl: by 10)"},
     {.field = FIELD(buzzer_length), .rule = R::StepUp, .max = 255, .applies = A::Standard}, V::Number, 112,
     115},
    {{K::Button, "SpeedButton42", "VexaPanel15", {222, 116, kBw, kBh}, {}, "-", "Previous wave"},
     {.field = FIELD(wave_number), .rule = R::ShapeDown}},
    {{K::Button, "SpeedButton43", "VexaPanel15", {235, 116, kBw, kBh}, {}, "+", "Next wave"},
     {.field = FIELD(wave_number), .rule = R::ShapeUp}, V::WaveField, 250, 115},
    // Pulse width.
    {{K::Button, "SpeedButton107", "VexaPanel15", {4, 132, kBw, kBh}, {}, "-", "Pulse-width wave (Ctrl: by 10)"},
     {.field = FIELD(pwm_wave), .rule = R::StepDown, .applies = A::Synth}},
    {{K::Button, "SpeedButton108", "VexaPanel15", {17, 132, kBw, kBh}, {}, "+", "Pulse-width wave (Ctrl: by 10)"},
     {.field = FIELD(pwm_wave), .rule = R::StepUp, .max = 56, .applies = A::Synth}, V::Pwm, 56, 131},
    {{K::Button, "SpeedButton109", "VexaPanel15", {100, 132, kBw, kBh}, {}, "-", "Pulse-width speed (Ctrl: by 10)"},
     {.field = FIELD(pwm_speed), .rule = R::StepDown, .applies = A::Synth}},
    {{K::Button, "SpeedButton110", "VexaPanel15", {113, 132, kBw, kBh}, {}, "+", "Pulse-width speed (Ctrl: by 10)"},
     {.field = FIELD(pwm_speed), .rule = R::StepUp, .max = 99, .applies = A::Synth}, V::Pwm, 176, 131},

    // ---- Instrument type.
    {{K::LatchButton, "SpeedButton52", "Panel24", {134, 4, kBw, kBh}, {}, nullptr, "Standard", Glyph::None,
      radio(1)},
     {.field = FIELD(inst_type), .rule = R::Type, .value = kInstStandard}},
    {{K::LatchButton, "SpeedButton53", "Panel24", {148, 4, kBw, kBh}, {}, nullptr, "Synth sound", Glyph::None,
      radio(1)},
     {.field = FIELD(inst_type), .rule = R::Type, .value = kInstSynth}},
    {{K::LatchButton, "SpeedButton54", "Panel24", {162, 4, kBw, kBh}, {}, nullptr, "Sample sound", Glyph::None,
      radio(1)},
     {.field = FIELD(inst_type), .rule = R::Type, .value = kInstSample}},

    // ---- Envelope: sliders under the graph, values under them.
    {{K::VerticalSlider, "slidebar7", "VexaPanel13", {12, 92, kVw, kVh}, {0, 255}},
     {.field = FIELD(start_volume), .rule = R::FromMax, .max = 255, .applies = A::NoBuzzer}, V::Number, 15, 144},
    {{K::VerticalSlider, "TrackBar1", "VexaPanel13", {39, 92, kVw, kVh}, {0, 40}},
     {.field = FIELD(attack), .rule = R::Position, .applies = A::NoBuzzer}, V::Number, 42, 144},
    {{K::VerticalSlider, "TrackBar2", "VexaPanel13", {68, 92, kVw, kVh}, {0, 40}},
     {.field = FIELD(decay), .rule = R::Position, .applies = A::NoBuzzer}, V::Number, 71, 144},
    {{K::VerticalSlider, "TrackBar3", "VexaPanel13", {100, 92, kVw, kVh}, {0, 255}},
     {.field = FIELD(sustain), .rule = R::FromMax, .max = 255, .applies = A::NoBuzzer}, V::Number, 103, 144},
    {{K::VerticalSlider, "TrackBar4", "VexaPanel13", {133, 92, kVw, kVh}, {0, 40}},
     {.field = FIELD(release), .rule = R::Position, .applies = A::NoBuzzer}, V::Number, 136, 144},
    {{K::LatchButton, "SpeedButton27", "VexaPanel13", {156, 96, 20, 14}, {}, "S.H", "Sustain hold", Glyph::None,
      toggle(1)},
     {.field = FIELD(sustain_hold), .rule = R::Toggle, .applies = A::NoBuzzer}},

    // ---- Amplitude modulation: the step count under the graph, three
    // sliders and the speed changes.
    {{K::HorizontalSlider, "TrackBar11", "VexaPanel12", {1, 72, 174, kHh}, {1, 16}},
     {.field = {}, .rule = R::AmpCount, .applies = A::NoBuzzer}, V::None, 0, 0, Shown::AmpEnabled},
    {{K::VerticalSlider, "TrackBar12", "VexaPanel12", {8, 100, kVw, kVh}, {0, 255}},
     {.field = FIELD(amp_delay), .rule = R::Position, .applies = A::NoBuzzer}, V::Number, 4, 148, Shown::AmpView},
    {{K::VerticalSlider, "TrackBar13", "VexaPanel12", {36, 100, kVw, kVh}, {0, 2000}},
     {.field = FIELD(amp_times), .rule = R::Position, .applies = A::NoBuzzer}, V::Number, 32, 148,
     Shown::AmpView},
    {{K::VerticalSlider, "TrackBar14", "VexaPanel12", {64, 100, kVw, kVh}, {0, 128}},
     {.field = FIELD(amp_speed), .rule = R::Position, .applies = A::NoBuzzer}, V::Number, 62, 148,
     Shown::AmpView},
    {{K::Button, "SpeedButton44", "VexaPanel19", {34, 15, kBw, kBh}, {}, "-"},
     {.field = FIELD(amp_speed_delay), .rule = R::StepDown, .applies = A::NoBuzzer}},
    {{K::Button, "SpeedButton45", "VexaPanel19", {47, 15, kBw, kBh}, {}, "+"},
     {.field = FIELD(amp_speed_delay), .rule = R::StepUp, .max = 255, .applies = A::NoBuzzer}, V::Number, 61, 14},
    {{K::Button, "SpeedButton46", "VexaPanel19", {34, 29, kBw, kBh}, {}, "-"},
     {.field = FIELD(amp_speed_changes), .rule = R::StepDown, .applies = A::NoBuzzer}},
    {{K::Button, "SpeedButton47", "VexaPanel19", {47, 29, kBw, kBh}, {}, "+"},
     {.field = FIELD(amp_speed_changes), .rule = R::StepUp, .max = 255, .applies = A::NoBuzzer}, V::Number, 61,
     28},
    {{K::Button, "SpeedButton48", "VexaPanel19", {34, 43, kBw, kBh}, {}, "-"},
     {.field = FIELD(amp_speed_interval), .rule = R::StepDown, .applies = A::NoBuzzer}},
    {{K::Button, "SpeedButton49", "VexaPanel19", {47, 43, kBw, kBh}, {}, "+"},
     {.field = FIELD(amp_speed_interval), .rule = R::StepUp, .max = 127, .applies = A::NoBuzzer}, V::Number, 61,
     42},
    {{K::Button, "SpeedButton50", "VexaPanel19", {34, 57, kBw, kBh}, {}, "-"},
     {.field = FIELD(amp_speed_add), .rule = R::SignedStepDown, .applies = A::NoBuzzer}},
    {{K::Button, "SpeedButton51", "VexaPanel19", {47, 57, kBw, kBh}, {}, "+"},
     {.field = FIELD(amp_speed_add), .rule = R::SignedStepUp, .applies = A::NoBuzzer}, V::Signed, 59, 56},

    // ---- Step editor side panels: the arpeggio's field, or its vibrato
    // twin while the vibrato table shows.
    {{K::HorizontalSlider, "TrackBar32", "VexaPanel28", {40, 3, 96, kHh}, {0, 255}},
     {.field = FIELD(arp_delay), .rule = R::Position, .vibrato = FIELD(vib_delay)}, V::Number, 142, 2},
    {{K::HorizontalSlider, "TrackBar33", "VexaPanel28", {40, 16, 96, kHh}, {0, 2000}},
     {.field = FIELD(arp_times), .rule = R::Position, .vibrato = FIELD(vib_times)}, V::Number, 142, 15},
    {{K::HorizontalSlider, "TrackBar34", "VexaPanel28", {40, 29, 96, kHh}, {0, 128}},
     {.field = FIELD(arp_speed), .rule = R::Position, .vibrato = FIELD(vib_speed)}, V::Number, 142, 28},
    {{K::HorizontalSlider, "TrackBar35", "VexaPanel28", {40, 42, 96, kHh}, {1, 16}},
     {.field = {}, .rule = R::StepCount}},
    {{K::LatchButton, "SpeedButton25", "VexaPanel28", {4, 57, kBw, kBh}, {}, nullptr, "Restart the buzzer's decay",
      Glyph::None, toggle(1)},
     {.field = FIELD(arp_buzzer_retrigger), .rule = R::Toggle, .applies = A::Arpeggio}, V::OffOnName, 130, 56,
     Shown::Arpeggio},
    {{K::Button, "SpeedButton36", "VexaPanel29", {60, 15, kBw, kBh}, {}, "-"},
     {.field = FIELD(arp_speed_delay), .rule = R::StepDown, .vibrato = FIELD(vib_speed_delay)}},
    {{K::Button, "SpeedButton37", "VexaPanel29", {73, 15, kBw, kBh}, {}, "+"},
     {.field = FIELD(arp_speed_delay), .rule = R::StepUp, .max = 255, .vibrato = FIELD(vib_speed_delay)},
     V::Number, 90, 14},
    {{K::Button, "SpeedButton55", "VexaPanel29", {60, 29, kBw, kBh}, {}, "-"},
     {.field = FIELD(arp_speed_changes), .rule = R::StepDown, .vibrato = FIELD(vib_speed_changes)}},
    {{K::Button, "SpeedButton56", "VexaPanel29", {73, 29, kBw, kBh}, {}, "+"},
     {.field = FIELD(arp_speed_changes), .rule = R::StepUp, .max = 255, .vibrato = FIELD(vib_speed_changes)},
     V::Number, 90, 28},
    {{K::Button, "SpeedButton59", "VexaPanel29", {60, 43, kBw, kBh}, {}, "-"},
     {.field = FIELD(arp_speed_interval), .rule = R::StepDown, .vibrato = FIELD(vib_speed_interval)}},
    {{K::Button, "SpeedButton60", "VexaPanel29", {73, 43, kBw, kBh}, {}, "+"},
     {.field = FIELD(arp_speed_interval), .rule = R::StepUp, .max = 127, .vibrato = FIELD(vib_speed_interval)},
     V::Number, 90, 42},
    {{K::Button, "SpeedButton61", "VexaPanel29", {60, 57, kBw, kBh}, {}, "-"},
     {.field = FIELD(arp_speed_add), .rule = R::SignedStepDown, .vibrato = FIELD(vib_speed_add)}},
    {{K::Button, "SpeedButton62", "VexaPanel29", {73, 57, kBw, kBh}, {}, "+"},
     {.field = FIELD(arp_speed_add), .rule = R::SignedStepUp, .vibrato = FIELD(vib_speed_add)}, V::Signed, 88, 56},

    // ---- Noise bend.
    {{K::VerticalSlider, "TrackBar15", "VexaPanel9", {14, 16, kVw, kVh}, {0, 255}},
     {.field = FIELD(noise_bend_delay), .rule = R::Position}, V::Number, 12, 66},
    {{K::VerticalSlider, "TrackBar16", "VexaPanel9", {54, 16, kVw, kVh}, {0, 2000}},
     {.field = FIELD(noise_bend_times), .rule = R::Position}, V::Number, 50, 66},
    {{K::VerticalSlider, "TrackBar17", "VexaPanel9", {94, 16, kVw, kVh}, {0, 32}},
     {.field = FIELD(noise_bend_rate), .rule = R::Position}, V::Number, 92, 66},
    {{K::VerticalSlider, "TrackBar18", "VexaPanel9", {134, 16, kVw, kVh}, {0, 128}},
     {.field = FIELD(noise_bend_speed), .rule = R::Position}, V::Number, 132, 66},
    {{K::VerticalSlider, "TrackBar19", "VexaPanel9", {174, 16, kVw, kVh}, {0, 31}},
     {.field = FIELD(noise_bend_depth), .rule = R::Position}, V::Number, 172, 66},
    {{K::LatchButton, "SpeedButton67", "VexaPanel9", {44, 84, kBw, kBh}, {}, nullptr, "Saw", Glyph::None, radio(1)},
     {.field = FIELD(noise_bend_mode), .rule = R::Choice, .value = 0}, V::NoiseMode, 90, 83},
    {{K::LatchButton, "SpeedButton68", "VexaPanel9", {58, 84, kBw, kBh}, {}, nullptr, "Saw off", Glyph::None,
      radio(1)},
     {.field = FIELD(noise_bend_mode), .rule = R::Choice, .value = 1}},
    {{K::LatchButton, "SpeedButton69", "VexaPanel9", {72, 84, kBw, kBh}, {}, nullptr, "Triangle", Glyph::None,
      radio(1)},
     {.field = FIELD(noise_bend_mode), .rule = R::Choice, .value = 2}},
    {{K::LatchButton, "SpeedButton63", "VexaPanel9", {44, 99, kBw, kBh}, {}, nullptr, "Down", Glyph::None, radio(2)},
     {.field = FIELD(noise_bend_way), .rule = R::Choice, .value = 0}, V::Way, 90, 98},
    {{K::LatchButton, "SpeedButton64", "VexaPanel9", {58, 99, kBw, kBh}, {}, nullptr, "Up", Glyph::None, radio(2)},
     {.field = FIELD(noise_bend_way), .rule = R::Choice, .value = 1}},
    {{K::Button, "SpeedButton70", "VexaPanel9", {74, 114, kBw, kBh}, {}, "-"},
     {.field = SIGNED(noise_bend_add), .rule = R::SignedStepDown}},
    {{K::Button, "SpeedButton71", "VexaPanel9", {87, 114, kBw, kBh}, {}, "+"},
     {.field = SIGNED(noise_bend_add), .rule = R::SignedStepUp}, V::Signed, 100, 113},

    // ---- Tone bend.
    {{K::VerticalSlider, "TrackBar20", "VexaPanel33", {14, 16, kVw, kVh}, {0, 255}},
     {.field = FIELD(tone_bend_delay), .rule = R::Position}, V::Number, 12, 66},
    {{K::VerticalSlider, "TrackBar21", "VexaPanel33", {54, 16, kVw, kVh}, {0, 2000}},
     {.field = FIELD(tone_bend_times), .rule = R::Position}, V::Number, 50, 66},
    {{K::VerticalSlider, "TrackBar22", "VexaPanel33", {94, 16, kVw, kVh}, {0, 255}},
     {.field = FIELD(tone_bend_rate), .rule = R::Position}, V::Number, 92, 66},
    {{K::VerticalSlider, "TrackBar23", "VexaPanel33", {134, 16, kVw, kVh}, {0, 128}},
     {.field = FIELD(tone_bend_speed), .rule = R::Position}, V::Number, 132, 66},
    {{K::VerticalSlider, "TrackBar24", "VexaPanel33", {174, 16, kVw, kVh}, {0, 4095}},
     {.field = FIELD(tone_bend_depth), .rule = R::Position}, V::Number, 170, 66},
    {{K::VerticalSlider, "TrackBar25", "VexaPanel33", {216, 16, kVw, kVh}, {0, 255}},
     {.field = FIELD(tone_bend_repeat_delay), .rule = R::Position}, V::Number, 214, 66},
    {{K::VerticalSlider, "TrackBar26", "VexaPanel33", {260, 16, kVw, kVh}, {0, 255}},
     {.field = FIELD(tone_bend_add), .rule = R::Position}, V::Number, 258, 66},
    {{K::LatchButton, "SpeedButton72", "VexaPanel33", {44, 84, kBw, kBh}, {}, nullptr, "Saw", Glyph::None,
      radio(1)},
     {.field = FIELD(tone_bend_mode), .rule = R::Choice, .value = 0}, V::ToneMode, 104, 83},
    {{K::LatchButton, "SpeedButton73", "VexaPanel33", {58, 84, kBw, kBh}, {}, nullptr, "Saw off", Glyph::None,
      radio(1)},
     {.field = FIELD(tone_bend_mode), .rule = R::Choice, .value = 1}},
    {{K::LatchButton, "SpeedButton74", "VexaPanel33", {72, 84, kBw, kBh}, {}, nullptr, "Triangle", Glyph::None,
      radio(1)},
     {.field = FIELD(tone_bend_mode), .rule = R::Choice, .value = 2}},
    {{K::LatchButton, "SpeedButton75", "VexaPanel33", {86, 84, kBw, kBh}, {}, nullptr, "Invert saw", Glyph::None,
      radio(1)},
     {.field = FIELD(tone_bend_mode), .rule = R::Choice, .value = 3}},
    {{K::LatchButton, "SpeedButton76", "VexaPanel33", {210, 84, kBw, kBh}, {}, nullptr, "Down", Glyph::None,
      radio(2)},
     {.field = FIELD(tone_bend_way), .rule = R::Choice, .value = 0}, V::Way, 242, 83},
    {{K::LatchButton, "SpeedButton77", "VexaPanel33", {224, 84, kBw, kBh}, {}, nullptr, "Up", Glyph::None, radio(2)},
     {.field = FIELD(tone_bend_way), .rule = R::Choice, .value = 1}},
    {{K::LatchButton, "SpeedButton78", "VexaPanel33", {50, 99, kBw, kBh}, {}, nullptr, "Bound", Glyph::None,
      toggle(3)},
     {.field = FIELD(tone_bend_bound), .rule = R::Toggle}, V::OffOnName, 66, 98},
    {{K::LatchButton, "SpeedButton79", "VexaPanel33", {190, 99, kBw, kBh}, {}, nullptr, "Amplitude sync",
      Glyph::None, toggle(4)},
     {.field = FIELD(tone_bend_amp_sync), .rule = R::Toggle}, V::OffOnName, 206, 98},
    {{K::LatchButton, "SpeedButton80", "VexaPanel33", {66, 114, kBw, kBh}, {}, nullptr, "Off", Glyph::None,
      radio(5)},
     {.field = FIELD(tone_bend_add_mode), .rule = R::Choice, .value = 0}, V::AddMode, 112, 113},
    {{K::LatchButton, "SpeedButton81", "VexaPanel33", {80, 114, kBw, kBh}, {}, nullptr, "Increase", Glyph::None,
      radio(5)},
     {.field = FIELD(tone_bend_add_mode), .rule = R::Choice, .value = 1}},
    {{K::LatchButton, "SpeedButton82", "VexaPanel33", {94, 114, kBw, kBh}, {}, nullptr, "Decrease", Glyph::None,
      radio(5)},
     {.field = FIELD(tone_bend_add_mode), .rule = R::Choice, .value = 2}},
    // The modifiers in "Add To".
    {{K::Button, "SpeedButton83", "VexaPanel35", {78, 15, kBw, kBh}, {}, "-"},
     {.field = FIELD(tb_rdelay_mod_delay), .rule = R::StepDown}},
    {{K::Button, "SpeedButton84", "VexaPanel35", {90, 15, kBw, kBh}, {}, "+"},
     {.field = FIELD(tb_rdelay_mod_delay), .rule = R::StepUp, .max = 127}, V::Number, 104, 14},
    {{K::Button, "SpeedButton85", "VexaPanel35", {78, 29, kBw, kBh}, {}, "-"},
     {.field = FIELD(tb_rdelay_mod_add), .rule = R::SignedStepDown}},
    {{K::Button, "SpeedButton86", "VexaPanel35", {90, 29, kBw, kBh}, {}, "+"},
     {.field = FIELD(tb_rdelay_mod_add), .rule = R::SignedStepUp}, V::Signed, 102, 28},
    {{K::Button, "SpeedButton87", "VexaPanel35", {78, 43, kBw, kBh}, {}, "-"},
     {.field = FIELD(tb_depth_mod_delay), .rule = R::StepDown}},
    {{K::Button, "SpeedButton88", "VexaPanel35", {90, 43, kBw, kBh}, {}, "+"},
     {.field = FIELD(tb_depth_mod_delay), .rule = R::StepUp, .max = 127}, V::Number, 104, 42},
    {{K::Button, "SpeedButton89", "VexaPanel35", {78, 57, kBw, kBh}, {}, "-"},
     {.field = FIELD(tb_depth_mod_add), .rule = R::SignedStepDown}},
    {{K::Button, "SpeedButton90", "VexaPanel35", {90, 57, kBw, kBh}, {}, "+"},
     {.field = FIELD(tb_depth_mod_add), .rule = R::SignedStepUp}, V::Signed, 102, 56},
    {{K::Button, "SpeedButton91", "VexaPanel35", {78, 71, kBw, kBh}, {}, "-"},
     {.field = FIELD(tb_rate_mod_delay), .rule = R::StepDown}},
    {{K::Button, "SpeedButton92", "VexaPanel35", {90, 71, kBw, kBh}, {}, "+"},
     {.field = FIELD(tb_rate_mod_delay), .rule = R::StepUp, .max = 127}, V::Number, 104, 70},
    {{K::Button, "SpeedButton93", "VexaPanel35", {78, 85, kBw, kBh}, {}, "-"},
     {.field = FIELD(tb_rate_mod_add), .rule = R::SignedStepDown}},
    {{K::Button, "SpeedButton94", "VexaPanel35", {90, 85, kBw, kBh}, {}, "+"},
     {.field = FIELD(tb_rate_mod_add), .rule = R::SignedStepUp}, V::Signed, 102, 84},
    {{K::Button, "SpeedButton95", "VexaPanel35", {78, 99, kBw, kBh}, {}, "-"},
     {.field = FIELD(tb_add_mod_delay), .rule = R::StepDown}},
    {{K::Button, "SpeedButton96", "VexaPanel35", {90, 99, kBw, kBh}, {}, "+"},
     {.field = FIELD(tb_add_mod_delay), .rule = R::StepUp, .max = 127}, V::Number, 104, 98},
    {{K::Button, "SpeedButton97", "VexaPanel35", {78, 113, kBw, kBh}, {}, "-"},
     {.field = FIELD(tb_add_mod_add), .rule = R::SignedStepDown}},
    {{K::Button, "SpeedButton98", "VexaPanel35", {90, 113, kBw, kBh}, {}, "+"},
     {.field = FIELD(tb_add_mod_add), .rule = R::SignedStepUp}, V::Signed, 102, 112},
};

#undef FIELD
#undef SIGNED

// A row is a panel, a position, a text and optionally a kind. Where the text is nullptr a kind is
// given, so a row must have at least one of the two. Spaces inside a text are layout: "St Vol
// Attack Decay Sustain Release" is one string standing over five sliders, so editing a word shifts
// the captions after it. Captions beside a latch button follow its rectangle: the button for
// "Tone" is at 4, 84 and 12 wide, so the label starts at 4 + 12 + 2 = 18 and one unit higher, at
// 83. Move a control and its label together, as nothing else links them.
const PanelLabel kLabels[] = {
    {"VexaPanel15", 4, 2, "Inst Volume  T.Trans   T.Finetune    NoiseFreq    "},
    {"VexaPanel15", 236, 2, nullptr, L::WaveTranspose},
    {"VexaPanel15", 291, 2, nullptr, L::WaveFinetune},
    {"VexaPanel15", 18, 83, "Tone"},
    {"VexaPanel15", 98, 83, "T.Aft"},
    {"VexaPanel15", 18, 99, "Noise"},
    {"VexaPanel15", 98, 99, "N.Aft"},
    {"VexaPanel15", 246, 83, "Key Lock"},
    {"VexaPanel15", 246, 99, "Tone Restart"},
    {"VexaPanel15", 246, 131, nullptr, L::Restart},
    {"VexaPanel15", 18, 115, "Buzzer ", L::TypeDimmed},
    {"VexaPanel15", 148, 115, nullptr, L::WaveField},
    {"VexaPanel15", 32, 131, "Pwm"},
    {"VexaPanel15", 128, 131, "Pwm Spd"},
    {"Panel24", 8, 2, "Inst Type : "},
    {"Panel24", 70, 2, nullptr, L::InstType},
    {"VexaPanel13", 4, 78, "St Vol  Attack Decay Sustain Release", L::NoBuzzer},
    {"VexaPanel12", 4, 86, " Del  Times Speed", L::AmpView},
    {"VexaPanel19", 2, 0, "Add To Speed"},
    {"VexaPanel19", 2, 14, "Delay"},
    {"VexaPanel19", 2, 28, "Times"},
    {"VexaPanel19", 2, 42, "Speed"},
    {"VexaPanel19", 2, 56, "Rate "},
    {"VexaPanel28", 4, 2, "Delay"},
    {"VexaPanel28", 4, 15, "Times"},
    {"VexaPanel28", 4, 28, "Speed"},
    {"VexaPanel28", 4, 41, "Steps"},
    {"VexaPanel28", 18, 56, "Restart Buzzer Decay : ", L::Arpeggio},
    {"VexaPanel29", 4, 0, "Add To Speed"},
    {"VexaPanel29", 4, 14, "Delay"},
    {"VexaPanel29", 4, 28, "Times"},
    {"VexaPanel29", 4, 42, "Speed"},
    {"VexaPanel29", 4, 56, "Rate "},
    {"VexaPanel9", 2, 2, "   Delay    Times      Rate      Speed    Depth"},
    {"VexaPanel9", 4, 83, "Mode"},
    {"VexaPanel9", 4, 98, "Way  :"},
    {"VexaPanel9", 4, 113, "Add2 Freq  :"},
    {"VexaPanel33", 2, 2, "   Delay    Times      Rate      Speed    Depth    R Delay  Add2Freq"},
    {"VexaPanel33", 4, 83, "Mode"},
    {"VexaPanel33", 170, 83, "Way  :"},
    {"VexaPanel33", 4, 98, "Bound : "},
    {"VexaPanel33", 120, 98, "Amp Sync : "},
    {"VexaPanel33", 4, 113, "Add2freq : "},
    {"VexaPanel35", 44, 0, "Add To"},
    {"VexaPanel35", 2, 14, "R Delay"},
    {"VexaPanel35", 42, 14, ": Delay"},
    {"VexaPanel35", 42, 28, ": Rate"},
    {"VexaPanel35", 2, 42, "Depth"},
    {"VexaPanel35", 42, 42, ": Delay"},
    {"VexaPanel35", 42, 56, ": Rate"},
    {"VexaPanel35", 2, 70, "Rate"},
    {"VexaPanel35", 42, 70, ": Delay"},
    {"VexaPanel35", 42, 84, ": Rate"},
    {"VexaPanel35", 2, 98, "Add2freq"},
    {"VexaPanel35", 42, 98, ": Delay"},
    {"VexaPanel35", 42, 112, ": Rate"},
};

}  // namespace

namespace {

// Pairs a slider's layout name with a readable one. Both members are plain pointers that own
// nothing, so an entry has to be filled from string literals or other text that lives as long as
// the program; a pointer to a temporary string would dangle as soon as the table was built.
struct SliderName {
    // The search key, spelled exactly as the layout name in the slider's row in kRows, including
    // upper and lower case. It must not be null, since the lookup turns it into a string view and
    // reads it up to its terminating zero.
    const char* layout;
    // Handed to the caller as it stands, without a copy, so the text has to stay valid after the
    // lookup returns.
    const char* name;
};

// The lookup takes the first match, so the order of entries is free as long as each layout name
// occurs once; a second entry for the same name would never be reached. The table is separate from
// kRows and the two meet only through the layout name, so a slider renamed there has to be renamed
// here too, and the compiler will not notice a mismatch. TrackBar32 to TrackBar34 are called
// "Table" because the same sliders edit an arpeggio field or its vibrato twin, and a name that
// mentioned only one would be wrong for the other.
const SliderName kSliderNames[] = {
    {"TrackBar5", "Instrument Volume"},  {"TrackBar6", "Tone Transpose"},
    {"TrackBar10", "Tone Finetune"},      {"TrackBar7", "Noise Frequency"},
    {"TrackBar8", "Buzzer/Wave Transpose"}, {"TrackBar9", "Wave Finetune"},
    {"TrackBar1", "Start Volume"},        {"TrackBar2", "Attack"},
    {"TrackBar3", "Decay"},               {"TrackBar4", "Sustain"},
    {"TrackBar11", "Release"},            {"TrackBar12", "Amplitude Steps"},
    {"TrackBar13", "Amplitude Delay"},    {"TrackBar14", "Amplitude Times"},
    {"TrackBar32", "Table Delay"},        {"TrackBar33", "Table Times"},
    {"TrackBar34", "Table Speed"},        {"TrackBar35", "Table Steps"},
    {"TrackBar15", "Noise Bend Delay"},   {"TrackBar16", "Noise Bend Times"},
    {"TrackBar17", "Noise Bend Rate"},    {"TrackBar18", "Noise Bend Speed"},
    {"TrackBar19", "Noise Bend Depth"},   {"TrackBar20", "Tone Bend Delay"},
    {"TrackBar21", "Tone Bend Times"},    {"TrackBar22", "Tone Bend Rate"},
    {"TrackBar23", "Tone Bend Speed"},    {"TrackBar24", "Tone Bend Depth"},
    {"TrackBar25", "Tone Bend Repeat Delay"}, {"TrackBar26", "Tone Bend Add"},
};

}  // namespace

// Finds the readable name by walking kSliderNames from the start, which is cheap for a table of
// this size and needs no sorting. "TrackBar24" gives "Tone Bend Depth", while a button name such
// as "SpeedButton28" matches no entry and reaches the final return. The argument is only read
// during the call, so it may view a temporary and need not end in a zero. The result points to a
// string literal: the caller must not free it and may keep it for as long as the program runs.
const char* instrument_slider_name(std::string_view layout_name)
{
    // The comparison covers the whole text, not the pointer or a prefix. "TrackBar1" therefore
    // does not stop at the earlier entry "TrackBar10", and a name built at run time matches as
    // well as a literal does. Replacing this with a comparison of two const char pointers would
    // test addresses and break both.
    for (const SliderName& s : kSliderNames)
        if (layout_name == s.layout) return s.name;
    // An unlisted name ends here with a literal rather than a null pointer, so a caller can build
    // a string from the result without a null check. Keep it non-null if the lookup changes.
    return "";
}

// Gives a view of the table, not a copy. The rows have static storage, so the span and pointers
// into it stay valid after the call, and an index keeps meaning the same row throughout a run. The
// length comes from the array itself, so adding a row to kRows needs no count to be updated here.
// The elements are const: whatever changes while the program runs, such as a slider's position,
// has to be kept elsewhere.
std::span<const InstrumentControlRow> instrument_control_rows() { return kRows; }
// The labels are a separate view under the same lifetime rule, and their indices do not correspond
// to those of the control rows. Code that wants the labels of one panel has to select them by
// panel name.
std::span<const PanelLabel> instrument_panel_labels() { return kLabels; }

}  // namespace korvel::ui
