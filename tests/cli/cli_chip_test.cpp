// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli chip, run as a user runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "cli_support.h"
#include "engine/engine.h"

namespace korvel::test {
namespace {

// Renders the same registers through the program and through an Engine in this process and
// compares sample by sample, so an option that is dropped or applied in the wrong order shows up.
// Registers 0 and 1 give tone period 256 + 28 = 284.
TEST(CliChip, RendersTheRegisterSettingAsTheEngineDoes)
{
    const auto dir = temp_dir("chip");
    const auto out = dir / "a.wav";
    const auto r = run_cli("chip --reg 0=28 --reg 1=1 --reg 7=0x3e --reg 8=15 --seconds 2 --rate 44100 "
                           "--oversample 8 --clock-skip 5 --machine atari --seed 9 -o " + out.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const Sound s = read_sound(out);
    EXPECT_EQ(s.rate, 44100);
    ASSERT_EQ(s.samples.size(), 88200u);

    // The seed must be the one given to --seed, and the three settings below are what --oversample
    // 8 --clock-skip 5 stands for. They are in place before the reset, and the registers are
    // written after it.
    Engine e(9);
    e.chip.settings.oversampling_code = 12;
    e.chip.settings.noise_divider_reload = 7;
    e.chip.settings.clock_skip = 5;
    e.chip.Reset_Ym2149();
    for (auto [reg, v] : {std::pair{0, 28}, {1, 1}, {7, 0x3e}, {8, 15}})
        e.chip.write(unsigned(reg), uint8_t(v));
    std::vector<int16_t> want(88200);
    // Two seconds are 100 frames of 882 samples, which fill the 88200 exactly.
    for (int f = 0; f < 100; ++f)
        e.chip.render_frame(want.data() + 882 * f);
    EXPECT_EQ(s.samples, want);
    std::filesystem::remove_all(dir);
}

// Covers a tone on A and an envelope on B under exact timing. No --rate is given, so this also
// fixes the default at 44100 Hz. Exact timing is switched on before the registers are written, and
// register 13, which restarts the envelope, comes last.
TEST(CliChip, ExactTimingRendersAsTheEnginesExactTiming)
{
    const auto dir = temp_dir("exact");
    const auto out = dir / "a.wav";
    const auto r = run_cli("chip --reg 0=30 --reg 7=0x3e --reg 8=15 --reg 9=0x10 --reg 11=64 --reg 13=8 --seconds 1 "
                           "--exact-timing --seed 9 -o " + out.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    Engine e(9);
    e.chip.set_exact_timing(true);
    for (auto [reg, v] : {std::pair{0, 30}, {7, 0x3e}, {8, 15}, {9, 0x10}, {11, 64}, {13, 8}})
        e.chip.write(unsigned(reg), uint8_t(v));
    std::vector<int16_t> want(44100);
    for (int f = 0; f < 50; ++f)
        e.chip.render_frame(want.data() + 882 * f);
    EXPECT_EQ(read_sound(out).samples, want);
    std::filesystem::remove_all(dir);
}

TEST(CliChip, WholeFramesAtEachRate)
{
    const auto dir = temp_dir("rates");
    // Sound is made in whole frames, 50 a second. At 11025 Hz a frame is 220 samples, not 220.5,
    // so two seconds give 100 * 220 = 22000 and not 22050; at 22050 Hz a frame is 441 and nothing
    // is lost.
    for (auto [rate, samples] : {std::pair{11025, 22000}, {22050, 44100}}) {
        const auto out = dir / ("r" + std::to_string(rate) + ".flac");
        const auto r = run_cli("chip --reg 8=9 --seconds 2 --rate " + std::to_string(rate) + " -o " + out.string());
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const Sound s = read_sound(out);
        EXPECT_EQ(s.rate, rate);
        EXPECT_EQ(s.samples.size(), size_t(samples)) << rate;
    }
    std::filesystem::remove_all(dir);
}

TEST(CliChip, BadArgumentsGiveOneLineAndExitCode2)
{
    const auto dir = temp_dir("bad");
    // A valid output comes first in each command, so the option under test is the one thing wrong
    // with it.
    const std::string chip = "chip -o " + (dir / "x.wav").string() + " ";
    struct Case { const char* args; const char* message; };
    // Several cases sit just past a limit: register 16 after 15, value 256 after a byte's 255. At
    // 44100 Hz a sample has 45 clock units, so eight sub-samples 5 units apart fit (40) and 6
    // apart do not (48).
    const Case cases[] = {
        {"--reg 16=1", "--reg register"},
        {"--reg 0=256", "--reg value"},
        {"--reg 0", "R=V"},
        {"--rate 7999", "--rate"},
        {"--oversample 3", "--oversample"},
        {"--rate 22050 --oversample 2", "needs --rate 44100"},
        {"--oversample 8 --clock-skip 6", "largest"},
        {"--clock 4094", "below the lowest"},
        {"--clock 0", "below the lowest"},
        {"--machine c64", "--machine"},
        {"--seconds -1", "--seconds"},
        {"--frobnicate", "unknown option"},
        {"--reg", "needs a value"},
    };
    for (const Case& c : cases) {
        const auto r = run_cli(chip + c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        // One line, and where the help is.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find("\nsee korvel-cli chip --help\n"), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_EQ(run_cli("chip --reg 8=1").exit_code, 2);   // no output file
    EXPECT_EQ(run_cli("").exit_code, 2);
    EXPECT_EQ(run_cli("nosuchcommand").exit_code, 2);
    EXPECT_EQ(run_cli("--help").exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wav"));
    std::filesystem::remove_all(dir);
}

TEST(CliChip, UnwritableOutputFailsWithoutLeavingFiles)
{
    const auto r = run_cli("chip --reg 8=1 -o /nonexistent-dir/x.wav");
    // The arguments are well formed and the failure comes from the file system, so the code is 1
    // and not 2.
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("/nonexistent-dir/x.wav"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace korvel::test
