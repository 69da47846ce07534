// Rendering from event to event against the plain step loop: two engines
// with the same noise seed run the same register program, one in each loop,
// and must give the same samples and end in the same state.
#include <algorithm>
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

// Plays a program into one engine through the record hook, as the YM
// player does.
class ProgramRun : public RecordTicks {
public:
    ProgramRun(const Program& p, const OutputSetup& s, bool exact, RenderLoop loop) : program_(p)
    {
        set_output_setting(engine_, s.rate, s.code, s.skip);
        Chip& chip = engine_.chip;
        chip.reset();
        chip.state.chip_clock = p.clock;
        EXPECT_TRUE(chip.build_tone_table());
        chip.set_exact_timing(exact);
        chip.render_loop = loop;
        chip.records.ticks = this;
    }

    std::vector<int16_t> render()
    {
        Chip& chip = engine_.chip;
        std::vector<int16_t> out;
        std::vector<int16_t> frame(kMaxSamplesPerFrame);
        size_t effects_at = 0;
        for (frame_ = 0; frame_ < program_.frames; ++frame_) {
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
        write_due(engine_.chip.records.record_sample);
        engine_.chip.records.record_sample = next_sample();
    }

    const Chip& chip() const { return engine_.chip; }

private:
    void write_due(int sample)
    {
        const std::vector<Write>& w = program_.writes;
        while (next_ < w.size() && w[next_].frame <= frame_ && (w[next_].frame < frame_ || w[next_].sample <= sample)) {
            engine_.chip.write(w[next_].reg, w[next_].value);
            ++next_;
        }
    }
    int32_t next_sample() const
    {
        const std::vector<Write>& w = program_.writes;
        return next_ < w.size() && w[next_].frame == frame_ ? w[next_].sample : kNoRecordSample;
    }

    Engine engine_{12345};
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

// A SID voice, Sinus-SID, a sync-buzzer and a digidrum at once, then each
// alone, then none; the timers keep their phase from frame to frame.
TEST(EventRendering, TimerEffects)
{
    static const uint8_t drum[] = {0, 3, 7, 11, 15, 15, 12, 8, 4, 1, 0, 0, 5, 9, 13, 15, 10, 6, 2, 0};
    auto sid = [](uint8_t voice, uint8_t level, uint32_t cycles) {
        TimerEffect e;
        e.kind = EffectKind::Sid;
        e.voice = voice;
        e.param = level;
        e.timer_cycles = cycles;
        return e;
    };
    auto effect = [](EffectKind kind, uint8_t voice, uint8_t param, uint32_t cycles) {
        TimerEffect e;
        e.kind = kind;
        e.voice = voice;
        e.param = param;
        e.timer_cycles = cycles;
        return e;
    };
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
