// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering from event to event gives the plain step loop's samples, bit
// for bit: the real YM files, those with timer effects among them, at the
// six output setups and some finer clock skips, exact timing off and on.
// Skipped when the files are absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "player_fixture.h"

namespace korvel {
namespace {

using test::Bytes;
using test::Matrix;

struct OutputSetup {
    int32_t rate;
    int32_t code;   // oversampling code: 0, 4, 8, 12 for k = 1, 2, 4, 8
    int32_t skip;
};

// The frequency menu's six setups at their largest clock skips, and a few
// finer skips whose steps do not divide a sample.
constexpr OutputSetup kSetups[] = {
    {11025, 0, 44}, {22050, 0, 45}, {44100, 0, 45}, {44100, 4, 20}, {44100, 8, 10}, {44100, 12, 5},
};
constexpr OutputSetup kFinerSkips[] = {{44100, 0, 7}, {44100, 4, 3}, {22050, 0, 1}, {44100, 12, 2}};

// An engine and a player that play one file from its start, as the sound
// thread does.
std::vector<int16_t> play(const std::string& path, const OutputSetup& s, bool exact, RenderLoop loop, int frames)
{
    Engine engine(7);
    test::ScriptedPlayerPrompts view;
    Player player(engine, view.bind(), AdvanceLoading::Inline);
    engine.set_play_ym_effects(true);
    test::set_output_setting(engine, s.rate, s.code, s.skip);
    engine.set_exact_chip_timing(exact);
    engine.chip.render_loop = loop;
    EXPECT_TRUE(player.LoadYMFile(path)) << path;
    player.play();
    std::vector<int16_t> out;
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    for (int i = 0; i < frames; ++i) {
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.chip.render_frame(frame.data());
        player.after_frame();
        out.insert(out.end(), frame.begin(), frame.begin() + engine.chip.render_settings.samples_per_frame);
    }
    return out;
}

void expect_same(const std::string& path, const OutputSetup& s, bool exact, int frames)
{
    SCOPED_TRACE(::testing::Message() << std::filesystem::path(path).filename().string() << " at " << s.rate
                                      << " Hz, code " << s.code << ", skip " << s.skip
                                      << (exact ? ", exact timing" : ""));
    const std::vector<int16_t> steps = play(path, s, exact, RenderLoop::Steps, frames);
    const std::vector<int16_t> events = play(path, s, exact, RenderLoop::Events, frames);
    ASSERT_EQ(events.size(), steps.size());
    const auto [e, p] = std::mismatch(events.begin(), events.end(), steps.begin());
    EXPECT_TRUE(e == events.end()) << "first difference at sample " << (e - events.begin()) << " of "
                                   << events.size() << ": " << *e << " instead of " << *p;
}

std::vector<std::string> real_files()
{
    std::vector<std::string> files;
    for (const std::string& dir : {std::string(KORVEL_FIXTURES_YM), std::string(KORVEL_FIXTURES_YM) + "-effects"}) {
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".ym" && entry.path().filename().string().rfind("bad-", 0) != 0)
                files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every real file for `seconds` at each setup, exact timing off and on.
template <size_t N>
void expect_real_files_same(const OutputSetup (&setups)[N], int seconds)
{
    const std::vector<std::string> files = real_files();
    if (files.empty())
        GTEST_SKIP() << "no real YM files at " << KORVEL_FIXTURES_YM;
    for (const std::string& path : files)
        for (const OutputSetup& s : setups)
            for (bool exact : {false, true})
                expect_same(path, s, exact, seconds * 50);
}

TEST(EventRendering, RealFilesGiveTheStepLoopsSamplesAtEverySetup) { expect_real_files_same(kSetups, 20); }

TEST(EventRendering, RealFilesGiveTheStepLoopsSamplesAtFinerClockSkips) { expect_real_files_same(kFinerSkips, 4); }

}  // namespace
}  // namespace korvel
