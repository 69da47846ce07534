// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli on SNDH files: info's fields, renders that sound (the ICE!
// file as its unpacked twin, STe DMA sound on its sides), and a driver that
// breaks refused by name.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "chip/chip.h"
#include "cli_support.h"
#include "player/score_reader.h"
#include "tests/formats/sndh/sndh_support.h"

namespace korvel::test {
namespace {

using namespace std::string_literals;

// Runs korvel-cli over SNDH tunes and checks its exit codes, its messages and the sound it writes.
// The tunes are fixture files, where present, or small 68000 drivers whose opcodes are spelled out
// here, wrapped by build_sndh and saved to disk for the separate process to open. What it writes
// comes back through read_sound or read_score and is compared by samples, by frame count or by RMS
// level. An unreadable file gives a Sound without samples, for which rms returns 0, so a lower
// bound on the level fails on a missing file too.
double rms(const Sound& s)
{
    double sum = 0;
    for (int16_t v : s.samples)
        sum += double(v) * v;
    return s.samples.empty() ? 0 : std::sqrt(sum / double(s.samples.size()));
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
// korvel-cli is started on the file.
void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// Init sets tone A's coarse period to the subtune number: subtune 1 at
// 488 Hz, subtune 2 an octave below, at full volume.
std::vector<uint8_t> two_subtunes()
{
    // The s suffix keeps the NULs inside the tags; a plain C string would end at the first one.
    // TIME holds one big-endian word per subtune, here 2 and 2 seconds, which at TC50 makes 100
    // frames each. The mixer value 0x3e clears bit 0 alone, so tone A is the one open source.
    return build_sndh("##02\0TC50\0TIME\0\x02\0\x02"s,
                      {0x11fc, 1, 0x8800, 0x11c0, 0x8802, 0x11fc, 7, 0x8800, 0x11fc, 0x3e, 0x8802, 0x11fc, 8,
                       0x8800, 0x11fc, 15, 0x8802, 0x4e75});
}

TEST(CliSndh, InfoAndRenderOfTheFixtures)
{
    if (!have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    const auto dir = temp_dir("cli-sndh");
    struct Row {
        const char* file;
        const char* title;
        const char* duration;
    };
    const Row rows[] = {
        {"plain-dr-beat-ntm-new.sndh", "NTM - New", "(3.98 s)"},
        {"timers-sid-mad-max-car-race.sndh", "Car Race - Sid", "(115.32 s)"},
        {"ste-dma-wings-of-death-remix.sndh", "Sillyventure 2013 Invite intro", "(15.36 s)"},
        {"subtunes-4-fun-school-3.sndh", "Fun school 3", "(0.72 s)"},
        {"ice-packed-tao-12.sndh", "128tros", "(98.00 s)"},
        {"unpacked-tao-12.sndh", "128tros", "(98.56 s)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = std::string(KORVEL_FIXTURES_SNDH) + "/" + row.file;
        const CliResult info = run_cli("info '" + path + "'");
        EXPECT_EQ(info.exit_code, 0) << info.output;
        EXPECT_NE(info.output.find("SNDH"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find(row.title), std::string::npos) << info.output;
        EXPECT_NE(info.output.find(row.duration), std::string::npos) << info.output;
        const auto out = dir / (std::string(row.file) + ".wav");
        // Three seconds keep the run short and cut the packed tune and its twin to the same
        // length, although their full durations differ (98.00 s and 98.56 s).
        const CliResult render = run_cli("render '" + path + "' -o '" + out.string() + "' --seconds 3");
        ASSERT_EQ(render.exit_code, 0) << render.output;
        // This bound also guards the twin comparison after the loop: two unreadable files would
        // both come back empty and compare equal.
        EXPECT_GT(rms(read_sound(out)), 300.0);
    }
    const CliResult subtunes = run_cli("info '" + std::string(KORVEL_FIXTURES_SNDH) + "/subtunes-4-fun-school-3.sndh'");
    EXPECT_NE(subtunes.output.find("  subtunes     4, the first to play 1\n"), std::string::npos) << subtunes.output;
    EXPECT_NE(subtunes.output.find("  subtune 4    0:02.7\n"), std::string::npos) << subtunes.output;
    const CliResult packed = run_cli("info '" + std::string(KORVEL_FIXTURES_SNDH) + "/ice-packed-tao-12.sndh'");
    EXPECT_NE(packed.output.find("SNDH, packed (ICE! 2.4, 2440 bytes unpacked)"), std::string::npos) << packed.output;
    // The packed file plays as its unpacked twin does.
    EXPECT_EQ(read_sound(dir / "ice-packed-tao-12.sndh.wav").samples,
              read_sound(dir / "unpacked-tao-12.sndh.wav").samples);
    std::filesystem::remove_all(dir);
}

TEST(CliSndh, ABrokenDriverIsRefusedByName)
{
    const auto dir = temp_dir("cli-sndh-broken");
    const auto path = dir / "loops.sndh";
    // 0x60fe is bra.s with a displacement of -2, counted from the word after the opcode, so it
    // jumps to itself and init never reaches an rts.
    write_file(path, build_sndh("TC50\0"s, {0x60fe}));
    const CliResult r = run_cli("info '" + path.string() + "'");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.output.find(path.string() + ": the SNDH driver was stopped: init: the driver did not return within 5 s"),
              std::string::npos)
        << r.output;
    std::filesystem::remove_all(dir);
}

// No subtune is named here, and the 100 frames expected are 2 s at 50 Hz, the length of one
// subtune; both in a row would give 200.
TEST(CliSndh, ConvertToAnOwnFileHoldsTheRegistersNotNothing)
{
    const auto dir = temp_dir("cli-sndh-convert");
    const auto path = dir / "tune.sndh";
    write_file(path, two_subtunes());
    const CliResult r = run_cli("convert '" + path.string() + "' -o '" + (dir / "tune.ymk").string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const LoadedScore s = read_score((dir / "tune.ymk").string());
    EXPECT_EQ(s.frame_count, 100);
    std::filesystem::remove_all(dir);
}


// Subtune 2 is rendered by option, by the #2 suffix and as part of the whole set, and the three
// must agree to the sample. The folder for the set is made first, and its files are looked up as
// the input's stem plus the subtune number, two-1.wav and two-2.wav.
TEST(CliSndh, SubtunesByOptionByReferenceAndAllToAFolder)
{
    const auto dir = temp_dir("cli-sndh-subtunes");
    const auto path = dir / "two.sndh";
    write_file(path, two_subtunes());
    const std::string in = "'" + path.string() + "'";
    const auto out = [&](const char* name) { return "'" + (dir / name).string() + "'"; };
    ASSERT_EQ(run_cli("render " + in + " --subtune 2 -o " + out("opt.wav")).exit_code, 0);
    ASSERT_EQ(run_cli("render '" + path.string() + "#2' -o " + out("ref.wav")).exit_code, 0);
    const auto all_dir = dir / "all";
    std::filesystem::create_directory(all_dir);
    const CliResult all = run_cli("render " + in + " --all-subtunes -d '" + all_dir.string() + "'");
    ASSERT_EQ(all.exit_code, 0) << all.output;
    const Sound second = read_sound(dir / "opt.wav");
    EXPECT_EQ(second.samples, read_sound(dir / "ref.wav").samples);
    EXPECT_EQ(second.samples, read_sound(all_dir / "two-2.wav").samples);
    const Sound first = read_sound(all_dir / "two-1.wav");
    EXPECT_GT(rms(first), 300.0);
    // The two differ only in the tone period init derives from the subtune number, so equal
    // samples would mean the number never reached the driver.
    EXPECT_NE(first.samples, second.samples);
    // Each subtune alone, its own 2 s (not both in turn).
    EXPECT_EQ(second.samples.size(), size_t(2 * second.rate));
    // One past the last subtune, the nearest number that must be refused.
    const CliResult none = run_cli("render " + in + " --subtune 3 -o " + out("none.wav"));
    EXPECT_NE(none.exit_code, 0);
    EXPECT_NE(none.output.find("no song 3 (the file holds 2 songs)"), std::string::npos) << none.output;
    std::filesystem::remove_all(dir);
}

TEST(CliSndh, ConvertWritesTheRegistersOfEach50HzFrameAsYm6)
{
    const auto dir = temp_dir("cli-sndh-ym");
    const auto path = dir / "two.sndh";
    write_file(path, two_subtunes());
    const auto ym = dir / "two.ym";
    const CliResult r = run_cli("convert '" + path.string() + "' --subtune 2 -o '" + ym.string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // This driver uses no timers, so nothing is lost in the YM file and no warning is due; the
    // timer fixture below is the opposite case.
    EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
    const LoadedScore s = read_score(ym.string());
    EXPECT_EQ(s.format_tag, "YM6!");
    EXPECT_EQ(s.frame_count, 100);   // 2 s at 50 Hz
    EXPECT_EQ(s.chip_clock, kAtariClock);
    // The YM file sounds as the subtune does.
    ASSERT_EQ(run_cli("render '" + ym.string() + "' -o '" + (dir / "ym.wav").string() + "'").exit_code, 0);
    ASSERT_EQ(run_cli("render '" + path.string() + "#2' -o '" + (dir / "sndh.wav").string() + "'").exit_code, 0);
    // Exact equality can be asked for because init sets the registers once and they then hold, so
    // a dump taken once per frame misses no change.
    EXPECT_EQ(read_sound(dir / "ym.wav").samples, read_sound(dir / "sndh.wav").samples);
    // An if rather than GTEST_SKIP, so that the checks above still count as a passed test without
    // the fixtures.
    if (have_sndh_fixtures()) {
        const CliResult timers = run_cli("convert '" + std::string(KORVEL_FIXTURES_SNDH) +
                                         "/timers-sid-mad-max-car-race.sndh' -o '" + (dir / "t.ym").string() + "'");
        // Losing the timer effects is reported but does not fail the conversion, so the exit code
        // stays 0.
        EXPECT_EQ(timers.exit_code, 0) << timers.output;
        EXPECT_NE(timers.output.find("timer effects cannot be carried"), std::string::npos) << timers.output;
    }
    std::filesystem::remove_all(dir);
}

// Init starts a looping stereo DMA frame at 50066 Hz: a 1564 Hz square of
// +-100 on the left, silence on the right; the chip stays silent.
std::vector<uint8_t> dma_left_square()
{
    std::vector<uint16_t> init;
    // Each poke is three words of code: the opcode, the immediate value and the short absolute
    // address.
    const auto poke = [&](uint16_t op, uint16_t v, uint16_t addr) { init.insert(init.end(), {op, v, addr}); };
    // One period is 32 stereo words, 64 bytes from 0x3000: 16 words of 0x6400 (+100), then 16 of
    // 0x9c00 (-100). The left sample is the high byte and the right one the low byte, left at
    // zero. 50066 / 32 gives the 1564 Hz.
    for (uint16_t k = 0; k < 32; ++k)
        poke(0x31fc, uint16_t(uint8_t(k < 16 ? 100 : -100) << 8), uint16_t(0x3000 + 2 * k));   // move.w #v,addr.w
    // Registers 03, 05 and 07 hold the frame's start, 0x003000, and 0f, 11 and 13 its end,
    // 0x003040, just past the 64 bytes. 21 selects stereo at 50066 Hz. 01 starts playback with
    // looping and must come last, once the addresses and the mode are set.
    const uint8_t regs[][2] = {{0x03, 0}, {0x05, 0x30}, {0x07, 0}, {0x0f, 0}, {0x11, 0x30}, {0x13, 0x40},
                               {0x21, 0x03}, {0x01, 0x03}};
    for (const auto& r : regs)
        poke(0x11fc, r[1], uint16_t(0x8900 + r[0]));   // move.b #v,$ffff89xx.w
    init.push_back(0x4e75);
    return build_sndh("TC50\0TIME\0\x02"s, init);
}

TEST(CliSndh, DmaSoundIsInTheMonoRenderAndOnItsOwnSideInStereo)
{
    const auto dir = temp_dir("cli-sndh-dma");
    const auto path = dir / "dma.sndh";
    write_file(path, dma_left_square());
    const std::string in = "'" + path.string() + "'";
    ASSERT_EQ(run_cli("render " + in + " -o '" + (dir / "mono.wav").string() + "'").exit_code, 0);
    const CliResult st = run_cli("render " + in + " --stereo abc -o '" + (dir / "stereo.wav").string() + "'");
    ASSERT_EQ(st.exit_code, 0) << st.output;
    // +-100 is 1033 in the output on one side (a full-scale sample is a
    // sixth of the chip at its loudest).
    const Sound mono = read_sound(dir / "mono.wav");
    // The RMS of a square wave is its amplitude, so the level compares directly with 1033. Mono
    // has the same level as the left side alone: the silent right side does not halve it.
    EXPECT_NEAR(rms(mono), 1033, 60);
    const Sound stereo = read_sound(dir / "stereo.wav");
    Sound left, right;
    for (size_t i = 0; i + 1 < stereo.samples.size(); i += 2) {
        left.samples.push_back(stereo.samples[i]);
        right.samples.push_back(stereo.samples[i + 1]);
    }
    // The loop fills both sides equally, so this count also shows that right has samples; an empty
    // one would pass the silence check below with an RMS of 0.
    EXPECT_EQ(left.samples.size(), mono.samples.size());
    EXPECT_NEAR(rms(left), 1033, 60);
    EXPECT_LT(rms(right), 5);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvel::test
