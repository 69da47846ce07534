// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli info, render, convert and play on YM files, run as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/ym_builders.h"
#include "cli_support.h"
#include "korvel_version.h"

namespace korvel::test {
namespace {

// Feeds small generated files to the command line program and compares its text, exit status and
// written sound with values worked out by hand. The fixture makes one good tune of 10 frames and
// one that is cut short, in a fresh folder, and tests add their own files with write(). In these
// tests, status 1 stands for an input or output that failed and 2 for refused options. Playing
// goes through SDL's disk driver with keys piped in by a shell, so no sound card or terminal is
// needed.
class CliPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeaderOptions o;
        // The loop covers frames 4 to 9, so every pass after the first adds 6 frames. The render
        // test counts on this.
        o.loop = 4;
        o.clock = 1000000;
        o.song = "Tiny";
        o.author = "Korvel";
        o.converter = "";
        tune = write("tiny.ym", make_ym56(korvel_test_matrix(10), o));
        Bytes bad = make_ym56(korvel_test_matrix(10));
        // Ten frames of 16 registers need 160 bytes of data alone, so a file of 60 bytes is sure
        // to be cut short.
        bad.resize(60);
        broken = write("broken.ym", bad);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Returns the full path for use in a command line. The file is complete by then, since the
    // temporary stream closes at the end of its statement.
    std::string write(const std::string& name, const Bytes& b)
    {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }

    // `korvel-cli play ARGS` through the disk driver; q arrives after a second.
    CliResult play_for_a_second(const std::string& args)
    {
        // Standard input is a pipe here: q comes after one second, then the end of input. The
        // variables stand before the command and so reach the player only, and the status of the
        // pipeline is the player's, as it comes last. Error messages are merged into the output so
        // that tests can search both.
        return run_shell("(sleep 1; printf q) | SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + (dir / "sound.raw").string() +
                         " " + KORVEL_CLI + " play " + args + " 2>&1");
    }

    std::filesystem::path dir = temp_dir("player-cli");
    std::string tune, broken;
};

TEST_F(CliPlayer, InfoDescribesEachFileAndReportsTheRefused)
{
    const CliResult r = run_cli("info " + tune + " " + broken);
    EXPECT_EQ(r.exit_code, 1);
    // The spaces and the newline are part of each text, so the columns are checked too. 10 frames
    // at 50 Hz make the 0.20 s.
    for (const char* line : {"  format       YM5!, not packed\n", "  frames       10\n", "  loop frame   4\n",
                             "  clock        1000000 Hz (Amstrad)\n", "  player rate  50 Hz\n",
                             "  song name    Tiny\n", "  author       Korvel\n", "  duration     0:00.2 (0.20 s)\n"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "in\n" << r.output;
    EXPECT_NE(r.output.find("korvel-cli info: " + broken + ": "), std::string::npos) << r.output;
}

TEST_F(CliPlayer, RenderPlaysLoopsOrSecondsAndRefusesBadFiles)
{
    const std::string wav = (dir / "out.wav").string();
    CliResult r = run_cli("render " + tune + " -o " + wav + " --loops 3 --seed 1");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The first pass plays 10 frames and the other two play 6 each: 22 frames of 44100 / 50 = 882
    // samples, 19404 in all.
    EXPECT_EQ(read_sound(wav).samples.size(), size_t(10 + 2 * 6) * 882);

    const std::string flac = (dir / "out.flac").string();
    r = run_cli("render " + tune + " -o " + flac + " --seconds 0.5 --rate 22050");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const Sound s = read_sound(flac);
    EXPECT_EQ(s.rate, 22050);
    // Half a second is 25 frames of 22050 / 50 = 441 samples. The tune has only 10 frames, so this
    // also shows that it loops to fill the time asked for.
    EXPECT_EQ(s.samples.size(), size_t(25) * 441);

    const std::string none = (dir / "none.wav").string();
    r = run_cli("render " + broken + " -o " + none);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(broken + ": "), std::string::npos) << r.output;
    // A refused input must not leave an empty or partial output behind.
    EXPECT_FALSE(std::filesystem::exists(none));
    // --loops and --seconds both set the length, so giving both is refused.
    EXPECT_EQ(run_cli("render " + tune + " -o " + none + " --loops 2 --seconds 1").exit_code, 2);
}

TEST_F(CliPlayer, ConvertWritesAnOwnScoreFile)
{
    const std::string ymk = (dir / "tiny.ymk").string();
    ASSERT_EQ(run_cli("convert " + tune + " -o " + ymk).exit_code, 0);
    const CliResult r = run_cli("info " + ymk);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("  format       Ym-Korvel, not packed\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("  converter     \n"), std::string::npos) << r.output;   // stored as " "
    // The loop point has to survive the conversion, or the new file would repeat from a different
    // frame.
    EXPECT_NE(r.output.find("  loop frame   4\n"), std::string::npos) << r.output;
}

// A 200 Hz YM6! tune of 20 frames with a SID voice on B (frames 0-9, timer
// 800 Hz), a digidrum on C (frame 3, 4800 Hz) and a leftover SID code
// without a timer (frame 12), at a clock no machine has.
Bytes effect_tune()
{
    Matrix m(20, 16);
    for (int f = 0; f < m.frames; ++f) {
        // All tone and noise switches are off. In register 13, 255 means that the envelope is not
        // written in this frame.
        m.at(f, 7) = 0x3F;
        m.at(f, 13) = 255;
        if (f < 10 || f == 12) {
            // The upper bits of register 1 hold the first effect: bits 6 and 7 the kind, 0 for
            // SID, and bits 4 and 5 the voice, 2 for B.
            m.at(f, 1) = 0x20;
            // The top three bits of register 6 choose the timer's divider and register 14 its
            // count. 0xA0 is choice 5, a division by 64, so the timer runs at 2457600 / 64 / 48 =
            // 800 Hz. In frame 12 the choice is 0, a stopped timer, which leaves a code without a
            // rate.
            m.at(f, 6) = f == 12 ? 0 : 0xA0;
            m.at(f, 14) = 48;
        }
        if (f == 3) {
            // The second effect sits in register 3 in the same way: 0x70 is kind 1, a digidrum, on
            // voice 3, which is C. Its divider is in register 8, where 0x20 is choice 1, a
            // division by 4, and its count in register 15: 2457600 / 4 / 128 = 4800 Hz.
            m.at(f, 3) = 0x70;
            m.at(f, 8) = 0x20;
            m.at(f, 15) = 128;
        }
    }
    HeaderOptions o;
    o.rate = 200;
    o.clock = 2000000;
    o.digidrums = {Bytes(30, 200), Bytes(10, 0)};
    return make_ym56(m, o, "YM6!");
}

TEST_F(CliPlayer, InfoListsTheRateTheEffectsAndTheDrums)
{
    Matrix ym2(8, 14);
    // In a YM2! file, the high bit of register 10 marks a drum on voice C and the low bits are its
    // number, here 4. Register 12 holds the timer count: 2457600 / 4 / 101 is about 6083 Hz.
    ym2.at(5, 10) = 0x84;
    ym2.at(5, 12) = 101;
    for (int f = 0; f < ym2.frames; ++f)
        ym2.at(f, 13) = 255;
    const CliResult r = run_cli("info " + write("fx.ym", effect_tune()) + " " + write("drums.bin", make_ym2(ym2, "YM2!")));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Eleven frames carry the SID code, but only the ten with a running timer count as SID. Frame
    // 12 appears in the line of ignored codes.
    for (const char* line : {"  player rate  200 Hz\n", "  digidrums    2 (8-bit samples)\n",
                             "  effects      SID on voice B: 10 frames, timer 800 Hz\n"
                             "               digidrum on voice C: 1 frame, timer 4800 Hz\n"
                             "               ignored: 1 frame with an effect code that names no timer, drum or voice\n",
                             "  duration     0:00.1 (0.10 s)\n",
                             "  effects      YM2! drums 4 on voice C: 1 frame, timer 6083 Hz (not played: the file "
                             "holds no drum samples)\n"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "in\n" << r.output;
}

TEST_F(CliPlayer, RenderLastsTheRecordsAtTheFilesRate)
{
    // 20 records at 200 Hz: 0.1 s, 4410 samples, with or without the options.
    const std::string fx = write("fx.ym", effect_tune());
    for (const char* options : {"", " --exact-timing", " --no-effects", " --exact-timing --no-effects --oversample 8"}) {
        SCOPED_TRACE(options);
        const std::string wav = (dir / "fx.wav").string();
        const CliResult r = run_cli("render " + fx + " -o " + wav + options);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        // One frame lasts 220.5 samples at this rate. Rounding each frame by itself would give
        // 4400 or 4420, so the exact total shows that the halves are carried along.
        EXPECT_EQ(read_sound(wav).samples.size(), 4410u);
    }
    // A shortened option name is refused, not taken for the full one.
    EXPECT_EQ(run_cli("render " + fx + " -o " + (dir / "x.wav").string() + " --no-effect").exit_code, 2);
}

TEST_F(CliPlayer, ConvertWarnsAboutWhatTheOwnFileCannotHold)
{
    const std::string ymk = (dir / "fx.ymk").string();
    CliResult r = run_cli("convert " + write("fx.ym", effect_tune()) + " -o " + ymk);
    // Losses are warnings: the file is still written and the status stays 0.
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(ymk));
    // Each text stands for one thing the tune from effect_tune() has and the written file does not
    // keep: drums, timer effects, clock and frame rate. The whole line is matched, up to its
    // newline.
    for (const char* what : {"the 2 digidrum samples are left out",
                             "the timer effects (SID on voice B, digidrum on voice C) are not played from it",
                             "the clock of 2000000 Hz is saved as the Atari ST's (2005311 Hz)",
                             "it plays at 50 Hz, not at the score's 200 Hz"})
        EXPECT_NE(r.output.find("korvel-cli convert: warning: " + ymk + ": " + what + "\n"), std::string::npos)
            << what << " in\n" << r.output;
    // A plain 50 Hz tune at a machine's clock loses nothing.
    r = run_cli("convert " + tune + " -o " + ymk);
    EXPECT_EQ(r.exit_code, 0);
    // An empty output also proves that no warning was printed. The fixture's clock of 1000000 Hz
    // is the Amstrad's and can be kept.
    EXPECT_EQ(r.output, "");
}

// 0.5 s of 1000 Hz at 8000 samples a second, then the same at 4000 twice.
Bytes two_rate_mix()
{
    // The wave repeats every 8 samples, 500 times, which makes 4000 samples. The first block plays
    // them once at 8000 a second (0.5 s) and the second twice at 4000 (2 s). Together that is 2.5
    // s, the 125 frames of 1/50 s that other tests expect.
    return make_mix1(square_wave(8, 500), {{0, 4000, 1, 8000}, {0, 4000, 2, 4000}});
}

TEST_F(CliPlayer, InfoOverManyFilesEndsWithASummary)
{
    Bytes recovered = make_lha_stored(make_ym56(korvel_test_matrix(20)), 0);
    // In the older LHA header levels, the first two bytes are the header's size and its checksum.
    // Spoiling them leaves the method name and the stored data intact, so the file can still be
    // recovered.
    recovered[0] = recovered[1] = 'x';
    Bytes short_tail = make_ym56(korvel_test_matrix(20));
    // The data is stored register by register, so a cut at the end costs bytes of the last
    // registers and leaves the frame count as it was.
    short_tail.resize(short_tail.size() - 4 - 16);   // "End!" and 16 bytes of register 15
    TrackerSpec tracker;
    tracker.voices = 2;
    tracker.samples = {{square_wave(16, 1)}};
    // 100 lines at 50 per second last 2 s, which is why info gives 100 frames.
    tracker.lines.assign(100, {TrackerCell{0, 0x40 | 63, 8000}});
    // The order does not matter for the counts in the last line: the fixture's tune and the
    // recovered, short, sample and tracker files load, which makes 5, while the cut file and the
    // plain text are the 2 refused.
    const std::string files = tune + " " + broken + " " + write("recovered.ym", recovered) + " " +
                              write("short.ym", short_tail) + " " + write("mix.ym", two_rate_mix()) + " " +
                              write("tracker.ym", make_ymt(tracker)) + " " + write("text.ym", {'h', 'e', 'l', 'l', 'o'});
    const CliResult r = run_cli("info " + files);
    // One refused file is enough for status 1, although the others are described in full.
    EXPECT_EQ(r.exit_code, 1);
    for (const char* text :
         {"  warning      recovered a damaged archive header\n",
          "  warning      the register data is 16 bytes short of 20 frames: the missing bytes of registers 14 and 15 "
          "are read as 0\n",
          "  format       MIX1, not packed\n  samples      4000 bytes in 2 blocks, played at 4000 to 8000 samples per "
          "second\n  frames       125\n",
          "  format       YMT1, not packed\n  tracker      2 voices, 100 lines at 50 per second, 1 sample (16 bytes)\n"
          "  frames       100\n",
          "\n7 files: 5 loaded (1 with a recovered archive header, 1 with short register data), 2 refused (1 data cut "
          "short, 1 not a score file)\n"})
        EXPECT_NE(r.output.find(text), std::string::npos) << text << "in\n" << r.output;
}

TEST_F(CliPlayer, RenderPlaysASampleSongAndConvertRefusesIt)
{
    const std::string mix = write("mix.ym", two_rate_mix());
    const std::string wav = (dir / "mix.wav").string();
    CliResult r = run_cli("render " + mix + " -o " + wav);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const Sound s = read_sound(wav);
    // 2.5 s at 44100 Hz make 110250 samples, so both blocks and the repeat were played.
    ASSERT_EQ(s.samples.size(), size_t(125) * 882);
    EXPECT_EQ(*std::max_element(s.samples.begin(), s.samples.end()), 12400);

    r = run_cli("convert " + mix + " -o " + (dir / "mix.ymk").string());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(mix + ": a song of samples (MIX1) has no register stream"), std::string::npos) << r.output;

    // What had to be mended is said once, on stderr.
    Bytes short_tail = make_ym56(korvel_test_matrix(20));
    // Removes the 4 bytes of the end mark and 3 bytes of register data. Such a file still renders,
    // with a notice.
    short_tail.resize(short_tail.size() - 4 - 3);
    const std::string path = write("short.ym", short_tail);
    r = run_cli("render " + path + " -o " + wav);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find(path + ": the register data is 3 bytes short of 20 frames"), std::string::npos)
        << r.output;
}

TEST_F(CliPlayer, PlayRunsTheListUntilQ)
{
    const CliResult played = play_for_a_second(tune + " " + broken);
    const std::string& out = played.output;
    // An entry that cannot be read does not spoil the status as long as another one played and q
    // ended the run.
    EXPECT_EQ(played.exit_code, 0) << out;
    EXPECT_NE(out.find("[1/2] Tiny / Korvel"), std::string::npos) << out;
    // The 10-frame tune ends within the second: the broken entry is reported.
    EXPECT_NE(out.find(broken + ": "), std::string::npos) << out;

    // With no keys coming in, the player has to end by itself when nothing in its list can be
    // played.
    const CliResult r = run_cli("play " + broken + " < /dev/null");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("none of the files could be played"), std::string::npos) << r.output;
}

// Three presses of the right arrow key, then one of the left: 10 s on, as
// the time on the last line shows (with the second and a half played).
TEST_F(CliPlayer, PlayArrowKeysSeekFiveSeconds)
{
    HeaderOptions o;
    o.song = "Long";
    // 9000 frames are three minutes, so three seeks of 5 s stay well inside the tune.
    const std::string long_tune = write("long.ym", make_ym56(korvel_test_matrix(9000), o));
    // The doubled backslash reaches the shell as \033, which its printf turns into the escape
    // character that starts an arrow key.
    const CliResult r = run_shell("(sleep 0.5; printf '\\033[C\\033[C\\033[C'; sleep 0.5; printf '\\033[D'; sleep 0.5; printf q) "
                                  "| SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + (dir / "sound.raw").string() + " " +
                                  KORVEL_CLI + " play " + long_tune + " 2>&1");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // Each update repeats the title, so the last "Long" belongs to the final status line. The time
    // follows after the first two spaces in a row and runs up to the next single space.
    const size_t at = r.output.rfind("Long");
    ASSERT_NE(at, std::string::npos) << r.output;
    const size_t from = r.output.find("  ", at) + 2;
    const std::string time = r.output.substr(from, r.output.find(' ', from) - from);   // M:SS.s
    const double seconds = std::stoi(time.substr(0, time.find(':'))) * 60 + std::stod(time.substr(time.find(':') + 1));
    EXPECT_GE(seconds, 10) << r.output;
    // The seeks give 3 * 5 - 5 = 10 s, plus the 1.5 s played. Without the seek back it would be
    // over 15, and with one seek forward missing, about 6.5.
    EXPECT_LT(seconds, 14) << r.output;
}

TEST_F(CliPlayer, PlayTakesPlaylistsForTheirEntries)
{
    // Relative entries count from the list's folder; a missing one stays in
    // the list and is reported when its turn comes.
    {
        std::ofstream(dir / "mix.m3u8") << "#EXTM3U\n#EXTINF:1,Tiny\ntiny.ym\nmissing.ym\n";
        // Neither entry of this list can be played: one does not exist and the other is the cut
        // file, given by its full path.
        std::ofstream(dir / "broken.m3u") << "#EXTM3U\nmissing.ym\n" << broken << "\n";
    }
    const CliResult played = play_for_a_second((dir / "mix.m3u8").string());
    const std::string& out = played.output;
    EXPECT_EQ(played.exit_code, 0) << out;
    EXPECT_NE(out.find("[1/2] Tiny / Korvel"), std::string::npos) << out;
    // The message shows the entry joined to the list's folder, though the list holds only the bare
    // name.
    EXPECT_NE(out.find((dir / "missing.ym").string() + ": No such file"), std::string::npos) << out;

    const CliResult none = run_cli("play " + (dir / "broken.m3u").string() + " < /dev/null");
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.output.find((dir / "missing.ym").string() + ": "), std::string::npos) << none.output;
    EXPECT_NE(none.output.find(broken + ": "), std::string::npos) << none.output;
    EXPECT_NE(none.output.find("none of the files could be played"), std::string::npos) << none.output;
}

TEST_F(CliPlayer, PlayRefusesWhatAnEntryCannotHold)
{
    std::ofstream(dir / "long.m3u") << "#EXTM3U\n/" << std::string(300, 'x') << ".ym\n";
    struct Case {
        const char* name;
        std::string args;
        // Only the start of the expected message, since it is searched for within the output. Long
        // paths are shortened there: the slash and 39 letters, then dots.
        std::string message;
    };
    const Case cases[] = {
        {"playlist with a long entry", (dir / "long.m3u").string(),
         (dir / "long.m3u").string() + ": line 2: the path /xxx"},
        {"file name too long", "/" + std::string(300, 'y') + ".ym",
         "/" + std::string(39, 'y') + "...: the path is 304 bytes long; a playlist entry holds at most 255"},
        {"missing playlist", (dir / "none.pls").string(), (dir / "none.pls").string() + ": No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = run_cli("play " + c.args + " < /dev/null");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.output.find("korvel-cli play: " + c.message), std::string::npos) << r.output;
    }
}

// Each entry is tried once on the way to one that plays: 100 unreadable
// ones give one list of refusals, not one per entry (100 x 100 reads).
TEST_F(CliPlayer, PlayTriesEachUnreadableEntryOnce)
{
    std::string files;
    for (int i = 0; i < 100; ++i)
        files += " " + write("not-ym-" + std::to_string(i) + ".ym", Bytes{'n', 'o', 't', ' ', 'Y', 'M'});
    // Two seconds long: the list does not come round again while it plays.
    const std::string plays = write("plays.ym", make_ym56(korvel_test_matrix(100)));
    for (const std::string& last : {std::string(), " " + plays}) {
        SCOPED_TRACE(last.empty() ? "none plays" : "the last plays");
        // If nothing plays, the program must end without a key. Otherwise q stops it after one
        // second, halfway through the tune.
        const CliResult r = last.empty() ? run_cli("play" + files + " < /dev/null") : play_for_a_second(files + last);
        EXPECT_EQ(r.exit_code, last.empty() ? 1 : 0) << r.output;
        const std::string first = (dir / "not-ym-0.ym").string() + ": not a YM file";
        EXPECT_NE(r.output.find(first), std::string::npos) << r.output;
        // The first and the last place where the text occurs are the same, so it was printed once.
        EXPECT_EQ(r.output.find(first), r.output.rfind(first)) << "named once\n" << r.output;
        // Eight entries are named one by one and the other 92 are summed up, which accounts for
        // all 100.
        const std::string rest = "... and 92 more entries that cannot be read";
        EXPECT_EQ(r.output.find(rest), r.output.rfind(rest)) << r.output;
        // Needed beside the line above, which would also hold if the text were missing altogether.
        EXPECT_NE(r.output.find(rest), std::string::npos) << r.output;
    }
}

// Output that is lost is a failure, for every command and for the help and
// version texts too: a full disk, a closed standard output.
TEST_F(CliPlayer, LostOutputFailsTheCommand)
{
    const std::string cli = KORVEL_CLI;
    for (const std::string& args : {"info " + tune, "info " + tune + " " + broken, std::string("--help"),
                                    std::string("--version"), std::string("render --help"),
                                    "convert " + tune + " -o /dev/stdout"}) {
        // Writes to /dev/full fail as on a full disk. ">&-" starts the program with its standard
        // output closed.
        for (const char* lost : {"> /dev/full", ">&-"}) {
            SCOPED_TRACE(args + " " + lost);
            // The order of the redirections matters: standard error is first sent to where the
            // test reads, then standard output alone is redirected. What is captured is therefore
            // only the error text.
            const CliResult r = run_shell(cli + " " + args + " 2>&1 " + lost);
            EXPECT_GT(r.exit_code, 0) << r.output;   // an exit, not a signal, and not 0
        }
        // Standard error lost, standard output fine: info's refusal and the
        // failure of the rest cannot be told, but the exit says it.
        if (args == "info " + tune + " " + broken) {
            EXPECT_EQ(run_shell(cli + " " + args + " > /dev/null 2>/dev/full").exit_code, 1);
        }
    }
    // Told on standard error, naming the problem.
    const CliResult r = run_shell(cli + " info " + tune + " 2>&1 >/dev/full");
    // Compared as a whole, so the problem has to be told once and with nothing around it.
    EXPECT_EQ(r.output, "korvel-cli: cannot write to standard output: No space left on device\n");
}

TEST(Cli, VersionComesFromTheProjectOnStandardOutput)
{
    // Opened directly so that standard error can be dropped. A version printed there would leave
    // this output empty and fail the comparison.
    FILE* pipe = popen((std::string(KORVEL_CLI) + " --version 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[256] = {};
    // Reading one byte less than the buffer holds leaves a zero at the end.
    const size_t n = fread(buf, 1, sizeof buf - 1, pipe);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::string(buf, n), "korvel-cli " KORVEL_VERSION "\n");
}

}  // namespace
}  // namespace korvel::test
