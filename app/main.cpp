// korvel: the desktop program. Reads the settings, creates the engine and the
// five windows, runs until the main window closes, then writes the settings
// back.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "app/about_window.h"
#include "app/main_window.h"
#include "audio/sdl_wave_device.h"
#include "engine/engine.h"
#include "engine/settings_file.h"
#include "korvel_version.h"
#include "player/window/score_info_window.h"
#include "playlist/window/playlist_window.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

int main(int argc, char** argv)
{
    // Answered before any window or sound device is set up.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs("usage: korvel [FILE]\n\nThe YM2149 sound chip emulator: front panel, YM player, playlist and\n"
                   "tracker. FILE, a YM file or an own .ymk score, is loaded and played at start.\n\n"
                   "  -h, --help     this text\n      --version  the program's version\n",
                   stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("korvel %s\n", KORVEL_VERSION);
        return 0;
    }
    // SIGINT and SIGTERM end the program as its close box does, settings
    // saved: every thread blocks them and the window thread reads them from
    // a descriptor. The sound library is kept from taking them over.
    qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    const int signal_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC | SFD_NONBLOCK);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel"));

    korvel::ui::StartOptions options;
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray home = qgetenv("HOME");
    options.settings_path = korvel::settings_file_path(QCoreApplication::applicationDirPath().toStdString(),
                                                        xdg.toStdString(), home.toStdString());
    korvel::Settings stored;
    std::string settings_problem;
    if (!korvel::load_settings_file(options.settings_path, stored, &settings_problem) && !settings_problem.empty())
        std::fprintf(stderr, "korvel: %s; starting with the default settings\n", settings_problem.c_str());
    korvel::Engine engine(stored);

    korvel::ui::QtDialogs dialogs;
    korvel::SdlWaveDevice device;
    korvel::ui::MainWindow main_window(engine, device, options, dialogs);
    korvel::ui::AboutWindow about;
    korvel::ui::ScoreInfoWindow score_info(main_window.player());
    korvel::ui::PlaylistWindow playlist(engine, main_window.player(), dialogs);
    korvel::ui::ShellWindow tracker(QStringLiteral("Tracker"), QSize(640, 480));
    korvel::ui::DisplayList displays;
    displays.add(&score_info);
    displays.add(&playlist);
    main_window.set_other_windows({&about, &score_info, &playlist, &tracker, &displays, &playlist});
    main_window.show();
    QSocketNotifier on_signal(signal_fd, QSocketNotifier::Read);
    on_signal.setEnabled(signal_fd >= 0);
    QObject::connect(&on_signal, &QSocketNotifier::activated, &main_window, [&] {
        signalfd_siginfo info;
        while (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        main_window.close();
    });
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1) main_window.start_with_file(args[1].toLocal8Bit().toStdString());
    return app.exec();
}
