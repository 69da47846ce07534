// SPDX-License-Identifier: GPL-3.0-or-later
// korvel_tick_bench: the cost of the main window's display tick
// on the window thread while a score plays.
//
//   korvel_tick_bench FILE [TICKS]
//
// Plays FILE through the sound output, runs TICKS ticks (500 by default)
// 20 ms apart, and prints the median, 95th percentile and longest tick, and
// the sound thread's longest frame for comparison. A tracker score (.Sco,
// .mco) plays in the tracker window, whose displays the tick then redraws
// as well.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_window.h"
#include "session/live_session.h"
#include "ui/dialogs.h"
#include "ui/prompt_dialogs.h"
#include "audio/sdl_wave_device.h"
#include "engine/engine.h"
#include "tracker/sequencer.h"
#include "tracker/window/tracker_window.h"
#include "tracker/commands/editor_commands.h"

namespace {

// Messages go to the terminal; questions are answered No.
class TerminalDialogs : public korvel::ui::Dialogs {
public:
    QString open_file(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString save_file(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void inform(QWidget*, const QString& text, const QString& caption) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    }
    bool ask(QWidget*, const QString&, const QString&) override { return false; }
    Unsaved ask_unsaved(QWidget*, const QString&, const QString&) override { return Unsaved::Discard; }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvel_tick_bench FILE [TICKS]\n");
        return 2;
    }
    const int ticks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    QApplication app(argc, argv);

    korvel::SdlWaveDevice device;
    TerminalDialogs dialogs;
    QWidget* prompt_parent = nullptr;
    korvel::LiveSession session(korvel::Settings(), device,
                                korvel::ui::dialog_prompts(dialogs, [&prompt_parent] { return prompt_parent; },
                                                           korvel::ui::MessageEcho::Stderr));
    korvel::ui::MainWindow form(session, korvel::ui::StartOptions{}, dialogs);
    prompt_parent = &form;
    korvel::ui::TrackerWindow tracker(session, dialogs, &form);
    form.set_other_windows({nullptr, nullptr, nullptr, &tracker, &tracker, nullptr, {}});
    form.show();
    if (korvel::tracker::is_tracker_score_name(argv[1])) {
        form.show_tracker();
        tracker.open_score_at_start(argv[1]);
        tracker.play(korvel::PlayFrom::Start);
    } else {
        form.start_with_file(argv[1]);
    }
    form.display_timer()->stop();

    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(ticks));
    QElapsedTimer pace;
    for (int i = 0; i < ticks; ++i) {
        pace.start();
        while (pace.elapsed() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const auto t0 = std::chrono::steady_clock::now();
        form.on_display_tick();
        const auto t1 = std::chrono::steady_clock::now();
        form.display_timer()->stop();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
    std::printf("ticks %d  median %.3f ms  p95 %.3f ms  max %.3f ms  (sound thread's longest pass %.3f ms)\n",
                ticks, at(0.5), at(0.95), ms.back(), static_cast<double>(form.audio().longest_pass_ns()) / 1e6);
    return 0;
}
