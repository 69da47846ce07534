// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tracker window beside the main window, on the disk sound driver, with
// keys typed as a keyboard of a given layout sends them: the Qt key, the
// text the layout types and the key's position (X11 key code).

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/demo_song.h"
#include "tests/support/refusals.h"
#include "tests/windows/windows_fixture.h"
#include "tracker/commands/editor_commands.h"
#include "tracker/commands/file_commands.h"
#include "tracker/window/score_view.h"
#include "tracker/window/tracker_window.h"
#include "ui/list_panel.h"

namespace korvel::test {

// A key as one keyboard layout reports it.
struct LayoutKey {
    int qt_key;
    QString text;   // unshifted
    QString shifted;
};

// A physical key: its PC scan code and what the US and German layouts
// report for it.
struct PhysicalKey {
    uint32_t scan_code;
    LayoutKey us, german;
};

enum class KeyboardLayout { Us, German };

inline const char* layout_name(KeyboardLayout l) { return l == KeyboardLayout::Us ? "US" : "German"; }

// The keys the tests press, named by their US label.
namespace keys {
inline PhysicalKey letter(uint32_t scan, char us, char german)
{
    const auto k = [](char c) {
        return LayoutKey{Qt::Key_A + (c - 'a'), QString(QLatin1Char(c)), QString(QLatin1Char(c)).toUpper()};
    };
    return {scan, k(us), k(german)};
}
inline PhysicalKey digit(char d, const char* us_shift, const char* german_shift)
{
    const uint32_t scan = d == '0' ? 0x0B : 0x02 + uint32_t(d - '1');
    const LayoutKey us{Qt::Key_0 + (d - '0'), QString(QLatin1Char(d)), QString::fromUtf8(us_shift)};
    const LayoutKey de{Qt::Key_0 + (d - '0'), QString(QLatin1Char(d)), QString::fromUtf8(german_shift)};
    return {scan, us, de};
}
inline PhysicalKey named(uint32_t scan, int qt_key) { return {scan, {qt_key, {}, {}}, {qt_key, {}, {}}}; }

inline const PhysicalKey Z = letter(0x2C, 'z', 'y');
inline const PhysicalKey Y = letter(0x15, 'y', 'z');
inline const PhysicalKey Q = letter(0x10, 'q', 'q');
inline const PhysicalKey P = letter(0x19, 'p', 'p');
inline const PhysicalKey B = letter(0x30, 'b', 'b');
inline const PhysicalKey E = letter(0x12, 'e', 'e');
inline const PhysicalKey C = letter(0x2E, 'c', 'c');
inline const PhysicalKey D = letter(0x20, 'd', 'd');
inline const PhysicalKey A = letter(0x1E, 'a', 'a');
inline const PhysicalKey Semicolon{0x27, {Qt::Key_Semicolon, QStringLiteral(";"), QStringLiteral(":")},
                                   {Qt::Key_Odiaeresis, QStringLiteral("\u00f6"), QStringLiteral("\u00d6")}};
inline const PhysicalKey Space{0x39, {Qt::Key_Space, QStringLiteral(" "), QStringLiteral(" ")},
                               {Qt::Key_Space, QStringLiteral(" "), QStringLiteral(" ")}};
inline const PhysicalKey D0 = digit('0', ")", "=");
inline const PhysicalKey D1 = digit('1', "!", "!");
inline const PhysicalKey D2 = digit('2', "@", "\"");
inline const PhysicalKey D5 = digit('5', "%", "%");
inline const PhysicalKey KeypadPlus = named(0x4E, Qt::Key_Plus);
inline const PhysicalKey KeypadMinus = named(0x4A, Qt::Key_Minus);
// Keys of the extended block: evdev numbers, which name no typing key.
inline const PhysicalKey Up = named(103, Qt::Key_Up);
inline const PhysicalKey Down = named(108, Qt::Key_Down);
inline const PhysicalKey Left = named(105, Qt::Key_Left);
inline const PhysicalKey Right = named(106, Qt::Key_Right);
inline const PhysicalKey Insert = named(110, Qt::Key_Insert);
inline const PhysicalKey Delete = named(111, Qt::Key_Delete);
inline const PhysicalKey End = named(107, Qt::Key_End);
inline const PhysicalKey Backspace = named(0x0E, Qt::Key_Backspace);
inline const PhysicalKey Escape = named(0x01, Qt::Key_Escape);
inline const PhysicalKey Return = named(0x1C, Qt::Key_Return);
inline const PhysicalKey F4 = named(0x3E, Qt::Key_F4);
}  // namespace keys

// Samples of the disk driver's output file from byte `from` on.
inline std::vector<int16_t> read_raw(const std::string& path, std::streamoff from)
{
    std::ifstream f(path, std::ios::binary);
    f.seekg(from & ~std::streamoff(1));
    std::vector<int16_t> s;
    int16_t v;
    while (f.read(reinterpret_cast<char*>(&v), sizeof v)) s.push_back(v);
    return s;
}

// Lets the window thread run until the disk driver has written `samples`
// more samples to `path` than it held at byte `from`: a wait counted in
// sound played, not in time. False when that takes longer than ten seconds.
inline bool run_until_written(const std::string& path, std::streamoff from, std::streamoff samples)
{
    return run_until([&] {
        return std::streamoff(std::filesystem::file_size(path)) >= from + samples * std::streamoff(sizeof(int16_t));
    });
}

// An instrument that sounds a plain, steady tone at full volume.
inline void make_steady_tone(InstrumentRecord& i)
{
    i.tone_on = i.tone_after_delay = 1;
    i.inst_volume = 15;
    i.start_volume = 255;
    i.sustain = 255;
    i.sustain_hold = 1;
}

class TrackerWindowTest : public WindowsTest {
protected:
    void TearDown() override
    {
        tracker_window.reset();
        WindowsTest::TearDown();
    }

    // The main window and the others, then the tracker window, shown by the
    // main menu's "Sound Tracker" and active.
    void open_tracker()
    {
        displays = DisplayList();   // a test may open the windows again
        open();
        tracker_window = std::make_unique<TrackerWindow>(*session, dialogs, main_window.get());
        displays.add(tracker_window.get());
        main_window->set_other_windows({about_window.get(), score_info_window.get(), playlist_window.get(),
                                        tracker_window.get(), &displays, playlist_window.get(),
                                        [this](const std::string& path) { tracker_window->open_score_at_start(path); }});
        main_window->show();
        main_window->show_tracker();
        activate();
    }

    void activate()
    {
        tracker_window->activateWindow();
        QApplication::setActiveWindow(tracker_window.get());
        QCoreApplication::processEvents();
        tracker_window->focus_score();
        QCoreApplication::processEvents();
    }

    TrackerState state()
    {
        std::lock_guard lock(engine->mutex);
        return engine->tracker.state;
    }
    ScoreCell cell(int line, int c)
    {
        std::lock_guard lock(engine->mutex);
        return engine->tracker.score_lines[line].cell[c];
    }
    template <typename F> void edit(F f)
    {
        std::lock_guard lock(engine->mutex);
        f(engine->tracker, engine->chip);
    }

    // Where a key goes: the control with the focus, else the window.
    QWidget* key_target() const
    {
        return tracker_window->focusWidget() ? tracker_window->focusWidget() : tracker_window.get();
    }

    // Sends one key event as the layout reports the physical key `k`.
    void send(QEvent::Type type, const PhysicalKey& k, Qt::KeyboardModifiers mods, bool repeat = false)
    {
        const LayoutKey& l = layout == KeyboardLayout::Us ? k.us : k.german;
        QString text = mods & Qt::ShiftModifier ? l.shifted : l.text;
        if (mods & Qt::ControlModifier) {   // X11 types control characters with Ctrl
            const bool letter = l.qt_key >= Qt::Key_A && l.qt_key <= Qt::Key_Z;
            text = letter ? QString(QChar(l.qt_key - Qt::Key_A + 1)) : QString();
        }
        const bool keypad = k.scan_code == 0x4E || k.scan_code == 0x4A;
        if (keypad) {
            mods |= Qt::KeypadModifier;
            text = k.scan_code == 0x4E ? QStringLiteral("+") : QStringLiteral("-");
        }
        QKeyEvent e(type, l.qt_key, mods, k.scan_code + 8, 0, 0, text, repeat);
        QApplication::sendEvent(key_target(), &e);
    }
    void press(const PhysicalKey& k, Qt::KeyboardModifiers mods = {}, bool repeat = false)
    {
        send(QEvent::KeyPress, k, mods, repeat);
    }
    void release(const PhysicalKey& k, Qt::KeyboardModifiers mods = {}, bool repeat = false)
    {
        send(QEvent::KeyRelease, k, mods, repeat);
    }
    void type(const PhysicalKey& k, Qt::KeyboardModifiers mods = {})
    {
        press(k, mods);
        release(k, mods);
    }
    // A menu shortcut, through Qt's shortcut handling.
    void shortcut(int qt_key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(key_target(), static_cast<Qt::Key>(qt_key), mods);
    }

    // The demo song as NAME.Sco with its bank NAME.bnk in the test folder.
    std::string write_demo_song(const std::string& name)
    {
        auto other = std::make_unique<Engine>(uint64_t{1});
        make_demo_instruments(other->tracker);
        make_demo_score(other->tracker);
        other->tracker.names.song_name.assign("Demo Song");
        other->tracker.names.composer.assign("Korvel");
        const std::string score = dir.path() + "/" + name + ".Sco";
        EXPECT_EQ(tracker::save_score_file(*other, score), std::nullopt);
        EXPECT_EQ(tracker::save_bank_file(*other, dir.path() + "/" + name + ".bnk"), std::nullopt);
        return score;
    }

    ScoreView& view() { return tracker_window->score_view(); }
    QScrollBar* score_bar() { return tracker_window->score_bar(); }

    KeyboardLayout layout = KeyboardLayout::Us;
    std::unique_ptr<TrackerWindow> tracker_window;
};

}  // namespace korvel::test
