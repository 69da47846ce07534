// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli render on tracker scores, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "base/files.h"
#include "tests/support/demo_song.h"
#include "cli_support.h"
#include "engine/engine.h"
#include "tracker/commands/file_commands.h"
#include "tracker/commands/song_options.h"
#include "tracker/sequencer.h"
#include "tracker/tuning.h"

namespace korvel::test {
namespace {

// Writes the demo song as NAME.Sco with its bank NAME.bnk beside it.
std::filesystem::path write_demo_song(const std::filesystem::path& dir, const std::string& name)
{
    auto engine = std::make_unique<Engine>(uint64_t{1});
    make_demo_instruments(engine->tracker);
    make_demo_score(engine->tracker);
    const auto score = dir / (name + ".Sco");
    EXPECT_EQ(tracker::save_score_file(*engine, score.string()), std::nullopt);
    EXPECT_EQ(tracker::save_bank_file(*engine, (dir / (name + ".bnk")).string()), std::nullopt);
    return score;
}

// What the program plays for the score: the start state, tracker mode,
// score and bank loaded, the chip reset, "Play From Start".
std::vector<int16_t> render_in_process(const std::filesystem::path& score, const std::filesystem::path& bank,
                                       uint64_t seed, int frames, int tuning = tracker::kScoreTuning)
{
    auto engine = std::make_unique<Engine>(seed);
    engine->chip.hook.tracker_mode = 1;
    tracker::set_tuning(*engine, tuning);
    EXPECT_EQ(tracker::load_score_file(*engine, score.string()), std::nullopt);
    EXPECT_EQ(tracker::load_bank_file(*engine, bank.string()), std::nullopt);
    engine->chip.Reset_Ym2149();
    play_score(engine->tracker, engine->chip, PlayFrom::Start);
    std::vector<int16_t> out(size_t(frames) * 882);
    for (int f = 0; f < frames; ++f)
        engine->chip.render_frame(out.data() + 882 * f);
    return out;
}

TEST(CliTrackerRender, PlaysTheScoreWithTheMatchingBank)
{
    const auto dir = temp_dir("tracker-render");
    const auto score = write_demo_song(dir, "song");
    const auto out = dir / "song.wav";
    const auto r = run_cli("render " + score.string() + " -o " + out.string() + " --seconds 2 --seed 5");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const Sound s = read_sound(out);
    EXPECT_EQ(s.rate, 44100);
    // Stops here on a wrong length, so the read of samples[0] below cannot reach into an empty
    // vector.
    ASSERT_EQ(s.samples.size(), 88200u);
    // The match is exact, sample for sample, with no tolerance.
    EXPECT_EQ(s.samples, render_in_process(score, dir / "song.bnk", 5, 100));
    // If every sample equalled the first, the count would equal the size; two equal but constant
    // outputs would otherwise pass the comparison above.
    EXPECT_NE(std::count(s.samples.begin(), s.samples.end(), s.samples[0]), ptrdiff_t(s.samples.size()))
        << "the song is not silent";
    std::filesystem::remove_all(dir);
}

TEST(CliTrackerRender, LoopsCountPassesAndBankOption)
{
    const auto dir = temp_dir("tracker-loops");
    const auto score = write_demo_song(dir, "song");
    // With the matching name gone, the bank is found only through --bank, and the last run below
    // has none to find.
    std::filesystem::rename(dir / "song.bnk", dir / "other.bnk");
    const auto out = dir / "a.wav";

    // Lines 0..15 at speed 2 (3 frames), lines 16..31 at speed 3 (4 frames):
    // 112 sequencer frames a pass; later passes start again at speed 2.
    auto r = run_cli("render " + score.string() + " --bank " + (dir / "other.bnk").string() + " --loops 2 -o " +
                     out.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const int64_t steps = 2 * 112;
    // A sequencer step lasts 40106 / 39690 of an output frame, and the division rounds up so that
    // the last step is not cut. 224 steps take 226.35 frames, so 227 are expected, or 200214
    // samples.
    const int64_t frames = (steps * 40106 + 39690 - 1) / 39690;
    EXPECT_EQ(read_sound(out).samples.size(), size_t(frames * 882));

    // A bank asked for by name must exist: its absence ends the run with an error.
    r = run_cli("render " + score.string() + " --bank " + (dir / "missing.bnk").string() + " -o " + out.string());
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("missing.bnk"), std::string::npos) << r.output;

    // Without --bank a missing bank is merely reported, and the score is still rendered with exit
    // code 0.
    r = run_cli("render " + score.string() + " --seconds 1 -o " + out.string());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("no bank"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

// The tuning chosen in the tracker window (kept in the settings file) is
// the one a render plays in, unless --tuning names another. The program is
// copied into a bin folder of its own, as installed, so that it reads the
// settings from XDG_CONFIG_HOME.
TEST(CliTrackerRender, NotesPlayInTheStoredTuningOrTheOneAskedFor)
{
    const auto dir = temp_dir("tracker-tuning");
    const auto score = write_demo_song(dir, "song");
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(KORVEL_CLI, dir / "bin" / "korvel-cli");
    std::filesystem::create_directories(dir / "config" / "korvel");
    const auto cli = "XDG_CONFIG_HOME=" + (dir / "config").string() + " " + (dir / "bin" / "korvel-cli").string();
    const auto out = dir / "a.wav";
    const auto render = [&](const std::string& options) {
        return run_shell(cli + " render " + score.string() + " -o " + out.string() + " --seconds 1 --seed 5 " + options +
                         " 2>&1");
    };

    struct Case {
        const char* settings;   // the settings file's text; null: no file
        const char* options;
        int tuning;
    };
    const Case cases[] = {
        {nullptr, "", tracker::kScoreTuning},
        {"[Tracker Init]\nTuning A=440\n", "", 440},
        {"[Tracker Init]\nTuning A=440\n", "--tuning score", tracker::kScoreTuning},
        {"[Tracker Init]\nTuning A=440\n", "--tuning 466", 466},
        {"[Tracker Init]\nTuning A=900\n", "", tracker::kScoreTuning},   // out of range: as the window reads it
    };
    const auto untuned = render_in_process(score, dir / "song.bnk", 5, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings ? c.settings : "no settings") + c.options);
        const auto ini = dir / "config" / "korvel" / "YM2149.INI";
        std::filesystem::remove(ini);
        if (c.settings) std::ofstream(ini) << c.settings;
        const CliResult r = render(c.options);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const std::vector<int16_t> expected = render_in_process(score, dir / "song.bnk", 5, 50, c.tuning);
        EXPECT_EQ(read_sound(out).samples, expected);
        EXPECT_EQ(expected == untuned, c.tuning == tracker::kScoreTuning);
    }

    // Converting to a YM file plays the notes the same way; a tuning out of
    // range, or one for a file without notes, is refused.
    const auto ym = dir / "a.ym";
    CliResult r = run_shell(cli + " convert " + score.string() + " -o " + ym.string() + " --tuning 415 2>&1");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::vector<uint8_t> tuned_dump;
    ASSERT_FALSE(read_file_start(ym.string(), 1 << 20, tuned_dump));
    r = run_shell(cli + " convert " + score.string() + " -o " + ym.string() + " --tuning score 2>&1");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::vector<uint8_t> untuned_dump;
    ASSERT_FALSE(read_file_start(ym.string(), 1 << 20, untuned_dump));
    EXPECT_EQ(tuned_dump.size(), untuned_dump.size());
    EXPECT_NE(tuned_dump, untuned_dump);
    for (const char* bad : {"--tuning 414", "--tuning 467", "--tuning equal"}) {
        r = render(bad);
        EXPECT_EQ(r.exit_code, 2) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("--tuning"), std::string::npos) << r.output;
    }
    std::ofstream(dir / "registers.ym") << "YM3!";
    r = run_shell(cli + " convert " + (dir / "registers.ym").string() + " -o " + (dir / "b.ymk").string() +
                  " --tuning 440 2>&1");
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("--tuning goes with a tracker score"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

TEST(CliTrackerRender, RefusesABrokenScore)
{
    const auto dir = temp_dir("tracker-broken");
    const auto score = dir / "bad.Sco";
    {
        // The inner block closes the stream, which puts the bytes on disk before the program opens
        // the file.
        std::ofstream f(score, std::ios::binary);
        f << "\x08" "2149Bet1" "\x05" "ab";   // the song name runs past the end
    }
    const auto r = run_cli("render " + score.string() + " -o " + (dir / "a.wav").string() + " --seconds 1");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("bad.Sco"), std::string::npos) << r.output;
    // A refused score must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.wav"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvel::test
