// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window on the disk sound driver with its settings file in a
// fresh folder, read at the start as the program does.

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/front_panel.h"
#include "app/machine_panel.h"
#include "app/oscilloscope.h"
#include "app/transport_block.h"
#include "app/main_window.h"
#include "audio/sdl_wave_device.h"
#include "engine/engine.h"
#include "engine/settings_file.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_fixture.h"
#include "ui/controls.h"
#include "ui/backdrop.h"
#include "ui/prompt_dialogs.h"

namespace korvel::test {

// Lets the window thread run (timers, queued calls) until `done` holds;
// false when it still does not after `ms` milliseconds.
inline bool run_until(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Drags `urls` onto `target` as a file manager does: enter, then drop.
// Returns whether the drop was taken; a drag the window refuses at the
// entry is not dropped.
inline bool drag_and_drop(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

inline QList<QUrl> local_files(const std::vector<std::string>& paths)
{
    QList<QUrl> urls;
    for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    return urls;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensure_qt_app();
        ::setenv("SDL_AUDIODRIVER", "disk", 0);
        ::setenv("SDL_DISKAUDIOFILE", (dir.path() + "/sound.raw").c_str(), 1);
    }
    void TearDown() override { close_form(); }

    std::string ini_path() const { return dir.path() + "/" + kSettingsFileName; }

    // Reads the settings file of this test's folder, creates the engine and
    // the main window (with the other windows as shells).
    MainWindow& open_form()
    {
        Settings stored;
        load_settings_file(ini_path(), stored);
        device = std::make_unique<SdlWaveDevice>();
        SessionOptions session_options;
        session_options.noise_seed = 1;
        session = std::make_unique<LiveSession>(stored, *device, main_window_prompts(), session_options);
        engine = &session->engine();
        StartOptions options;
        options.settings_path = ini_path();
        form = std::make_unique<MainWindow>(*session, options, dialogs);
        prompt_parent = form.get();
        about = std::make_unique<AboutWindow>();
        score_info = std::make_unique<ShellWindow>(QStringLiteral("Edit....."), QSize(524, 190));
        playlist = std::make_unique<ShellWindow>(QStringLiteral("Playlist"), QSize(569, 286));
        tracker = std::make_unique<ShellWindow>(QStringLiteral("Tracker"), QSize(640, 480));
        form->set_other_windows({about.get(), score_info.get(), playlist.get(), tracker.get(), nullptr, nullptr, {}});
        // Shown, as the program shows it: the display draws only what can be seen.
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    // Destroys the main window, which writes the settings file.
    void close_form()
    {
        form.reset();
        about.reset();
        score_info.reset();
        playlist.reset();
        tracker.reset();
        session.reset();
        engine = nullptr;
        prompt_parent = nullptr;
        device.reset();
    }

    uint8_t reg(unsigned r)
    {
        std::lock_guard lock(engine->mutex);
        engine->chip.select_register(r);
        return engine->chip.read_register();
    }
    void set_reg(unsigned r, uint8_t v)
    {
        std::lock_guard lock(engine->mutex);
        engine->chip.write(r, v);
    }
    void set_playing(PlayState state)
    {
        std::lock_guard lock(engine->mutex);
        engine->chip.playing = state;
    }
    // Frames the sound thread has rendered so far.
    uint64_t frames_rendered()
    {
        std::lock_guard lock(engine->mutex);
        return form->audio().frames_rendered();
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<SdlWaveDevice> device;
    // What the player and the playlist commands ask opens over the main
    // window, as in the program.
    QWidget* prompt_parent = nullptr;
    Prompts main_window_prompts()
    {
        return dialog_prompts(dialogs, [this] { return prompt_parent; }, MessageEcho::Stderr);
    }
    std::unique_ptr<LiveSession> session;
    Engine* engine = nullptr;   // the session's
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<AboutWindow> about;
    std::unique_ptr<ShellWindow> score_info, playlist, tracker;
};

}  // namespace korvel::test
