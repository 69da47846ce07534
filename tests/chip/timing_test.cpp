// SPDX-License-Identifier: GPL-3.0-or-later
// Exact timing: periods counted against the chip's own clock, so that tones,
// envelopes and noise are in tune at every output setting.
#include "tests/support/measure.h"
#include "chip_fixture.h"

namespace korvel::test {
namespace {

struct OutputSetup {
    const char* name;
    int32_t rate, code, skip;
};
constexpr OutputSetup kSetups[] = {{"44100 Hz", 44100, 0, 45}, {"44100 Hz Ox8", 44100, 12, 5}, {"11025 Hz", 11025, 0, 44}};

class ExactTiming : public ChipTest {
protected:
    // Seconds of output after the DC offsets have settled.
    std::vector<int16_t> settled(int seconds)
    {
        render(25);
        return render(50 * seconds);
    }
};

TEST_F(ExactTiming, TonesAndEnvelopesAreInTuneAtEverySetting)
{
    struct Case {
        const char* name;
        uint32_t clock;
        std::vector<std::pair<unsigned, uint8_t>> writes;
        double hz;   // clock / (16 period), or clock / (256 R) for a 32-step envelope
    };
    const Case cases[] = {
        {"tone period 30", kAtariClock, {{0, 30}, {1, 0}, {7, 0x3E}, {8, 15}}, 2005311.0 / (16 * 30)},
        {"tone period 284", kAtariClock, {{0, 284 & 255}, {1, 1}, {7, 0x3E}, {8, 15}}, 2005311.0 / (16 * 284)},
        {"tone period 1000", kAtariClock, {{0, 1000 & 255}, {1, 3}, {7, 0x3E}, {8, 15}}, 2005311.0 / (16 * 1000)},
        {"tone period 284, Amstrad", kAmstradClock, {{0, 284 & 255}, {1, 1}, {7, 0x3E}, {8, 15}},
         1000000.0 / (16 * 284)},
        {"envelope period 64, shape 8", kAtariClock, {{7, 0x3F}, {8, 0x10}, {11, 64}, {12, 0}, {13, 8}},
         2005311.0 / (256 * 64)},
    };
    for (const OutputSetup& setup : kSetups) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(setup.name) + ", " + c.name);
            set_clock(c.clock);
            set_output(setup.rate, setup.code, setup.skip);
            chip.set_exact_timing(true);
            for (auto [r, v] : c.writes)
                chip.write(r, v);
            const double hz = measured_frequency(settled(4), setup.rate);
            EXPECT_NEAR(hz / c.hz, 1.0, 0.0005) << hz << " Hz, want " << c.hz;
        }
    }
}

TEST_F(ExactTiming, NoiseAdvancesEverySixteenPeriodsOfTheChipClock)
{
    // Noise period 31 and no divider: 2005311 / (16 * 31) advances a second.
    chip.set_exact_timing(true);
    chip.write(6, 31);
    const uint32_t before = st.noise_index;
    render(50 * 4);
    const double advances = double((st.noise_index - before) & (kNoiseTableSize - 1));   // about 16172
    EXPECT_NEAR(advances / (4 * 2005311.0 / (16 * 31)), 1.0, 0.0005);
}

TEST_F(ExactTiming, TheClassicTimingIsUnchangedAndSwitchingCarriesTheCountersOver)
{
    // The classic tone of period 284 at skip 45: 51 steps a half-period.
    chip.write(0, 284 & 255);
    chip.write(1, 1);
    chip.write(7, 0x3E);
    chip.write(8, 15);
    EXPECT_NEAR(measured_frequency(settled(2), 44100), 1984500.0 / (2 * 51 * 45), 0.05);

    // Half-way through a half-period, the counter keeps the time elapsed.
    render(1);
    const uint32_t classic = st.tone_counter[0];
    chip.set_exact_timing(true);
    EXPECT_EQ(st.exact_tone_counter[0], uint64_t{classic} << kFineShift);
    chip.set_exact_timing(false);
    EXPECT_EQ(st.tone_counter[0], classic);

    // An envelope restart pending at the switch stays pending.
    chip.write(13, 8);
    chip.set_exact_timing(true);
    EXPECT_GE(st.exact_envelope_counter, st.exact_envelope_period);
    chip.set_exact_timing(false);
    EXPECT_GE(st.envelope_counter, st.envelope_period);
}

}  // namespace
}  // namespace korvel::test
