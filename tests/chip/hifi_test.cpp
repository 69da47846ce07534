// SPDX-License-Identifier: GPL-3.0-or-later
// The hi-fi output stage: in tune at every setup, no aliases, no ultrasonic
// whine, no DC.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chip/chip.h"
#include "tests/support/measure.h"
#include "tests/support/output_setting.h"

namespace korvel::test {
namespace {

struct OutputCase {
    const char* name;
    int32_t rate, code, skip;
};
// The first row must stay first: tests that work with fixed sample numbers or 44100 Hz figures use
// kSetups[0] alone.
const OutputCase kSetups[] = {
    {"44100 Hz", 44100, 0, 45},
    {"22050 Hz", 22050, 0, 45},
    {"11025", 11025, 0, 44},
    {"44100 Hz Ox8", 44100, 12, 5},
};

// A chip as the program starts it: the hi-fi stage and exact timing.
class Hifi : public ::testing::Test {
protected:
    Hifi() { chip.set_exact_timing(true); }

    Chip chip{ChipSettings{}, 12345};

    void set_output(const OutputCase& s)
    {
        set_output_setting(chip, s.rate, s.code, s.skip);
        chip.Reset_Ym2149();
    }
    // Leaves the mixer alone, so callers write register 7 themselves. A volume of 0x10 hands the
    // voice to the envelope.
    void tone(int ch, uint16_t period, uint8_t volume)
    {
        chip.write(2 * ch, uint8_t(period & 0xFF));
        chip.write(2 * ch + 1, uint8_t(period >> 8));
        chip.write(8 + ch, volume);
    }
    // Goes on from the chip's present state, so successive calls give one unbroken signal. Only
    // the first samples_per_frame entries of the buffer belong to the frame.
    std::vector<int16_t> render(int frames)
    {
        std::vector<int16_t> out;
        int16_t frame[kMaxSamplesPerFrame];
        for (int i = 0; i < frames; ++i) {
            chip.render_frame(frame);
            out.insert(out.end(), frame, frame + chip.render_settings.samples_per_frame);
        }
        return out;
    }
};

// Magnitude of one frequency in a Hann-windowed stretch (Goertzel).
double magnitude(const std::vector<int16_t>& s, size_t from, size_t n, double hz, int rate)
{
    // Correlates the stretch with a cosine and a sine at hz. The sum is not divided by n, so only
    // ratios between calls of equal n mean anything. s must hold from + n samples.
    const double pi = 3.14159265358979323846;
    const double w = 2 * pi * hz / rate;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n));
        const double v = s[from + i] * hann;
        re += v * std::cos(w * double(i));
        im -= v * std::sin(w * double(i));
    }
    return std::hypot(re, im);
}

double mean(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += s[i];
    return sum / double(to - from);
}

double ac_rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    // Taking off the mean keeps a constant offset from counting as sound.
    const double m = mean(s, from, to);
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += (s[i] - m) * (s[i] - m);
    return std::sqrt(sum / double(to - from));
}

TEST_F(Hifi, PeriodTwoEightyFourIsInTuneAndTheEnvelopeRampsInFullAtEverySetup)
{
    // 2005311 / (16 x 284) Hz; an envelope value lasts 8 x 20000 chip cycles.
    const double expected = 2005311.0 / (16.0 * 284.0);
    const double ramp = 32 * 8 * 20000.0 / 2005311.0;
    for (const OutputCase& s : kSetups) {
        SCOPED_TRACE(s.name);
        set_output(s);
        tone(0, 284, 15);
        chip.write(7, 0x3E);
        const std::vector<int16_t> out = render(100);
        // The first fifth of a second is left out so that the onset does not disturb the
        // measurement. The pitch should be 441.3 Hz, and 0.05 % allows 0.22 Hz, far less than
        // rounding to whole steps costs the classic stage.
        const double hz = measured_frequency(std::vector<int16_t>(out.begin() + s.rate / 5, out.end()), s.rate);
        EXPECT_NEAR(hz, expected, expected * 0.0005);

        // Shape 13 rises through 32 values, then holds.
        chip.Reset_Ym2149();
        chip.write(8, 0x10);
        chip.write(11, 20000 & 0xFF);
        chip.write(12, 20000 >> 8);
        chip.write(13, 13);
        int frames = 0;
        // The cap of 500 frames ends the wait if the envelope never holds. The time is known to
        // one frame, 20 ms at 44100 Hz, hence the tolerance of 25 ms.
        while (!chip.state.envelope_held && frames < 500) {
            render(1);
            ++frames;
        }
        const double seconds = double(frames) * chip.render_settings.samples_per_frame / s.rate;
        EXPECT_NEAR(seconds, ramp, 0.025);
    }
}

TEST_F(Hifi, NothingAboveHalfTheRateFoldsBack)
{
    set_output(kSetups[0]);
    // Period 9: 13926 Hz; its 3rd harmonic, 41777 Hz, would fold to 2323 Hz.
    tone(0, 9, 15);
    chip.write(7, 0x3E);
    const std::vector<int16_t> out = render(60);
    const double fundamental = 2005311.0 / (16.0 * 9.0);
    const double folded = 44100.0 - 3 * fundamental;
    // One second from 0.1 s on, within the 52920 samples of 60 frames. Unfiltered, the 3rd
    // harmonic of a square wave is only 9.5 dB below the fundamental, so its fold would miss the
    // 70 dB by far.
    const double a = magnitude(out, 4410, 44100, fundamental, 44100);
    const double b = magnitude(out, 4410, 44100, folded, 44100);
    EXPECT_GE(20 * std::log10(a / b), 70.0) << "fundamental " << a << ", fold " << b;
}

TEST_F(Hifi, TonesAboveTheBandGiveTheirAverageNotAWhine)
{
    for (const OutputCase& s : kSetups) {
        set_output(s);
        tone(0, 284, 15);
        chip.write(7, 0x3E);
        std::vector<int16_t> heard = render(50);
        const double reference = ac_rms(heard, size_t(s.rate / 4), heard.size());
        // The slowest of these, period 4, runs at 31333 Hz, above half of even the highest rate,
        // so none of it belongs in the output.
        for (const uint16_t period : {uint16_t{0}, uint16_t{1}, uint16_t{3}, uint16_t{4}}) {
            SCOPED_TRACE(std::string(s.name) + ", period " + std::to_string(period));
            chip.Reset_Ym2149();
            tone(0, period, 15);
            chip.write(7, 0x3E);
            const std::vector<int16_t> out = render(50);
            const double level = ac_rms(out, size_t(s.rate / 4), out.size());
            // The floor of 0.001 keeps the logarithm finite when the output is dead silent.
            EXPECT_LE(20 * std::log10(std::max(level, 1e-3) / reference), -50.0) << level << " against " << reference;
        }
    }
}

TEST_F(Hifi, AVoiceFromSilenceIsCentredWithinEightyMilliseconds)
{
    for (const OutputCase& s : kSetups) {
        SCOPED_TRACE(s.name);
        set_output(s);
        render(5);   // silence
        tone(0, 284, 15);
        chip.write(7, 0x3E);
        const std::vector<int16_t> out = render(10);
        // The level swings between 0 and 10581, so uncentred it would average about 5290; the
        // limit is 1058. The 20 ms window spans almost nine cycles, which leaves little of the
        // tone itself in the mean.
        const double swing = volume_table[31];
        const double m = mean(out, size_t(s.rate * 60 / 1000), size_t(s.rate * 80 / 1000));
        EXPECT_LE(std::abs(m), 0.1 * swing) << m;
        // Positive polarity: the first edge goes up.
        EXPECT_GT(out[size_t(s.rate / 1000)], 1000);
    }
}

TEST_F(Hifi, AMinuteOfChangingVoicesHasNoDC)
{
    // Notes, volumes, the mixer, noise and the envelope changing every few
    // frames on all three voices, as a song does.
    set_output(kSetups[0]);
    double sum = 0;
    size_t n = 0;
    for (int f = 0; f < 3000; ++f) {
        const int beat = f / 7;
        tone(0, uint16_t(180 + 40 * (beat % 5)), uint8_t(8 + beat % 8));
        tone(1, uint16_t(90 + 13 * (beat % 7)), uint8_t(beat % 3 == 0 ? 0x10 : 12));
        tone(2, uint16_t(beat % 4 == 0 ? 0 : 700), uint8_t(15 - beat % 6));
        chip.write(6, uint8_t(beat % 31));
        // 0x38 opens the three tones; 0x30 adds noise on A.
        chip.write(7, uint8_t(beat % 2 ? 0x38 : 0x30));
        // Only on the first frame of a beat, since every write to register 13 restarts the
        // envelope.
        if (f % 7 == 0) {
            chip.write(11, uint8_t(40 + beat % 50));
            chip.write(12, 0);
            chip.write(13, uint8_t(beat % 16));
        }
        for (int16_t v : render(1)) {
            sum += v;
            ++n;
        }
    }
    EXPECT_LE(std::abs(sum / double(n)), 64.0);
}

TEST_F(Hifi, TrackerTicksAndRecordsComeAtTheirOwnTimes)
{
    // The tracker's ticks run at their clock-unit cadence and the player's
    // records after their sample, as in the classic stage.
    struct Ticks : TrackerTicks {
        int sequencer = 0, engine = 0;
        void sequencer_tick() override { ++sequencer; }
        void engine_tick() override { ++engine; }
    } ticks;
    struct Records : RecordTicks {
        Chip* chip = nullptr;
        std::vector<int32_t> at;
        // Each call must name the next sample itself: 300 leads to 600, and 600 ends the chain.
        // The first call sets full volume, the second silence.
        void record_tick() override
        {
            at.push_back(chip->render.sample_count);
            chip->records.record_sample = chip->render.sample_count == 300 ? 600 : kNoRecordSample;
            chip->write(8, uint8_t(at.size() % 2 ? 15 : 0));
        }
    } records;
    for (const OutputCase& s : kSetups) {
        SCOPED_TRACE(s.name);
        set_output(s);
        ticks = {};
        chip.hook = TrackerHook{};
        chip.hook.tracker_mode = 1;
        chip.hook.ticks = &ticks;
        render(500);   // ten seconds at 44100 Hz
        const double seconds = 500.0 * chip.render_settings.samples_per_frame / s.rate;
        const double expected = seconds * kUnitsPerSecond / kFrameTickLength;
        // A tick cut off by the end may be missing, so the count is within 1. Six engine ticks go
        // with one sequencer tick, so theirs is within 6 + 1.
        EXPECT_NEAR(ticks.sequencer, expected, 1.0);
        EXPECT_NEAR(ticks.engine, expected * 6, 7.0);
        // The hook points at a local, so it comes off before the test ends; the record hook below
        // likewise.
        chip.hook = TrackerHook{};
    }
    set_output(kSetups[0]);
    records.chip = &chip;
    chip.records.ticks = &records;
    chip.records.record_sample = 300;
    tone(0, 284, 0);
    chip.write(7, 0x3E);
    const std::vector<int16_t> out = render(1);
    EXPECT_EQ(records.at, (std::vector<int32_t>{300, 600}));
    // The volume written after sample 300 sounds from there on, not before.
    EXPECT_LT(std::abs(out[280]), 50);
    // The tone has run unheard since the reset. Half a period is about 50 samples, so 330 lies
    // well inside the half from 300 to 350, clear of an edge.
    EXPECT_GT(std::abs(out[330]), 3000);
    chip.records = RecordHook{};
}

TEST_F(Hifi, TheShortWaysSoundAsTheGeneralOne)
{
    // A drum that plays alone, and an envelope that moves alone, take short
    // ways through the frame. A second effect on a silenced voice, or a
    // record that reloads the chip every few samples, sends the same
    // material the general way: the output must not change by a bit.
    uint8_t drum[700];
    // The mask keeps the samples to 4 bits, and i / 13 stops the pattern from repeating every 16.
    for (size_t i = 0; i < sizeof drum; ++i)
        drum[i] = uint8_t((i * 7 + i / 13) & 15);
    struct Reloads : RecordTicks {
        Chip* chip = nullptr;
        void record_tick() override
        {
            // Past the end of the frame nothing is scheduled; the render loop sets the first
            // record of the next one.
            const int32_t next = chip->render.sample_count + 37;
            chip->records.record_sample = next <= chip->render_settings.samples_per_frame ? next : kNoRecordSample;
        }
    } reloads;
    struct Way {
        const char* name;
        bool silenced_sid, reloads;
    };
    // The first way supplies the output that the other two must match.
    const Way kWays[] = {{"short", false, false}, {"a second effect", true, false}, {"reloads", false, true}};
    struct Material {
        const char* name;
        uint8_t volume_a, mixer;
        uint16_t envelope_period;
        uint8_t shape;
    };
    const Material kMaterial[] = {
        {"a drum on A", 0, 0x3F, 0, 0},
        {"a fast sawtooth over a tone on A", 0x10, 0x3E, 3, 8},
        {"a decay that ends, over a fast tone and noise", 0x10, 0x36, 40, 0},
    };
    set_output(kSetups[0]);
    // Every run starts from a copy of this chip, with the same noise position and counters;
    // otherwise bit equality could not hold.
    const Chip start = chip;
    for (const Material& m : kMaterial) {
        std::vector<int16_t> first;
        for (const Way& w : kWays) {
            SCOPED_TRACE(std::string(m.name) + ", " + w.name);
            chip = start;
            chip.set_play_effects(true);
            tone(0, 3, m.volume_a);
            chip.write(6, 20);
            chip.write(7, m.mixer);
            chip.write(11, uint8_t(m.envelope_period & 0xFF));
            chip.write(12, uint8_t(m.envelope_period >> 8));
            chip.write(13, m.shape);
            // Mutes voice B, so the effect in slot 1 runs without being heard.
            chip.output_mask[1] = 0;
            FrameEffects fx{};
            if (m.envelope_period == 0)
                fx.slot[0] = TimerEffect{EffectKind::Digidrum, 0, 0, 600, drum, uint32_t(sizeof drum)};
            if (w.silenced_sid)
                fx.slot[1] = TimerEffect{EffectKind::Sid, 1, 15, 900, nullptr, 0};
            reloads.chip = &chip;
            chip.records = RecordHook{};
            std::vector<int16_t> out;
            int16_t frame[kMaxSamplesPerFrame];
            for (int f = 0; f < 12; ++f) {
                chip.set_frame_effects(fx);
                // The drum is handed over in the first frame only, as later frames must not start
                // it again; slot 1 is given every frame.
                fx.slot[0] = TimerEffect{};
                if (w.reloads) {
                    chip.records.ticks = &reloads;
                    chip.records.record_sample = 1 + f;
                }
                chip.render_frame(frame);
                out.insert(out.end(), frame, frame + chip.render_settings.samples_per_frame);
            }
            chip.records = RecordHook{};
            chip.output_mask[1] = -1;
            // Two silent runs would match as well. Only the first 200 samples count, since the
            // drum and the decay do not last.
            EXPECT_GT(ac_rms(out, 0, 200), 500.0) << "the material sounds";
            if (first.empty())
                first = out;
            else
                EXPECT_EQ(out, first);
        }
    }
}

TEST_F(Hifi, TheClassicStageIsOneOptionAway)
{
    // The same tone in both stages: the classic one negates the sum and walks
    // its DC ramp; the hi-fi one does neither.
    set_output(kSetups[0]);
    use_classic_stage(chip);
    tone(0, 284, 15);
    chip.write(7, 0x3E);
    const std::vector<int16_t> classic = render(1);
    // Level 10581 less an offset of 0, negated; one ramp call later the offset is 1.
    EXPECT_EQ(classic[0], -10581) << "the negated level before the ramp has moved";
    EXPECT_EQ(classic[1], -10580);
    chip.options.output_stage = OutputStage::HiFi;
    chip.Reset_Ym2149();
    tone(0, 284, 15);
    chip.write(7, 0x3E);
    const std::vector<int16_t> hifi = render(1);
    EXPECT_GT(hifi[20], 9000) << "a louder level is a larger sample";
}

}  // namespace
}  // namespace korvel::test
