// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tracker window ("Tracker"): the score view with its keyboard, the
// song's names, the transport and times, "Editor functions", the level
// meters, the spectrum and the diagnostic panel, and the places of the
// instrument list and instrument panels; the main menu with the file,
// edit, view and run commands; the full, narrow and compact layouts.
//
// The window is split by panel group over several files:
//   tracker_window.cpp    creation, life, layouts, the groups, the refresh
//   window_layout.cpp     window sizes and the compact layout's moves
//   tracker_menu.cpp      the main menu and its commands
//   keyboard.cpp          keys: every key passes the score keyboard first
//   score_view.cpp        the score grid, channel headers, scroll bar, clicks
//   transport_panel.cpp   play, stop, rewind, fast forward, the times
//   editor_functions.cpp  the mode buttons and the editor's settings
//   meters.cpp            level bars, spectrum, diagnostic panel
//   song_fields.cpp       song name, composer, converter name
//   instrument_outline.cpp  the instrument panels' places
//   instrument_list.cpp   the instrument list, its scroll bar, the name field
//   instrument_graphs.cpp the envelope and 16-step graphs, the step editor
//   instrument_panels.cpp the instrument controls (table: instrument_table.cpp)
//
// Threading: window thread only. The window changes the engine through the
// core's commands (tracker/commands/score_editor.h, tracker/commands/editor_commands.h,
// tracker/commands/score_commands.h, tracker/commands/file_commands.h), which lock inside, and shows
// it from the display snapshot the main window's tick hands it while the
// window is visible. It never takes the engine mutex.

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_snapshot.h"
#include "session/live_session.h"
#include "tracker/commands/prompts.h"
#include "tracker/commands/score_editor.h"
#include "tracker/sequencer.h"
#include "ui/displays.h"

class QAction;
class QActionGroup;
class QKeyEvent;
class QScrollBar;

namespace korvel {
class Engine;
}

namespace korvel::ui {

class Backdrop;
class Dialogs;
class InstrumentGraphs;
class InstrumentList;
class InstrumentPanels;
class PanelGroup;
class ScoreView;
class SongFields;

// The window's three sizes: with the instrument panels, without them
// (narrow), and the compact layout.
enum class WindowSize { Full, Narrow, Compact };

class TrackerWindow : public QMainWindow, public Display {
    Q_OBJECT
public:
    // Created hidden; the main window's "Sound Tracker" shows it. While it
    // is shown, `main_window` (if any) is disabled.
    TrackerWindow(LiveSession& session, Dialogs& dialogs, QWidget* main_window = nullptr, QWidget* parent = nullptr);
    ~TrackerWindow() override;

    // Loads a score named on the command line or dropped on the main window
    // with its matching bank (without asking), ready to play.
    void open_score_at_start(const std::string& path);

    // The "File" menu.
    void new_score();
    void clear_all();
    void load_score();
    void save_score();
    void new_instrument_bank();
    void load_instrument();
    void save_instrument();
    void load_instruments_bank();
    void save_instruments_bank();
    void quit_tracker();
    // The "Edit" menu.
    void copy_instruments();
    void delete_instrument();
    void insert_bar();
    void insert_mark();
    void delete_mark();
    // The "View" menu.
    void view_line_numbers(bool decimal);
    void set_score_dim_level(int level);
    void set_list_dim_level(int level);
    // The "Run" menu and the transport.
    void play(PlayFrom from);
    void stop();
    // "Minimize" / "Maximize".
    void toggle_compact_layout();
    // The instrument panels on or off ("Instrument Edit" button, Pause key).
    void set_instrument_panels(bool on);

    // For the panel groups.
    Engine& engine() { return engine_; }
    Dialogs& dialogs() { return dialogs_; }
    const tracker::Prompts& prompts() const { return prompts_; }
    QWidget* client() const;
    QScrollBar* score_bar() const;
    // Whether the score scroll bar has the keyboard focus (the cursor box
    // shows, the score is not dimmed, keys write notes).
    bool score_focused() const;
    void focus_score();
    // Redraws the groups from a fresh snapshot after one of the window's
    // own commands.
    void redraw();
    // The score scroll bar to `line` (which moves the cursor line there).
    void scroll_to(int line);

    // What the window shows now.
    WindowSize window_size() const { return size_; }
    const DisplaySnapshot& snapshot() const { return snapshot_; }
    QAction* action(const QString& text) const;
    ScoreView& score_view() const { return *score_view_; }
    InstrumentList& instrument_list() const { return *instrument_list_; }
    InstrumentGraphs& instrument_graphs() const { return *instrument_graphs_; }
    InstrumentPanels& instrument_panels() const { return *instrument_panels_; }

    // Display
    void refresh(const DisplaySnapshot& snapshot, bool tick) override;
    void display_faded_out() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // tracker_menu.cpp
    void build_menu();
    void bind_prompts();
    // After a command that replaced or reshaped the whole score: the scroll
    // bar at the cursor line with the new range, the names in their fields.
    void show_whole_score();
    // After a command that replaced instruments: the current one shown anew
    // with its type rules, the list and the panels redrawn.
    void show_new_instruments();
    // window_layout.cpp
    void apply_window_size(WindowSize size);
    void move_panels(bool compact);
    // keyboard.cpp
    bool handle_key(QKeyEvent* e, bool down);
    void apply_key_result(const tracker::KeyResult& r);

    void refresh_groups(const DisplaySnapshot& snapshot, bool tick);

    Engine& engine_;
    Dialogs& dialogs_;
    QPointer<QWidget> main_window_;
    tracker::Prompts prompts_;
    Backdrop* client_ = nullptr;

    // The panel groups, in the order they are built and refreshed.
    std::vector<std::unique_ptr<PanelGroup>> groups_;
    ScoreView* score_view_ = nullptr;
    SongFields* song_fields_ = nullptr;
    InstrumentList* instrument_list_ = nullptr;
    InstrumentGraphs* instrument_graphs_ = nullptr;
    InstrumentPanels* instrument_panels_ = nullptr;

    QAction* minimize_action_ = nullptr;
    QActionGroup* score_dim_group_ = nullptr;
    QActionGroup* list_dim_group_ = nullptr;

    WindowSize size_ = WindowSize::Full;
    // Where the panels the compact layout moves stand in the other layouts.
    std::vector<QRect> normal_places_;
    DisplaySnapshot snapshot_;
    bool refreshing_ = false;
};

}  // namespace korvel::ui
