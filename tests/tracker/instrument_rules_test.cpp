// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument editor's rules on a record, without windows: the -/+
// steps, the buzzer shapes, key lock, the types, the table end markers, the
// synth wave generators, drawing on the 16-step graph, the value texts and
// the step editor's mouse.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "tracker/instrument_rules.h"
#include "tracker/instrument_texts.h"
#include "tracker/step_grid.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;
using tk::Applies;
using tk::Edit;
using tk::Rule;

// The member's own type picks the width and sign that read_field and write_field use, and offsetof
// gives the place in the record. A byte declared unsigned therefore reads back as 0 to 255, and
// signed_byte_at is needed where the editor treats it as signed.
#define FIELD(member) tk::field_at<decltype(InstrumentRecord::member)>(offsetof(InstrumentRecord, member))

// Taking the array by reference ties the length to kWaveLength, so passing amp_steps compiles only
// while that table is as long as a wave. Widening to int makes a failure print numbers instead of
// characters.
std::vector<int> levels(const uint8_t (&w)[kWaveLength]) { return {w, w + kWaveLength}; }
// The length is passed in because the step tables differ in size. The sign is kept, so an end
// marker shows up as -128 in the expected lists.
std::vector<int> steps(const int8_t* t, int n) { return {t, t + n}; }

TEST(InstrumentRules, FieldsReadAndWriteTheirWidthAndSign)
{
    InstrumentRecord r;
    tk::write_field(r, FIELD(amp_times), 2000);
    EXPECT_EQ(r.amp_times, 2000);
    EXPECT_EQ(tk::read_field(r, FIELD(amp_times)), 2000);
    tk::write_field(r, FIELD(tone_finetune), -5);
    EXPECT_EQ(r.tone_finetune, -5);
    EXPECT_EQ(tk::read_field(r, FIELD(tone_finetune)), -5);
    // The same byte is read both ways below: 0xF6 is 246 unsigned, and 246 - 256 = -10 signed.
    r.noise_bend_add = 0xF6;
    EXPECT_EQ(tk::read_field(r, FIELD(noise_bend_add)), 0xF6);
    EXPECT_EQ(tk::read_field(r, tk::signed_byte_at(offsetof(InstrumentRecord, noise_bend_add))), -10);
    // A word lands on its two bytes, little-endian, and nothing else moves.
    InstrumentRecord before = r;
    // 0x0FFF is 4095, so 0xFF goes to the low byte at 0x68 and 0x0F to the high byte at 0x69.
    // These offsets pin the record's layout: moving a member in front of tone_bend_depth fails
    // here.
    tk::write_field(r, FIELD(tone_bend_depth), 0x0FFF);
    EXPECT_EQ(r.bytes()[0x68], 0xFF);
    EXPECT_EQ(r.bytes()[0x69], 0x0F);
    for (int i = 0; i < 128; ++i) {
        if (i != 0x68 && i != 0x69) {
            EXPECT_EQ(r.bytes()[i], before.bytes()[i]) << i;
        }
    }
}

TEST(InstrumentRules, StepButtonsStopAtTheirLimitsWithAndWithoutCtrl)
{
    const Edit down{FIELD(tone_delay), Rule::StepDown};
    // The third value is the upper limit of a StepUp and differs from field to field. The signed
    // edits below name no limit and are expected to stop at -128 and 127.
    const Edit up{FIELD(tone_delay), Rule::StepUp, 255};
    const Edit mod_up{FIELD(tb_rate_mod_delay), Rule::StepUp, 127};
    const tk::Field nb_add = tk::signed_byte_at(offsetof(InstrumentRecord, noise_bend_add));
    const Edit sdown{nb_add, Rule::SignedStepDown};
    const Edit sup{nb_add, Rule::SignedStepUp};
    // Ctrl makes the step 10 instead of 1, and the result is cut at the limit instead of wrapping:
    // 250 + 10 = 260 gives 255, 5 - 10 gives 0, and -125 - 10 = -135 gives -128.
    const struct {
        const Edit* edit;
        int before;
        bool ctrl;
        int after;
    } cases[] = {
        {&up, 250, true, 255},   {&up, 250, false, 251}, {&up, 255, false, 255}, {&down, 5, true, 0},
        {&down, 5, false, 4},    {&down, 0, false, 0},   {&down, 25, true, 15},  {&mod_up, 120, true, 127},
        {&sup, 120, true, 127},  {&sup, 127, false, 127}, {&sup, -3, true, 7},   {&sdown, -125, true, -128},
        {&sdown, -128, false, -128}, {&sdown, 3, true, -7},
    };
    for (const auto& c : cases) {
        InstrumentRecord r;
        const tk::Field f = c.edit->field;
        tk::write_field(r, f, c.before);
        // The result says that the control applies to this instrument, not that the value moved:
        // it is true even for 255 stepped up, which stays 255.
        EXPECT_TRUE(tk::apply_edit(r, *c.edit, 0, {c.ctrl}));
        EXPECT_EQ(tk::read_field(r, f), c.after) << "from " << c.before << (c.ctrl ? " with Ctrl" : "");
    }
}

TEST(InstrumentRules, ShapeButtonsStopAtTheLastBuzzerShapeOrSynthWave)
{
    // No limit is given here because it depends on the record's type: a standard instrument stops
    // at 3, synth and sample instruments at 15.
    const Edit up{FIELD(wave_number), Rule::ShapeUp};
    const Edit down{FIELD(wave_number), Rule::ShapeDown};
    const struct {
        uint8_t type;
        const Edit* edit;
        int before, after;
    } cases[] = {
        {kInstStandard, &up, 2, 3}, {kInstStandard, &up, 3, 3}, {kInstSynth, &up, 14, 15},
        {kInstSynth, &up, 15, 15},  {kInstSample, &up, 15, 15}, {kInstSynth, &down, 0, 0},
        {kInstStandard, &down, 3, 2},
    };
    for (const auto& c : cases) {
        InstrumentRecord r;
        r.inst_type = c.type;
        r.wave_number = uint8_t(c.before);
        // Ctrl is held in every case. The step from 3 down to 2 is the one that shows it being
        // ignored, since a step of 10 would end at 0, while the upward cases reach their limit
        // either way.
        tk::apply_edit(r, *c.edit, 0, {true});   // no step of 10
        EXPECT_EQ(r.wave_number, c.after) << "type " << int(c.type) << " from " << c.before;
    }
    // The new record's type is left at its default, which must select the buzzer shape names.
    // Those names are padded with spaces to 16 characters, and the padding is part of the
    // comparison.
    InstrumentRecord r;
    r.wave_number = 3;
    EXPECT_EQ(tk::wave_field_text(r), "Triangle Up     ");
}

TEST(InstrumentRules, ControlsThatDoNotApplyChangeNothing)
{
    InstrumentRecord buzzer;
    buzzer.buzzer_on = 1;
    buzzer.attack = 7;
    InstrumentRecord standard;
    const Edit attack{FIELD(attack), Rule::Position, 0, 0, Applies::NoBuzzer};
    const Edit pwm{FIELD(pwm_wave), Rule::StepUp, 56, 0, Applies::Synth};
    const Edit buzzer_length{FIELD(buzzer_length), Rule::StepUp, 255, 0, Applies::Standard};
    const Edit retrigger{FIELD(arp_buzzer_retrigger), Rule::Toggle, 0, 0, Applies::Arpeggio};
    InstrumentRecord synth;
    synth.inst_type = kInstSynth;
    // Each case breaks one condition: the buzzer is on, the instrument is not a synth, it is not a
    // standard one, or the arpeggio table is not the one on show.
    const struct {
        InstrumentRecord record;
        const Edit* edit;
        StepTable mode;
    } cases[] = {
        {buzzer, &attack, StepTable::Vibrato},
        {standard, &pwm, StepTable::Vibrato},
        {synth, &buzzer_length, StepTable::Vibrato},
        {standard, &retrigger, StepTable::Vibrato},
    };
    for (const auto& c : cases) {
        InstrumentRecord r = c.record;
        // Position 30 differs from the stored attack of 7, so an edit that slipped through would
        // change the record and fail the byte comparison below.
        EXPECT_FALSE(tk::apply_edit(r, *c.edit, 30, {false, c.mode}));
        EXPECT_EQ(std::memcmp(r.bytes(), c.record.bytes(), 128), 0);
    }
    // With the buzzer on the envelope shows zeros, the record keeps its values.
    EXPECT_EQ(tk::control_position(attack, buzzer, StepTable::Vibrato), 0);
    const Edit volume{FIELD(inst_volume), Rule::FromMax, 15, 0, Applies::NoBuzzer};
    // A FromMax slider runs upside down, so a volume of 9 would normally stand at 15 - 9 = 6.
    // Position 15 is the one for volume 0, which is what the disabled control shows.
    buzzer.inst_volume = 9;
    EXPECT_EQ(tk::control_position(volume, buzzer, StepTable::Vibrato), 15)
        << "the volume slider stands at its top value";
}

TEST(InstrumentRules, SliderPositionsGiveTheFieldAndBack)
{
    InstrumentRecord standard;
    InstrumentRecord locked_synth;
    locked_synth.inst_type = kInstSynth;
    locked_synth.key_lock = 1;
    InstrumentRecord locked_standard;
    locked_standard.key_lock = 1;
    // FromMax subtracts from its limit, 255 - 55 = 200, and Centred puts zero at 128, 123 - 128 =
    // -5. With key lock on, the transposes hold a note number instead of an offset: 97 - 96 = 1
    // and 97 - 60 = 37. The wave transpose of a locked standard instrument stays an offset.
    const struct {
        Edit edit;
        const InstrumentRecord* record;
        int position;
        int field;
    } cases[] = {
        {{FIELD(start_volume), Rule::FromMax, 255}, &standard, 55, 200},
        {{FIELD(inst_volume), Rule::FromMax, 15}, &standard, 0, 15},
        {{FIELD(tone_finetune), Rule::Centred}, &standard, 123, -5},
        {{FIELD(tone_transpose), Rule::ToneTranspose}, &standard, 48, 0xF4},   // -12
        {{FIELD(tone_transpose), Rule::ToneTranspose}, &locked_synth, 96, 1},  // the lowest note
        {{FIELD(tone_transpose), Rule::ToneTranspose}, &locked_synth, 0, 97},
        {{FIELD(wave_transpose), Rule::WaveTranspose}, &locked_synth, 60, 37},
        {{FIELD(wave_transpose), Rule::WaveTranspose}, &locked_standard, 30, 6},   // offsets for a buzzer
        {{FIELD(tone_bend_depth), Rule::Position}, &standard, 4095, 4095},
    };
    for (const auto& c : cases) {
        InstrumentRecord r = *c.record;
        tk::apply_edit(r, c.edit, c.position, {});
        // The mask brings both sides to 16 bits, so a signed field compares equal to the expected
        // int: -5 becomes 0xFFFB on either side.
        EXPECT_EQ(tk::read_field(r, c.edit.field) & 0xFFFF, c.field & 0xFFFF) << "position " << c.position;
        // Reading the position back must undo the edit exactly, or the slider would jump after
        // being set.
        EXPECT_EQ(tk::control_position(c.edit, r, StepTable::Vibrato), c.position);
    }
    // Under key lock the tone slider needs 97 positions, 0 to 96, for notes 97 down to 1. The
    // buzzer's wave slider keeps its offset range of 72.
    EXPECT_EQ(tk::slider_max({FIELD(tone_transpose), Rule::ToneTranspose}, locked_standard), 96);
    EXPECT_EQ(tk::slider_max({FIELD(wave_transpose), Rule::WaveTranspose}, locked_standard), 72);
}

TEST(InstrumentRules, KeyLockResetsBothTransposes)
{
    const Edit key_lock{FIELD(key_lock), Rule::KeyLock};
    // Both types are needed because the wave transpose resets differently: a buzzer's stays an
    // offset and goes to 0, a synth wave's becomes a note and goes to 1.
    for (uint8_t type : {kInstStandard, kInstSynth}) {
        InstrumentRecord r;
        r.inst_type = type;
        r.tone_transpose = 0xF4;
        r.wave_transpose = 5;
        tk::apply_edit(r, key_lock, 0, {});
        EXPECT_EQ(r.key_lock, 1);
        EXPECT_EQ(r.tone_transpose, 1) << "C-0, the top of the note slider";
        EXPECT_EQ(r.wave_transpose, type == kInstStandard ? 0 : 1);
        r.tone_transpose = 61;   // the slider's middle in the note form
        // The same edit switches the lock off again. Both transposes have to be reset in this
        // direction too, since a note number left behind would be read as an offset.
        tk::apply_edit(r, key_lock, 0, {});
        EXPECT_EQ(r.key_lock, 0);
        EXPECT_EQ(r.tone_transpose, 0) << "no offset, wherever the slider stood";
        EXPECT_EQ(r.wave_transpose, 0);
    }
}

TEST(InstrumentRules, TypeButtonsResetTheWaveAndApplyTheTypeRules)
{
    InstrumentRecord r;
    r.inst_type = kInstSynth;
    r.wave_number = 9;
    r.wave_finetune = 12;
    // For Rule::Type the fourth value of the edit is the type to set; the position argument is
    // just 0.
    tk::apply_edit(r, {FIELD(inst_type), Rule::Type, 0, kInstStandard}, 0, {});
    EXPECT_EQ(r.inst_type, kInstStandard);
    EXPECT_EQ(r.wave_number, 0);
    EXPECT_EQ(r.wave_finetune, 0) << "a standard instrument has no wave finetune";
    EXPECT_EQ(tk::wave_field_text(r), "Sawtooth Down   ");

    r.buzzer_on = 1;
    r.wave_number = 2;
    tk::apply_edit(r, {FIELD(inst_type), Rule::Type, 0, kInstSample}, 0, {});
    EXPECT_EQ(r.buzzer_on, 0) << "only a standard instrument has the buzzer";
    EXPECT_EQ(r.wave_number, 0);
    EXPECT_EQ(tk::wave_field_text(r), "Samples Nr : 0");
}

TEST(InstrumentRules, AmpCountMovesTheEndMarkerAndClearsBehindIt)
{
    InstrumentRecord r;
    // All 16 entries start nonzero and without a marker, so each entry that is cleared or
    // overwritten later can be seen.
    for (int i = 0; i < 16; ++i) r.amp_steps[i] = uint8_t(i + 1);
    tk::set_amp_count(r, 10);
    EXPECT_EQ(tk::amp_step_count(r), 10);
    tk::set_amp_count(r, 5);
    const std::vector<int> five = {1, 2, 3, 4, 5, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(levels(r.amp_steps), five);
    // Growing from 5 to 8 must also replace the old marker at index 5 with 0, otherwise the table
    // would still end there.
    tk::set_amp_count(r, 8);
    const std::vector<int> eight = {1, 2, 3, 4, 5, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(levels(r.amp_steps), eight) << "steps coming into use start at 0";
    // With all 16 steps in use there is no room for a marker, so a table without one counts as
    // full.
    tk::set_amp_count(r, 16);
    EXPECT_EQ(tk::amp_step_count(r), 16);
}

TEST(InstrumentRules, StepCountMovesTheMarkerOfTheTableOnShow)
{
    InstrumentRecord r;
    for (int i = 0; i < 8; ++i) r.arp_steps[i] = int8_t(i + 1);
    r.arp_steps[4] = kTableEnd;
    EXPECT_EQ(tk::step_count(r, StepTable::Arpeggio), 4);
    // The arpeggio table has 8 entries, so a request for 12 is cut to 8 and the count actually set
    // is returned. The old marker at index 4 becomes a 0 step.
    EXPECT_EQ(tk::set_step_count(r, StepTable::Arpeggio, 12), 8);
    EXPECT_EQ(steps(r.arp_steps, 8), (std::vector<int>{1, 2, 3, 4, 0, 6, 7, 8})) << "no marker in a full table";
    EXPECT_EQ(r.arp_buzzer_retrigger, 0) << "nothing written behind the table";
    EXPECT_EQ(tk::step_count(r, StepTable::Arpeggio), 8);
    // Only the entry at index 2 is written. Unlike the amp table, the entries behind the marker
    // are not cleared.
    EXPECT_EQ(tk::set_step_count(r, StepTable::Arpeggio, 2), 2);
    EXPECT_EQ(steps(r.arp_steps, 8), (std::vector<int>{1, 2, -128, 4, 0, 6, 7, 8})) << "entries after it stay";

    // The vibrato table holds 16 entries, so the same request for 12 now fits and its marker goes
    // to index 12.
    EXPECT_EQ(tk::set_step_count(r, StepTable::Vibrato, 12), 12);
    EXPECT_EQ(r.vib_steps[12], kTableEnd);
    EXPECT_EQ(tk::step_count(r, StepTable::Vibrato), 12);
    EXPECT_EQ(tk::set_step_count(r, StepTable::Vibrato, 16), 16);
    EXPECT_EQ(r.vib_steps[12], 0);
}

TEST(InstrumentRules, StepsStayWithinPlusMinus127)
{
    // 125 + 7 = 132 is cut to 127. The lower end is -127 and not -128, because -128 is the end
    // marker and a step nudged onto it would cut the table short.
    EXPECT_EQ(tk::nudged_step(125, 7), 127);
    EXPECT_EQ(tk::nudged_step(-120, -7), -127);
    EXPECT_EQ(tk::nudged_step(-10, 3), -7);
    // The text takes the raw byte as signed, 246 - 256 = -10, except that 0x80 is shown as 128
    // without a sign.
    EXPECT_EQ(tk::step_text(0xF6), "-10");
    EXPECT_EQ(tk::step_text(0x80), "128");
    EXPECT_EQ(tk::step_text(12), "12");
}

TEST(InstrumentRules, GeneratorsReplaceOrMergeTheWave)
{
    using S = tk::WaveShape;
    // Levels run from 0 to 15 and inverting gives 15 minus the level, so the sinus that starts 7,
    // 5, 2 becomes 8, 10, 13.
    const struct {
        S shape;
        bool invert;
        std::vector<int> wave;
    } replaced[] = {
        {S::Sinus, false, {7, 5, 2, 1, 0, 1, 2, 5, 7, 10, 13, 14, 15, 14, 13, 10}},
        {S::Sinus, true, {8, 10, 13, 14, 15, 14, 13, 10, 8, 5, 2, 1, 0, 1, 2, 5}},
        {S::Square, false, {15, 15, 15, 15, 15, 15, 15, 15, 0, 0, 0, 0, 0, 0, 0, 0}},
        {S::Square, true, {0, 0, 0, 0, 0, 0, 0, 0, 15, 15, 15, 15, 15, 15, 15, 15}},
        {S::Ramp, false, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {S::Triangle, false, {15, 13, 11, 9, 7, 5, 3, 1, 0, 2, 4, 6, 8, 10, 12, 14}},
        {S::Triangle, true, {0, 2, 4, 6, 8, 10, 12, 14, 15, 13, 11, 9, 7, 5, 3, 1}},
    };
    for (const auto& c : replaced) {
        // The wave starts filled with 3s, so any trace of the old levels in a result would show
        // that it was merged and not replaced.
        uint8_t w[kWaveLength] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
        tk::generate_wave(w, c.shape, false, c.invert);
        EXPECT_EQ(levels(w), c.wave) << int(c.shape) << (c.invert ? " inverted" : "");
    }
    // Merging with a square keeps the old wave in the first half and turns
    // it upside down in the second.
    uint8_t w[kWaveLength] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    tk::generate_wave(w, S::Square, true, false);
    EXPECT_EQ(levels(w), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0}));
    // The inverted square is 0 in the first half and 15 in the second, so now the first half is
    // turned over, 15 - 0 = 15, and the second is kept.
    tk::generate_wave(w, S::Square, true, true);
    EXPECT_EQ(levels(w), (std::vector<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Near the middle the product rounds to the nearest level.
    EXPECT_EQ(tk::merged_level(7, 7), 8);    // 7.533
    // The expected values follow 15 - a - b + 2ab/15. For 12 and 3 that is 15 - 15 + 72/15 = 4.8,
    // rounded to 5. A level of 15 returns the other operand and a level of 0 returns its
    // complement, which is why a square keeps or flips a wave.
    EXPECT_EQ(tk::merged_level(0, 0), 15);   // 15
    EXPECT_EQ(tk::merged_level(12, 3), 5);   // 4.8
}

TEST(InstrumentRules, SinusCurveThenScrollRotatesLeft)
{
    uint8_t w[kWaveLength] = {};
    tk::generate_wave(w, tk::WaveShape::Sinus, false, false);
    // A step of -1 moves each level one column to the left and brings the first, 7, round to the
    // end. The two +1 steps below undo that and go one further, so the last level, 10, comes to
    // the front.
    tk::rotate_wave(w, -1);
    EXPECT_EQ(levels(w), (std::vector<int>{5, 2, 1, 0, 1, 2, 5, 7, 10, 13, 14, 15, 14, 13, 10, 7}));
    tk::rotate_wave(w, +1);
    tk::rotate_wave(w, +1);
    EXPECT_EQ(levels(w), (std::vector<int>{10, 7, 5, 2, 1, 0, 1, 2, 5, 7, 10, 13, 14, 15, 14, 13}));
}

TEST(InstrumentRules, DrawingOnTheGraph)
{
    uint8_t w[kWaveLength] = {};
    // Row 0 is the top, so the level is 15 - 0 = 15. The mirrored point has both coordinates
    // turned over: column 15 - 2 = 13 with level 15 - 15 = 0.
    tk::draw_wave_level(w, 2, 0, false, true);   // the top row with Mirror X-Y axe
    EXPECT_EQ(w[2], 15);
    EXPECT_EQ(w[13], 0);
    // The other mirror flag turns over the column alone: row 3 is level 12, and column 15 - 4 = 11
    // gets the same 12.
    tk::draw_wave_level(w, 4, 3, true, false);
    EXPECT_EQ(w[4], 12);
    EXPECT_EQ(w[11], 12);

    InstrumentRecord r;
    // Four steps in use are columns 0 to 3, with the end marker at index 4. Drawing over the
    // marker would lengthen the table, so that column has to be refused.
    tk::set_amp_count(r, 4);
    EXPECT_TRUE(tk::draw_amp_step(r, 3, 9));
    EXPECT_EQ(r.amp_steps[3], 9);
    EXPECT_FALSE(tk::draw_amp_step(r, 4, 9)) << "the marker's column is not in use";
    EXPECT_EQ(r.amp_steps[4], 0x80);
}

TEST(InstrumentRules, ValueTexts)
{
    // Finetune is shown with its sign turned round, so a stored 5 reads -5 and -128 reads 128.
    EXPECT_EQ(tk::finetune_text(5), "-5");
    EXPECT_EQ(tk::finetune_text(-128), "128");
    EXPECT_EQ(tk::transpose_text(0xF4, false), "-12");
    // In the note form 1 is C-0 and each octave adds 12: 50 - 1 = 49 = 4 * 12 + 1 gives C#4, and
    // 97 - 1 = 96 = 8 * 12 gives C-8.
    EXPECT_EQ(tk::transpose_text(1, true), "C-0");
    EXPECT_EQ(tk::transpose_text(50, true), "C#4");
    EXPECT_EQ(tk::transpose_text(97, true), "C-8");
    EXPECT_EQ(tk::signed_add_text(-5), " :-5");
    EXPECT_EQ(tk::on_off_text(1), ": ON  ");
    EXPECT_EQ(tk::on_off_text(0), ": OFF");
    InstrumentRecord r;
    EXPECT_EQ(tk::pwm_text(r, 3), ": N/A ");
    r.inst_type = kInstSynth;
    EXPECT_EQ(tk::pwm_text(r, 0), ": OFF");
    EXPECT_EQ(tk::pwm_text(r, 12), ": 12");
    r.wave_number = 7;
    EXPECT_EQ(tk::wave_field_text(r), "Synth Wave Nr : 7");
}

// ---- The step editor's mouse --------------------------------------------------------

// x of the middle of step column c.
int column_x(int c) { return tk::StepGrid::kFirstColumnX + 22 * c + 10; }

TEST(StepGridMouse, RedrawsEveryFourthRefresh)
{
    tk::StepGrid g;
    std::vector<bool> due;
    for (int i = 0; i < 9; ++i) due.push_back(g.redraw_due());
    EXPECT_EQ(due, (std::vector<bool>{true, false, false, false, true, false, false, false, true}));
}

TEST(StepGridMouse, HoldingTheButtonAboveOrBelowTheBandMovesTheStepAtEachRedraw)
{
    // The cases fit one step for every 4 pixels away from y 37, rounded towards zero and cut at 7:
    // (37 - 23) / 4 = 3.5 gives 3, and y 0 would give 9 but stops at 7. Heights 35 to 39 therefore
    // move nothing.
    const struct {
        int y;
        int step;
    } cases[] = {{23, 3}, {31, 1}, {35, 0}, {37, 0}, {39, 0}, {51, -3}, {0, 7}, {90, -7}};
    for (const auto& c : cases) {
        tk::StepGrid g;
        g.press(column_x(2), 37, 16);
        ASSERT_TRUE(g.active());
        EXPECT_EQ(g.column(), 2);
        g.move(c.y);
        int redraws = 0;
        for (int refresh = 0; refresh < 8; ++refresh)
            if (g.redraw_due()) {
                ++redraws;
                // While the button is held, taking the step does not use it up: both redraws must
                // give the same value.
                EXPECT_EQ(g.take_step(), c.step) << "at y " << c.y;
            }
        EXPECT_EQ(redraws, 2) << "the press waits three refreshes";
    }
}

TEST(StepGridMouse, AClickQueuesOneStepAndTheEndOfADragToo)
{
    tk::StepGrid g;
    g.press(column_x(1), 10, 16);   // outside the band: no drag
    EXPECT_FALSE(g.active());
    // The last argument tells whether the button was released inside the editor. Without a drag,
    // the release alone makes the click, upwards here because y 10 lies above the band.
    g.release(column_x(1), 10, 16, true);
    EXPECT_TRUE(g.redraw_due()) << "at once";
    EXPECT_EQ(g.take_step(), +1);
    EXPECT_FALSE(g.active());
    // A click's step is handed out once; a second take finds nothing, so later redraws do not
    // repeat it.
    EXPECT_EQ(g.take_step(), 0);

    g.press(column_x(3), 36, 16);
    g.move(60);
    // At y 60 a held button would move several steps per redraw, but the release leaves just one
    // step in that direction.
    g.release(column_x(3), 60, 16, true);
    EXPECT_TRUE(g.redraw_due());
    EXPECT_EQ(g.take_step(), -1) << "one last step at the release height";

    g.press(column_x(5), 36, 16);
    g.release(column_x(5), 36, 16, false);
    EXPECT_EQ(g.take_step(), 0) << "released outside the editor: no click";
}

TEST(StepGridMouse, OnlyUsedColumnsRespond)
{
    tk::StepGrid g;
    // With 4 columns in use the valid ones are 0 to 3, so column 4 is the first unused one.
    // Neither the press nor the release may select it, and column() stays at 0.
    g.press(column_x(4), 37, 4);
    EXPECT_FALSE(g.active());
    g.release(column_x(4), 20, 4, true);
    EXPECT_FALSE(g.active());
    EXPECT_EQ(g.column(), 0);
}

}  // namespace
}  // namespace korvel::test
