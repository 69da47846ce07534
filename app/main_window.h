// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the menu, the front panel with a control for every
// register field, the machine selector, the clock-skip and buffer sliders,
// the display switch, the player's transport block and the live displays.
//
// The window is split by panel over several files:
//   main_window.cpp      creation, menu, other windows, end of the program
//   front_panel.cpp      register sliders, mixer and envelope buttons, level bars
//   side_panel.cpp       machine, tuning sliders, switches, transport, times
//   player_actions.cpp      the file menu (export too), the transport, what the player asks
//   display_refresh.cpp  the display tick (oscilloscope, read-back) and fade
//
// Threading: everything here runs on the window thread. The window changes
// the engine only through the core's commands (player, playlist, audio
// output, manual controls) and reads it through one display snapshot per
// tick; it never takes the engine mutex.

#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/window_places.h"
#include "audio/audio_output.h"
#include "engine/display_snapshot.h"
#include "engine/engine.h"
#include "player/player.h"
#include "playlist/playlist_commands.h"
#include "session/live_session.h"
#include "ui/dialogs.h"
#include "ui/displays.h"
#include "ui/layout.h"
#include "ui/panel.h"

class QAction;
class QActionGroup;
class QTimer;
class QWidget;

namespace korvel::ui {

class Panel;
class TrackBar;
class SpeedButton;
class ProgressBar;
class AboutWindow;

// The windows created after the main one, and what the main window asks of
// them. Filled in by main(); tests leave out what they do not need.
struct OtherWindows {
    AboutWindow* about = nullptr;
    QWidget* score_info = nullptr;
    QWidget* playlist = nullptr;
    QWidget* tracker = nullptr;
    Display* displays = nullptr;
    PlaylistMenu* playlist_menu = nullptr;   // without it the menu runs its own commands
    // Loads a tracker score (.Sco, .mco) with its bank into the tracker
    // window, ready to play; without it such a file is refused as any other.
    std::function<void(const std::string&)> open_tracker_score;
};

// What start-up needs from outside the window.
struct StartOptions {
    std::string settings_path;   // where the settings are written at the end; empty: nowhere
};

// The main window of a live session: the session's player, playlist
// commands and audio output behind the menu, the front panel and the left
// column. Its display tick also hands the session's queued messages to
// their views.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window on a complete session and starts the session's
    // sound with the rate setup the settings name.
    MainWindow(LiveSession& session, StartOptions options, Dialogs& dialogs, QWidget* parent = nullptr);
    // Writes the settings file.
    ~MainWindow() override;

    void set_other_windows(const OtherWindows& windows);
    // Loads the file named on the command line and plays it, a playlist
    // file as the playlist from its first readable entry; a file that
    // cannot be loaded is reported and the program goes on.
    void start_with_file(const std::string& path);
    // Several files named at start, or handed over by a second start: added
    // to the playlist before the current entry, the first of them played. A
    // tracker score among them opens in the tracker when no other is given.
    void open_files(const std::vector<std::string>& paths);
    // The status line below the panels (a sound problem), empty when none.
    QString status_line() const;
    // Files dropped on the window: the first is loaded and played, a
    // playlist file loaded as the playlist and played from its first entry.
    void drop_files(const std::vector<std::string>& paths);

    Player& player() { return player_; }
    AudioOutput& audio() { return audio_; }

    // Menu commands.
    void load_score();
    void save_score();
    // "Export Sound...": the loaded score, as it stands with its edits, to a
    // sound file rendered beside the live playback.
    void export_sound();
    void show_tracker();
    void show_score_info();
    void show_playlist();
    void show_about();
    void choose_rate(FrequencySetup setup);
    void load_playlist();
    void save_playlist();

    // Buttons and sliders of the left column.
    void on_previous();
    void on_stop();
    void on_next();
    void on_play();
    void on_pause();
    void on_machine(int machine);
    void on_display_switch();
    void on_remaining_time();
    void on_seek_bar_moved(int position);
    void on_clock_skip_moved(int clock_skip);
    void on_buffers_moved(int buffers);

    // One tick of the display refresh and of the display's fade.
    void on_display_tick();
    void on_fade_tick();

    // Controls by their layout names, for tests and tools.
    Panel* panel(const QString& name) const;
    TrackBar* trackbar(const QString& name) const;
    SpeedButton* button(const QString& name) const;
    ProgressBar* level_bar(int index) const { return level_bars_[static_cast<size_t>(index)]; }
    QAction* action(const QString& text) const;
    QTimer* display_timer() const { return display_timer_; }
    QTimer* fade_timer() const { return fade_timer_; }
    bool display_off() const { return display_off_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // player_actions.cpp: a score or a playlist file, from the command line or
    // dropped on the window.
    void open_and_play(const std::string& path);
    // main_window.cpp
    void build_menu();
    void show_window(QWidget* w);
    // The same for the score information and playlist windows, at their places.
    void show_placed(QWidget* w);
    // Shows a frequency setup's outcome on the menu and the clock-skip slider.
    void show_setup(const SetupResult& result);
    // A message of the sound output, on stderr and in the window's status
    // line (no box: the program goes on, silently if it must).
    void show_sound_notice(const std::string& text);

    // front_panel.cpp
    void build_front_panel(QWidget* client);
    void on_register_slider(int row, int value);
    void on_mixer_button(int row);
    void draw_channel_labels(Panel* p);
    void read_back();
    void draw_zeros();
    // The numbers of the five register panels (two each: a level or
    // divider, and a period); all 0 show zeros.
    using RegisterTexts = std::array<std::array<int, 2>, 5>;
    void draw_register_texts(const RegisterTexts& values);

    // side_panel.cpp
    void build_side_panel(QWidget* client);
    void draw_machine();
    void draw_tuning_label(Panel* p, const char* prefix, int value);
    // The length line is drawn again only when asked (it changes with the score, not each frame).
    void draw_time_panel(bool with_length = true);

    // player_actions.cpp
    // Takes a snapshot after a command of this window and shows it.
    void sync_player();
    void apply_snapshot(bool tick);

    // display_refresh.cpp
    void draw_oscilloscope();

    LiveSession& session_;
    Engine& engine_;
    Player& player_;
    AudioOutput& audio_;
    PlaylistCommands& playlist_commands_;
    StartOptions options_;
    Dialogs& dialogs_;
    OtherWindows windows_;
    std::unique_ptr<WindowPlaces> places_;

    QTimer* display_timer_ = nullptr;
    QTimer* fade_timer_ = nullptr;
    QActionGroup* rate_group_ = nullptr;

    // The front panel, in the order of its tables.
    Controls channel_controls_;
    Controls slider_controls_;
    Controls mixer_controls_;
    std::array<ProgressBar*, 4> level_bars_{};
    // What the display tick last drew (it draws only what changed).
    std::array<DrawnValues, 5> register_texts_drawn_;
    DrawnValues scope_drawn_;
    DrawnValues time_drawn_;
    DrawnValues length_drawn_;
    std::array<int, 4> shown_times_{-1, -1, -1, -1};   // position, length, remaining, rate of the texts

    // The left column and the oscilloscope.
    Controls side_controls_;
    Panel* machine_box_ = nullptr;
    Panel* clock_skip_box_ = nullptr;
    Panel* buffers_box_ = nullptr;
    Panel* display_switch_box_ = nullptr;
    Panel* time_box_ = nullptr;
    Panel* format_label_ = nullptr;
    Panel* scope_ = nullptr;
    TrackBar* seek_bar_ = nullptr;
    TrackBar* clock_skip_slider_ = nullptr;
    TrackBar* buffers_slider_ = nullptr;
    SpeedButton* display_switch_ = nullptr;
    SpeedButton* remaining_time_button_ = nullptr;
    SpeedButton* play_button_ = nullptr;
    SpeedButton* stop_button_ = nullptr;
    SpeedButton* pause_button_ = nullptr;
    std::array<SpeedButton*, 3> machine_buttons_{};

    // The engine as the last snapshot found it, and what of it is shown.
    DisplaySnapshot snapshot_;
    uint32_t shown_load_ = 0;
    int32_t shown_machine_ = 0;
    bool syncing_ = false;   // controls set from the engine: no command runs
    QString time_text_ = QStringLiteral("00:00:00");
    QString length_text_ = QStringLiteral("00:00:00");

    // Display refresh state.
    bool display_switch_off_ = false;
    bool display_off_ = false;
    int grid_colour_ = 85;
    int trace_colour_ = 238;
    int fade_steps_ = 6;
    bool closing_ = false;
};

}  // namespace korvel::ui
