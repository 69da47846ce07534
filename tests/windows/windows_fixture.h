#pragma once
// The main window with the real score information and playlist windows
// beside it, on the disk sound driver, with scripted dialogs; and the YM
// fixtures they load.

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/window/score_info_window.h"
#include "player/window/window_parts.h"
#include "playlist/window/playlist_window.h"
#include "tests/app/window_fixture.h"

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

// A YM fixture by name, or empty when the fixtures are absent.
inline std::string ym_fixture(const char* name)
{
    const std::string path = std::string(KORVEL_FIXTURES_YM) + "/" + name;
    return std::filesystem::exists(path) ? path : std::string();
}

// Every fixture that loads, in name order.
inline std::vector<std::string> loadable_fixtures()
{
    std::vector<std::string> paths;
    std::error_code ec;
    if (!std::filesystem::is_directory(KORVEL_FIXTURES_YM, ec)) return paths;
    for (const auto& e : std::filesystem::directory_iterator(KORVEL_FIXTURES_YM))
        if (e.path().extension() == ".ym" && e.path().filename().string().rfind("bad-", 0) != 0)
            paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensure_qt_app();
        ::setenv("SDL_AUDIODRIVER", "disk", 0);
        ::setenv("SDL_DISKAUDIOFILE", (dir.path() + "/sound.raw").c_str(), 1);
    }
    void TearDown() override { close(); }

    // The main window, then the About, score information and playlist windows.
    void open()
    {
        engine = std::make_unique<Engine>(1);
        device = std::make_unique<SdlWaveDevice>();
        StartOptions options;
        options.settings_path = dir.path() + "/" + kSettingsFileName;
        form1 = std::make_unique<TForm1>(*engine, *device, options, dialogs);
        // Ticks come from the tests, not from the clock.
        form1->timer1()->stop();
        form2 = std::make_unique<TForm2>();
        form3 = std::make_unique<TForm3>(*engine, form1->player());
        form4 = std::make_unique<TForm4>(*engine, form1->player(), dialogs);
        displays.add(form3.get());
        displays.add(form4.get());
        form1->set_other_windows({form2.get(), form3.get(), form4.get(), nullptr, &displays, form4.get()});
    }

    void close()
    {
        if (form1) form1->set_other_windows({});
        form4.reset();
        form3.reset();
        form2.reset();
        form1.reset();
        device.reset();
        engine.reset();
    }

    // One display tick of the main window.
    void tick() { form1->Timer1Timer(); form1->timer1()->stop(); }

    // Loads a score as the menu does and lets the next tick show it.
    bool load(const std::string& path)
    {
        const bool loaded = form1->player().LoadYMFile(path);
        tick();
        return loaded;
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
        form4->scroll_playlist();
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
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SdlWaveDevice> device;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    DisplayList displays;
};

// Whether the pixel at (x, y) of an image has exactly this colour.
inline bool pixel_is(const QImage& img, int x, int y, const QColor& c) { return QColor(img.pixel(x, y)) == c; }

}  // namespace korvel::test
