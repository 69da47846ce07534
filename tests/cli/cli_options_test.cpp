// SPDX-License-Identifier: GPL-3.0-or-later
// The command line by the usual rules: --opt=value, --, -h/--help and
// --version on every command, a usage error in one line, times in seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli_support.h"
#include "korvel_version.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

// Runs the command line as a child process and checks its exit codes and words: 0 for an answered
// request, 2 for a usage error, 1 when standard output cannot be written. The fixture writes a
// tune of 100 frames into a new temporary folder before a test and removes the folder afterwards.
// This list drives the help and version test and the completions test, so a command missing here
// goes unchecked in both. Renders are judged by reading the sound files back.
const char* const kCommands[] = {"chip", "soak", "info", "render", "convert", "play"};

class CliOptions : public ::testing::Test {
protected:
    // The folder comes from the member initializer, which has run by now, so the tune can be
    // written straight into it.
    void SetUp() override
    {
        const Bytes b = make_ym56(korvel_test_matrix(100));
        std::ofstream(dir / "tune.ym", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        tune = (dir / "tune.ym").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir = temp_dir("options");
    std::string tune;
};

TEST_F(CliOptions, EveryCommandAnswersHelpAndVersion)
{
    for (const char* command : kCommands) {
        SCOPED_TRACE(command);
        for (const char* flag : {"-h", "--help"}) {
            // With standard error dropped, the help has to arrive on standard output to be seen
            // here.
            const CliResult r = run_shell(std::string(KORVEL_CLI) + " " + command + " " + flag + " 2>/dev/null");
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_EQ(r.output.rfind("usage: korvel-cli " + std::string(command), 0), 0u) << r.output;
        }
        // Even among other arguments, bad ones included.
        const CliResult r = run_shell(std::string(KORVEL_CLI) + " " + command + " --version 2>&1");
        EXPECT_EQ(r.exit_code, 0);
        // Compared whole with both streams joined, so a stray warning would fail it too.
        // KORVEL_VERSION has to be a string literal to join its neighbours.
        EXPECT_EQ(r.output, "korvel-cli " KORVEL_VERSION "\n");
    }
}

TEST_F(CliOptions, UsageErrorIsOneLineAndWhereTheHelpIs)
{
    const struct {
        const char* args;
        // Matched as the start of the output. An entry without a newline at its end leaves room
        // for the message to go on, as the one for durations does.
        const char* says;
    } cases[] = {
        {"render --frobnicate", "korvel-cli render: unknown option '--frobnicate'\n"},
        {"info --frobnicate=3", "korvel-cli info: unknown option '--frobnicate=3'\n"},
        {"render --loops", "korvel-cli render: --loops needs a value\n"},
        {"render --loops=0 x.ym -o x.wav", "korvel-cli render: --loops: 0 is outside 1..100000\n"},
        {"play --repeats=many x.ym", "korvel-cli play: --repeats: 'many' is not a whole number\n"},
        {"soak --seconds=1:75", "korvel-cli soak: --seconds: '1:75' is not a duration"},
        {"chip --play --machine=c64", "korvel-cli chip: --machine must be atari, amstrad or spectrum\n"},
        {"convert a.ym b.ym -o c.ymk", "korvel-cli convert: one score file at a time ('b.ym' is a second)\n"},
        {"render", "korvel-cli render: no score file given\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.output.rfind(c.says, 0), 0u) << r.output;
        // The first word of the arguments. For a bare "render" find gives npos and substr returns
        // the whole string.
        const std::string command = std::string(c.args).substr(0, std::string(c.args).find(' '));
        // Two newlines in total: one ends the message, the other ends the pointer to the help.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 2) << r.output;
        EXPECT_NE(r.output.find("\nsee korvel-cli " + command + " --help\n"), std::string::npos) << r.output;
    }
    const CliResult r = run_cli("frobnicate");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.output, "korvel-cli: unknown command 'frobnicate'\nsee korvel-cli --help\n");
}

TEST_F(CliOptions, ValueAfterEqualsOrSpaceAndFilesAfterDoubleDash)
{
    // The same render, its options written both ways, gives the same file.
    const std::string a = (dir / "a.wav").string(), b = (dir / "b.wav").string();
    ASSERT_EQ(run_cli("render " + tune + " -o " + a + " --seconds 0.5 --rate 22050").exit_code, 0);
    const CliResult r = run_cli("render --output=" + b + " --seconds=0.5 --rate=22050 -- " + tune);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const Sound sa = read_sound(a), sb = read_sound(b);
    EXPECT_EQ(sb.rate, 22050);
    // 0.5 s at 22050 Hz is 11025 samples. Checking the count keeps two equally empty files from
    // passing as equal.
    EXPECT_EQ(sa.samples.size(), 11025u);
    EXPECT_EQ(sa.samples, sb.samples);

    // After --, a name that starts with a dash is a file.
    std::filesystem::copy_file(tune, dir / "-dash.ym");
    // Run from inside the folder, because a full path would start with a slash and not put the
    // dash to the test.
    const CliResult info = run_shell("cd " + dir.string() + " && " + KORVEL_CLI + " info -- -dash.ym 2>&1");
    EXPECT_EQ(info.exit_code, 0) << info.output;
    EXPECT_EQ(info.output.rfind("-dash.ym\n", 0), 0u) << info.output;
}

TEST_F(CliOptions, TimesInSecondsOrMinutesAndSeconds)
{
    const struct {
        const char* seconds;
        // 1.5 s gives 16537.5, written here as 16537, and 2 s gives 22050.
        size_t samples;   // at 11025 Hz, in whole frames of 1/50 s
    } cases[] = {
        {"1.5", 16537},   // 75 frames
        {"0:01.5", 16537},
        {"0:0:2", 22050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::string out = (dir / "t.wav").string();
        const CliResult r = run_cli("chip --reg 8=15 --rate 11025 -o " + out + " --seconds " + c.seconds);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        // One frame is 11025 / 50 = 220.5 samples, so the tolerance of 221 allows a length that is
        // off by one whole frame.
        EXPECT_NEAR(double(read_sound(out).samples.size()), double(c.samples), 221);
    }
    // Seconds past 59, a fraction in the minutes, too many fields, empty fields, lengths of zero,
    // a negative and an exponent.
    for (const char* bad : {"1:60", "1.5:00", "1:2:3:4", ":5", "5:", "0", "0:00", "-3", "1e3"}) {
        SCOPED_TRACE(bad);
        // The equals sign ties the value to its option, so "-3" is tried as a duration and not as
        // another option.
        const CliResult r = run_cli(std::string("chip --reg 8=15 -o ") + (dir / "t.wav").string() + " --seconds=" + bad);
        EXPECT_EQ(r.exit_code, 2) << r.output;
    }
    // Shown the same way: info gives the duration in seconds.
    const CliResult r = run_cli("info " + tune);
    // The fixture's 100 frames at 50 Hz make 2 s.
    EXPECT_NE(r.output.find("  duration     0:02.0 (2.00 s)\n"), std::string::npos) << r.output;
}

TEST_F(CliOptions, AFailedWriteToStandardOutputFailsEveryCommand)
{
    // The vector type is spelled out because the list mixes literals with a std::string, from
    // which a bare braced list could not be deduced.
    for (const std::string& args : std::vector<std::string>{"--version", "--help", "info --help", "render --version", "info " + tune}) {
        SCOPED_TRACE(args);
        // The order of the redirections matters: standard error first takes over the captured
        // output, then standard output goes to /dev/full, where writes fail for lack of space.
        // Swapped, the message would be lost there as well.
        const CliResult r = run_shell(std::string(KORVEL_CLI) + " " + args + " 2>&1 >/dev/full");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.output.find("cannot write to standard output"), std::string::npos) << r.output;
    }
}

// The completions offer every option each command's help names.
TEST_F(CliOptions, CompletionsKnowEveryOptionOfEveryCommand)
{
    // A completion file that cannot be opened leaves its text empty, which shows up below as a
    // failed search.
    std::ifstream in(KORVEL_COMPLETIONS "/korvel-cli.bash");
    std::stringstream bash;
    bash << in.rdbuf();
    std::ifstream zin(KORVEL_COMPLETIONS "/_korvel-cli");
    std::stringstream zsh;
    zsh << zin.rdbuf();
    std::ifstream fin(KORVEL_COMPLETIONS "/korvel-cli.fish");
    std::stringstream fish;
    fish << fin.rdbuf();
    for (const char* command : kCommands) {
        SCOPED_TRACE(command);
        const std::string help = run_shell(std::string(KORVEL_CLI) + " " + command + " --help").output;
        const std::string b = bash.str();
        const size_t at = b.find(std::string("    ") + command + ") options=\"");
        ASSERT_NE(at, std::string::npos);
        // The command's own line of the bash script. The added space here and the quotes turned
        // into spaces below leave options at either end with a space on both sides, so a search
        // for " --loop " cannot be satisfied by "--loops".
        std::string listed = b.substr(at, b.find('\n', at) - at) + " ";
        std::replace(listed.begin(), listed.end(), '"', ' ');
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) {
            // Lines of the help that describe an option start with two spaces and a dash; the rest
            // is skipped.
            if (line.rfind("  -", 0) != 0) continue;
            std::istringstream words(line);
            // Reads the option names at the head of the line and stops at the first word without a
            // dash. From "  -o, --output FILE" it takes -o, without its comma, and --output.
            for (std::string w; words >> w && w[0] == '-';) {
                if (w.back() == ',') w.pop_back();
                if (w == "-h" || w == "--help") continue;
                EXPECT_NE(listed.find(" " + w + " "), std::string::npos) << "bash lacks " << w;
                // Short options are looked up in the bash list alone. The zsh and fish files are
                // searched as a whole, not per command.
                if (w.rfind("--", 0) == 0) {
                    EXPECT_NE(zsh.str().find(w), std::string::npos) << "zsh lacks " << w;
                    // Fish declares a long option without its dashes, so --output is looked for as
                    // "-l output ", the last space ruling out longer names.
                    EXPECT_NE(fish.str().find("-l " + w.substr(2) + " "), std::string::npos) << "fish lacks " << w;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvel::test
