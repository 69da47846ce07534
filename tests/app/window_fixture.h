#pragma once
// What the window tests share: one QApplication for the test program, a
// scripted stand-in for dialogs and message boxes, a main window on the
// disk sound driver with its settings file in a fresh folder, and a check
// that a text stands on a panel where it was drawn.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/controls.h"
#include "app/dialogs.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "app/vexa_panel.h"
#include "audio/sdl_wave_device.h"
#include "engine/engine.h"
#include "tests/app/temp_dir.h"

namespace korvel::test {

using namespace korvel::ui;

inline void ensure_qt_app()
{
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "korvel_app_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

struct DialogCall {
    std::string kind;   // "open", "save", "inform", "ask"
    QString filter, default_ext, folder, caption, text;
};

class ScriptedDialogs : public Dialogs {
public:
    QString open_answer;
    QString save_answer;
    bool ask_answer = true;
    std::vector<DialogCall> calls;

    QString open_file(QWidget*, const QString& filter, const QString& ext, const QString& folder) override
    {
        calls.push_back({"open", filter, ext, folder, {}, {}});
        return open_answer;
    }
    QString save_file(QWidget*, const QString& filter, const QString& ext, const QString& folder,
                      const QString& proposed) override
    {
        calls.push_back({"save", filter, ext, folder, {}, proposed});
        return save_answer;
    }
    void inform(QWidget*, const QString& text, const QString& caption) override
    {
        calls.push_back({"inform", {}, {}, {}, caption, text});
    }
    bool ask(QWidget*, const QString& text, const QString& caption) override
    {
        calls.push_back({"ask", {}, {}, {}, caption, text});
        return ask_answer;
    }
    int count(const std::string& kind) const
    {
        int n = 0;
        for (const DialogCall& c : calls) n += c.kind == kind;
        return n;
    }
};

// Whether `text` stands at (x, y) on the panel's canvas exactly as text_out
// draws it there, blanks included.
inline ::testing::AssertionResult shows_text(TVexaPanel* p, int x, int y, const QString& text)
{
    const QImage& canvas = p->Canvas();
    QImage expected(canvas.size(), canvas.format());
    expected.fill(p->color());
    {
        QPainter q(&expected);
        q.setFont(p->font());
        q.setPen(p->fontColor());
        q.setBackground(p->color());
        text_out(q, x, y, text);
    }
    const QFontMetrics m(p->font());
    const QRect area = QRect(x, y, m.horizontalAdvance(text), m.height()) & canvas.rect();
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
        for (int xx = area.left(); xx <= area.right(); ++xx)
            if (canvas.pixel(xx, yy) != expected.pixel(xx, yy))
                return ::testing::AssertionFailure() << p->objectName().toStdString() << " does not show \""
                                                     << text.toStdString() << "\" at " << x << ", " << y
                                                     << " (first difference at " << xx << ", " << yy << ")";
    return ::testing::AssertionSuccess();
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

    // Creates the engine and the main window (with the other windows as
    // shells), reading the settings file of this test's folder.
    TForm1& open_form()
    {
        engine = std::make_unique<Engine>(1);
        device = std::make_unique<SdlWaveDevice>();
        StartOptions options;
        options.settings_path = ini_path();
        form = std::make_unique<TForm1>(*engine, *device, options, dialogs);
        about = std::make_unique<TForm2>();
        score_info = std::make_unique<ShellWindow>(QStringLiteral("Edit....."), QSize(524, 190));
        playlist = std::make_unique<ShellWindow>(QStringLiteral("Playlist"), QSize(569, 286));
        tracker = std::make_unique<ShellWindow>(QStringLiteral("Tracker"), QSize(640, 480));
        form->set_other_windows({about.get(), score_info.get(), playlist.get(), tracker.get()});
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
        device.reset();
        engine.reset();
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
    void set_playing(uint8_t state)
    {
        std::lock_guard lock(engine->mutex);
        engine->chip.playing = state;
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SdlWaveDevice> device;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> about;
    std::unique_ptr<ShellWindow> score_info, playlist, tracker;
};

}  // namespace korvel::test
