// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window with the real score information and playlist windows
// beside it, on the disk sound driver, with scripted dialogs; and the small
// scores they load, built for each test.

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/window/score_info_window.h"
#include "playlist/window/playlist_window.h"
#include "tests/app/window_fixture.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {

// Scripted dialogs that also answer the multiple-selection open dialog.
class ScriptedFileDialogs : public ScriptedDialogs {
public:
    QStringList files_answer;
    QStringList open_files(QWidget*, const QString& filter, const QString& folder) override
    {
        calls.push_back({"open_files", filter, {}, folder, {}, {}});
        return files_answer;
    }
};

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensure_qt_app();
        ::setenv("SDL_AUDIODRIVER", "disk", 0);
        ::setenv("SDL_DISKAUDIOFILE", (dir.path() + "/sound.raw").c_str(), 1);
    }
    void TearDown() override { close(); }

    // The main window, then the About, score information and playlist
    // windows, on the settings the last close() saved.
    void open()
    {
        device = std::make_unique<SdlWaveDevice>();
        SessionOptions session_options;
        session_options.noise_seed = 1;
        StartOptions options;
        options.settings_path = dir.path() + "/" + kSettingsFileName;
        Settings stored;
        load_settings_file(options.settings_path, stored);
        session = std::make_unique<LiveSession>(
            stored, *device, dialog_prompts(dialogs, [this] { return prompt_parent; }, MessageEcho::Stderr),
            session_options);
        engine = &session->engine();
        main_window = std::make_unique<MainWindow>(*session, options, dialogs);
        prompt_parent = main_window.get();
        // Ticks come from the tests, not from the clock.
        main_window->display_timer()->stop();
        about_window = std::make_unique<AboutWindow>();
        score_info_window = std::make_unique<ScoreInfoWindow>(*session);
        playlist_window = std::make_unique<PlaylistWindow>(*session, dialogs);
        displays.add(score_info_window.get());
        displays.add(playlist_window.get());
        main_window->set_other_windows({about_window.get(), score_info_window.get(), playlist_window.get(), nullptr,
                                        &displays, playlist_window.get(), {}});
        // Shown, as the program shows it: the display draws only what can be seen.
        main_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main_window.get()));
    }

    void close()
    {
        if (main_window) main_window->set_other_windows({});
        playlist_window.reset();
        score_info_window.reset();
        about_window.reset();
        main_window.reset();
        session.reset();
        engine = nullptr;
        prompt_parent = nullptr;
        device.reset();
    }

    // One display tick of the main window.
    void tick()
    {
        main_window->on_display_tick();
        main_window->display_timer()->stop();
    }

    // Loads a score as the menu does and lets the next tick show it.
    bool load(const std::string& path)
    {
        const bool loaded = main_window->player().LoadYMFile(path);
        tick();
        return loaded;
    }

    // The intro score: 2400 frames, loop 240, with names (intro_names()).
    std::string intro() { return dir.write("intro.ym", intro_ym5()); }

    // Eight small scores of several layouts, in name order.
    std::vector<std::string> scores()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < 8; ++i) {
            HeaderOptions o;
            o.song = "Tune " + std::to_string(i);
            const char* layout = i % 2 ? "ym3b" : i % 4 ? "ym6" : "ym5";
            const Bytes b = i % 2 ? make_ym3b(korvel_test_matrix(300 + 100 * i, 14), uint32_t(10 * i))
                                  : make_ym56(korvel_test_matrix(300 + 100 * i), o, i % 4 ? "YM6!" : "YM5!");
            paths.push_back(dir.write("tune-" + std::to_string(i) + "-" + layout + ".ym", b));
        }
        return paths;
    }

    // Replaces the playlist by `paths`, entry `index` current.
    void set_playlist(const std::vector<std::string>& paths, int32_t index = 0)
    {
        {
            std::lock_guard lock(engine->mutex);
            clear_playlist(engine->playlist);
            insert_entries(engine->playlist, paths);
            engine->playlist.playlist_index = index;
        }
        playlist_window->redraw_list();
    }

    std::vector<std::string> entries()
    {
        std::lock_guard lock(engine->mutex);
        std::vector<std::string> out;
        for (int32_t i = 0; i < engine->playlist.playlist_count; ++i)
            out.emplace_back(engine->playlist.playlist[i].path());
        return out;
    }

    int32_t playlist_index()
    {
        std::lock_guard lock(engine->mutex);
        return engine->playlist.playlist_index;
    }

    PlayerState player_state()
    {
        std::lock_guard lock(engine->mutex);
        return engine->player;
    }

    void click(SpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    TempDir dir;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<SdlWaveDevice> device;
    // What the player and the main menu's playlist commands ask opens over
    // the main window, as in the program.
    QWidget* prompt_parent = nullptr;
    std::unique_ptr<LiveSession> session;
    Engine* engine = nullptr;   // the session's
    std::unique_ptr<MainWindow> main_window;
    std::unique_ptr<AboutWindow> about_window;
    std::unique_ptr<ScoreInfoWindow> score_info_window;
    std::unique_ptr<PlaylistWindow> playlist_window;
    DisplayList displays;
};

}  // namespace korvel::test
