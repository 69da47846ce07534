// SPDX-License-Identifier: GPL-3.0-or-later
// Register file, period arithmetic and reset.
#include <cstring>

#include "chip_fixture.h"

namespace korvel::test {
namespace {

// One row of the check: with the chip at `clock`, entry `period` of the tone table must hold
// `half_period`. The machine name only labels a failure.
struct ToneCase {
    const char* machine;
    uint32_t clock;
    uint32_t period;
    uint32_t half_period;
};

TEST_F(ChipTest, ToneTableForTheThreeClocks)
{
    // Period 0 shares its entry's value with period 1 on a given clock, 8 for the Atari and 16 for
    // the Amstrad, so a zero period never gives a zero half period.
    const ToneCase cases[] = {
        {"atari", kAtariClock, 0, 8},        {"atari", kAtariClock, 1, 8},
        {"atari", kAtariClock, 284, 2272},   {"atari", kAtariClock, 4095, 32806},
        {"amstrad", kAmstradClock, 0, 16},   {"amstrad", kAmstradClock, 1, 16},
        {"amstrad", kAmstradClock, 4095, 65747},
        {"spectrum", kSpectrumClock, 1, 9},  {"spectrum", kSpectrumClock, 4095, 37049},
    };
    for (const ToneCase& c : cases) {
        set_clock(c.clock);
        EXPECT_EQ(st.tone_table[c.period], c.half_period) << c.machine << " period " << c.period;
    }
}

// The clock is set in the state directly, because the test needs the result of build_tone_table
// itself. A refused build must leave the earlier entries as they were.
TEST_F(ChipTest, ClockBelowTheLowestIsRefusedAndTableKept)
{
    const uint32_t before = st.tone_table[4095];
    st.chip_clock = kMinChipClock - 1;
    EXPECT_FALSE(chip.build_tone_table());
    EXPECT_EQ(st.tone_table[4095], before);
    st.chip_clock = 0;
    EXPECT_FALSE(chip.build_tone_table());
    st.chip_clock = kMinChipClock;
    EXPECT_TRUE(chip.build_tone_table());
    EXPECT_GT(st.tone_table[4095], 0u);
}

TEST_F(ChipTest, NoisePeriods)
{
    struct Case { uint32_t clock; uint8_t r6; uint32_t period; };
    // At the Atari clock the period comes to 16 times the register value less one: 1 gives 15 and
    // 31 gives 495. Zero counts as 1.
    const Case cases[] = {
        {kAtariClock, 0, 15}, {kAtariClock, 1, 15}, {kAtariClock, 31, 495},
        {kAtariClock, 32, 15},   // only the low 5 bits count
        {kAtariClock, 0xFF, 495}, {kAmstradClock, 1, 32},
    };
    for (const Case& c : cases) {
        set_clock(c.clock);
        chip.write(6, c.r6);
        EXPECT_EQ(st.noise_period, c.period) << "clock " << c.clock << " r6 " << int(c.r6);
        EXPECT_EQ(st.noise_countdown, -1);
        chip.select_register(6);
        // The masking touches the derived period only: a write of 32 acts as 0 but still reads
        // back as 32.
        EXPECT_EQ(chip.read_register(), c.r6);
    }
}

TEST_F(ChipTest, EnvelopePeriods)
{
    struct Case { uint32_t clock; uint16_t r; uint32_t period; };
    const Case cases[] = {
        {kAtariClock, 0, 8},       {kAtariClock, 1, 8},      {kAtariClock, 10, 80},
        {kAtariClock, 100, 803},   {kAtariClock, 1000, 8952}, {kAtariClock, 3917, 62665},
        {kAmstradClock, 1, 16},    {kAmstradClock, 1000, 20888}, {kAmstradClock, 1954, 62665},
    };
    for (const Case& c : cases) {
        set_clock(c.clock);
        // The period is 16 bits wide, low byte in register 11 and high byte in 12. 1000 is 0x03E8,
        // written as 0xE8 and then 0x03, so the check waits for both writes.
        chip.write(11, uint8_t(c.r & 0xFF));
        chip.write(12, uint8_t(c.r >> 8));
        EXPECT_EQ(st.envelope_period, c.period) << "clock " << c.clock << " R " << c.r;
    }
}

TEST_F(ChipTest, EveryLongEnvelopePeriodSaturates)
{
    for (const auto& [clock, first] : {std::pair{kAtariClock, 3917u}, std::pair{kAmstradClock, 1954u}}) {
        set_clock(clock);
        // Starting one below `first` pins the exact edge: 3916 must still fall short of 62665 and
        // 3917 must reach it. The counter is 32 bits wide, as a 16-bit one would wrap at 0xFFFF
        // and loop forever.
        for (uint32_t r = first - 1; r <= 0xFFFF; ++r) {
            chip.write(11, uint8_t(r));
            chip.write(12, uint8_t(r >> 8));
            if (r == first - 1)
                ASSERT_LT(st.envelope_period, 62665u) << r;
            else
                ASSERT_EQ(st.envelope_period, 62665u) << "clock " << clock << " R " << r;
        }
    }
}

// Registers that use fewer than eight bits keep the unused ones too, so masking belongs where a
// value is used and not where it is stored.
TEST_F(ChipTest, EveryByteReadsBackAsWritten)
{
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned v : {0x00u, 0x5Au, 0xA5u, 0xFFu}) {
            chip.write(r, uint8_t(v));
            chip.select_register(r);
            ASSERT_EQ(chip.read_register(), v) << "register " << r;
        }
    chip.select_register(0x13);   // the latch keeps the low four bits
    EXPECT_EQ(st.latch, 3);
}

TEST_F(ChipTest, CoarseTonePeriodUsesTwelveBits)
{
    chip.write(0, 28);
    chip.write(1, 0xF1);   // 0xF11C AND 0xFFF = 0x11C = 284
    // Tone periods are picked up by the step, not by the write, so one step must run before the
    // checks.
    chip.chip_step();
    // The remembered period is the full 16-bit register pair. Only the table lookup drops the top
    // four bits.
    EXPECT_EQ(st.last_period[0], 0xF11C);
    EXPECT_EQ(st.half_period[0], 2272u);
}

TEST_F(ChipTest, ResetValues)
{
    chip.write(15, 0x42);
    // The fill stops at register 14 so that 15 keeps its own value, the one register whose
    // contents survive a reset. Non-zero bytes elsewhere make the clearing visible.
    for (unsigned r = 0; r < 15; ++r)
        chip.write(r, 0x33);
    chip.select_register(2);
    chip.Reset_Ym2149();
    for (unsigned r = 0; r < 16; ++r) {
        const uint8_t want = r == 7 ? 0xFF : r == 15 ? 0x42 : 0;
        EXPECT_EQ(st.registers[r], want) << "register " << r;
    }
    EXPECT_EQ(st.latch, 7);
    EXPECT_EQ(st.envelope_counter, 0xFFFFFu);
    EXPECT_EQ(st.envelope_level, 31);
    EXPECT_FALSE(st.envelope_held);
    EXPECT_EQ(st.envelope_position, envelope_shape_start(0));
    EXPECT_EQ(st.envelope_period, 8u);
    EXPECT_EQ(st.noise_period, 15u);
    EXPECT_EQ(st.noise_countdown, -1);
    EXPECT_EQ(st.period_refresh_countdown, -1);
    for (int c = 0; c < 3; ++c) {
        // Register 7 resets to 0xFF, every tone off, and the flip-flops must agree with it: no
        // toggling and the gate held open.
        EXPECT_EQ(st.tone_toggle[c], 0u);
        EXPECT_EQ(st.tone_out[c], 0xFFFFFFFFu);
        EXPECT_EQ(st.tone_enable_state[c], ToneEnable::Disabled);
        EXPECT_FALSE(st.noise_enabled[c]);
        EXPECT_EQ(st.half_period[c], 16u);
        // This cannot match the cleared period registers, so the first step after a reset sees a
        // change and replaces the placeholder half period of 16 with a table value.
        EXPECT_EQ(st.last_period[c], 0xFFFF);
        EXPECT_EQ(st.last_volume[c], 0xFF);
    }
}

TEST_F(ChipTest, ResetSetsSamplesPerFrameFromTheRate)
{
    // A frame is a fiftieth of a second, rounded down: 11025 / 50 is 220.5 and gives 220. 44100
    // must stay last, since the check after the loop expects its 882 to remain.
    for (auto [rate, samples] : {std::pair{11025, 220}, {22050, 441}, {44100, 882}}) {
        chip.settings.sample_rate = rate;
        chip.Reset_Ym2149();
        EXPECT_EQ(chip.render_settings.samples_per_frame, samples) << rate;
    }
    chip.settings.sample_rate = 48000;   // not one of ours: left alone
    chip.Reset_Ym2149();
    EXPECT_EQ(chip.render_settings.samples_per_frame, 882);
}

TEST_F(ChipTest, ResetIsIgnoredWhilePlayingAndRunsWhilePaused)
{
    // These writes and the step move the state away from its reset values, otherwise a reset that
    // wrongly ran could pass unnoticed.
    chip.write(8, 9);
    chip.write(13, 10);
    chip.chip_step();
    const ChipState before = st;
    chip.playing = PlayState::Playing;
    chip.Reset_Ym2149();
    EXPECT_EQ(std::memcmp(&before, &st, sizeof st), 0);

    chip.playing = PlayState::Paused;
    chip.Reset_Ym2149();
    EXPECT_EQ(st.registers[8], 0);
    EXPECT_EQ(st.registers[13], 0);
}

TEST_F(ChipTest, MixerRestartsOnlyChangedToneFlipFlops)
{
    // A clear mixer bit switches a source on: 0x3E is 0b111110, with only bit 0, tone A, clear.
    chip.write(7, 0x3E);   // tone A on
    st.tone_counter[0] = 123;
    st.tone_out[0] = 0;    // as after a toggle
    chip.write(7, 0x3E);   // unchanged tone bits: nothing restarts
    EXPECT_EQ(st.tone_out[0], 0u);
    chip.write(7, 0x3F);   // tone A off: gate open, no toggling
    EXPECT_EQ(st.tone_out[0], 0xFFFFFFFFu);
    EXPECT_EQ(st.tone_toggle[0], 0u);
    // Forced low again so that the return to high can only come from the restart.
    st.tone_out[0] = 0;
    chip.write(7, 0x3E);   // back on: restarts high, counter kept
    EXPECT_EQ(st.tone_out[0], 0xFFFFFFFFu);
    EXPECT_EQ(st.tone_toggle[0], 0xFFFFFFFFu);
    EXPECT_EQ(st.tone_counter[0], 123u);
}

TEST_F(ChipTest, MixerNoiseBitsApplyOnEveryWrite)
{
    // Noise uses bits 3 to 5, also on when clear. The tone bits stay at 111 in both writes, so
    // skipping the noise bits when the tone bits are unchanged would fail here.
    chip.write(7, 0b101111);   // noise B on
    EXPECT_FALSE(st.noise_enabled[0]);
    EXPECT_TRUE(st.noise_enabled[1]);
    EXPECT_FALSE(st.noise_enabled[2]);
    chip.write(7, 0b000111);
    EXPECT_TRUE(st.noise_enabled[0] && st.noise_enabled[1] && st.noise_enabled[2]);
}

TEST_F(ChipTest, RewritingTheShapeRestartsTheEnvelope)
{
    chip.write(13, 13);
    // The envelope period registers are still zero, which gives the shortest period, so 40 steps
    // are enough for shape 13 to reach its held end.
    for (int i = 0; i < 40; ++i)
        chip.chip_step();
    ASSERT_TRUE(st.envelope_held);
    // The same value must restart the envelope, unlike the tone period and the tone mixer bits,
    // where an equal value changes nothing.
    chip.write(13, 13);
    EXPECT_FALSE(st.envelope_held);
    EXPECT_EQ(st.envelope_position, envelope_shape_start(13));
    chip.chip_step();
    EXPECT_EQ(st.envelope_level, 0);   // first value of shape 13, at once
}

TEST_F(ChipTest, ChangingTheMachineKeepsPitchUntilThePeriodChanges)
{
    chip.write(0, 28);
    chip.write(1, 1);
    chip.chip_step();
    ASSERT_EQ(st.half_period[0], 2272u);
    // The half period is looked up again only when the registers differ from the remembered
    // period, so a new clock alone does not alter a sounding note.
    set_clock(kAmstradClock);
    for (int i = 0; i < 10; ++i)
        chip.chip_step();
    EXPECT_EQ(st.half_period[0], 2272u);
    // No step runs between these two writes, so the chip never sees 29 and the old half period
    // stays.
    chip.write(0, 29);
    chip.write(0, 28);   // same value again: nothing to re-derive
    for (int i = 0; i < 2; ++i)
        chip.chip_step();
    EXPECT_EQ(st.half_period[0], 2272u);
    // Reset forgets the remembered period, so the same 284 is now looked up in the table for the
    // new clock.
    chip.Reset_Ym2149();
    chip.write(0, 28);
    chip.write(1, 1);
    chip.chip_step();
    EXPECT_EQ(st.half_period[0], st.tone_table[284]);
    // The clocks are not exactly two to one: at period 4095 the table holds 65747 against 32806,
    // slightly more than double. The tolerance of 20 around 4544 allows for that.
    EXPECT_NEAR(double(st.half_period[0]), 2 * 2272.0, 20);   // an octave lower
}

}  // namespace
}  // namespace korvel::test
