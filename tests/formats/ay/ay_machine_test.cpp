// SPDX-License-Identifier: GPL-3.0-or-later
// The AY machine: what reaches the chip and the beeper, and when; the
// start-up routine in both interrupt modes; the CPC's ports; the sandbox's
// stops; snapshots; and the real files heard at plausible pitches.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "chip/chip.h"
#include "formats/ay/ay_machine.h"
#include "tests/support/ay_builders.h"

namespace korvel {
namespace {

using namespace test::z80;
using ay::AyEvent;
using ay::AyFrame;
using ay::AyMachine;
using ay::AyStop;

ay::AyFile parse(const test::TestAyFile& f)
{
    std::string problem;
    auto ay = ay::parse_ay(test::build_ay(f), problem);
    EXPECT_TRUE(ay) << problem;
    return *ay;
}

test::TestAyFile one_song(std::vector<uint8_t> init, std::vector<uint8_t> interrupt = {}, uint16_t interrupt_at = 0)
{
    test::TestAySong s;
    s.init = 0x8000;
    s.blocks = {{0x8000, std::move(init)}};
    if (!interrupt.empty()) {
        s.interrupt = interrupt_at;
        s.blocks.push_back({interrupt_at, std::move(interrupt)});
    }
    test::TestAyFile f;
    f.songs = {s};
    return f;
}

struct MachineRun {
    std::unique_ptr<AyFrame> frame = std::make_unique<AyFrame>();
    AyMachine machine;
    std::vector<std::vector<AyEvent>> frames;

    void frames_of(int n)
    {
        for (int i = 0; i < n; ++i) {
            machine.run_frame(*frame);
            frames.emplace_back(frame->events.begin(), frame->events.begin() + frame->count);
        }
    }
};

// Register 8 counts up, written by the interrupt routine once a frame.
const std::vector<uint8_t> count_into_register_8 = {
    0x01, 0xFD, 0xFF,         // LD BC,$FFFD
    0x3E, 0x08,               // LD A,8
    0xED, 0x79,               // OUT (C),A
    0x06, 0xBF,               // LD B,$BF
    0x3A, 0x00, 0x90,         // LD A,($9000)
    0x3C,                     // INC A
    0x32, 0x00, 0x90,         // LD ($9000),A
    0xE6, 0x0F,               // AND 15
    0xED, 0x79,               // OUT (C),A
    0xC9,                     // RET
};

TEST(AyMachine, WritesTheChipAtTheTstateOfEachOut)
{
    MachineRun run;
    const auto file = parse(one_song(write_chip(7, 0x3E) + ret, count_into_register_8, 0x8100));
    run.machine.start(file, 0);
    run.frames_of(4);
    // Frame 0: DI (4), CALL (17), LD BC (10), LD A (7), OUT (12), LD B (7),
    // LD A (7), then the OUT's write 9 T-states in: T-state 73.
    ASSERT_EQ(run.frames[0].size(), 1u);
    EXPECT_EQ(run.frames[0][0].tstate, 73u);
    EXPECT_EQ(run.frames[0][0].target, 7);
    EXPECT_EQ(run.frames[0][0].value, 0x3E);
    // Each interrupt writes register 8 once, at the same place in its frame.
    for (int f = 1; f < 4; ++f) {
        ASSERT_EQ(run.frames[f].size(), 1u) << f;
        EXPECT_EQ(run.frames[f][0].target, 8);
        EXPECT_EQ(run.frames[f][0].value, f);
        EXPECT_NEAR(run.frames[f][0].tstate, run.frames[1][0].tstate, 3) << f;
    }
    EXPECT_EQ(run.machine.registers()[8], 3);
    EXPECT_EQ(run.machine.chip_clock(), kSpectrumClock);
    EXPECT_EQ(run.machine.frame_tstates(), 70908u);
}

TEST(AyMachine, StartsAsAyPlayersExpect)
{
    // init stores what it finds: SP, HL, IX, I and the bytes at $0000, $0038,
    // $0100 and $4000, then returns.
    const std::vector<uint8_t> init = {
        0xED, 0x73, 0x00, 0x90,   // LD ($9000),SP
        0x22, 0x02, 0x90,         // LD ($9002),HL
        0xDD, 0x22, 0x04, 0x90,   // LD ($9004),IX
        0xED, 0x57,               // LD A,I
        0x32, 0x06, 0x90,         // LD ($9006),A
        0x3A, 0x38, 0x00, 0x32, 0x07, 0x90,   // ($9007) := ($0038)
        0x3A, 0x00, 0x01, 0x32, 0x08, 0x90,   // ($9008) := ($0100)
        0x3A, 0x00, 0x40, 0x32, 0x09, 0x90,   // ($9009) := ($4000)
        0x3A, 0x50, 0x00, 0x32, 0x0A, 0x90,   // ($900A) := ($0050)
        0xC9,
    };
    auto f = one_song(init);
    f.songs[0].hi = 0xAB, f.songs[0].lo = 0xCD, f.songs[0].stack = 0xE000;
    MachineRun run;
    const auto file = parse(f);
    run.machine.start(file, 0);
    run.frames_of(1);
    ay::AySnapshot s;
    run.machine.save(s);
    const auto& m = s.memory;
    EXPECT_EQ(m[0x9000] | m[0x9001] << 8, 0xE000 - 2);   // the start-up routine's CALL
    EXPECT_EQ(m[0x9002] | m[0x9003] << 8, 0xABCD);
    EXPECT_EQ(m[0x9004] | m[0x9005] << 8, 0xABCD);
    EXPECT_EQ(m[0x9006], 3);
    EXPECT_EQ(m[0x9007], 0xFB);
    EXPECT_EQ(m[0x9008], 0xFF);
    EXPECT_EQ(m[0x9009], 0x00);
    EXPECT_EQ(m[0x900A], 0xC9);
    // No interrupt routine: the start-up loop waits in IM 2.
    EXPECT_EQ(s.cpu.im, 2);
    EXPECT_EQ(s.cpu.iff1, 1);
}

TEST(AyMachine, InterruptModeTwoRunsTheSongsOwnHandler)
{
    // init: a vector table at $9100 (I = $91, bus $FF: the vector at $91FF)
    // pointing to $8100; the handler writes register 9 and returns with EI.
    std::vector<uint8_t> init = {
        0x21, 0x00, 0x81,         // LD HL,$8100
        0x22, 0xFF, 0x91,         // LD ($91FF),HL
        0x3E, 0x91, 0xED, 0x47,   // LD A,$91; LD I,A
        0xC9,
    };
    std::vector<uint8_t> handler = write_chip(9, 5) + std::vector<uint8_t>{0xFB, 0xED, 0x4D};   // EI; RETI
    auto f = one_song(init);
    f.songs[0].blocks.push_back({0x8100, handler});
    MachineRun run;
    const auto file = parse(f);
    run.machine.start(file, 0);
    run.frames_of(3);
    EXPECT_TRUE(run.frames[0].empty());
    for (int i = 1; i < 3; ++i) {
        ASSERT_EQ(run.frames[i].size(), 1u);
        EXPECT_EQ(run.frames[i][0].target, 9);
        EXPECT_EQ(run.frames[i][0].value, 5);
    }
}

TEST(AyMachine, BeeperLevelsAtTheirTstates)
{
    // init toggles bit 4 of port $FE every 1000 T-states or so, for ever.
    const std::vector<uint8_t> init = {
        0xAF,                     // XOR A
        0xEE, 0x10,               // loop: XOR $10       7
        0xD3, 0xFE,               //       OUT ($FE),A  11
        0x06, 0x4B,               //       LD B,75       7
        0x10, 0xFE,               //       DJNZ $        74 x 13 + 8
        0x18, 0xF6,               //       JR loop      12
    };
    MachineRun run;
    const auto file = parse(one_song(init));
    run.machine.start(file, 0);
    run.frames_of(2);
    std::vector<uint32_t> times;
    uint8_t level = 0;
    for (int f = 0; f < 2; ++f)
        for (const AyEvent& e : run.frames[f]) {
            ASSERT_EQ(e.target, ay::kBeeper);
            EXPECT_NE(e.value, level);
            level = e.value;
            times.push_back(e.tstate + 70908u * f);
        }
    const uint32_t period = 7 + 11 + 7 + 74 * 13 + 8 + 12;
    ASSERT_GT(times.size(), 100u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], period, 3) << i;
    EXPECT_EQ(run.machine.stopped(), AyStop::None);   // a beeper engine never returns, and that is fine
}

TEST(AyMachine, CpcSongsDriveTheChipThroughThePpi)
{
    // LD BC,$F407; OUT (C),C; LD BC,$F6C0; OUT (C),C; LD BC,$F600; OUT (C),C
    // LD BC,$F43C; OUT (C),C; LD BC,$F680; OUT (C),C; LD BC,$F600; OUT (C),C; RET
    const std::vector<uint8_t> init = {
        0x01, 0x07, 0xF4, 0xED, 0x49, 0x01, 0xC0, 0xF6, 0xED, 0x49, 0x01, 0x00, 0xF6, 0xED, 0x49,
        0x01, 0x3C, 0xF4, 0xED, 0x49, 0x01, 0x80, 0xF6, 0xED, 0x49, 0x01, 0x00, 0xF6, 0xED, 0x49, 0xC9,
    };
    MachineRun run;
    const auto file = parse(one_song(init));
    run.machine.start(file, 0);
    run.frames_of(2);
    EXPECT_EQ(run.machine.hardware(), ay::AyHardware::Cpc);
    EXPECT_EQ(run.machine.chip_clock(), kAmstradClock);
    EXPECT_EQ(run.machine.frame_tstates(), 80000u);
    ASSERT_EQ(run.frames[0].size(), 1u);
    EXPECT_EQ(run.frames[0][0].target, 7);
    EXPECT_EQ(run.frames[0][0].value, 0x3C);
}

// The sandbox: what stops a song, and what does not.
TEST(AyMachine, StopsRoutinesThatNeverReturnAndPlayNothing)
{
    struct Case {
        const char* what;
        test::TestAyFile file;
        AyStop stop;
        int before_frame;   // stopped within this many frames
        const char* text;
    };
    const std::vector<uint8_t> spin = {0x18, 0xFE};
    const std::vector<Case> cases = {
        {"init spins", one_song(spin), AyStop::InitSilent, 501, "the init routine at $8000 did not return"},
        {"init spins with interrupts on", one_song({0xFB, 0x18, 0xFE}, {0xC9}, 0x8100), AyStop::InitSilent, 501,
         "did not return and played nothing for 10 s"},
        {"interrupt spins", one_song({0xC9}, spin, 0x8100), AyStop::InterruptSilent, 102,
         "the interrupt routine at $8100 did not return"},
        {"halt with interrupts off", one_song(di_halt), AyStop::Halted, 1, "halted at $8001 with interrupts off"},
    };
    for (const Case& c : cases) {
        MachineRun run;
        const auto file = parse(c.file);
        run.machine.start(file, 0);
        int frames = 0;
        while (run.machine.stopped() == AyStop::None && frames < 1000) {
            run.machine.run_frame(*run.frame);
            ++frames;
        }
        EXPECT_EQ(run.machine.stopped(), c.stop) << c.what;
        EXPECT_LE(frames, c.before_frame) << c.what;
        EXPECT_NE(run.machine.stop_text().find(c.text), std::string::npos) << c.what << ": " << run.machine.stop_text();
        run.machine.run_frame(*run.frame);
        EXPECT_EQ(run.frame->count, 0) << c.what;
    }
    // An interrupt routine that keeps writing the chip is music, however long.
    MachineRun busy;
    const auto file = parse(one_song({0xC9}, write_chip(8, 1) + std::vector<uint8_t>{0x18, 0xF1}, 0x8100));
    busy.machine.start(file, 0);
    for (int i = 0; i < 600; ++i)
        busy.machine.run_frame(*busy.frame);
    EXPECT_EQ(busy.machine.stopped(), AyStop::None);
}

TEST(AyMachine, ASnapshotResumesTheSameMusic)
{
    MachineRun run;
    const auto file = parse(one_song(write_chip(7, 0x3E) + ret, count_into_register_8, 0x8100));
    run.machine.start(file, 0);
    run.frames_of(10);
    auto snapshot = std::make_unique<ay::AySnapshot>();
    run.machine.save(*snapshot);
    run.frames_of(20);
    run.machine.restore(*snapshot);
    run.frames_of(20);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(run.frames[10 + i].size(), run.frames[30 + i].size()) << i;
        for (size_t e = 0; e < run.frames[10 + i].size(); ++e) {
            EXPECT_EQ(run.frames[10 + i][e].tstate, run.frames[30 + i][e].tstate);
            EXPECT_EQ(run.frames[10 + i][e].value, run.frames[30 + i][e].value);
        }
    }
    EXPECT_EQ(run.machine.frames_run(), 30u);
}

std::vector<uint8_t> read_fixture(const std::string& name)
{
    std::ifstream in(std::string(KORVEL_FIXTURES_AY) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every song of the real files is heard: tones at musical pitches from the
// chip, or the beeper toggling at audible rates.
TEST(AyMachine, FixturesEverySongIsHeardAtPlausiblePitches)
{
    if (!std::filesystem::exists(KORVEL_FIXTURES_AY))
        GTEST_SKIP() << "no AY fixtures here";
    struct Case {
        const char* file;
        bool beeper;
    };
    for (const Case c : {Case{"songs-4-subsonic.ay", false}, Case{"songs-5-killers.ay", false},
                         Case{"tiny-ms-pacman.ay", true}}) {
        std::string problem;
        const auto file = ay::parse_ay(read_fixture(c.file), problem);
        ASSERT_TRUE(file) << problem;
        for (size_t s = 0; s < file->songs.size(); ++s) {
            const std::string what = std::string(c.file) + " song " + std::to_string(s + 1);
            MachineRun run;
            run.machine.start(*file, static_cast<int>(s));
            int heard_frames = 0, toggles = 0;
            double log_pitch = 0;
            int pitches = 0;
            for (int f = 0; f < 50 * 10; ++f) {
                run.machine.run_frame(*run.frame);
                for (int e = 0; e < run.frame->count; ++e)
                    toggles += run.frame->events[static_cast<size_t>(e)].target == ay::kBeeper;
                const uint8_t* r = run.machine.registers();
                bool heard = false;
                for (int ch = 0; ch < 3; ++ch) {
                    const int period = r[2 * ch] | r[2 * ch + 1] << 8;
                    if ((r[7] >> ch & 1) == 0 && (r[8 + ch] & 0x1F) != 0 && period > 0) {
                        heard = true;
                        log_pitch += std::log2(kSpectrumClock / (16.0 * period));
                        ++pitches;
                    }
                }
                heard_frames += heard;
            }
            EXPECT_EQ(run.machine.stopped(), AyStop::None) << what << ": " << run.machine.stop_text();
            if (c.beeper) {
                // A few seconds of tune: hundreds of toggles a second.
                EXPECT_GT(toggles, 1000) << what;
                EXPECT_EQ(pitches, 0) << what;
            } else {
                EXPECT_GT(heard_frames, 100) << what;
                const double mean_hz = std::exp2(log_pitch / pitches);
                EXPECT_GT(mean_hz, 60.0) << what;
                EXPECT_LT(mean_hz, 2000.0) << what;
            }
        }
    }
}

}  // namespace
}  // namespace korvel
