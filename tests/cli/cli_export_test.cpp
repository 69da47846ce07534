// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli render and convert as a user runs them: stems and stereo, tags,
// refusals with exit code 2 that touch nothing, the fixed seed, batches with
// their summary, interrupted renders, and tracker scores as YM files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "cli_support.h"
#include "tests/export/export_fixture.h"

namespace korvel::test {
namespace {

// A plain, case-sensitive substring search: spaces and line breaks in the text must match too.
bool mentions(const CliResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before tests compare
    // them with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CliExport, RenderWritesStemsStereoAndTags)
{
    TempDir dir;
    const std::string tune = dir.write("tune.ym", busy_ym6(50));
    const CliResult r = run_cli("render " + tune + " -o " + dir.file("out.flac") +
                                " --stereo acb --stems --fade-in 0.2 --fade-out 0.2");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Each stem takes the output's name with the voice letter before the extension, and the same
    // format. Listing the whole folder also shows that no temporary was left.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out-A.flac", "out-B.flac", "out-C.flac", "out.flac",
                                                       "tune.ym"}));
    const SoundRead out = read_sound_file(dir.file("out.flac"));
    EXPECT_EQ(out.channels, 2);
    // The fades shape the sound inside the tune's 50 frames and do not lengthen it.
    EXPECT_EQ(out.frames(), 50 * 882);
    // Tags are read back as UTF-8, in which the two bytes C3 A9 are one é.
    EXPECT_EQ(out.title, "Caf\xC3\xA9 au lait");
    EXPECT_EQ(out.artist, "An Author");
    EXPECT_EQ(out.at(0, 0), 0);   // faded in from silence

    // The help says how the voices are panned and which seed a render takes.
    const CliResult help = run_cli("render --help");
    EXPECT_TRUE(mentions(help, "left = A + B/2 and right = C + B/2")) << help.output;
    EXPECT_TRUE(mentions(help, "--seed N           seed of the noise table (default 0")) << help.output;
    // The defaults differ on purpose: a render repeats itself from seed 0, while play takes a new
    // seed from the clock.
    EXPECT_TRUE(mentions(run_cli("play --help"), "(default: from the clock)"));
}

TEST(CliExport, RefusalsExitWith2AndLeaveEveryFileAsItWas)
{
    TempDir dir;
    const std::string tune = dir.write("tune.ym", busy_ym6(20));
    const std::string song = write_demo_tracker_song(dir);
    // The snapshot holds the files before the first refused command. One comparison after the loop
    // covers all cases, since damage done by any of them would still be there.
    const auto before = folder_contents(dir);
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"render " + tune + " -o " + tune, ".wav, .flac, .ogg, .opus, .mp3 or .raw"},
        {"render " + tune + " -o " + dir.file("tune.aiff"), ".wav, .flac, .ogg, .opus, .mp3 or .raw"},
        {"render " + tune + " -d " + dir.path() + " --format aiff", "wav, flac, ogg, opus or mp3"},
        {"chip --reg 8=15 -o " + dir.file("a.aiff"), ".wav, .flac, .ogg, .opus, .mp3 or .raw"},
        {"convert " + song + " -o " + dir.file("song.wav"), ".ym (YM6!) or .ymk"},
        {"convert " + song + " -o " + song, ".ym (YM6!) or .ymk"},
        {"convert " + tune + " -o " + dir.file("tune-copy.ymk") + " --bank " + tune, "--bank goes with"},
        {"convert " + tune + " -o " + tune, ".ymk"},
        {"convert " + tune + " -o " + dir.file("tune.wav"), "an own score file's name must end in .ymk"},
        {"convert " + tune + " -o " + dir.file("tune.ym"), "an own score file's name must end in .ymk"},
    };
    for (const auto& c : cases) {
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args << "\n" << r.output;
        EXPECT_TRUE(mentions(r, c.says)) << c.args << "\n" << r.output;
    }
    EXPECT_EQ(folder_contents(dir), before);
    // An output linked to the input, and a stem over it.
    ASSERT_EQ(::symlink(tune.c_str(), dir.file("link.wav").c_str()), 0);
    // YM data under a .wav name. Rendering it to odd.wav with --stems would write voice C to
    // odd-C.wav, which is the input, so stem names have to be checked against the inputs as well
    // as the main output.
    const std::string odd = dir.write("odd-C.wav", busy_ym6(20));
    const auto with_links = folder_contents(dir);
    // The name link.wav is a valid output and differs from the input's, so the refusal has to come
    // from seeing that both lead to the same file.
    EXPECT_EQ(run_cli("render " + tune + " -o " + dir.file("link.wav")).exit_code, 2);
    EXPECT_EQ(run_cli("render " + odd + " -o " + dir.file("odd.wav") + " --stems").exit_code, 2);
    ASSERT_EQ(::symlink(tune.c_str(), dir.file("link.ymk").c_str()), 0);
    const CliResult r = run_cli("convert " + tune + " -o " + dir.file("link.ymk"));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(mentions(r, "is the input")) << r.output;
    // This link was made after the with_links snapshot, so it has to go before the folder is
    // compared with it.
    std::filesystem::remove(dir.file("link.ymk"));
    EXPECT_EQ(folder_contents(dir), with_links);
}

// A message names the file as it was given, folder and all, and blames the
// side that is wrong: an input that cannot be read before the output's name.
TEST(CliExport, MessagesNameTheFileAsGivenAndBlameTheInput)
{
    TempDir dir;
    const std::string song = write_demo_tracker_song(dir);
    std::filesystem::create_directory(dir.file("sub"));
    const std::string fifo = dir.file("sub/piped.Sco");
    // Nothing writes to this pipe, so a program that simply opened it for reading would wait for
    // ever. /dev/zero below is the opposite trap: it opens at once and has no end. Both have to be
    // recognised by their file type before any reading.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string none = dir.file("sub/none.Sco");
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"render " + song + " --bank " + dir.file("sub/none.bnk") + " -o " + dir.file("a.wav"),
         dir.file("sub/none.bnk") + ": file was not found"},
        {"render " + song + " --bank /dev/zero -o " + dir.file("a.wav"),
         "/dev/zero: is a character device, not a regular file"},
        {"convert " + fifo + " -o " + dir.file("x.ym"), fifo + ": is a named pipe, not a regular file"},
        {"convert " + none + " -o " + dir.file("x.ym"), none + ": No such file or directory"},
        {"convert " + none + " -o " + dir.file("x.ymk"), none + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The time limit turns a hang into a failure: a run killed after 20 seconds ends with 137,
        // not the 1 expected below.
        const CliResult r = run_shell("timeout -s KILL 20 " + std::string(KORVEL_CLI) + " " + c.args + " 2>&1");
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_TRUE(mentions(r, c.says)) << r.output;
        // This search also catches x.ymk, which contains x.ym, so it covers the last case too.
        EXPECT_FALSE(mentions(r, "x.ym")) << "the output is not to blame\n" << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.wav")));
}

TEST(CliExport, RendersRepeatUnlessASeedIsGiven)
{
    TempDir dir;
    // Noise on all three voices: the noise table decides every sample.
    Matrix m(50, 16);
    for (int f = 0; f < m.frames; ++f) {
        // Mixer 0x07 sets the three tone bits, which turns tones off, and clears the noise bits,
        // which turns noise on; the volumes are fixed at 15. In a YM file 255 for register 13
        // means that the envelope shape is not written in that frame.
        m.at(f, 6) = 5;
        m.at(f, 7) = 0x07;
        m.at(f, 8) = m.at(f, 9) = m.at(f, 10) = 15;
        m.at(f, 13) = 255;
    }
    const std::string noise = dir.write("noise.ym", make_ym56(m));
    for (const char* name : {"a.wav", "b.wav"})
        ASSERT_EQ(run_cli("render " + noise + " -o " + dir.file(name)).exit_code, 0);
    ASSERT_EQ(run_cli("render " + noise + " -o " + dir.file("c.wav") + " --seed 7").exit_code, 0);
    // Equal runs must give equal files, headers included. For the other seed the samples are
    // compared instead, so a difference in the header alone could not pass for different noise.
    EXPECT_EQ(read_bytes(dir.file("a.wav")), read_bytes(dir.file("b.wav")));
    EXPECT_NE(read_sound_file(dir.file("a.wav")).samples, read_sound_file(dir.file("c.wav")).samples);
}

TEST(CliExport, BatchRendersEveryFileAndSumsUpTheFailures)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    std::string files;
    for (int k = 0; k < 4; ++k)
        files += " " + dir.write("tune" + std::to_string(k) + ".ym", busy_ym6(20 + 10 * k));
    Bytes broken = busy_ym6(20);
    // Cut off after 60 bytes, the file still exists and opens but cannot be read as a score. It
    // stands before the tracker song in the list, so the batch has to go on past a failure.
    broken.resize(60);
    files += " " + dir.write("broken.ym", broken);
    files += " " + write_demo_tracker_song(dir);

    const CliResult r = run_cli("render" + files + " -d " + dir.file("out") + " --format flac -j 2 --stems");
    // One failed file makes the exit code 1 even though the other five were rendered.
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(mentions(r, "broken.ym: ")) << r.output;
    EXPECT_TRUE(mentions(r, "1 of 6 files failed")) << r.output;
    const std::vector<std::string> written = names_in(dir.file("out"));
    EXPECT_EQ(written.size(), 5u * 4u) << r.output;   // five outputs with three stems each
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(read_sound_file(dir.file("out/tune" + std::to_string(k) + ".flac")).frames(), (20 + 10 * k) * 882);
    EXPECT_GT(read_sound_file(dir.file("out/song.flac")).frames(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/broken.flac")));
}

// LHA-packed files unpacked on four threads at once: the same sound as the
// plain files. (Under ThreadSanitizer this is the run that reaches the C
// library's time zone code from the archive reader on several threads.)
TEST(CliExport, ABatchOfPackedFilesRendersInParallelAsThePlainFiles)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    std::filesystem::create_directory(dir.file("plain"));
    std::string packed, plain;
    for (int k = 0; k < 8; ++k) {
        const Bytes ym = busy_ym6(10 + k);
        const std::string name = "tune" + std::to_string(k);
        // The packed scores lie in the top folder and the plain ones in plain/, under the same
        // base names, so that the outputs can be compared pair by pair.
        packed += " " + dir.write(name + ".ym", make_lha_stored(ym, k % 2));   // header levels 0 and 1
        plain += " " + dir.write("plain/" + name + ".ym", ym);
    }
    const CliResult r = run_cli("render" + packed + " -d " + dir.file("out") + " -j 4");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_EQ(run_cli("render" + plain + " -d " + dir.file("plain") + " -j 4").exit_code, 0);
    for (int k = 0; k < 8; ++k) {
        const std::string name = "tune" + std::to_string(k) + ".wav";
        // Lengths from 10 to 17 frames tell the eight tunes apart, so threads that mixed up their
        // unpacked data would be caught here, even if the plain batch had gone wrong in the same
        // way.
        EXPECT_EQ(read_sound_file(dir.file("out/" + name)).frames(), (10 + k) * 882) << name;
        // Whole files can be compared because both batches take the same default seed.
        EXPECT_EQ(read_bytes(dir.file("out/" + name)), read_bytes(dir.file("plain/" + name))) << name;
    }
}

TEST(CliExport, BatchScoresOfOneNameFromTwoFoldersRenderTheFirstAndReportTheRest)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("x"));
    std::filesystem::create_directory(dir.file("y"));
    std::filesystem::create_directory(dir.file("out"));
    const std::string first = dir.write("x/intro.ym", busy_ym6(20));
    const std::string second = dir.write("y/intro.ym", busy_ym6(30));
    const std::string other = dir.write("y/other.ym", busy_ym6(40));
    // With stems, a score named like another's stem clashes with that stem.
    const std::string stem_like = dir.write("y/other-B.ym", busy_ym6(50));

    // The order of the arguments decides who gets a name, not which of the two jobs finishes
    // first: intro.wav belongs to x/intro.ym, and other-B.wav to the voice B stem of y/other.ym.
    const CliResult r = run_cli("render " + first + " " + second + " " + other + " " + stem_like + " -d " +
                                dir.file("out") + " --stems -j 2");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(mentions(r, second + ": not rendered: " + dir.file("out/intro.wav") + " is also the output of " +
                                first))
        << r.output;
    EXPECT_TRUE(mentions(r, stem_like + ": not rendered: " + dir.file("out/other-B.wav") +
                                " is also the output of " + other))
        << r.output;
    EXPECT_TRUE(mentions(r, "2 of 4 files failed")) << r.output;
    // A refused score writes nothing at all: other-B-A.wav would clash with no file, yet it is
    // absent because other-B.wav was taken.
    EXPECT_EQ(names_in(dir.file("out")),
              (std::vector<std::string>{"intro-A.wav", "intro-B.wav", "intro-C.wav", "intro.wav", "other-A.wav",
                                        "other-B.wav", "other-C.wav", "other.wav"}));
    // 20 frames and not 30, and below 40 and not 50: the later score did not overwrite the earlier
    // one's file.
    EXPECT_EQ(read_sound_file(dir.file("out/intro.wav")).frames(), 20 * 882) << "the first one's";
    EXPECT_EQ(read_sound_file(dir.file("out/other-B.wav")).frames(), 40 * 882) << "other's stem, whole";
}

// Every signal that would end the program stops a render where it is: the
// old file stays as it was, no temporary is left, and the exit says which
// signal it was (a broken pipe counts as lost output).
TEST(CliExport, AnInterruptedRenderLeavesNoFile)
{
    TempDir dir;
    const std::string tune = dir.write("tune.ym", busy_ym6(50));
    const std::string other = dir.write("other.ym", busy_ym6(50));
    // The output exists beforehand with known bytes, so the test can tell a render that leaves the
    // old file alone from one that truncates it at the start.
    const std::string out = dir.write("long.wav", Bytes{'o', 'l', 'd'});
    std::filesystem::create_directory(dir.file("batch"));
    const std::string chip = dir.write("chip.wav", Bytes{'o', 'l', 'd'});
    const struct {
        const char* how;
        std::string args;
        std::vector<int> signals;
    } renders[] = {
        {"one file", "render " + tune + " -o " + out + " --seconds 86400",
         {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM}},
        {"a batch", "render " + tune + " " + other + " -d " + dir.file("batch") + " -j 2 --seconds 86400",
         {SIGTERM, SIGPIPE, SIGUSR1}},
        {"chip", "chip --reg 8=15 -o " + chip + " --seconds 86400", {SIGINT, SIGPIPE, SIGALRM}},
    };
    for (const auto& render : renders) {
        for (const int signal : render.signals) {
            SCOPED_TRACE(std::string(render.how) + ", " + sigabbrev_np(signal));
            // sigabbrev_np gives the name without SIG, such as TERM, which is the form timeout
            // takes and the messages below build on. With --preserve-status timeout passes on the
            // program's own exit status instead of its usual 124.
            const CliResult r = run_shell("timeout --preserve-status -s " + std::string(sigabbrev_np(signal)) +
                                          " 0.5 " + KORVEL_CLI + " " + render.args + " 2>&1");
            // The shell's convention for a signal: SIGINT, number 2, gives 130 and SIGTERM, number
            // 15, gives 143. SIGPIPE is reported as an ordinary failure, 1.
            EXPECT_EQ(r.exit_code, signal == SIGPIPE ? 1 : 128 + signal) << r.output;
            EXPECT_TRUE(mentions(r, signal == SIGPIPE ? "(SIGPIPE)" : "interrupted (SIG" + std::string(sigabbrev_np(signal))))
                << r.output;
            // Checked after each signal, so a temporary left behind is traced to the run that left
            // it. This list names the batch folder but not what is in it, hence the second check.
            EXPECT_EQ(dir.entries(),
                      (std::vector<std::string>{"batch", "chip.wav", "long.wav", "other.ym", "tune.ym"}));
            EXPECT_EQ(names_in(dir.file("batch")), std::vector<std::string>{});
        }
    }
    // Once after the loop is enough: bytes lost in any of the runs would not come back.
    EXPECT_EQ(read_bytes(out), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(read_bytes(chip), (Bytes{'o', 'l', 'd'}));

    // Started with SIGHUP ignored (nohup), the render goes on through one
    // and stops at the next signal.
    const CliResult r = run_shell("bash -c \"trap '' HUP; " + std::string(KORVEL_CLI) + " " + renders[0].args +
                                  " 2>&1 & sleep 0.5; kill -HUP \\$!; sleep 0.3; kill -TERM \\$!; wait \\$!\"");
    EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.output;
    EXPECT_TRUE(mentions(r, "interrupted (SIGTERM)")) << r.output;
    EXPECT_EQ(read_bytes(out), (Bytes{'o', 'l', 'd'}));
}

// A batch whose messages go into a pipe that closes (2>&1 | head -1) or to
// a closed standard error: the first failed message ends it, exit 1, with
// the outputs finished so far whole and nothing else in the folder.
TEST(CliExport, ABatchWhoseMessagesCannotBeWrittenStopsAndKeepsWhatItFinished)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    const std::string song = write_demo_tracker_song(dir);
    std::filesystem::remove(dir.file("song.bnk"));   // each score warns of its missing bank
    std::string files;
    // Forty scores with a warning each give far more messages than it takes to notice that nobody
    // reads them, and leave plenty of work undone when the batch stops.
    for (int k = 0; k < 40; ++k) {
        const std::string copy = dir.file("song" + std::to_string(k) + ".Sco");
        std::filesystem::copy_file(song, copy);
        files += " " + copy;
    }
    const std::string render = std::string(KORVEL_CLI) + " render" + files + " -d " + dir.file("out") + " -j 4";
    // head leaves after one line and so closes the pipe. PIPESTATUS[0] is the status of the
    // render, not of head; it needs bash, and the single quotes keep the outer shell from
    // expanding it. In the second case 2>&- closes the error stream before the program starts.
    const struct {
        const char* how;
        std::string command;
    } cases[] = {
        {"into a pipe that closes", "bash -c '" + render + " 2>&1 | head -1; exit ${PIPESTATUS[0]}'"},
        {"to a closed standard error", render + " 2>&-"},
    };
    // The reference is rendered without its bank too, like the copies, so its length is the one
    // each finished output must have.
    ASSERT_EQ(run_cli("render " + song + " -o " + dir.file("whole.wav")).exit_code, 0);
    const int64_t frames = read_sound_file(dir.file("whole.wav")).frames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const CliResult r = run_shell(c.command);
        EXPECT_EQ(r.exit_code, 1) << r.output;
        std::vector<std::string> written = names_in(dir.file("out"));
        for (const std::string& name : written) {
            // rfind with position 0 matches at the start of the name only, so this asks that the
            // name does not begin with the prefix of the temporaries.
            EXPECT_EQ(name.rfind(".korvel-", 0), std::string::npos) << "a temporary: " << name;
            EXPECT_EQ(read_sound_file(dir.file("out/" + name)).frames(), frames) << name << " is whole";
        }
        // Forty outputs would mean that the batch ran to its end in spite of the lost messages.
        // How many were finished varies with the timing of the four jobs, so no exact number is
        // asked for.
        EXPECT_LT(written.size(), 40u) << "the batch went on";
        // The next case writes to the same folder, and its count must not include these files.
        for (const std::string& name : written)
            std::filesystem::remove(dir.file("out/" + name));
    }
}

TEST(CliExport, ConvertWritesTrackerScoresAsYm6AndOwnScoreFiles)
{
    TempDir dir;
    const std::string song = write_demo_tracker_song(dir);
    const std::string ym = dir.file("song.ym");
    CliResult r = run_cli("convert " + song + " -o " + ym);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The triangle instrument is a synth wave, which the YM file does not carry over, so the
    // conversion succeeds but names the instrument concerned.
    EXPECT_TRUE(mentions(r, "korvel-cli convert: warning: " + ym + ": instruments 3 \"triangle\" (synth wave)"))
        << r.output;

    r = run_cli("info " + ym);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    for (const char* line : {"  format       YM6!, not packed\n", "  player rate  300 Hz\n", "  loop frame   0\n",
                             "  song name    Demo\n", "  author       The Tests\n"})
        EXPECT_TRUE(mentions(r, line)) << line << "in\n" << r.output;
    ASSERT_EQ(run_cli("render " + ym + " -o " + dir.file("song.wav")).exit_code, 0);
    // The tracker song has 112 frames of 40106 clock units each, at 1984500 units a second: 112 *
    // 40106 / 1984500 is about 2.26 seconds. The YM file steps at 300 Hz instead, so its length is
    // compared with a tolerance of 0.05 seconds.
    EXPECT_NEAR(double(read_sound_file(dir.file("song.wav")).frames()) / 44100, 112 * 40106.0 / 1984500, 0.05);

    r = run_cli("convert " + song + " -o " + dir.file("song.ymk"));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    r = run_cli("info " + dir.file("song.ymk"));
    // The own score file keeps the tracker's 112 frames as they are, where the YM file holds the
    // song as register frames at 300 Hz.
    EXPECT_TRUE(mentions(r, "  frames       112\n")) << r.output;
}

}  // namespace
}  // namespace korvel::test
