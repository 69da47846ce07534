// SPDX-License-Identifier: GPL-3.0-or-later
// Frames, output stages and the tracker hook.
#include <numeric>

#include "chip_fixture.h"

namespace korvel::test {
namespace {

TEST_F(ChipTest, SamplesPerFrameAtEachSetting)
{
    struct Case { int32_t rate, code, skip, samples; };
    for (const Case c : {Case{44100, 0, 45, 882}, {22050, 0, 45, 441}, {11025, 0, 44, 220},
                         {44100, 4, 20, 882}, {44100, 8, 10, 882}, {44100, 12, 5, 882}}) {
        set_output(c.rate, c.code, c.skip);
        std::vector<int16_t> frame(kMaxSamplesPerFrame + 1, 0x7777);
        chip.render_frame(frame.data());
        EXPECT_EQ(chip.render.sample_count, c.samples) << c.rate << "/" << c.code;
        EXPECT_EQ(chip.render.write_position, frame.data() + c.samples);
        EXPECT_EQ(frame[size_t(c.samples)], 0x7777) << "wrote past the frame";
    }
}

TEST_F(ChipTest, OneSamplePerStepAtSkip45)
{
    // A flip-flop that toggles at every step shows every step in the output.
    chip.write(0, 1);
    chip.write(7, 0x3E);
    chip.write(8, 15);
    const auto samples = render(3);
    for (size_t i = 1; i < samples.size(); ++i)
        ASSERT_NE(samples[i], samples[i - 1]) << i;
}

TEST_F(ChipTest, SkipTwentyTakesTwoOrThreeStepsPerSample)
{
    set_output(44100, 0, 20);
    // The envelope advances one value per step: the level each sample shows
    // tells how many steps lie between two samples.
    chip.write(7, 0x3F);
    chip.write(8, 0x10);
    chip.write(11, 1);
    chip.write(13, 12);
    std::vector<int> levels;
    int16_t sample;
    for (int i = 0; i < 14; ++i) {
        chip.render_settings.samples_per_frame = 1;
        chip.render_frame(&sample);
        levels.push_back(st.envelope_level);
    }
    int total = 0;
    for (size_t i = 1; i < levels.size(); ++i) {
        const int d = (levels[i] - levels[i - 1] + 32) % 32;
        EXPECT_TRUE(d == 2 || d == 3) << i << ": " << d;
        total += d;
    }
    // 45 clock units per sample on average: 13 samples are 585 units, 29.25 steps.
    EXPECT_NEAR(total, 29.25, 1);
}

TEST_F(ChipTest, OutputIsTheNegatedSumOfTheChannels)
{
    chip.write(7, 0x3F);
    chip.write(8, 15);
    chip.write(9, 15);
    chip.write(10, 0x10);   // envelope channel, shape 0 starts at 31
    int16_t sample;
    chip.render_settings.samples_per_frame = 1;
    chip.render_frame(&sample);
    // A and B at 10581 with offsets of 0, C at the top envelope level.
    EXPECT_EQ(sample, -(10581 + 10581 + 10581));
}

TEST_F(ChipTest, EightfoldOversamplingAveragesEachChannelRoundingDown)
{
    set_output(44100, 12, 5);
    chip.render_settings.units_per_sample = 40;   // a sub-sample at every step
    // A: constant -3 (level 0, offset 3). B: alternates 2 and -67 every two
    // steps (level 2 = 69, offset 67, half-period 8 > skip 5). C: silent.
    chip.write(7, 0x3D);   // tone on B only
    chip.write(2, 1);
    chip.chip_step();      // pick up volumes and periods
    st.dc_offset[0] = st.dc_target[0] = 3;
    st.level_index[1] = 2;
    st.last_volume[1] = st.registers[9];
    st.dc_offset[1] = st.dc_target[1] = 67;
    chip.render.subsample_counter = 0;
    chip.render.channel_sum[0] = chip.render.channel_sum[1] = chip.render.channel_sum[2] = 0;
    chip.render.output_countdown = 0;

    int16_t out[4];
    chip.render_settings.samples_per_frame = 4;
    chip.render_frame(out);
    // Each channel's eight sub-samples are summed and shifted on their own:
    // A: -24 >> 3 = -3; B: (4 * 2 + 4 * -67) >> 3 = -260 >> 3 = -33 (not -32).
    for (int16_t s : out)
        EXPECT_EQ(s, 3 + 33);
}

TEST_F(ChipTest, ConsecutiveFramesJoinWithoutASeam)
{
    set_output(44100, 4, 17);
    chip.write(0, 100);
    chip.write(7, 0x3E);
    chip.write(8, 14);
    Chip twin = chip;   // the chip is a plain value
    // One long frame against many short ones.
    std::vector<int16_t> whole(700), parts(700);
    twin.render_settings.samples_per_frame = 700;
    twin.render_frame(whole.data());
    chip.render_settings.samples_per_frame = 7;
    for (int i = 0; i < 100; ++i)
        chip.render_frame(parts.data() + 7 * i);
    EXPECT_EQ(whole, parts);
}

struct CountingTicks : TrackerTicks {
    Chip* chip = nullptr;
    std::vector<long> sequencer_at;   // output sample at which each tick came
    std::vector<char> order;
    long base = 0;
    void sequencer_tick() override
    {
        sequencer_at.push_back(base + chip->render.sample_count);
        order.push_back('s');
    }
    void engine_tick() override { order.push_back('e'); }
};

TEST_F(ChipTest, SequencerCadenceIs891Or892StepsAndEngineFollows)
{
    CountingTicks ticks;
    ticks.chip = &chip;
    chip.hook.ticks = &ticks;
    chip.hook.tracker_mode = 1;
    std::vector<int16_t> frame(882);
    for (int f = 0; f < 100; ++f) {
        chip.render_frame(frame.data());
        ticks.base += 882;
    }
    ASSERT_GT(ticks.sequencer_at.size(), 90u);
    int n891 = 0, n892 = 0;
    for (size_t i = 1; i < ticks.sequencer_at.size(); ++i) {
        const long d = ticks.sequencer_at[i] - ticks.sequencer_at[i - 1];
        EXPECT_TRUE(d == 891 || d == 892) << i << ": " << d;
        n891 += d == 891;
        n892 += d == 892;
    }
    EXPECT_GT(n891, n892);   // 40106 / 45 = 891.24
    for (size_t i = 0; i < ticks.order.size(); ++i) {
        if (ticks.order[i] == 's') {
            ASSERT_TRUE(i + 1 < ticks.order.size() && ticks.order[i + 1] == 'e') << i;
        }
    }
    // Six engine ticks per sequencer frame at the start speed.
    const long engines = std::count(ticks.order.begin(), ticks.order.end(), 'e');
    EXPECT_NEAR(double(engines) / double(ticks.sequencer_at.size()), 6.0, 0.1);
}

TEST_F(ChipTest, TrackerHookIsQuietOutsideTrackerMode)
{
    CountingTicks ticks;
    ticks.chip = &chip;
    chip.hook.ticks = &ticks;
    render(5);
    EXPECT_TRUE(ticks.order.empty());
    EXPECT_EQ(chip.hook.sequencer_countdown, 0);
    chip.hook.ticks = nullptr;   // tracker mode without a tracker: no-ops
    chip.hook.tracker_mode = 1;
    render(2);
    EXPECT_GT(chip.hook.sequencer_countdown, 0);
}

TEST_F(ChipTest, SameSeedRendersTheSameBits)
{
    auto take = [](Chip& c) {
        c.write(6, 3);
        c.write(7, 0b000000);
        c.write(8, 15);
        std::vector<int16_t> out(882 * 10);
        for (int f = 0; f < 10; ++f)
            c.render_frame(out.data() + 882 * f);
        return out;
    };
    Chip a(ChipSettings{}, 7), b(ChipSettings{}, 7), c(ChipSettings{}, 8);
    const auto sa = take(a);
    EXPECT_EQ(sa, take(b));
    EXPECT_NE(sa, take(c));
}

}  // namespace
}  // namespace korvel::test
