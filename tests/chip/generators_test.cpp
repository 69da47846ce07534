// SPDX-License-Identifier: GPL-3.0-or-later
// The emulation step: tone, envelope, noise, volumes and synth waves.
#include <climits>
#include <string>

#include "chip_fixture.h"

namespace korvel::test {
namespace {

// Steps between consecutive toggles of channel A's flip-flop.
std::vector<int> toggle_intervals(Chip& chip, int toggles)
{
    // Steps the chip until the flip-flop has changed often enough. The first interval starts at
    // the call rather than at a toggle, so callers compare from index 1. The loop has no step
    // limit: the flip-flop must be moving.
    std::vector<int> intervals;
    uint32_t last = chip.state.tone_out[0];
    int steps = 0;
    while (static_cast<int>(intervals.size()) < toggles) {
        chip.chip_step();
        ++steps;
        if (chip.state.tone_out[0] != last) {
            last = chip.state.tone_out[0];
            intervals.push_back(steps);
            steps = 0;
        }
    }
    return intervals;
}

TEST_F(ChipTest, TonePeriod284TogglesEvery51StepsAtSkip45)
{
    // Period 1 x 256 + 28 = 284. A half period is 8 x 284 = 2272 clock units: 50 steps of 45 reach
    // 2250, the 51st reaches 2295. The overshoot is dropped, since carrying it over would mix
    // intervals of 50 and 51.
    chip.write(0, 28);
    chip.write(1, 1);
    // Mixer bits are active low: clearing bit 0 opens the tone on A and leaves the rest off.
    chip.write(7, 0x3E);
    const auto intervals = toggle_intervals(chip, 20);
    for (size_t i = 1; i < intervals.size(); ++i)   // the first counts from the reset
        EXPECT_EQ(intervals[i], 51) << i;
    // 102 samples per cycle at one step per sample: 432.4 Hz
    EXPECT_NEAR(44100.0 / (2 * 51), 432.4, 0.05);
}

TEST_F(ChipTest, TonePeriod284TogglesEvery455StepsAtSkip5)
{
    set_output(44100, 12, 5);
    chip.write(0, 28);
    chip.write(1, 1);
    chip.write(7, 0x3E);
    const auto intervals = toggle_intervals(chip, 6);
    for (size_t i = 1; i < intervals.size(); ++i)
        EXPECT_EQ(intervals[i], 455) << i;
    // 455 steps of 5 make 2275 units, nearer to 2272 than the 2295 of the coarse step, so the tone
    // is about 4 Hz higher.
    EXPECT_NEAR(kUnitsPerSecond / (2.0 * 455 * 5), 436.2, 0.05);
}

TEST_F(ChipTest, HalfPeriodBelowTheSkipTogglesAtEveryStep)
{
    // 8 units run out within each step of 45, yet the flip-flop turns once a step at most.
    chip.write(0, 1);
    chip.write(7, 0x3E);
    const auto intervals = toggle_intervals(chip, 10);
    for (size_t i = 1; i < intervals.size(); ++i)
        EXPECT_EQ(intervals[i], 1);
}

// Levels the envelope takes over `steps` steps with period 1 (8 clock units),
// so that each step takes the next entry.
std::vector<int> envelope_levels(Chip& chip, unsigned shape, int steps)
{
    // The shape goes last because writing register 13 restarts the envelope. A step covers 45
    // units, more than five periods of 8, but still moves on by one entry only.
    chip.write(11, 1);
    chip.write(12, 0);
    chip.write(13, uint8_t(shape));
    std::vector<int> levels;
    for (int i = 0; i < steps; ++i) {
        chip.chip_step();
        levels.push_back(chip.state.envelope_level);
    }
    return levels;
}

std::vector<int> ramp(int from, int to)
{
    std::vector<int> v;
    for (int x = from;; x += from < to ? 1 : -1) {
        v.push_back(x);
        if (x == to)
            break;
    }
    return v;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> repeat(int level, int n) { return std::vector<int>(size_t(n), level); }

TEST_F(ChipTest, SixteenEnvelopeShapes)
{
    const auto fall = ramp(31, 0), rise = ramp(0, 31);
    // 32 values of the ramp, then the hold marker takes one more period.
    const auto fall_hold0 = fall + repeat(0, 68);
    const auto rise_hold0 = rise + repeat(0, 68);
    // Each row is 100 levels long: 32 + 68 for a shape that holds, 32 x 3 + 4 for one that
    // repeats. In shapes 0 to 7 the low two bits change nothing.
    const std::vector<int> expected[16] = {
        fall_hold0, fall_hold0, fall_hold0, fall_hold0,
        rise_hold0, rise_hold0, rise_hold0, rise_hold0,
        fall + fall + fall + ramp(31, 28),                // 8: saw down
        fall_hold0,                                       // 9
        fall + rise + fall + ramp(0, 3),                  // 10: triangle, turning points doubled
        fall + repeat(31, 68),                            // 11
        rise + rise + rise + ramp(0, 3),                  // 12: saw up
        rise + repeat(31, 68),                            // 13
        rise + fall + rise + ramp(31, 28),                // 14
        rise_hold0,                                       // 15
    };
    for (unsigned shape = 0; shape < 16; ++shape) {
        // Each shape starts from a reset chip, so no hold flag from the one before counts.
        chip.Reset_Ym2149();
        EXPECT_EQ(envelope_levels(chip, shape, 100), expected[shape]) << "shape " << shape;
        const bool holds = shape < 8 || shape == 9 || shape == 11 || shape == 13 || shape == 15;
        EXPECT_EQ(chip.state.envelope_held, holds) << "shape " << shape;
    }
}

TEST_F(ChipTest, EnvelopeValueLastsCeilPeriodOverSkipSteps)
{
    chip.write(11, 10);   // 80 clock units: 2 steps of 45
    chip.write(13, 12);
    std::vector<int> levels;
    for (int i = 0; i < 8; ++i) {
        chip.chip_step();
        levels.push_back(st.envelope_level);
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
}

TEST_F(ChipTest, EnvelopeChannelFollowsTheLevelAndSwitchesBack)
{
    chip.write(7, 0x3F);
    chip.write(13, 13);
    chip.write(8, 0x1F);   // envelope mode, any level
    chip.chip_step();
    EXPECT_TRUE(st.envelope_mode[0]);
    EXPECT_EQ(st.level_index[0], st.envelope_level);
    EXPECT_EQ(chip.channel_value(0), volume_table[st.envelope_level]);   // no offset
    chip.write(8, 0x05);
    chip.chip_step();
    EXPECT_FALSE(st.envelope_mode[0]);
    // A 4-bit volume v maps to entry 2v + 1 of the 32-entry table: 5 gives 11, and 15 gives 31,
    // the loudest.
    EXPECT_EQ(st.level_index[0], 11);
}

TEST_F(ChipTest, FixedVolumeWithoutToneOrNoiseIsAConstantThatDrifts)
{
    chip.write(7, 0x3F);
    chip.write(8, 13);   // amplitude 5290, target 2645
    chip.chip_step();
    EXPECT_EQ(chip.channel_value(0), 5290);
    chip.ramp_dc_offsets();
    EXPECT_EQ(chip.channel_value(0), 5289);
    // More calls than the 2644 units still to go, to show that the ramp stops at its target.
    for (int i = 0; i < 3000; ++i)
        chip.ramp_dc_offsets();
    EXPECT_EQ(st.dc_offset[0], 2645u);
    EXPECT_EQ(chip.channel_value(0), 5290 - 2645);
    chip.write(8, 15);   // jumps by the difference in amplitude at once
    chip.chip_step();
    // chip_step moves the target to 10581 / 2 = 5290 but not the offset, which stays at 2645 until
    // the next ramp call.
    EXPECT_EQ(chip.channel_value(0), 10581 - 2645);
    chip.ramp_dc_offsets();
    EXPECT_EQ(st.dc_offset[0], 2646u);
}

TEST_F(ChipTest, DcOffsetRampTakesOneSamplePerUnit)
{
    chip.write(7, 0x3F);
    chip.write(8, 15);
    chip.chip_step();
    ASSERT_EQ(st.dc_target[0], 5290u);
    int samples = 0;
    while (st.dc_offset[0] != st.dc_target[0]) {
        chip.ramp_dc_offsets();
        ++samples;
    }
    EXPECT_EQ(samples, 5290);
    chip.ramp_dc_offsets();
    EXPECT_EQ(st.dc_offset[0], 5290u);
    chip.write(8, 0);   // and back down to 0
    chip.chip_step();
    chip.ramp_dc_offsets();
    EXPECT_EQ(st.dc_offset[0], 5289u);
}

TEST_F(ChipTest, NoiseChannelHalvesTheOffset)
{
    chip.write(7, 0b110111);   // noise only on A
    chip.write(8, 15);
    chip.chip_step();
    // Set by hand in place of a ramp: chip_step leaves the offset alone, so it stays 1000 and the
    // noise channel takes off 500, in its low half too.
    st.dc_offset[0] = 1000;
    for (int i = 0; i < 50; ++i) {
        chip.chip_step();
        const bool high = st.noise_table[st.noise_index] != 0;
        EXPECT_EQ(chip.channel_value(0), high ? 10581 - 500 : -500);
    }
}

TEST_F(ChipTest, NoiseTableIsFairAndSeeded)
{
    int ones = 0;
    for (uint32_t v : st.noise_table) {
        ASSERT_TRUE(v == 0 || v == 0xFFFFFFFFu);
        ones += v != 0;
    }
    EXPECT_NEAR(ones, kNoiseTableSize / 2, 600);
    const Chip same(ChipSettings{}, 12345), other(ChipSettings{}, 54321);
    EXPECT_TRUE(std::equal(std::begin(st.noise_table), std::end(st.noise_table), same.state.noise_table));
    EXPECT_FALSE(std::equal(std::begin(st.noise_table), std::end(st.noise_table), other.state.noise_table));
}

TEST_F(ChipTest, NoiseDividerThinsAdvances)
{
    struct Case { int32_t reload; int every; };
    for (const Case c : {Case{0, 1}, Case{2, 3}, Case{4, 5}, Case{7, 8}}) {
        chip.settings.noise_divider_reload = c.reload;
        chip.write(6, 1);   // 15 clock units: shorter than every step
        // Zeroed so that the count left by the case before does not delay the first advance. From
        // then on a reload of n lets through one expiry in n + 1.
        st.noise_divider = 0;
        std::vector<int> advances;
        uint32_t last = st.noise_index;
        for (int step = 1; step <= 40; ++step) {
            chip.chip_step();
            if (st.noise_index != last) {
                advances.push_back(step);
                last = st.noise_index;
            }
        }
        // Fewer than two gaps would leave the loop below with little or nothing to check; a reload
        // of 7 still gives about five advances in 40 steps.
        ASSERT_GE(advances.size(), 3u) << "reload " << c.reload;
        for (size_t i = 1; i < advances.size(); ++i)
            EXPECT_EQ(advances[i] - advances[i - 1], c.every) << "reload " << c.reload;
    }
}

TEST_F(ChipTest, NoiseCountdownRunsPastThe32BitLimit)
{
    chip.write(6, 1);
    // Each step takes off 45 and an advance adds 15 back, a net fall of 30, so the fourth step
    // already passes INT32_MIN and the countdown needs more than 32 bits.
    st.noise_countdown = INT32_MIN + 100;
    const uint32_t start = st.noise_index;
    const int steps = 1000;
    for (int i = 0; i < steps; ++i)
        chip.chip_step();
    // Every step still advances the noise, and the countdown kept falling.
    EXPECT_EQ(st.noise_index, (start + steps) % kNoiseTableSize);
    EXPECT_EQ(st.noise_countdown, int64_t(INT32_MIN) + 100 - steps * (45 - 15));
}

TEST_F(ChipTest, NoiseKeepsItsExactAverageRate)
{
    chip.write(6, 31);   // 495 clock units: exactly 11 steps of 45
    const uint32_t start = st.noise_index;
    for (int i = 0; i < 11 * 100; ++i)
        chip.chip_step();
    // The write leaves the countdown expired: one advance at once, then one
    // every 11 steps.
    EXPECT_EQ(st.noise_index - start, 101u);
}

struct SynthWaveTest : ChipTest {
    // The player points at this array, so it is a member of the fixture rather than a local of
    // SetUp.
    uint8_t wave[16];
    void SetUp() override
    {
        for (int i = 0; i < 16; ++i)
            wave[i] = uint8_t(0xF0 | i);   // high bits must be ignored
        SynthWavePlayer& p = chip.synth[1];
        p.wave = wave;
        p.step_length = 90;   // two steps per sample
        p.active = 1;
        chip.wave_volume[1] = 0x1F;   // low 4 bits: 15
    }
};

TEST_F(SynthWaveTest, PlaysTheWaveThroughTheVolumeRegister)
{
    std::vector<int> volumes;
    for (int i = 0; i < 8; ++i) {
        chip.chip_step();
        volumes.push_back(st.registers[9]);
    }
    // The accumulator gains 45 a step and the position moves at 90, hence 0 after one step and 1
    // after two. At full volume sample and register value are equal.
    EXPECT_EQ(volumes, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(st.level_index[1], 2 * 4 + 1);   // picked up in the same step
    chip.wave_volume[1] = 8;
    chip.chip_step();
    // The ninth step still plays sample 4; 4 x 8 / 15 = 2.13 rounds to 2.
    EXPECT_EQ(st.registers[9], chip.tracker_volume_list[4][8]);
}

TEST_F(SynthWaveTest, MutedChannelHoldsZeroAndDoesNotAdvance)
{
    chip.channel_mute[1] = 1;
    for (int i = 0; i < 10; ++i)
        chip.chip_step();
    EXPECT_EQ(st.registers[9], 0);
    EXPECT_EQ(chip.synth[1].position, 0);
    EXPECT_EQ(chip.synth[1].accumulator, 0u);
}

TEST(TrackerVolumeList, RoundsToNearest)
{
    uint8_t list[16][16];
    make_tracker_volume_list(list);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(list[15][j], j);
    // 8 x 1 / 15 = 0.53 gives 1, where cutting off would give 0.
    const uint8_t row8[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8};
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(list[8][j], row8[j]) << j;
    EXPECT_EQ(list[0][15], 0);
}

}  // namespace
}  // namespace korvel::test
