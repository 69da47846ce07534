// SPDX-License-Identifier: GPL-3.0-or-later
// korvel: the desktop program. Reads the settings, builds the live session
// and the five windows on it, runs until the main window closes, then writes
// the settings back.
#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/signalfd.h>
#include <unistd.h>

#include "app/about_window.h"
#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/single_instance.h"
#include "audio/sdl_wave_device.h"
#include "base/program_end.h"
#include "session/live_session.h"
#include "engine/settings_file.h"
#include "korvel_version.h"
#include "player/window/score_info_window.h"
#include "playlist/window/playlist_window.h"
#include "tracker/commands/recovery.h"
#include "tracker/window/tracker_window.h"
#include "ui/dialogs.h"
#include "ui/prompt_dialogs.h"

namespace {

const char kUsage[] =
    "usage: korvel [--tracker] [FILE...]\n\n"
    "The YM2149 sound chip emulator: front panel, YM player, playlist and\n"
    "tracker. FILE, a YM file or an own .ymk score, is loaded and played at start;\n"
    "a playlist (.pls, .m3u, .m3u8) becomes the playlist and plays from its first\n"
    "readable entry; a tracker score (.Sco, .mco) opens in the tracker with its\n"
    "bank. Several files join the playlist and the first of them plays.\n\n"
    "One program runs at a time: started again, korvel hands its files to the\n"
    "running one, which adds them to its playlist and plays the first.\n\n"
    "      --tracker  open the tracker with a new song\n"
    "  -h, --help     this text\n"
    "      --version  the program's version\n";

// What the command line asks before any window or sound device is set up.
enum class EarlyAnswer { None, Help, Version, UnknownOption };

EarlyAnswer early_answer(int argc, char** argv, const char** unknown)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) return EarlyAnswer::Help;
        if (std::strcmp(a, "--version") == 0) return EarlyAnswer::Version;
    }
    // Options of one dash belong to Qt (-platform, -style, ...).
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i], "--tracker") != 0) {
            *unknown = argv[i];
            return EarlyAnswer::UnknownOption;
        }
    return EarlyAnswer::None;
}

}  // namespace

int main(int argc, char** argv)
{
    korvel::hold_closed_standard_descriptors();
    const char* unknown = nullptr;
    switch (early_answer(argc, argv, &unknown)) {
    case EarlyAnswer::Help: std::fputs(kUsage, stdout); return korvel::finish_standard_output("korvel", 0);
    case EarlyAnswer::Version:
        std::printf("korvel %s\n", KORVEL_VERSION);
        return korvel::finish_standard_output("korvel", 0);
    case EarlyAnswer::UnknownOption:
        std::fprintf(stderr, "korvel: unknown option %s\nTry 'korvel --help'.\n", unknown);
        return 2;
    case EarlyAnswer::None: break;
    }
    // Every signal that would end the program (SIGINT, SIGTERM, SIGHUP,
    // SIGUSR1, ...) ends it as its close box does, settings saved, no file
    // half written and unsaved tracker work kept as a recovery copy: every
    // thread blocks them and the window thread reads them from a descriptor.
    // SIGPIPE is only blocked: a write into a pipe whose reader has gone
    // fails, and the program goes on. The sound library is kept from taking
    // them over.
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    korvel::block_ending_signals();
    sigset_t stop_signals = korvel::ending_signals();
    sigdelset(&stop_signals, SIGPIPE);
    const int signal_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC | SFD_NONBLOCK);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel"));
    // Wayland desktops match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvel.Korvel"));

    // A stop signal may come while a dialog or a message box runs its own
    // event loop, even one opened while the windows are still being built:
    // every loop is told to end, and dialogs opened after that return at
    // once, so the run unwinds to the end of main, which saves the settings.
    bool stop_requested = false;
    QMainWindow* to_close = nullptr;
    korvel::ui::TrackerWindow* tracker_window = nullptr;
    QSocketNotifier on_signal(signal_fd, QSocketNotifier::Read);
    on_signal.setEnabled(signal_fd >= 0);
    QObject::connect(&on_signal, &QSocketNotifier::activated, &app, [&] {
        signalfd_siginfo info;
        while (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        stop_requested = true;
        if (tracker_window) tracker_window->keep_unsaved_work_for_recovery();
        if (to_close) to_close->close();
        QCoreApplication::exit(0);
    });

    korvel::ui::StartOptions options;
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray home = qgetenv("HOME");
    options.settings_path = korvel::settings_file_path(QCoreApplication::applicationDirPath().toStdString(),
                                                        xdg.toStdString(), home.toStdString());
    // A program already running with these settings takes the files.
    QStringList files = QCoreApplication::arguments();
    files.removeFirst();
    const bool open_tracker = files.removeAll(QStringLiteral("--tracker")) > 0;
    for (QString& f : files) f = QFileInfo(f).absoluteFilePath();
    const QString instance_name = korvel::ui::instance_socket_name(QString::fromStdString(options.settings_path));
    if (korvel::ui::hand_to_running_instance(instance_name, files)) return 0;
    QApplication::setWindowIcon(korvel::ui::program_icon());

    korvel::Settings stored;
    std::optional<korvel::Refusal> settings_refused;
    std::string settings_note;
    if (!korvel::load_settings_file(options.settings_path, stored, &settings_refused, &settings_note) &&
        settings_refused)
        std::fprintf(stderr, "korvel: %s; starting with the default settings\n", settings_refused->message().c_str());
    if (!settings_note.empty()) std::fprintf(stderr, "korvel: %s\n", settings_note.c_str());
    korvel::ui::QtDialogs dialogs;
    // What the player and the main menu's playlist commands ask opens over
    // the main window once it is built.
    QWidget* prompt_parent = nullptr;
    const korvel::Prompts prompts = korvel::ui::dialog_prompts(
        dialogs, [&prompt_parent] { return prompt_parent; }, korvel::ui::MessageEcho::Stderr);
    korvel::SdlWaveDevice device;
    // The live program, whole; the windows take it by reference.
    korvel::LiveSession session(stored, device, prompts);
    korvel::ui::MainWindow main_window(session, options, dialogs);
    prompt_parent = &main_window;
    korvel::ui::AboutWindow about;
    korvel::ui::ScoreInfoWindow score_info(session);
    korvel::ui::PlaylistWindow playlist(session, dialogs);
    korvel::ui::TrackerWindow tracker(session, dialogs, &main_window);
    tracker.set_recovery_folder(korvel::tracker::recovery_folder(qgetenv("XDG_STATE_HOME").toStdString(),
                                                                 home.toStdString()));
    tracker_window = &tracker;
    korvel::ui::DisplayList displays;
    displays.add(&score_info);
    displays.add(&playlist);
    displays.add(&tracker);
    main_window.set_other_windows({&about, &score_info, &playlist, &tracker, &displays, &playlist,
                                   [&tracker](const std::string& path) { tracker.open_score_at_start(path); }});
    if (stop_requested) return 0;
    to_close = &main_window;
    main_window.show();
    // Files of later starts join the playlist.
    const korvel::ui::InstanceServer instances(instance_name, [&main_window](const QStringList& handed) {
        std::vector<std::string> paths;
        for (const QString& f : handed) paths.push_back(f.toLocal8Bit().toStdString());
        main_window.open_files(paths);
        main_window.raise();
        main_window.activateWindow();
    });
    if (!instances.listening())
        std::fprintf(stderr, "korvel: %s; a second start opens a second program\n",
                     instances.error().toLocal8Bit().constData());
    // Started from the event loop, so that a message about a file is a
    // dialog a stop signal can end like any other.
    QTimer::singleShot(0, &main_window, [&, open_tracker] {
        // Work a program that did not end normally left unsaved comes first.
        if (tracker.offer_recovery() || open_tracker) main_window.show_tracker();
    });
    std::vector<std::string> paths;
    for (const QString& f : files) paths.push_back(f.toLocal8Bit().toStdString());
    if (paths.size() == 1)
        QTimer::singleShot(0, &main_window, [&, path = paths.front()] { main_window.start_with_file(path); });
    else if (paths.size() > 1)
        QTimer::singleShot(0, &main_window, [&, paths] { main_window.open_files(paths); });
    return app.exec();
}
