// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument engine tick: modulators and channel output.
#include <vector>

#include "tracker_fixture.h"

namespace korvel::test {
namespace {

using InstrumentEngineTest = TrackerTest;

// Ends the arpeggio and vibrato tables; the volume table has its own end mark, kAmpTableEnd.
constexpr int8_t kEnd = kTableEnd;

TEST_F(InstrumentEngineTest, ArpeggioTable)
{
    struct Case {
        const char* name;
        uint16_t times;
        uint8_t delay, speed;
        std::array<int8_t, 8> steps;
        std::vector<int> periods;   // note_period after each tick
    };
    // Note 49 has period 240, so a step of 12 gives 120 and a step of 7 gives 160. In the first
    // case two ticks of delay pass at 240, the third tick applies step 0, then come 120 and 160,
    // and the end mark leaves 160 standing.
    const Case cases[] = {
        {"speed 0 steps every tick after the delay; the pass end that ends the count applies nothing",
         1, 2, 0, {0, 12, 7, kEnd, 0, 0, 0, 0}, {240, 240, 240, 120, 160, 160, 160}},
        {"first entry -128 never applies a step",
         3, 0, 0, {kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}, {240, 240, 240, 240}},
        {"times 1 plays one pass", 1, 0, 1, {5, kEnd, 0, 0, 0, 0, 0, 0}, {180, 180, 180, 180, 180}},
        {"full table wraps to entry 0", 2, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8},
         {224, 216, 200, 192, 180, 168, 160, 152, 224, 216}},
    };
    for (const Case& c : cases) {
        InstrumentRecord& i = plain(2);
        i.arp_times = c.times;
        i.arp_delay = c.delay;
        i.arp_speed = c.speed;
        std::copy(c.steps.begin(), c.steps.end(), i.arp_steps);
        // Notes count from 1, so 49 is index 48, an octave above index 36 with its period of 480.
        // The record must be filled in before this call starts the note.
        live_note(0, 49, 2);
        std::vector<int> periods;
        for (size_t k = 0; k < c.periods.size(); ++k) {
            tick();
            periods.push_back(run(0).note_period);
        }
        EXPECT_EQ(periods, c.periods) << c.name;
    }
}

TEST_F(InstrumentEngineTest, ArpeggioSpeedChangeStaysWithin127)
{
    InstrumentRecord& i = plain(2);
    i.arp_times = 50;
    i.arp_speed = 100;
    i.arp_steps[1] = kEnd;
    i.arp_speed_changes = 3;
    i.arp_speed_add = 100;
    live_note(0, 49, 2);
    // At speed 100 a step lasts 101 ticks: tick 1 applies entry 0 and tick 102 reads the end mark.
    // That ends one pass and makes one speed change, where 100 + 100 is held at 127 and two of the
    // three changes remain.
    ticks(102);
    EXPECT_EQ(run(0).arp_speed, 127);
    EXPECT_EQ(run(0).arp_speed_changes_left, 2);

    // Speed 0 and a table of one step: a pass every second tick.
    struct Case { uint8_t speed_delay; int changes_made; };
    // A delay of 127, the largest value of a signed byte, still lets all three changes happen
    // within 600 ticks, while 200 lets none happen. With arp_speed_add at 0 the changes leave the
    // speed alone, so they can be counted without altering the pace of the passes.
    for (const Case c : {Case{0, 3}, Case{2, 3}, Case{127, 3}, Case{200, 0}}) {
        i.arp_times = 60000;
        i.arp_speed = 0;
        i.arp_speed_add = 0;
        i.arp_speed_delay = c.speed_delay;
        live_note(0, 49, 2);
        ticks(600);
        EXPECT_EQ(3 - run(0).arp_speed_changes_left, c.changes_made) << "speed delay " << int(c.speed_delay);
    }
}

TEST_F(InstrumentEngineTest, ToneSweepModes)
{
    struct Case {
        const char* name;
        uint8_t mode, speed, add_mode;
        uint16_t times;
        std::vector<int> offsets;   // tb_offset after each tick
    };
    // With rate 10 and depth 30, the tick that ends a pass repeats the offset instead of reaching
    // 30, hence 10, 20, 20 and then 10 again. In modes 0 and 2 the last pass does go on to 30 and
    // rests there. With add_mode 1 the base rises by 5 per triangle cycle, so the third cycle
    // starts from 10 and ends at 10 + 30 = 40.
    const Case cases[] = {
        {"0 sawtooth", 0, 0, 0, 2, {10, 20, 20, 10, 20, 30, 30}},
        {"1 sawtooth, tone off at the end", 1, 0, 0, 2, {10, 20, 20, 10, 20, 20, 20}},
        {"2 triangle, three passes are two cycles and a half", 2, 0, 0, 3,
         {10, 20, 20, 10, 0, 0, 10, 20, 20, 10, 0, 0, 10, 20, 30, 30}},
        {"2 triangle, base moves once per cycle", 2, 0, 1, 3,
         {10, 20, 20, 10, 0, 0, 15, 25, 25, 15, 5, 5, 20, 30, 40, 40}},
        {"3 from the far side back to the base", 3, 0, 0, 2, {-20, -10, 0, -20, -10, 0, 0}},
        {"3 with times 0 keeps the start offset", 3, 0, 0, 0, {-30, -30, -30}},
        {"speed 1: the first step comes after two ticks", 0, 1, 0, 1, {0, 10, 10, 20, 20, 30, 30}},
    };
    for (const Case& c : cases) {
        InstrumentRecord& i = plain(2);
        i.tone_bend_mode = c.mode;
        i.tone_bend_times = c.times;
        i.tone_bend_rate = 10;
        i.tone_bend_depth = 30;
        i.tone_bend_speed = c.speed;
        i.tone_bend_add_mode = c.add_mode;
        i.tone_bend_add = 5;
        live_note(0, 49, 2);
        // Mode 3 already stands at minus the depth when the note starts, before any tick; the
        // first tick then gives -30 + 10 = -20.
        if (c.mode == 3) {
            EXPECT_EQ(run(0).tb_offset, -30) << c.name;
        }
        std::vector<int> offsets;
        for (size_t k = 0; k < c.offsets.size(); ++k) {
            tick();
            offsets.push_back(run(0).tb_offset);
        }
        EXPECT_EQ(offsets, c.offsets) << c.name;
        // The sweep is added to the period of the note: an offset of 30 gives 270, which is 1 in
        // register 1 and 14 in register 0.
        EXPECT_EQ(reg(0) | reg(1) << 8, 240 + c.offsets.back()) << c.name;
        if (c.mode == 1) {
            EXPECT_EQ(s.mixer_image & 1, 0) << c.name;
            // A clear bit 0 means that the tone of channel 0 is off. A further frame must not
            // switch it on again once the sweep has ended.
            frame();
            EXPECT_EQ(s.mixer_image & 1, 0) << "the tone stays off";
        }
    }
}

TEST_F(InstrumentEngineTest, ToneSweepDriftClamps)
{
    struct Case {
        const char* name;
        uint16_t depth;
        uint8_t rate, repeat_delay, add;
        int8_t depth_add, rate_add, rdelay_add, add_add;
        uint8_t rate_mod_delay;
        uint16_t want_depth;
        uint8_t want_rate, want_repeat_delay, want_add;
    };
    // The sums must stop at a limit and not wrap in their unsigned fields: 200 + 100 has to give
    // 255, not 44, and a depth of 50 - 100 has to give 1. Depth and rate stop at 1, the repeat
    // delay and base change cases at 0 or 255.
    const Case cases[] = {
        {"depth stops at 1", 150, 10, 0, 0, -100, 0, 0, 0, 0, 1, 10, 0, 0},
        {"rate stops at 1", 1000, 150, 0, 0, 0, -100, 0, 0, 0, 1000, 1, 0, 0},
        {"repeat delay stops at 255", 10, 10, 200, 0, 0, 0, 100, 0, 0, 10, 10, 255, 0},
        {"base change stops at 0", 10, 10, 0, 50, 0, 0, 0, -100, 0, 10, 10, 0, 0},
        {"base change stops at 255", 10, 10, 0, 200, 0, 0, 0, 100, 0, 10, 10, 0, 255},
        {"a count of 200 never applies", 1000, 150, 0, 0, 0, -100, 0, 0, 200, 1000, 150, 0, 0},
    };
    for (const Case& c : cases) {
        InstrumentRecord& i = plain(2);
        // A pass takes at least one tick, so 3000 ticks cannot use up 60000 passes. The check of
        // tb_times_left below confirms that the sweep was still running while the values drifted.
        i.tone_bend_times = 60000;
        i.tone_bend_depth = c.depth;
        i.tone_bend_rate = c.rate;
        i.tone_bend_repeat_delay = c.repeat_delay;
        i.tone_bend_add = c.add;
        i.tb_depth_mod_add = c.depth_add;
        i.tb_rate_mod_add = c.rate_add;
        i.tb_rdelay_mod_add = c.rdelay_add;
        i.tb_add_mod_add = c.add_add;
        i.tb_rate_mod_delay = c.rate_mod_delay;
        live_note(0, 49, 2);
        ticks(3000);
        EXPECT_EQ(run(0).tb_depth, c.want_depth) << c.name;
        EXPECT_EQ(run(0).tb_rate, c.want_rate) << c.name;
        EXPECT_EQ(run(0).tb_repeat_delay, c.want_repeat_delay) << c.name;
        EXPECT_EQ(run(0).tb_add, c.want_add) << c.name;
        EXPECT_GT(run(0).tb_times_left, 0) << c.name;
    }
}

TEST_F(InstrumentEngineTest, AmpSyncHoldsTheTableUntilTheNextSweepPass)
{
    InstrumentRecord& i = plain(2);
    i.amp_times = 5;
    i.amp_steps[0] = 1;
    i.amp_steps[1] = 2;
    i.amp_steps[2] = 3;
    i.amp_steps[3] = kAmpTableEnd;
    i.tone_bend_times = 3;
    i.tone_bend_rate = 10;
    // Depth 100 at rate 10 makes a sweep pass of ten ticks. The volume table reaches its end after
    // three steps, holds 3 up to tick 10, and starts over on tick 11 together with the second
    // sweep pass.
    i.tone_bend_depth = 100;
    i.tone_bend_amp_sync = 1;
    live_note(0, 49, 2);
    std::vector<int> values;
    for (int k = 0; k < 12; ++k) {
        tick();
        values.push_back(run(0).amp_value);
        if (k == 4) {
            EXPECT_EQ(reg(8), 12) << "step 3 scales 15 by 12/15";
        }
    }
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2}));
}

TEST_F(InstrumentEngineTest, NoiseSweep)
{
    InstrumentRecord& i = plain(2);
    i.noise_on = 1;
    i.noise_after_delay = 1;
    i.noise_freq = 10;
    i.noise_bend_times = 2;
    i.noise_bend_rate = 2;
    i.noise_bend_depth = 6;
    i.noise_bend_add = 1;
    live_note(0, 49, 2);
    EXPECT_EQ(s.noise_period_out, 10);
    std::vector<int> periods;
    for (int k = 0; k < 9; ++k) {
        tick();
        periods.push_back(reg(6));
    }
    // The first pass climbs from 10 to the depth, 16, and repeats it on the tick that ends the
    // pass. The base then moves up by 1, so the second pass runs 13, 15, 17; being the last, it
    // takes one more step to 11 + 8 = 19 and stays there.
    EXPECT_EQ(periods, (std::vector<int>{12, 14, 16, 16, 13, 15, 17, 19, 19}));
}

TEST_F(InstrumentEngineTest, PulseWidthSweepRunsUpAndDown)
{
    InstrumentRecord& i = plain(2);
    i.inst_type = kInstSynth;
    i.pwm_wave = 1;
    i.pwm_speed = 1;
    i.wave_restart = 1;
    live_note(0, 49, 2);
    EXPECT_EQ(chip.synth[0].wave, pwm_waves[0].data());
    EXPECT_EQ(chip.synth[0].active, 1);
    std::vector<int> seen;
    for (int k = 0; k < 112; ++k) {
        tick();
        seen.push_back(run(0).pwm_index);
        // The chip must be handed the wave that belongs to the current index on each tick. ASSERT
        // stops at the first mismatch instead of repeating it for the remaining ticks.
        ASSERT_EQ(chip.synth[0].wave, pwm_waves[run(0).pwm_index].data());
    }
    // The index climbs by one per tick to 55, then falls to 1 and climbs again. Wave 0 is heard
    // only at the start of the note, so a full cycle is 108 ticks, from seen[0] to seen[108].
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[54], 55);
    EXPECT_EQ(seen[55], 54);
    EXPECT_EQ(seen[108], 1);
    EXPECT_EQ(seen[109], 2);
}

TEST_F(InstrumentEngineTest, WaveStepCarriesTheModulationToTheWaveOctave)
{
    struct Case { const char* name; uint8_t transpose; uint8_t tone_on; uint16_t w; };
    // Each w is the scaled vibrato offset plus the period of the transposed note. An octave up
    // halves the period 240 to 120 but doubles the offset 5 to 10; an octave down gives 480 and 5
    // / 2 = 2, rounded down. The downward transpose is stored as a signed value in an unsigned
    // byte.
    const Case cases[] = {
        {"octave above doubles", 12, 1, 10 + 120},
        {"two octaves above", 24, 1, 20 + 60},
        {"octave below halves", uint8_t(-12), 1, 2 + 480},
        {"no tone: no carry", 12, 0, 5 + 120},
    };
    for (const Case& c : cases) {
        InstrumentRecord& i = plain(2);
        i.inst_type = kInstSynth;
        i.tone_on = c.tone_on;
        i.tone_after_delay = c.tone_on;
        i.wave_transpose = c.transpose;
        i.vib_times = 1;
        i.vib_steps[0] = 5;
        i.vib_steps[1] = kEnd;
        live_note(0, 49, 2);
        tick();
        EXPECT_EQ(run(0).vib_offset, 5) << c.name;
        EXPECT_EQ(chip.synth[0].step_length, chip.state.tone_table[c.w] >> 3) << c.name;
    }
}

TEST_F(InstrumentEngineTest, VolumeRegister)
{
    struct Case {
        const char* name;
        uint8_t note, buzzer, mute, cut, amp_step;
        int volume;   // -1: the register keeps its old value
    };
    // Full volume is 15, and 16 is the bit that hands the level to the envelope. A mute wins over
    // the buzzer, a cut is subtracted (15 - 5 = 10), and a table step of 15 scales the volume to
    // nothing.
    const Case cases[] = {
        {"plain", 49, 0, 0, 0, 0, 15},
        {"buzzer", 49, 1, 0, 0, 0, 16},
        {"muted, buzzer on", 49, 1, 1, 0, 0, 0},
        {"muted", 49, 0, 1, 0, 0, 0},
        {"volume cut 15", 49, 0, 0, 15, 0, 0},
        {"volume cut 5", 49, 0, 0, 5, 0, 10},
        {"volume table step 15", 49, 0, 0, 0, 15, 0},
        {"note index 0 never writes", 1, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        InstrumentRecord& i = plain(2);
        i.buzzer_on = c.buzzer;
        i.amp_times = 1;
        i.amp_steps[0] = c.amp_step;
        i.amp_steps[1] = kAmpTableEnd;
        chip.channel_mute[0] = c.mute;
        // None of the expected volumes is 9, so finding 9 afterwards proves that the tick did not
        // write the register.
        chip.write(8, 9);
        // The mute and the live line outlast a case, so both are set again each time, the command
        // to none when there is no cut.
        s.live_line.cell[0].command = c.cut ? kCommandVolumeCut : kCommandNone;
        s.live_line.cell[0].param2 = c.cut;
        live_note(0, c.note, 2);
        tick();
        EXPECT_EQ(reg(8), c.volume < 0 ? 9 : c.volume) << c.name;
        // Note 1 is index 0. The register is left alone there, yet the wave volume is still
        // brought to 15.
        if (c.volume < 0) {
            EXPECT_EQ(chip.wave_volume[0], 15) << c.name;
        }
    }
}

}  // namespace
}  // namespace korvel::test
