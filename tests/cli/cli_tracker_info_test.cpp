// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli info on tracker scores, run as a user runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>

#include "cli_support.h"
#include "engine/engine.h"
#include "tracker/commands/file_commands.h"

namespace korvel::test {
namespace {

// Builds a small score in an Engine, saves it with its bank, runs korvel-cli info on the score
// file and looks for the expected lines in the report. A second, hand-made file checks the refusal
// of a damaged score.
TEST(CliTrackerInfo, NamesLengthSpeedsAndInstruments)
{
    const auto dir = temp_dir("tracker-info");
    auto engine = std::make_unique<Engine>(uint64_t{1});
    Tracker& t = engine->tracker;
    t.state.score_length = 32;
    t.state.sound_speed = 3;
    t.state.bar_size = 8;
    t.score_lines[0].cell[0] = {13, 2, kCommandSpeed, 0, 2};   // 3 frames per line from line 0
    t.score_lines[16].cell[1] = {25, 0, kCommandSpeed, 0, 5};  // 6 frames per line from line 16
    t.score_lines[20].cell[2] = {30, 0x1F, 0, 0, 0};
    t.names.song_name.assign("Tune");
    t.names.composer.assign("Someone");
    t.instrument_name(2).assign("Lead");
    const std::string score = (dir / "tune.Sco").string();
    // The save functions return an error or nothing, so the negation is true on success.
    ASSERT_TRUE(!tracker::save_score_file(*engine, score));
    ASSERT_TRUE(!tracker::save_bank_file(*engine, (dir / "tune.bnk").string()));

    const auto r = run_cli("info " + score);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // One pass is 48 + 96 = 144 frames, which at about 50 a second is shown as 2.9 s. Instrument
    // numbers are printed in hex, so 0x1F appears as 1F.
    for (const char* line : {
             "  format       tracker score (2149Bet)\n",
             "  song name    Tune\n",
             "  composer     Someone\n",
             "  length       32 lines, 0:02.9 per pass\n",   // 16 x 3 + 16 x 6 frames
             "  line speed   2 at the start (set on line 0; 3 frames per line), changed on 2 lines\n",
             "  sound speed  3 engine ticks per frame\n",
             "  bar size     8 lines\n",
             "  instruments  3 used\n",
             "    01  \n",    // channel B's note before any instrument
             "    02  Lead\n",
             "    1F  \n",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "in\n" << r.output;
    // Only the score was named on the command line; the bank is found beside it by its matching
    // name.
    EXPECT_NE(r.output.find("tune.bnk"), std::string::npos) << r.output;

    // The last length byte announces 9 characters but only 2 follow. The literals are split
    // because a hex escape would otherwise swallow the digits and letters after it.
    std::ofstream(dir / "broken.Sco", std::ios::binary) << std::string("\x08" "2149Bet1\x09" "ab", 12);
    const auto bad = run_cli("info " + (dir / "broken.Sco").string());
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.output.find("broken.Sco: the names run past the end of the file"), std::string::npos)
        << bad.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvel::test
