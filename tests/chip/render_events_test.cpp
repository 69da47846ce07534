// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering from event to event against the plain step loop: two chips
// with the same noise seed run the same register program, one in each loop,
// and must give the same samples and end in the same state.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "chip_fixture.h"

namespace korvel::test {
namespace {

// A register write: before frame `frame` renders (sample 0), or right after
// its sample number `sample`, where the player's records fall.
struct Write {
    int frame;
    int sample;
    uint8_t reg;
    uint8_t value;
};

// Timer effects asked for from frame `frame` on, until the next entry.
struct EffectsFrom {
    int frame;
    FrameEffects effects;
};

struct Program {
    std::vector<Write> writes;   // in time order
    std::vector<EffectsFrom> effects;
    uint32_t clock = 2005311;
    int frames = 10;
    int32_t output_mask[3] = {-1, -1, -1};   // 0: the voice left out, as in a stem of another
    // Runs before each frame renders (before its writes): what the tracker
    // would set between frames.
    std::function<void(Chip&, int frame)> before_frame;
};

struct OutputSetup {
    int32_t rate;
    int32_t code;
    int32_t skip;
};

// The six setups of the frequency menu and some finer clock skips.
constexpr OutputSetup kSetups[] = {
    {11025, 0, 44}, {22050, 0, 45}, {44100, 0, 45}, {44100, 4, 20}, {44100, 8, 10},
    {44100, 12, 5}, {44100, 0, 7},  {44100, 4, 3},  {44100, 12, 1},
};

// Plays a program into one chip through the record hook, as the YM
// player does.
class ProgramRun : public RecordTicks {
public:
    ProgramRun(const Program& p, const OutputSetup& s, bool exact, RenderLoop loop) : program_(p)
    {
        set_output_setting(chip_, s.rate, s.code, s.skip);
        Chip& chip = chip_;
        chip.reset();
        chip.state.chip_clock = p.clock;
        EXPECT_TRUE(chip.build_tone_table());
        chip.set_exact_timing(exact);
        chip.render_loop = loop;
        chip.records.ticks = this;
        for (int ch = 0; ch < 3; ++ch)
            chip.output_mask[ch] = p.output_mask[ch];
    }

    std::vector<int16_t> render()
    {
        Chip& chip = chip_;
        std::vector<int16_t> out;
        std::vector<int16_t> frame(kMaxSamplesPerFrame);
        size_t effects_at = 0;
        for (frame_ = 0; frame_ < program_.frames; ++frame_) {
            if (program_.before_frame)
                program_.before_frame(chip, frame_);
            while (effects_at < program_.effects.size() && program_.effects[effects_at].frame == frame_)
                chip.set_frame_effects(program_.effects[effects_at++].effects);
            write_due(0);
            chip.records.record_sample = next_sample();
            chip.render_frame(frame.data());
            // Writes that fell after the frame's last sample.
            write_due(kMaxSamplesPerFrame);
            out.insert(out.end(), frame.begin(), frame.begin() + chip.render_settings.samples_per_frame);
        }
        return out;
    }

    void record_tick() override
    {
        write_due(chip_.records.record_sample);
        chip_.records.record_sample = next_sample();
    }

    const Chip& chip() const { return chip_; }

private:
    void write_due(int sample)
    {
        const std::vector<Write>& w = program_.writes;
        while (next_ < w.size() && w[next_].frame <= frame_ && (w[next_].frame < frame_ || w[next_].sample <= sample)) {
            chip_.write(w[next_].reg, w[next_].value);
            ++next_;
        }
    }
    int32_t next_sample() const
    {
        const std::vector<Write>& w = program_.writes;
        return next_ < w.size() && w[next_].frame == frame_ ? w[next_].sample : kNoRecordSample;
    }

    Chip chip_{ChipSettings{}, 12345};
    const Program& program_;
    size_t next_ = 0;
    int frame_ = 0;
};

// The whole state the output depends on, compared field by field where a
// difference would show later.
void expect_same_state(const Chip& a, const Chip& b)
{
    const ChipState& x = a.state;
    const ChipState& y = b.state;
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(x.tone_out[ch], y.tone_out[ch]) << "tone flip-flop " << ch;
        EXPECT_EQ(x.dc_offset[ch], y.dc_offset[ch]) << "DC offset " << ch;
        EXPECT_EQ(x.level_index[ch], y.level_index[ch]) << "level " << ch;
        if (a.options.exact_timing)
            EXPECT_EQ(x.exact_tone_counter[ch], y.exact_tone_counter[ch]) << "tone counter " << ch;
        else
            EXPECT_EQ(x.tone_counter[ch], y.tone_counter[ch]) << "tone counter " << ch;
        EXPECT_EQ(a.render.channel_sum[ch], b.render.channel_sum[ch]) << "sub-sample sum " << ch;
    }
    EXPECT_EQ(x.envelope_level, y.envelope_level);
    EXPECT_EQ(x.envelope_position, y.envelope_position);
    EXPECT_EQ(x.envelope_held, y.envelope_held);
    EXPECT_EQ(x.noise_index, y.noise_index);
    EXPECT_EQ(x.noise_divider, y.noise_divider);
    if (a.options.exact_timing) {
        EXPECT_EQ(x.exact_envelope_counter, y.exact_envelope_counter);
        EXPECT_EQ(x.exact_noise_countdown, y.exact_noise_countdown);
    } else {
        EXPECT_EQ(x.envelope_counter, y.envelope_counter);
        EXPECT_EQ(x.noise_countdown, y.noise_countdown);
    }
    EXPECT_EQ(x.period_refresh_countdown, y.period_refresh_countdown);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(x.registers[8 + ch], y.registers[8 + ch]) << "volume register " << ch;
        EXPECT_EQ(a.synth[ch].accumulator, b.synth[ch].accumulator) << "synth-wave player " << ch;
        EXPECT_EQ(a.synth[ch].position, b.synth[ch].position) << "synth-wave player " << ch;
        EXPECT_EQ(a.effects.modulator[ch].phase, b.effects.modulator[ch].phase) << "modulator " << ch;
        EXPECT_EQ(a.effects.modulator[ch].countdown, b.effects.modulator[ch].countdown) << "modulator " << ch;
        EXPECT_EQ(a.effects.drum[ch].position, b.effects.drum[ch].position) << "drum " << ch;
        EXPECT_EQ(a.effects.drum[ch].countdown, b.effects.drum[ch].countdown) << "drum " << ch;
    }
    EXPECT_EQ(a.render.output_countdown, b.render.output_countdown);
    EXPECT_EQ(a.render.subsample_counter, b.render.subsample_counter);
    EXPECT_EQ(a.effects.elapsed, b.effects.elapsed);
}

void expect_same_output(const Program& p, const std::string& name)
{
    for (const OutputSetup& s : kSetups) {
        for (bool exact : {false, true}) {
            SCOPED_TRACE(::testing::Message() << name << " at " << s.rate << " Hz, code " << s.code << ", skip "
                                              << s.skip << (exact ? ", exact timing" : ""));
            ProgramRun steps(p, s, exact, RenderLoop::Steps);
            ProgramRun events(p, s, exact, RenderLoop::Events);
            const std::vector<int16_t> want = steps.render();
            const std::vector<int16_t> got = events.render();
            ASSERT_EQ(got.size(), want.size());
            const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin());
            ASSERT_TRUE(g == got.end()) << "first difference at sample " << (g - got.begin()) << " of "
                                        << got.size() << ": " << *g << " instead of " << *w;
            expect_same_state(events.chip(), steps.chip());
        }
    }
}

// Writes at frame 0, before the first sample.
std::vector<Write> at_start(std::initializer_list<std::pair<uint8_t, uint8_t>> regs)
{
    std::vector<Write> w;
    for (const auto& [r, v] : regs)
        w.push_back({0, 0, r, v});
    return w;
}

Program program(std::vector<Write> writes, int frames = 8, uint32_t clock = 2005311)
{
    Program p;
    p.writes = std::move(writes);
    p.frames = frames;
    p.clock = clock;
    return p;
}

TEST(EventRendering, EveryEnvelopeShapeAtFastAndSlowPeriods)
{
    for (uint8_t shape = 0; shape < 16; ++shape) {
        for (int period : {0, 1, 3, 40, 700}) {
            // A: envelope alone; B: envelope under a tone; C: envelope under noise.
            std::vector<Write> w = at_start({{0, 200}, {2, 57}, {6, 9}, {7, 0x2D}, {8, 0x10}, {9, 0x10}, {10, 0x10},
                                            {11, uint8_t(period)}, {12, uint8_t(period >> 8)}, {13, shape}});
            // The shape written again mid-frame restarts it.
            w.push_back({2, 300, 13, shape});
            expect_same_output(program(w, 5), "shape " + std::to_string(shape) + ", period " +
                                                  std::to_string(period));
        }
    }
}

TEST(EventRendering, TablesOfRegisterPrograms)
{
    struct Case {
        std::string name;
        std::vector<Write> writes;
        uint32_t clock = 2005311;
    };
    const std::vector<Case> cases = {
        {"tone periods 0, 1 and 4095", at_start({{0, 0}, {2, 1}, {4, 0xFF}, {5, 0x0F}, {7, 0x38}, {8, 15}, {9, 12},
                                                 {10, 9}})},
        {"noise period 1 on two channels", at_start({{6, 1}, {7, 0x31}, {8, 15}, {9, 11}, {2, 30}})},
        {"noise period 31 with tones", at_start({{6, 31}, {7, 0x00}, {0, 100}, {2, 101}, {4, 7}, {8, 15},
                                                 {9, 14}, {10, 13}})},
        {"noise only on a silent channel", at_start({{6, 4}, {7, 0x1E}, {0, 50}, {8, 15}, {9, 0}})},
        {"silent channels count on, then sound",
         [] {
             std::vector<Write> w = at_start({{0, 33}, {2, 77}, {4, 1}, {6, 13}, {7, 0x00}, {11, 9}, {13, 10}});
             w.push_back({3, 111, 8, 15});
             w.push_back({3, 500, 9, 0x10});
             w.push_back({4, 17, 10, 6});
             return w;
         }()},
        {"volume changes mid-frame",
         [] {
             std::vector<Write> w = at_start({{0, 40}, {2, 300}, {7, 0x3C}, {8, 15}, {9, 15}});
             for (int f = 1; f < 7; ++f)
                 for (int s : {1, 2, 100, 441, 880, 881})
                     w.push_back({f, s, uint8_t(8 + (s + f) % 2), uint8_t((s * 7 + f) & 15)});
             return w;
         }()},
        {"tone period changes mid-frame",
         [] {
             std::vector<Write> w = at_start({{0, 40}, {7, 0x3E}, {8, 15}});
             for (int f = 1; f < 7; ++f)
                 for (int s : {3, 4, 5, 220, 600})
                     w.push_back({f, s, 0, uint8_t(s * 13 + f)});
             return w;
         }()},
        {"mixer switched mid-frame",
         [] {
             std::vector<Write> w = at_start({{0, 90}, {2, 91}, {6, 2}, {8, 13}, {9, 12}, {10, 0x10}, {11, 5}, {13, 14}});
             for (int f = 0; f < 7; ++f)
                 w.push_back({f, 200 + f * 50, 7, uint8_t(f * 9)});
             return w;
         }()},
        {"Amstrad clock", at_start({{0, 1}, {2, 200}, {4, 4095 & 0xFF}, {5, 15}, {6, 31}, {7, 0x18}, {8, 15},
                                    {9, 15}, {10, 0x10}, {11, 2}, {13, 8}}),
         1000000},
        {"Spectrum clock", at_start({{0, 3}, {2, 45}, {6, 1}, {7, 0x20}, {8, 14}, {9, 9}, {10, 10}}), 1773400},
    };
    for (const Case& c : cases) {
        Program p = program(c.writes, 8, c.clock);
        expect_same_output(p, c.name);
    }
}

TimerEffect effect(EffectKind kind, uint8_t voice, uint8_t param, uint32_t cycles)
{
    TimerEffect e;
    e.kind = kind;
    e.voice = voice;
    e.param = param;
    e.timer_cycles = cycles;
    return e;
}

TimerEffect sid(uint8_t voice, uint8_t level, uint32_t cycles) { return effect(EffectKind::Sid, voice, level, cycles); }

// A SID voice, Sinus-SID, a sync-buzzer and a digidrum at once, then each
// alone, then none; the timers keep their phase from frame to frame.
TEST(EventRendering, TimerEffects)
{
    static const uint8_t drum[] = {0, 3, 7, 11, 15, 15, 12, 8, 4, 1, 0, 0, 5, 9, 13, 15, 10, 6, 2, 0};
    TimerEffect digidrum = effect(EffectKind::Digidrum, 2, 0, 4 * 100);
    digidrum.drum = drum;
    digidrum.drum_length = sizeof drum;

    Program p = program(at_start({{0, 120}, {2, 60}, {4, 30}, {6, 5}, {7, 0x08}, {8, 15}, {9, 12}, {10, 10},
                                  {11, 40}, {13, 10}}),
                        12);
    p.effects = {
        {0, {{sid(0, 15, 64 * 48), effect(EffectKind::SinusSid, 1, 13, 10 * 77)}}},
        {2, {{effect(EffectKind::SyncBuzzer, 1, 12, 50 * 31), digidrum}}},
        {4, {{sid(1, 9, 4 * 7), digidrum}}},
        {5, {{sid(1, 9, 4 * 7), {}}}},
        {7, {{effect(EffectKind::SinusSid, 0, 15, 200 * 255), {}}}},
        {9, {}},
    };
    // Register writes while effects run: the volumes they stand in for.
    p.writes.push_back({1, 300, 8, 7});
    p.writes.push_back({4, 2, 10, 0x10});
    p.writes.push_back({6, 450, 9, 3});
    expect_same_output(p, "timer effects");
}

// Digidrums with no modulator beside them, whose timer ticks are events of
// their own until a drum is near its end: timers from several ticks a step
// to a few a sample, a drum over a channel that hears the noise and follows
// the envelope, two at once, one started again while it plays, volume
// writes under a drum, and drums ending inside a frame.
TEST(EventRendering, DigidrumsAlone)
{
    static const std::vector<uint8_t> levels = [] {
        std::vector<uint8_t> l(300);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = uint8_t((i * 7 + i / 11) & 15);
        return l;
    }();
    auto drum = [](uint8_t voice, uint32_t cycles, size_t length) {
        TimerEffect e;
        e.kind = EffectKind::Digidrum;
        e.voice = voice;
        e.timer_cycles = cycles;
        e.drum = levels.data();
        e.drum_length = uint32_t(length);
        return e;
    };
    Program p = program(at_start({{0, 200}, {2, 3}, {4, 90}, {6, 2}, {7, 0x18}, {8, 12}, {9, 0x10}, {10, 0x10},
                                  {11, 30}, {13, 14}}),
                        8);
    p.effects = {
        {0, {{drum(2, 4 * 5, 300), {}}}},
        {1, {{drum(2, 4 * 50, 40), drum(0, 4, 300)}}},
        {3, {{drum(1, 4 * 30, 300), {}}}},
        {4, {{drum(1, 4 * 30, 300), drum(2, 4 * 12, 25)}}},
        {6, {}},
    };
    p.writes.push_back({1, 200, 10, 9});
    p.writes.push_back({3, 100, 8, 0x10});
    p.writes.push_back({4, 500, 9, 4});
    expect_same_output(p, "digidrums alone");
}

// Random register writes at random samples, with random timer effects
// (digidrums among them).
TEST(EventRendering, SeededRandomRegisterSequences)
{
    static const std::vector<uint8_t> drum = [] {
        std::vector<uint8_t> l(700);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = uint8_t((i * 5 + i / 13) & 15);
        return l;
    }();
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        auto below = [&](uint32_t n) { return uint32_t(random() % n); };
        Program p;
        p.frames = 16;
        p.clock = seed % 3 == 0 ? 1000000 : seed % 3 == 1 ? 2005311 : 1773400;
        for (int f = 0; f < p.frames; ++f) {
            const uint32_t count = below(4) == 0 ? 0 : below(12);
            std::vector<int> samples;
            for (uint32_t i = 0; i < count; ++i)
                samples.push_back(below(3) == 0 ? 0 : int(1 + below(882)));
            std::sort(samples.begin(), samples.end());
            for (int s : samples) {
                const uint8_t reg = uint8_t(below(14));
                uint8_t v = uint8_t(random());
                // Small periods and mid volumes are where events crowd.
                if ((reg < 6 || reg == 6 || reg == 11) && below(2))
                    v = uint8_t(below(4));
                if (reg == 12 && below(2))
                    v = 0;
                if (reg >= 8 && reg <= 10 && below(3))
                    v = uint8_t(v & 0x1F);
                p.writes.push_back({f, s, reg, v});
            }
            if (below(5) == 0) {
                FrameEffects fx;
                for (TimerEffect& e : fx.slot) {
                    const uint32_t kind = below(5);
                    e.kind = kind == 0 ? EffectKind::Sid : kind == 1 ? EffectKind::SinusSid
                             : kind == 2 ? EffectKind::SyncBuzzer : kind == 3 ? EffectKind::Digidrum
                                                                              : EffectKind::None;
                    e.voice = uint8_t(below(3));
                    e.param = uint8_t(below(16));
                    e.timer_cycles = (1 + below(200)) * (1 + below(64));
                    if (e.kind == EffectKind::Digidrum) {
                        e.drum = drum.data() + below(100);
                        e.drum_length = 1 + below(600);
                    }
                }
                p.effects.push_back({f, fx});
            }
        }
        expect_same_output(p, "seed " + std::to_string(seed));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Noise at periods 0, 1 and 2 advances at almost every step: the noise's own
// loop takes those steps. Alone and on three channels, beside tones of every
// speed, under a channel that follows the envelope, through volume and
// mixer writes mid-frame (offsets ramping, halved on the noisy channels),
// with a voice left out of the output, and its period written mid-frame.
TEST(EventRendering, NoiseHeardAtShortPeriods)
{
    struct Case {
        std::string name;
        std::vector<Write> writes;
        uint32_t clock = 2005311;
        int32_t left_out = -1;   // a voice left out of the output
    };
    std::vector<Case> cases;
    for (const uint8_t n : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        const std::string at = " at noise period " + std::to_string(n);
        cases.push_back({"alone on A" + at, at_start({{6, n}, {7, 0x37}, {8, 15}})});
        cases.push_back({"on three channels" + at, at_start({{6, n}, {7, 0x07}, {8, 15}, {9, 9}, {10, 4}})});
        cases.push_back({"with tones" + at, at_start({{6, n}, {7, 0x00}, {0, 1}, {2, 30}, {4, 0x2C}, {5, 1},
                                                      {8, 15}, {9, 12}, {10, 10}})});
        cases.push_back({"under the envelope" + at,
                         at_start({{6, n}, {7, 0x0C}, {0, 90}, {2, 7}, {8, 0x10}, {9, 13}, {10, 11}, {11, 3},
                                   {13, 8}})});
        cases.push_back({"through volume and mixer writes" + at, [n] {
                             std::vector<Write> w = at_start({{6, n}, {7, 0x06}, {0, 200}, {8, 15}, {9, 3}});
                             for (int f = 1; f < 7; ++f) {
                                 for (int s : {1, 2, 150, 441, 700, 881})
                                     w.push_back({f, s, uint8_t(8 + (s + f) % 3), uint8_t((s * 5 + f * 3) & 15)});
                                 w.push_back({f, 300 + f * 40, 7, uint8_t(f % 2 ? 0x3E : 0x06)});
                             }
                             return w;
                         }()});
        cases.push_back({"with voice B left out" + at,
                         at_start({{6, n}, {7, 0x00}, {0, 11}, {2, 3}, {8, 14}, {9, 15}, {10, 9}}), 2005311, 1});
        cases.push_back({"at the Amstrad clock" + at,
                         at_start({{6, n}, {7, 0x31}, {0, 5}, {8, 15}, {9, 0x10}, {11, 1}, {13, 14}}), 1000000});
    }
    cases.push_back({"period written between 0, 1 and 2 mid-frame", [] {
                         std::vector<Write> w = at_start({{6, 1}, {7, 0x30}, {0, 60}, {2, 61}, {4, 62}, {8, 15},
                                                          {9, 11}, {10, 0x10}, {11, 9}, {13, 10}});
                         for (int f = 0; f < 8; ++f)
                             for (int s : {3, 333, 600})
                                 w.push_back({f, s, 6, uint8_t((f + s) % 3)});
                         return w;
                     }()});
    for (const Case& c : cases) {
        Program p = program(c.writes, 8, c.clock);
        if (c.left_out >= 0)
            p.output_mask[c.left_out] = 0;
        expect_same_output(p, c.name);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// SID voices and Sinus-SIDs tick as light events: a gate on a tone, on a
// noisy channel and on a silent level, timers slower than a sample and
// several ticks a step, a Sinus-SID on the noisy channel, a modulator on a
// voice whose register follows the envelope, one asked again with a shorter
// period, a SID voice beside a drum that ends, and register writes while
// they run.
TEST(EventRendering, SidVoicesAndSinusSidTicks)
{
    static const uint8_t drum[] = {15, 12, 9, 6, 3, 0, 3, 6, 9, 12, 15, 14, 13};
    TimerEffect digidrum = effect(EffectKind::Digidrum, 1, 0, 4 * 60);
    digidrum.drum = drum;
    digidrum.drum_length = sizeof drum;

    Program p = program(at_start({{0, 120}, {2, 61}, {4, 2}, {6, 1}, {7, 0x18}, {8, 15}, {9, 12}, {10, 10},
                                  {11, 20}, {13, 14}}),
                        13);
    p.effects = {
        {0, {{sid(0, 15, 64 * 48), effect(EffectKind::SinusSid, 1, 13, 10 * 77)}}},
        {2, {{sid(1, 11, 4 * 7), sid(2, 0, 5 * 13)}}},
        {4, {{effect(EffectKind::SinusSid, 2, 15, 4 * 9), sid(0, 9, 16 * 31)}}},
        {6, {{effect(EffectKind::SinusSid, 2, 15, 4 * 9), sid(0, 9, 4 * 31)}}},
        {7, {{sid(0, 14, 10 * 10), digidrum}}},
        {9, {{effect(EffectKind::SinusSid, 0, 11, 200 * 255), sid(2, 13, 50 * 3)}}},
        {10, {{effect(EffectKind::SinusSid, 0, 11, 200 * 255), sid(2, 13, 50 * 3)}}},
        {12, {}},
    };
    p.writes.push_back({1, 300, 8, 7});
    p.writes.push_back({4, 2, 8, 0x10});
    p.writes.push_back({5, 450, 7, 0x00});
    p.writes.push_back({6, 100, 6, 0});
    p.writes.push_back({9, 700, 10, 0x10});
    p.writes.push_back({10, 10, 2, 3});
    expect_same_output(p, "SID voices and Sinus-SIDs");
}

// Frames that each ask for timer effects, mostly SID voices, Sinus-SIDs and
// digidrums at random speeds, over random short noise and tone periods and
// a few register writes.
TEST(EventRendering, SeededRandomTimerEffects)
{
    static const std::vector<uint8_t> drum = [] {
        std::vector<uint8_t> l(400);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = uint8_t((i * 3 + i / 7) & 15);
        return l;
    }();
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        std::mt19937 random(seed * 7919);
        auto below = [&](uint32_t n) { return uint32_t(random() % n); };
        Program p;
        p.frames = 14;
        p.clock = seed % 2 ? 2005311 : 1000000;
        p.writes = at_start({{0, uint8_t(below(40))}, {2, uint8_t(below(300))}, {4, uint8_t(below(8))},
                             {6, uint8_t(below(3))}, {7, uint8_t(below(64))}, {8, uint8_t(below(32))},
                             {9, uint8_t(below(16))}, {10, uint8_t(below(32))}, {11, uint8_t(below(30))},
                             {13, uint8_t(below(16))}});
        for (int f = 0; f < p.frames; ++f) {
            for (uint32_t i = below(3); i > 0; --i) {
                const uint8_t reg = uint8_t(below(11));
                p.writes.push_back({f, int(1 + below(881)), reg, uint8_t(reg == 6 ? below(3) : random())});
            }
            if (below(6) == 0)
                continue;   // the effects of the frame before stop
            FrameEffects fx;
            for (TimerEffect& e : fx.slot) {
                const uint32_t kind = below(9);
                e.kind = kind < 3 ? EffectKind::Sid : kind < 5 ? EffectKind::SinusSid
                         : kind < 7 ? EffectKind::Digidrum : kind < 8 ? EffectKind::SyncBuzzer : EffectKind::None;
                e.voice = uint8_t(below(3));
                e.param = uint8_t(below(16));
                e.timer_cycles = (1 + below(100)) * (4 + below(30));
                if (e.kind == EffectKind::Digidrum) {
                    e.drum = drum.data() + below(50);
                    e.drum_length = 1 + below(350);
                }
            }
            p.effects.push_back({f, fx});
        }
        expect_same_output(p, "seed " + std::to_string(seed));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The synth-wave players as the tracker sets them up: wave samples as light
// events at step lengths from every step to many samples apart, a wave that
// passes through silence (its channel's tone must still be known when it
// sounds again), beside noise, tones and the envelope, a wave volume and a
// step length changed between frames, a channel muted and unmuted, a player
// stopped, and volume and period registers written under a player.
TEST(EventRendering, SynthWavePlayers)
{
    static const uint8_t waves[3][16] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {0, 0, 0, 15, 15, 15, 15, 0, 0, 0, 0, 0, 8, 8, 0, 0},
        {8, 10, 12, 14, 15, 14, 12, 10, 8, 6, 4, 2, 1, 2, 4, 6},
    };
    const uint32_t lengths[][3] = {{0, 45, 700}, {1, 44, 46}, {20, 90, 20000}, {5, 0, 133}};
    for (const auto& length : lengths) {
        Program p = program(at_start({{0, 50}, {2, 7}, {4, 200}, {6, 1}, {7, 0x28}, {11, 4}, {13, 12}}), 10);
        p.before_frame = [&length](Chip& chip, int frame) {
            if (frame == 0) {
                make_tracker_volume_list(chip.tracker_volume_list);
                for (int ch = 0; ch < 3; ++ch) {
                    chip.synth[ch].wave = waves[ch];
                    chip.synth[ch].step_length = length[ch];
                    chip.synth[ch].active = 1;
                    chip.wave_volume[ch] = uint8_t(15 - 2 * ch);
                }
            }
            if (frame == 3) {
                chip.wave_volume[1] = 6;
                chip.synth[0].step_length += 7;
            }
            if (frame == 4)
                chip.channel_mute[2] = 1;
            if (frame == 6)
                chip.channel_mute[2] = 0;
            if (frame == 8)
                chip.synth[1].active = 0;
        };
        p.writes.push_back({2, 100, 8, 0x10});
        p.writes.push_back({2, 400, 9, 3});
        p.writes.push_back({5, 50, 0, 3});
        p.writes.push_back({7, 881, 10, 12});
        p.writes.push_back({8, 200, 7, 0x00});
        expect_same_output(p, "synth-wave step lengths " + std::to_string(length[0]) + ", " +
                                  std::to_string(length[1]) + ", " + std::to_string(length[2]));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A frame whose register record falls after its last sample, and one that
// asks for no samples: the two loops leave the chip in the same state.
TEST(EventRendering, RecordsAtTheFramesEdges)
{
    std::vector<Write> w = at_start({{0, 10}, {7, 0x3E}, {8, 15}});
    w.push_back({1, 882, 8, 3});
    w.push_back({2, 1, 0, 11});
    w.push_back({2, 220, 8, 0x10});
    w.push_back({2, 221, 13, 12});
    expect_same_output(program(w, 4), "records at the edges");
}

}  // namespace
}  // namespace korvel::test
