// SPDX-License-Identifier: GPL-3.0-or-later
// The ST machine running drivers: built ones that show each device and
// each way a driver is stopped, and the fixtures played for some seconds.

#include <gtest/gtest.h>

#include <set>

#include <memory>
#include <string>

#include "formats/sndh/sndh_file.h"
#include "formats/sndh/st_machine.h"
#include "tests/formats/sndh/sndh_support.h"

namespace korvel {
namespace {

using namespace std::string_literals;
using sndh::StMachine;

struct DriverRun {
    std::unique_ptr<StMachine> machine = std::make_unique<StMachine>(1u << 20);
    std::unique_ptr<TimedWrites> writes = std::make_unique<TimedWrites>();
    bool started = false;

    DriverRun(const std::vector<uint8_t>& file, int subtune = 1)
    {
        std::string problem;
        const auto f = sndh::parse_sndh(file, problem);
        EXPECT_TRUE(f) << problem;
        if (f)
            started = machine->start(f->image, subtune, f->rate);
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            writes->clear();
            machine->run_step(writes.get());
        }
    }
};

// move.b #r,$ffff8800.w ; move.b #v,$ffff8802.w
std::vector<uint16_t> chip_write(uint8_t r, uint8_t v) { return {0x11fc, r, 0x8800, 0x11fc, v, 0x8802}; }

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StMachine, InitWithTheSubtuneThenPlayEachPeriod)
{
    // init: the subtune number into register 0; play: addq.b #1 into register 8
    // through a counter kept in memory.
    const std::vector<uint16_t> init = std::vector<uint16_t>{0x11fc, 0, 0x8800, 0x11c0, 0x8802, 0x4e75};
    const std::vector<uint16_t> play = std::vector<uint16_t>{0x5238, 0x2000,            // addq.b #1,$2000.w
                                                             0x11fc, 8, 0x8800,         // select 8
                                                             0x11f8, 0x2000, 0x8802,    // move.b $2000.w,$8802.w
                                                             0x4e75};
    DriverRun run(test::build_sndh("TC100\0"s, init, play), 3);
    ASSERT_TRUE(run.started) << run.machine->problem();
    EXPECT_EQ(run.machine->chip_registers()[0], 3);
    const uint64_t before = run.machine->cycles();
    run.steps(5);
    EXPECT_EQ(run.machine->chip_registers()[8], 5);
    ASSERT_EQ(run.writes->writes().size(), 1u);
    EXPECT_EQ(run.writes->writes()[0].reg, 8);
    EXPECT_EQ(run.writes->writes()[0].value, 5);
    // A step of 100 Hz is 80106 cycles.
    EXPECT_NEAR(double(run.machine->cycles() - before), 5 * 80106.13, 200.0);
}

TEST(StMachine, TimerInterruptsWriteAtTheirClockPositions)
{
    // init: Xbtimer(timer A, prescaler 200 (mode 7), data 100, handler); the handler
    // writes register 8 and clears its in-service bit.
    const uint32_t handler_offset = 0;  // patched below
    (void)handler_offset;
    std::vector<uint16_t> init = {
        0x487a, 0x0000,  // pea handler(pc)  (displacement patched)
        0x3f3c, 100,     // move.w #100,-(sp)
        0x3f3c, 7,       // move.w #7,-(sp)
        0x3f3c, 0,       // move.w #0,-(sp)   timer A
        0x3f3c, 31,      // move.w #31,-(sp)  Xbtimer
        0x4e4e,          // trap #14
        0x4fef, 12,      // lea 12(sp),sp
        0x4e75,
    };
    const size_t handler_at = init.size();
    init = init + chip_write(8, 15) + std::vector<uint16_t>{0x08b8, 5, 0xfa0f, 0x4e73};  // bclr #5,$fffa0f.w; rte
    init[1] = uint16_t(2 * handler_at - 2);
    DriverRun run(test::build_sndh("TC50\0"s, init), 1);
    ASSERT_TRUE(run.started) << run.machine->problem();
    run.steps(1);
    // 2457600 / (200 * 100) = 122.9 Hz: two or three interrupts a 50 Hz step, 20000 timer clocks apart.
    const auto w = run.writes->writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_LE(w.size(), 3u);
    const double apart = double(w[1].at - w[0].at) / 1984500.0;
    EXPECT_NEAR(apart, 20000.0 / 2457600.0, 1e-4);
}

TEST(StMachine, DriversThatMisbehaveAreStopped)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> init;
        std::vector<uint16_t> play;
        const char* problem;
    };
    const Case cases[] = {
        {"init loops forever", {0x60fe}, {0x4e75}, "init: the driver did not return within 5 s"},
        {"play loops forever", {0x4e75}, {0x60fe}, "play: the driver did not return within 1 s"},
        {"jumps into nothing", {0x4ef9, 0x00f0, 0x0000}, {0x4e75}, "bus error reading $f00000"},
        {"writes everywhere", {0x207c, 0x0002, 0x0000, 0x20c0, 0x60fc}, {0x4e75}, "bus error writing $100000"},
        {"illegal instruction", {0x4afc}, {0x4e75}, "an illegal instruction"},
        {"odd jump", {0x4ef9, 0x0001, 0x0001}, {0x4e75}, "an address error"},
        {"ends the program", {0x4267, 0x4e41}, {0x4e75}, "ended the program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriverRun run(test::build_sndh("TC50\0"s, c.init, c.play));
        run.steps(80);
        EXPECT_TRUE(run.machine->stopped());
        EXPECT_NE(std::string(run.machine->problem()).find(c.problem), std::string::npos) << run.machine->problem();
        // A stopped machine does nothing more.
        run.steps(1);
        EXPECT_TRUE(run.writes->writes().empty());
    }
}

TEST(StMachine, RefusedSystemCallsReturnInvalidFunction)
{
    // move.w #$3d,-(sp) (Fopen); trap #1; addq.l #2,sp; move.b d0 into register 0
    const std::vector<uint16_t> init = std::vector<uint16_t>{0x3f3c, 0x3d, 0x4e41, 0x548f} +
                                       std::vector<uint16_t>{0x11fc, 0, 0x8800, 0x11c0, 0x8802, 0x4e75};
    DriverRun run(test::build_sndh("TC50\0"s, init));
    ASSERT_TRUE(run.started) << run.machine->problem();
    EXPECT_EQ(run.machine->chip_registers()[0], 0xe0);  // -32
    EXPECT_EQ(run.machine->refused_calls(), 1u);
}

TEST(StMachine, FixturesPlay)
{
    if (!test::have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    const char* files[] = {"plain-dr-beat-ntm-new.sndh", "timers-sid-mad-max-car-race.sndh",
                           "ste-dma-wings-of-death-remix.sndh", "subtunes-4-fun-school-3.sndh",
                           "ice-packed-tao-12.sndh", "unpacked-tao-12.sndh"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        DriverRun run(test::read_sndh_fixture(file));
        ASSERT_TRUE(run.started) << run.machine->problem();
        std::string problem;
        const auto f = sndh::parse_sndh(test::read_sndh_fixture(file), problem);
        const int frames = int(std::min<uint32_t>(250, f->length_frames(0)));
        int audible = 0;
        size_t most = 0, most_volumes = 0;
        for (int i = 0; i < 250; ++i) {
            run.steps(1);
            audible += run.machine->audible();
            most = std::max(most, run.writes->writes().size());
            size_t volumes = 0;
            for (const TimedWrites::Write& w : run.writes->writes())
                volumes += w.reg >= 8 && w.reg <= 10;
            most_volumes = std::max(most_volumes, volumes);
        }
        EXPECT_FALSE(run.machine->stopped()) << run.machine->problem();
        EXPECT_GT(audible, frames * 9 / 10);
        EXPECT_EQ(run.writes->dropped(), 0u);
        EXPECT_GT(most, 8u);
        // The timer driver's voices: volumes written by its timer interrupts
        // several times within a replay period.
        if (std::string(file).rfind("timers-", 0) == 0) {
            EXPECT_GE(most_volumes, 6u);
        }
    }
}

// The DMA fixture's frames hold sound: samples in RAM that vary, at one of
// the four rates, frames of several lengths (its drums) over the first 5 s.
TEST(StMachine, TheDmaFixtureCarriesItsSamples)
{
    if (!test::have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    DriverRun run(test::read_sndh_fixture("ste-dma-wings-of-death-remix.sndh"));
    ASSERT_TRUE(run.started) << run.machine->problem();
    size_t frames_with_sound = 0;
    std::set<size_t> lengths;
    for (int i = 0; i < 250; ++i) {
        run.steps(1);
        const StMachine::DmaFrame f = run.machine->dma_frame();
        if (f.samples.size() < 64)
            continue;
        EXPECT_TRUE(f.rate == 6258 || f.rate == 12517 || f.rate == 25033 || f.rate == 50066) << f.rate;
        bool seen[256] = {};
        size_t distinct = 0;
        for (uint8_t v : f.samples)
            distinct += !seen[v], seen[v] = true;
        frames_with_sound += distinct >= 3;
        lengths.insert(f.samples.size());
    }
    EXPECT_TRUE(run.machine->dma_started());
    EXPECT_GT(frames_with_sound, 200u);
    EXPECT_GE(lengths.size(), 3u);
}

}  // namespace
}  // namespace korvel
