// SPDX-License-Identifier: GPL-3.0-or-later
// A soak: the playlist of the real fixture files (small tunes built here
// when they are absent) played through the disk driver, with random clicks
// on the transport, the seek bars, the playlist's rows and play modes, the
// display ticking as in the program. The sound must never stop: the frames
// rendered and the disk file grow in every stretch of two seconds.
//
// KORVEL_SOAK_SECONDS sets the length (3 by default; tools/soak runs it for
// ten minutes under ThreadSanitizer), KORVEL_SOAK_SEED the clicks (the
// clock by default; printed, so that a run can be repeated).
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "tests/windows/windows_fixture.h"

namespace korvel::test {
namespace {

using Soak = WindowsTest;

std::vector<std::string> fixture_scores()
{
    std::vector<std::string> paths;
    for (const char* sub : {"", "/../ym-effects"}) {
        const std::filesystem::path dir = std::string(KORVEL_FIXTURES_YM) + sub;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".ym") paths.push_back(e.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

double env_number(const char* name, double fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

TEST_F(Soak, RandomClicksNeverStopTheSound)
{
    const double seconds = env_number("KORVEL_SOAK_SECONDS", 3);
    const auto seed = static_cast<uint64_t>(
        env_number("KORVEL_SOAK_SEED", double(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000)));
    std::printf("soak: %.0f s, seed %llu\n", seconds, static_cast<unsigned long long>(seed));
    std::mt19937_64 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % uint64_t(std::max(n, 1))); };

    open();
    std::vector<std::string> files = fixture_scores();
    if (files.empty()) files = scores();
    set_playlist(files, 0);
    main_window->show();
    main_window->show_score_info();
    main_window->show_playlist();
    main_window->display_timer()->start();
    click(main_window->button(QStringLiteral("SpeedButton15")));   // Play

    const std::string sound = dir.path() + "/sound.raw";
    struct Action {
        const char* name;
        int weight;
        std::function<void()> run;
    };
    auto seek_click = [&](TrackBar* bar) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(below(bar->width()), bar->height() / 2));
    };
    const Action actions[] = {
        {"Play", 6, [&] { click(main_window->button(QStringLiteral("SpeedButton15"))); }},
        {"Stop", 1, [&] { click(main_window->button(QStringLiteral("SpeedButton17"))); }},
        {"Pause", 2, [&] { click(main_window->button(QStringLiteral("SpeedButton18"))); }},
        {"Next", 3, [&] { QTest::mouseClick(main_window->button(QStringLiteral("SpeedButton20")), Qt::LeftButton); }},
        {"Previous", 2, [&] { QTest::mouseClick(main_window->button(QStringLiteral("SpeedButton16")), Qt::LeftButton); }},
        {"seek", 6, [&] { seek_click(main_window->trackbar(QStringLiteral("TrackBar1"))); }},
        {"score information seek", 3, [&] { seek_click(score_info_window->seek_bar()); }},
        {"playlist row", 2,
         [&] {
             QTest::mouseDClick(playlist_window->list(), Qt::LeftButton, {},
                                QPoint(100, 4 + 12 * below(13) + 6));
         }},
        {"play mode", 1,
         [&] {
             static const char* const kModes[] = {"SpeedButton11", "SpeedButton13", "SpeedButton14"};
             click(playlist_window->button(QString::fromLatin1(kModes[below(3)])));
         }},
    };
    int total_weight = 0;
    for (const Action& a : actions) total_weight += a.weight;

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    uint64_t frames_before = main_window->audio().frames_rendered();
    uintmax_t size_before = 0;
    double stretch_start = 0;
    int clicks = 0;
    while (elapsed() < seconds) {
        int pick = below(total_weight);
        const Action* action = actions;
        while (pick >= action->weight) pick -= (action++)->weight;
        action->run();
        ++clicks;
        QTest::qWait(below(400));
        if (elapsed() - stretch_start >= 2) {
            const uint64_t frames = main_window->audio().frames_rendered();
            std::error_code ec;
            const uintmax_t size = std::filesystem::file_size(sound, ec);
            ASSERT_GT(frames, frames_before) << "the sound thread stopped rendering after " << elapsed() << " s, "
                                              << clicks << " clicks, seed " << seed;
            ASSERT_GT(size, size_before) << "the sound output stopped after " << elapsed() << " s, seed " << seed;
            frames_before = frames;
            size_before = size;
            stretch_start = elapsed();
        }
    }
    main_window->display_timer()->stop();
    std::printf("soak: %d clicks, %llu frames rendered, %zu messages\n", clicks,
                static_cast<unsigned long long>(main_window->audio().frames_rendered()), dialogs.calls.size());
    EXPECT_TRUE(main_window->audio().sound_running());
}

}  // namespace
}  // namespace korvel::test
