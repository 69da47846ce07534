// SPDX-License-Identifier: GPL-3.0-or-later
// An SNDH file as a song source: what it says of its subtunes, a seek that
// lands where playing would, and the end of a song that falls silent.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "formats/sndh/sndh_source.h"
#include "tests/formats/sndh/sndh_support.h"

namespace korvel {
namespace {

using namespace std::string_literals;

std::shared_ptr<const sndh::SndhFile> parsed(const std::vector<uint8_t>& bytes)
{
    std::string problem;
    auto f = sndh::parse_sndh(bytes, problem);
    EXPECT_TRUE(f) << problem;
    return f ? std::make_shared<const sndh::SndhFile>(std::move(*f)) : nullptr;
}

// play: register 8 (volume A) counts up each call, from the subtune's number.
std::vector<uint8_t> counting_song(const std::string& tags)
{
    return test::build_sndh(tags, {0x11c0, 0x2000, 0x4e75},   // move.b d0,$2000.w
                            {0x5238, 0x2000, 0x11fc, 8, 0x8800, 0x11f8, 0x2000, 0x8802, 0x4e75});
}

TEST(SndhSource, SubtunesLengthsAndNames)
{
    const auto file = parsed(counting_song("##02\0!#02\0!#SN\0\x08\0\x0cOne\0Two\0TIME\0\x03\0\0"s));
    ASSERT_TRUE(file);
    sndh::SndhSource source(file);
    const SongInfo& info = source.info();
    EXPECT_EQ(info.subsong_count, 2);
    EXPECT_EQ(info.first_subsong, 1);
    EXPECT_EQ(info.subsong_names, (std::vector<std::string>{"One", "Two"}));
    // Subtune 2 has no TIME: three minutes, not known.
    EXPECT_EQ(info.length, 180 * 50);
    EXPECT_FALSE(info.length_known);
    Chip chip;
    source.start(0, chip);
    EXPECT_EQ(source.info().length, 150);
    EXPECT_TRUE(source.info().length_known);
}

TEST(SndhSource, SeekLandsWherePlayingWould)
{
    const auto file = parsed(counting_song("##02\0"s));
    ASSERT_TRUE(file);
    sndh::SndhSource played(file), sought(file);
    Chip a, b;
    auto later = std::make_unique<TimedWrites>();
    played.start(1, a);
    for (int i = 0; i < 7; ++i) {
        later->clear();
        played.advance(a, *later);
    }
    sought.start(1, b);
    sought.restart_at(7, b);
    EXPECT_EQ(sought.machine().chip_registers()[8], 2 + 7);
    EXPECT_EQ(std::vector<uint8_t>(played.machine().chip_registers(), played.machine().chip_registers() + 16),
              std::vector<uint8_t>(sought.machine().chip_registers(), sought.machine().chip_registers() + 16));
    EXPECT_EQ(played.machine().cycles(), sought.machine().cycles());
}

// Where a source stands: the chip as the driver left it, the machine's
// clock and step, and the writes of the next few steps.
struct Landing {
    std::vector<uint8_t> registers;
    uint64_t cycles = 0, steps = 0;
    std::vector<std::tuple<int64_t, uint8_t, uint8_t>> writes;
    std::vector<uint8_t> dma;
    bool operator==(const Landing&) const = default;
};

Landing landing(sndh::SndhSource& source, Chip& chip, int then_steps)
{
    Landing l;
    const sndh::StMachine& m = source.machine();
    l.registers.assign(m.chip_registers(), m.chip_registers() + 16);
    l.cycles = m.cycles();
    l.steps = m.steps();
    auto later = std::make_unique<TimedWrites>();
    for (int i = 0; i < then_steps; ++i) {
        later->clear();
        source.advance(chip, *later);
        for (const TimedWrites::Write& w : later->writes())
            l.writes.emplace_back(w.at, w.reg, w.value);
        const auto frame = m.dma_frame().samples;
        l.dma.insert(l.dma.end(), frame.begin(), frame.end());
    }
    return l;
}

void build_snapshots(sndh::SndhSource& source)
{
    const std::atomic<bool> stop{false};
    if (auto work = source.work_ahead())
        work(stop);
}

// Seeks from snapshots land, to the cycle, where a replay from the start
// does; `targets` in an order that goes back and forth.
void expect_snapshot_seeks_exact(const std::shared_ptr<const sndh::SndhFile>& file,
                                 const std::vector<int32_t>& targets, int then_steps)
{
    sndh::SndhSource sought(file);
    Chip a, b;
    sought.start(file->default_subtune, a);
    build_snapshots(sought);
    ASSERT_TRUE(sought.snapshots().complete());
    ASSERT_GT(sought.snapshots().count(), 2u);
    for (const int32_t step : targets) {
        SCOPED_TRACE(step);
        sndh::SndhSource replayed(file);   // none: from the start
        replayed.start(file->default_subtune, b);
        replayed.restart_at(step, b);
        sought.restart_at(step, a);
        const Landing expected = landing(replayed, b, then_steps);
        EXPECT_EQ(expected.steps, uint64_t(step));
        EXPECT_TRUE(landing(sought, a, then_steps) == expected);
    }
}

// A driver kept busy between its play calls: timer A's interrupt counts in
// $2002 and writes volume A; play counts in $2000, writes tone A and marks
// a byte 128 bytes on per call from $40000 (the memory used grows).
std::vector<uint8_t> busy_song()
{
    std::vector<uint16_t> init = {
        0x487a, 0x0000,  // pea handler(pc)  (displacement patched)
        0x3f3c, 100,     // move.w #100,-(sp)
        0x3f3c, 7,       // move.w #7,-(sp)    prescaler 200
        0x3f3c, 0,       // move.w #0,-(sp)    timer A
        0x3f3c, 31,      // move.w #31,-(sp)   Xbtimer
        0x4e4e,          // trap #14
        0x4fef, 12,      // lea 12(sp),sp
        0x4e75,
        // handler
        0x5238, 0x2002,                  // addq.b #1,$2002.w
        0x11fc, 8, 0x8800,               // move.b #8,$ffff8800.w
        0x11f8, 0x2002, 0x8802,          // move.b $2002.w,$ffff8802.w
        0x08b8, 5, 0xfa0f,               // bclr #5,$fffffa0f.w
        0x4e73,                          // rte
    };
    init[1] = uint16_t(2 * 14 - 2);
    const std::vector<uint16_t> play = {
        0x5238, 0x2000,                  // addq.b #1,$2000.w
        0x11fc, 0, 0x8800,               // move.b #0,$ffff8800.w
        0x11f8, 0x2000, 0x8802,          // move.b $2000.w,$ffff8802.w
        0x7000,                          // moveq #0,d0
        0x1038, 0x2000,                  // move.b $2000.w,d0
        0xef48,                          // lsl.w #7,d0
        0x41f9, 0x0004, 0x0000,          // lea $40000,a0
        0x11bc, 0x005a, 0x0000,          // move.b #$5a,0(a0,d0.w)
        0x4e75,
    };
    return test::build_sndh("TIME\0\x1e"s, init, play);   // 30 s
}

TEST(SndhSource, SeeksFromSnapshotsLandWhereAReplayDoes)
{
    const auto file = parsed(busy_song());
    ASSERT_TRUE(file);
    const int32_t end = sndh::SndhSource(file).info().length;
    const int32_t every = int32_t(sndh::kSnapshotSeconds * file->rate);
    // Between snapshots, on them, back to the start, at the end; and on from
    // where the machine stands (777 after 250).
    expect_snapshot_seeks_exact(file, {every + every / 2, 3 * every, 1, 0, every, every + 1, 777, every - 1,
                                       end, end - 1, 5 * every + 3},
                                3);
}

TEST(SndhSource, SeeksFromSnapshotsOfTheFixturesLandWhereAReplayDoes)
{
    if (!test::have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    // The timer driver's interrupts and the DMA driver's sound (its frames'
    // samples compared too): what a snapshot that left a part of the
    // machine behind would get wrong.
    for (const char* name : {"timers-sid-mad-max-car-race.sndh", "ste-dma-wings-of-death-remix.sndh"}) {
        SCOPED_TRACE(name);
        const auto file = parsed(test::read_sndh_fixture(name));
        ASSERT_TRUE(file);
        const int32_t end = sndh::SndhSource(file).info().length;
        expect_snapshot_seeks_exact(file, {end - 20, 20 * 50 + 7, 10 * 50, 2 * 50 - 1}, 20);
    }
}

TEST(SndhSource, SnapshotsStopAtTheirBudgetAndSeeksStillLand)
{
    const auto file = parsed(busy_song());
    ASSERT_TRUE(file);
    sndh::SeekSnapshots snapshots(1500, file->rate);
    // Room for the first (the memory used, whole) and little more.
    sndh::SnapshotBudget budget(150u << 10);
    const std::atomic<bool> stop{false};
    snapshots.build(*file, 0, stop, budget);
    EXPECT_TRUE(snapshots.complete());
    EXPECT_GE(snapshots.count(), 1u);
    EXPECT_LT(snapshots.count(), 7u);
    EXPECT_LE(budget.used.load(), budget.limit);
    EXPECT_EQ(snapshots.bytes(), budget.used.load());

    // A build told to stop keeps what it took and goes on from there.
    sndh::SeekSnapshots halves(1500, file->rate);
    sndh::SnapshotBudget room;
    const std::atomic<bool> stopped{true};
    halves.build(*file, 0, stopped, room);
    EXPECT_EQ(halves.count(), 0u);
    EXPECT_FALSE(halves.complete());
    halves.build(*file, 0, stop, room);
    EXPECT_TRUE(halves.complete());
    EXPECT_EQ(halves.count(), 7u);   // 0 s, 5 s ... 30 s
    // Between two play calls: a step later when the driver is busy at 25 s.
    const sndh::StMachine::Snapshot* last = halves.latest(1499).machine;
    EXPECT_GE(last->step(), 1250u);
    EXPECT_LT(last->step(), 1260u);
    // After the first (the memory used, whole), only the pages that changed:
    // the driver's memory reaches $48000 and the 32 KiB it marks change.
    EXPECT_LT(last->bytes(), size_t(48) << 10);
}

TEST(SndhSource, EndsAfterTenSecondsOfSilenceOrWhenStopped)
{
    // A driver that never sounds; of no known length.
    const auto quiet = parsed(test::build_sndh(""s, {0x4e75}));
    ASSERT_TRUE(quiet);
    sndh::SndhSource source(quiet);
    Chip chip;
    auto later = std::make_unique<TimedWrites>();
    source.start(0, chip);
    int steps = 0;
    while (!source.finished() && steps < 1000) {
        later->clear();
        source.advance(chip, *later);
        ++steps;
    }
    EXPECT_EQ(steps, 500);

    const auto crashing = parsed(test::build_sndh(""s, {0x4e75}, {0x4afc}));
    ASSERT_TRUE(crashing);
    sndh::SndhSource broken(crashing);
    broken.start(0, chip);
    broken.advance(chip, *later);
    EXPECT_TRUE(broken.finished());
    EXPECT_NE(std::string(broken.machine().problem()).find("illegal instruction"), std::string::npos);
}

}  // namespace
}  // namespace korvel
