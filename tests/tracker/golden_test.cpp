// SPDX-License-Identifier: GPL-3.0-or-later
// A small score with several instruments and every modulator, rendered
// through the chip: the registers after each frame must match the log in
// data/golden_song.txt. Set KORVEL_UPDATE_GOLDEN=1 to rewrite the log after
// a deliberate change, then read the diff.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_song.h"
#include "tests/support/output_setting.h"
#include "tracker_fixture.h"

namespace korvel::test {
namespace {

constexpr int kFrames = 200;   // four seconds

std::string render_log()
{
    auto engine = std::make_unique<Engine>(uint64_t{0x2149});
    use_classic_stage(*engine);
    Tracker& t = engine->tracker;
    Chip& chip = engine->chip;
    make_demo_instruments(t);
    make_demo_score(t);
    chip.hook.tracker_mode = 1;
    chip.Reset_Ym2149();
    play_score(t, chip, PlayFrom::Start);

    std::ostringstream log;
    log << "# frame line  r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 ra rb rc rd\n";
    std::vector<int16_t> samples(kMaxSamplesPerFrame);
    for (int f = 0; f < kFrames; ++f) {
        chip.render_frame(samples.data());
        char line[80];
        int n = std::snprintf(line, sizeof line, "%5d %4d ", f, t.state.play_line);
        for (int r = 0; r < 14; ++r)
            n += std::snprintf(line + n, sizeof line - size_t(n), " %02x", chip.state.registers[r]);
        log << line << '\n';
    }
    return log.str();
}

TEST(TrackerGolden, RegisterLogOfASmallSong)
{
    const std::string path = std::string(KORVEL_TEST_DATA) + "/golden_song.txt";
    const std::string got = render_log();
    EXPECT_EQ(got, render_log()) << "two renders differ";
    if (std::getenv("KORVEL_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << got;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path;
    std::stringstream want;
    want << in.rdbuf();
    // Compare line by line so a failure names the first frame that differs.
    std::istringstream a(got), b(want.str());
    std::string la, lb;
    int n = 0;
    while (std::getline(b, lb)) {
        ASSERT_TRUE(std::getline(a, la)) << "log ends early at line " << n;
        ASSERT_EQ(la, lb) << "line " << n;
        ++n;
    }
    EXPECT_FALSE(std::getline(a, la)) << "log runs past the golden file";
    EXPECT_EQ(n, kFrames + 1);
}

}  // namespace
}  // namespace korvel::test
