// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the menu, the front panel with a control for every
// register field, the machine selector, the clock-skip and buffer sliders,
// the display switch, the player's transport block and the live displays.
//
// The window owns the menu and its commands and is built from panel groups
// (app/main_panel_group.h), one file each, in the order they are built:
//   main_window.cpp      creation, menu, other windows, the display tick, end
//   player_actions.cpp   the file menu (export too), files to open or dropped
//   machine_panel.cpp    machine, clock-skip and buffer sliders
//   transport_block.cpp  the transport, the seek bar, the times, the format tag
//   oscilloscope.cpp     "Update Display", the oscilloscope and the fade
//   front_panel.cpp      register sliders, mixer and envelope buttons, level bars
//
// Threading: everything here runs on the window thread. The window changes
// the engine only through the core's commands (player, playlist, audio
// output, manual controls) and reads it through one display snapshot per
// tick; it never takes the engine mutex.

#include <QMainWindow>
#include <QString>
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

class QAction;
class QActionGroup;
class QTimer;
class QWidget;

namespace korvel::ui {

class Panel;
class TrackBar;
class SpeedButton;
class AboutWindow;
class MainPanelGroup;
class MachinePanel;
class TransportBlock;
class Oscilloscope;
class FrontPanel;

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
// commands and audio output behind the menu and the four panel groups,
// which it owns and refreshes. Its display tick also hands what the loader thread and the sound
// step left to tell to the session's prompts.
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

    // One tick of the display refresh: the session's messages delivered,
    // a snapshot taken and shown by every group and the other windows.
    void on_display_tick();
    // Takes a snapshot after a command of this window or one of its groups
    // and shows it.
    void sync_player();
    // The display switch's fade reached its end: the other windows and every
    // group stop their live displays. Each step of the fade back in: the
    // groups take them up again.
    void displays_faded_out();
    void displays_coming_back();

    // For the groups.
    Engine& engine() { return engine_; }
    QWidget* client() const { return client_; }

    // The groups.
    MachinePanel& machine_panel() const { return *machine_panel_; }
    TransportBlock& transport() const { return *transport_; }
    Oscilloscope& oscilloscope() const { return *oscilloscope_; }
    FrontPanel& front_panel() const { return *front_panel_; }

    // Controls by their layout names, for tests and tools.
    Panel* panel(const QString& name) const;
    TrackBar* trackbar(const QString& name) const;
    SpeedButton* button(const QString& name) const;
    QAction* action(const QString& text) const;
    QTimer* display_timer() const { return display_timer_; }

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
    // Shows the snapshot taken last: the caption, the groups, the other windows.
    void apply_snapshot(bool tick);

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
    QActionGroup* rate_group_ = nullptr;
    QWidget* client_ = nullptr;

    // The groups, in the order they are built and refreshed.
    std::vector<std::unique_ptr<MainPanelGroup>> groups_;
    MachinePanel* machine_panel_ = nullptr;
    TransportBlock* transport_ = nullptr;
    Oscilloscope* oscilloscope_ = nullptr;
    FrontPanel* front_panel_ = nullptr;

    // The engine as the last snapshot found it.
    DisplaySnapshot snapshot_;
    bool closing_ = false;
};

}  // namespace korvel::ui
