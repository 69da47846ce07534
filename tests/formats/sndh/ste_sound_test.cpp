// SPDX-License-Identifier: GPL-3.0-or-later
// The STe's sound: DMA frames played by built drivers onto the grid (rates,
// mono and stereo, loops, frame ends counted by timer A), the microwire and
// the LMC1992, timer B counting displayed lines, and the mixer that brings
// it all to the output rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/sndh/sndh_file.h"
#include "formats/sndh/st_machine.h"
#include "formats/sndh/ste_sound.h"
#include "tests/formats/sndh/sndh_support.h"

namespace korvel {
namespace {

using namespace std::string_literals;
using sndh::Lmc1992;
using sndh::SteMixer;
using sndh::SteSoundLog;
using sndh::StMachine;

using Code = std::vector<uint16_t>;

Code operator+(Code a, const Code& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// move.b #v,addr.w
Code poke(uint16_t addr, uint8_t v) { return {0x11fc, v, addr}; }
// move.w #v,addr.w
Code poke_word(uint16_t addr, uint16_t v) { return {0x31fc, v, addr}; }
// The byte at addr.w into chip register r.
Code peek_to_chip(uint16_t addr, uint8_t r) { return poke(0x8800, r) + Code{0x11f8, addr, 0x8802}; }
// Samples at $3000..: the frame start and end registers set to them.
constexpr uint16_t kSamples = 0x3000;
Code frame_registers(uint32_t from, uint32_t to)
{
    return poke(0x8903, uint8_t(from >> 16)) + poke(0x8905, uint8_t(from >> 8)) + poke(0x8907, uint8_t(from)) +
           poke(0x890f, uint8_t(to >> 16)) + poke(0x8911, uint8_t(to >> 8)) + poke(0x8913, uint8_t(to));
}

int8_t sample_value(size_t k) { return int8_t((int(k * 37 % 200) - 100) | 1); }

struct SoundRun {
    std::unique_ptr<StMachine> machine = std::make_unique<StMachine>(1u << 20);
    std::unique_ptr<TimedWrites> writes = std::make_unique<TimedWrites>();
    std::unique_ptr<SteSoundLog> log = std::make_unique<SteSoundLog>();
    bool started = false;

    SoundRun(const Code& init, const Code& play, const std::string& tags = "TC50\0"s)
    {
        std::string problem;
        const auto f = sndh::parse_sndh(test::build_sndh(tags, init + Code{0x4e75}, play + Code{0x4e75}), problem);
        EXPECT_TRUE(f) << problem;
        machine->log_sound_to(log.get());
        if (f)
            started = machine->start(f->image, 1, f->rate);
        log->reset(machine->sound_levels());
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            writes->clear();
            machine->run_step(writes.get());
        }
    }
    uint8_t chip(int r) const { return machine->chip_registers()[r]; }
};

// A frame of `bytes` samples played from the first play call on: timer A
// counts the frame ends from 255; each play call shows its count in chip
// register 0 and the sound control register in register 2.
struct FrameCase {
    const char* what;
    uint8_t mode;       // $FF8921
    uint8_t control;    // $FF8901
    uint32_t bytes;
    uint32_t hold;      // grid samples a sample lasts
};

TEST(SteDma, FramesPlayOnTheGridAtTheirRateAndEndAsTheirModeSays)
{
    const FrameCase cases[] = {
        {"mono 6258 Hz, once", 0x80, 1, 64, 8},
        {"mono 50066 Hz, looping", 0x83, 3, 64, 1},
        {"stereo 25033 Hz, looping", 0x02, 3, 128, 2},
        {"stereo 12517 Hz, once", 0x01, 1, 96, 4},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        Code init;
        for (uint32_t k = 0; k < c.bytes; k += 2)
            init = init + poke_word(uint16_t(kSamples + k),
                                    uint16_t(uint8_t(sample_value(k)) << 8 | uint8_t(sample_value(k + 1))));
        init = init + frame_registers(kSamples, kSamples + c.bytes) + poke(0x8921, c.mode) +
               poke(0xfa1f, 255) + poke(0xfa19, 8);
        // The first call starts the sound (a flag at $2001 keeps later calls from it).
        const Code play = Code{0x4a38, 0x2001, 0x660c} + poke(0x2001, 1) + poke(0x8901, c.control) +
                          peek_to_chip(0xfa1f, 0) + peek_to_chip(0x8901, 2);
        SoundRun run(init, play);
        ASSERT_TRUE(run.started) << run.machine->problem();
        run.steps(3);
        // The last call shows the frame ends counted before it.
        const uint64_t before_last = run.log->written();
        run.steps(1);
        ASSERT_FALSE(run.machine->stopped()) << run.machine->problem();

        const SteSoundLog& log = *run.log;
        const bool stereo = !(c.mode & 0x80);
        const uint32_t per_frame = (stereo ? c.bytes / 2 : c.bytes) * c.hold;
        ASSERT_TRUE(log.heard());
        uint64_t first = 0;
        while (first < log.written() && log.left()[first] == 0)
            ++first;
        ASSERT_LT(first, 4u) << "the sound starts at the call";
        const bool loops = c.control & 2;
        const uint64_t frames = loops ? (before_last - first) / per_frame : 1;
        for (uint64_t g = first; g < log.written(); ++g) {
            const uint64_t in = g - first;
            int8_t left = 0, right = 0;
            if (loops || in < per_frame) {
                const uint64_t k = (in % per_frame) / c.hold;
                left = stereo ? sample_value(2 * k) : sample_value(k);
                right = stereo ? sample_value(2 * k + 1) : left;
            }
            ASSERT_EQ(log.left()[g], left) << "grid sample " << in;
            ASSERT_EQ(log.right()[g], right) << "grid sample " << in;
        }
        // Timer A counted each frame's end; a frame played once clears the
        // control register's play bit.
        EXPECT_NEAR(double(uint8_t(255 - run.chip(0))), double(frames), 1.0);
        EXPECT_EQ(run.chip(2), loops ? 3 : 0);
    }
}

TEST(SteDma, FrameEndsReachTheMonitorLineInterrupt)
{
    // The monitor line (GPIP7) is "sound active" XORed in: high at rest, low
    // while a frame plays, a pulse at each loop, high again at the end. Its
    // interrupt (channel 15) counts into $2002, shown in chip register 0.
    struct Case {
        const char* what;
        uint8_t control;
        uint8_t edges;   // the active-edge register's bit 7: the rising edge
    };
    const Case cases[] = {
        {"looping, falling edge", 3, 0x00},
        {"looping, rising edge", 3, 0x80},
        {"once, rising edge at its end", 1, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Code init = Code{0x41fa, 0, 0x21c8, 0x013c} +   // lea handler(pc),a0; move.l a0,$13c.w
                    frame_registers(kSamples, kSamples + 64) + poke(0x8921, 0x83) + poke(0xfa03, c.edges) +
                    poke(0xfa07, 0x80) + poke(0xfa13, 0x80) + Code{0x4e75};
        init[1] = uint16_t(2 * init.size() - 2);
        init = init + Code{0x5238, 0x2002, 0x08b8, 7, 0xfa0f, 0x4e73};   // addq.b #1,$2002.w; bclr #7,$fffa0f.w; rte
        const Code play = Code{0x4a38, 0x2001, 0x660c} + poke(0x2001, 1) + poke(0x8901, c.control) +
                          peek_to_chip(0x2002, 0);
        SoundRun run(init, play);
        ASSERT_TRUE(run.started) << run.machine->problem();
        run.steps(3);
        const uint64_t before_last = run.log->written();
        run.steps(1);
        ASSERT_FALSE(run.machine->stopped()) << run.machine->problem();
        const double frames = c.control & 2 ? double(before_last / 64) : 1;
        EXPECT_NEAR(double(run.chip(0)), frames, 1.0);
    }
}

TEST(SteDma, SamplesOverwrittenAfterTheyPlayedAreHeardAsTheyWere)
{
    // A frame of 64 samples at 50066 Hz (10240 cycles); the call then waits
    // some 20000 cycles and overwrites the samples with zeros.
    Code init;
    for (uint32_t k = 0; k < 64; k += 2)
        init = init + poke_word(uint16_t(kSamples + k), 0x4040);
    init = init + frame_registers(kSamples, kSamples + 64) + poke(0x8921, 0x83);
    Code play = Code{0x4a38, 0x2001, 0x6600, 0}; // tst.b $2001.w; bne.w skip
    const size_t branch = play.size() - 1;
    play = play + poke(0x2001, 1) + poke(0x8901, 1) + Code{0x323c, 2000, 0x51c9, 0xfffe};
    for (uint32_t k = 0; k < 64; k += 2)
        play = play + poke_word(uint16_t(kSamples + k), 0);
    play[branch] = uint16_t(2 * (play.size() - branch));
    SoundRun run(init, play);
    ASSERT_TRUE(run.started) << run.machine->problem();
    run.steps(1);
    int heard = 0;
    for (uint64_t g = 0; g < run.log->written(); ++g)
        heard += run.log->left()[g] == 0x40;
    EXPECT_EQ(heard, 64);
}

TEST(Lmc1992, CommandsSetTheirRegisterWithinItsRange)
{
    struct Case {
        const char* what;
        uint16_t bits;
        bool taken;
        Lmc1992 after;
    };
    const auto with = [](auto set) {
        Lmc1992 l;
        set(l);
        return l;
    };
    const Case cases[] = {
        {"master -40 dB", 0x4c0 | 20, true, with([](Lmc1992& l) { l.master = 20; })},
        {"master past 0 dB stays at 0 dB", 0x4c0 | 63, true, Lmc1992{}},
        {"left -20 dB", 0x540 | 10, true, with([](Lmc1992& l) { l.left = 10; })},
        {"right off", 0x500, true, with([](Lmc1992& l) { l.right = 0; })},
        {"bass +12 dB", 0x440 | 12, true, with([](Lmc1992& l) { l.bass = 12; })},
        {"treble past +12 dB", 0x480 | 40, true, with([](Lmc1992& l) { l.treble = 12; })},
        {"mix: DMA alone", 0x400 | 2, true, with([](Lmc1992& l) { l.mix = 2; })},
        {"another device's address", 0x2c0 | 20, false, Lmc1992{}},
        {"no such register", 0x5c0 | 3, false, Lmc1992{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lmc1992 l;
        EXPECT_EQ(l.command(c.bits), c.taken);
        EXPECT_TRUE(l == c.after);
    }
}

TEST(Microwire, ShiftsForSixteenMicrosecondsWhileDriversPollTheMask)
{
    // Master volume -40 dB, waited for by polling the mask (the polls
    // counted into chip register 0); then left -20 dB waited for; then a
    // right volume sent while that one still shifts, which is lost.
    const Code wait_counting = Code{0x7200, 0x5201, 0x0c78, 0x07ff, 0x8924, 0x66f6, 0x11fc, 0, 0x8800, 0x11c1, 0x8802};
    const Code wait = {0x0c78, 0x07ff, 0x8924, 0x66f8};
    const Code init = poke_word(0x8924, 0x07ff) + poke_word(0x8922, 0x4c0 | 20) + wait_counting +
                      poke_word(0x8922, 0x540 | 10) + wait + poke_word(0x8922, 0x500 | 4) +
                      poke_word(0x8922, 0x500 | 2);
    SoundRun run(init, {});
    ASSERT_TRUE(run.started) << run.machine->problem();
    const Lmc1992& l = run.machine->sound_levels();
    EXPECT_EQ(l.master, 20);
    EXPECT_EQ(l.left, 10);
    EXPECT_EQ(l.right, 4);
    // 128 cycles of shifting, a poll some 20 cycles.
    EXPECT_GE(run.chip(0), 4);
    EXPECT_LE(run.chip(0), 12);
}

TEST(TimerB, CountsTheDisplayedLinesOfEachFrameInEventMode)
{
    struct Case {
        const char* what;
        uint8_t edges;   // the active-edge register: bit 3 for timer B's input
    };
    for (const Case& c : {Case{"line ends", 0}, Case{"line starts", 8}}) {
        SCOPED_TRACE(c.what);
        // Counted from 0 (256): one count a line, round in 256.
        const Code init = poke(0xfa03, c.edges) + poke(0xfa21, 0) + poke(0xfa1b, 8);
        SoundRun run(init, peek_to_chip(0xfa21, 0));
        ASSERT_TRUE(run.started) << run.machine->problem();
        run.steps(1);
        uint8_t last = run.chip(0);
        for (int i = 0; i < 5; ++i) {
            run.steps(1);
            EXPECT_EQ(uint8_t(last - run.chip(0)), 200) << "frame " << i;
            last = run.chip(0);
        }
    }
}

// The mixer on a silent chip: DMA sound alone, as the log holds it.
struct MixRun {
    std::unique_ptr<SteSoundLog> log = std::make_unique<SteSoundLog>();
    std::unique_ptr<Chip> chip;
    std::unique_ptr<SteMixer> mixer = std::make_unique<SteMixer>(*log);

    explicit MixRun(OutputStage stage = OutputStage::HiFi, int32_t rate = 44100)
    {
        ChipSettings s;
        s.sample_rate = rate;
        chip = std::make_unique<Chip>(s, 1);
        chip->options.output_stage = stage;
        chip->playing = PlayState::Playing;
        chip->frame_source = mixer.get();
        mixer->attach(*chip);
        log->reset(Lmc1992{});
        mixer->reset(50);
    }
    // `frames` frames of 1/50 s, the log a step (1/50 s) ahead, as the machine
    // keeps it.
    std::vector<int16_t> render(int frames, const std::function<sndh::DmaSample(uint64_t)>& grid)
    {
        std::vector<int16_t> out;
        std::vector<int16_t> frame(kMaxSamplesPerFrame);
        for (int f = 0; f < frames; ++f) {
            while (log->written() < uint64_t(f) * 1002)
                log->put(grid(log->written()), 1);
            chip->render_frame(frame.data());
            out.insert(out.end(), frame.begin(), frame.begin() + chip->render_settings.samples_per_frame);
        }
        return out;
    }
};

double amplitude_at(const std::vector<int16_t>& x, size_t from, double hz, double rate)
{
    double c = 0, s = 0;
    const size_t n = x.size() - from;
    for (size_t i = from; i < x.size(); ++i) {
        c += x[i] * std::cos(2 * M_PI * hz * double(i) / rate);
        s += x[i] * std::sin(2 * M_PI * hz * double(i) / rate);
    }
    return 2 * std::hypot(c, s) / double(n);
}

TEST(SteMixer, DmaLevelsFollowTheLmc1992AndTheOutputStage)
{
    // A constant 100 on both sides: 2 x 100 x 2645 / 256 = 2066 at full
    // volume, the chip (all three voices at full volume) being six times a
    // full-scale sample.
    struct Case {
        const char* what;
        OutputStage stage;
        Lmc1992 levels;
        double expected;
    };
    Lmc1992 quiet, left_low, right_off;
    quiet.master = 20;
    left_low.left = 10;
    right_off.right = 0;
    const Case cases[] = {
        {"hi-fi", OutputStage::HiFi, Lmc1992{}, 2066},
        {"classic: the negated sum", OutputStage::Classic, Lmc1992{}, -2066},
        {"master -40 dB", OutputStage::HiFi, quiet, 20.7},
        {"left -20 dB", OutputStage::HiFi, left_low, 1136},
        {"right -40 dB", OutputStage::HiFi, right_off, 1043},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixRun run(c.stage);
        run.log->reset(c.levels);
        run.mixer->reset(50);
        const auto out = run.render(5, [](uint64_t) { return sndh::DmaSample{100, 100}; });
        EXPECT_NEAR(out.back(), c.expected, 2.0);
        EXPECT_NEAR(out[out.size() / 2], c.expected, 2.0);
    }
}

TEST(SteMixer, BandLimitsTheGridToTheOutputRate)
{
    // Tones on the 50066 Hz grid: kept below the output's band edge, gone
    // above it (they would fold back as the difference from the output rate).
    struct Case {
        int32_t rate;
        double hz;
        double at_least, at_most;   // of the amplitude through
    };
    const double full = 2 * 100 * 2645 / 256.0;
    const Case cases[] = {
        {44100, 1000, 0.99, 1.01},  {44100, 15000, 0.95, 1.02}, {44100, 24000, 0, 0.01},
        {22050, 8000, 0.95, 1.02},  {22050, 14000, 0, 0.01},    {11025, 3000, 0.95, 1.02},
        {11025, 9000, 0, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz output, " + std::to_string(int(c.hz)) + " Hz tone");
        MixRun run(OutputStage::HiFi, c.rate);
        const double grid_rate = double(sndh::kStClock) / 160;
        const auto out = run.render(10, [&](uint64_t g) {
            const auto v = int8_t(std::lround(100 * std::sin(2 * M_PI * c.hz * double(g) / grid_rate)));
            return sndh::DmaSample{v, v};
        });
        const double rate = double(run.chip->render_settings.samples_per_frame) * 50;
        // Above half the output rate a tone would be heard at rate - hz.
        const double heard = c.hz < rate / 2 ? c.hz : rate - c.hz;
        const double through = amplitude_at(out, out.size() / 5, heard, rate) / full;
        EXPECT_GE(through, c.at_least);
        EXPECT_LE(through, c.at_most);
    }
}

TEST(SteMixer, BassAndTrebleShelvesRaiseAndLowerTheirEnds)
{
    struct Case {
        const char* what;
        uint8_t bass, treble;
        double hz;
        double at_least, at_most;   // gain on the tone
    };
    const Case cases[] = {
        {"treble +12 dB on 16 kHz", 6, 12, 16000, 2.5, 4.0},  {"treble -12 dB on 16 kHz", 6, 0, 16000, 0.4, 0.7},
        {"bass +12 dB on 40 Hz", 12, 6, 40, 2.8, 4.0},        {"bass -12 dB on 40 Hz", 0, 6, 40, 0.3, 0.5},
        {"the middle untouched by both at +12 dB", 12, 12, 1000, 0.9, 1.4},
    };
    const double full = 2 * 100 * 2645 / 256.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixRun run;
        Lmc1992 l;
        l.bass = c.bass;
        l.treble = c.treble;
        run.log->reset(l);
        run.mixer->reset(50);
        const double grid_rate = double(sndh::kStClock) / 160;
        const auto out = run.render(50, [&](uint64_t g) {
            const auto v = int8_t(std::lround(100 * std::sin(2 * M_PI * c.hz * double(g) / grid_rate)));
            return sndh::DmaSample{v, v};
        });
        const double gain = amplitude_at(out, out.size() / 2, c.hz, 44100) / full;
        EXPECT_GE(gain, c.at_least);
        EXPECT_LE(gain, c.at_most);
    }
}

TEST(SteMixer, MixCommandSilencesTheChipAndSidesKeepApart)
{
    struct Case {
        const char* what;
        uint8_t mix;
        bool apart;
        bool chip_heard, dma_in_frame;
    };
    const Case cases[] = {
        {"chip and DMA", 1, false, true, true},
        {"DMA alone", 2, false, false, true},
        {"chip at -12 dB is silence on the machine", 0, false, false, true},
        {"DMA kept apart for a stereo render", 1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixRun run;
        Lmc1992 l;
        l.mix = c.mix;
        run.log->reset(l);
        run.mixer->reset(50);
        run.mixer->keep_side_apart(c.apart);
        // A 1 kHz tone on voice A at full volume, 500 Hz on DMA's left side only.
        run.chip->write(0, 125);
        run.chip->write(7, 0x3e);
        run.chip->write(8, 15);
        const double grid_rate = double(sndh::kStClock) / 160;
        const auto out = run.render(50, [&](uint64_t g) {
            return sndh::DmaSample{int8_t(std::lround(100 * std::sin(2 * M_PI * 500 * double(g) / grid_rate))), 0};
        });
        const double chip = amplitude_at(out, out.size() / 5, 2005311.0 / (16 * 125), 44100);
        const double dma = amplitude_at(out, out.size() / 5, 500, 44100);
        EXPECT_EQ(chip > 1000, c.chip_heard) << chip;
        EXPECT_NEAR(dma, c.dma_in_frame ? 100 * 2645 / 256.0 : 0, 15) << dma;
        const SideFrame* side = run.mixer->side();
        ASSERT_EQ(side != nullptr, c.apart);
        if (side) {
            std::vector<int16_t> left(side->left, side->left + side->samples);
            std::vector<int16_t> right(side->right, side->right + side->samples);
            EXPECT_NEAR(amplitude_at(left, 0, 500, 44100), 100 * 2645 / 256.0, 30);
            EXPECT_NEAR(amplitude_at(right, 0, 500, 44100), 0, 1);
        }
    }
}

// The DMA fixture's sound reaches the log: much of its first second holds
// samples.
TEST(SteDma, TheDmaFixtureFillsTheLog)
{
    if (!test::have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    std::string problem;
    const auto f = sndh::parse_sndh(test::read_sndh_fixture("ste-dma-wings-of-death-remix.sndh"), problem);
    ASSERT_TRUE(f) << problem;
    StMachine machine;
    SteSoundLog log;
    TimedWrites writes;
    machine.log_sound_to(&log);
    ASSERT_TRUE(machine.start(f->image, 1, f->rate)) << machine.problem();
    log.reset(machine.sound_levels());
    uint64_t sounding = 0;
    bool seen[256] = {};
    for (int step = 0; step < 50; ++step) {
        const uint64_t from = log.written();
        writes.clear();
        machine.run_step(&writes);
        for (uint64_t g = from; g < log.written(); ++g) {
            const int8_t v = int8_t(log.left()[g % SteSoundLog::kSize]);
            sounding += v != 0;
            seen[uint8_t(v)] = true;
        }
    }
    EXPECT_GT(double(sounding) / double(log.written()), 0.3);
    // Its samples take a dozen levels.
    EXPECT_GE(std::count(std::begin(seen), std::end(seen), true), 10);
}

}  // namespace
}  // namespace korvel
