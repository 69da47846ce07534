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
//   window_layout.cpp     window sizes, the zoom and the compact layout's moves
//   tracker_menu.cpp      the main menu and its commands
//   song_menu.cpp         undo and redo, block editing, saving, unsaved
//                         work and its recovery copy, the options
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
#include "tracker/commands/block_commands.h"
#include "tracker/commands/edit_history.h"
#include "tracker/commands/file_commands.h"
#include "tracker/commands/prompts.h"
#include "tracker/commands/score_editor.h"
#include "tracker/sequencer.h"
#include "ui/displays.h"

class QAction;
class QActionGroup;
class QMenu;
class QKeyEvent;
class QMoveEvent;
class QScrollBar;
class QTimer;

namespace korvel {
class Engine;
}

namespace korvel::ui {

class MidiInput;
class Backdrop;
class Dialogs;
class InstrumentGraphs;
class InstrumentList;
class InstrumentPanels;
class TrackerPanelGroup;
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
    // A new song: an empty score with the default bank, a new history.
    void start_new_song();

    // Unsaved work and its recovery copy (song_menu.cpp). The copy goes to
    // `folder` every minute while there are unsaved edits; a copy found
    // there at start is offered back.
    bool modified() const;
    void set_recovery_folder(const std::string& folder);
    // Writes the recovery copy now if there are unsaved edits (a stop
    // signal); the window then closes without asking.
    void keep_unsaved_work_for_recovery();
    // At start: a recovery copy left by a program that did not end normally
    // is offered; restored, it is the tracker's song as unsaved work, and
    // the caller shows the tracker (true).
    bool offer_recovery();
    // Before the song would be lost: with unsaved edits, asks to save,
    // discard or cancel. True to go on.
    bool may_discard_work();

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
    // "Save": score and bank in place (the save dialog for a new song).
    void save();
    // The "Edit" menu: undo, redo, block editing.
    void undo();
    void redo();
    void copy_block();
    void cut_block();
    void paste_block(tracker::PasteMode mode);
    void set_paste_mode(tracker::PasteMode mode);
    void transpose_block(int semitones);
    void interpolate_command();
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
    // The "Option" menu: tracker::kScoreTuning or A in Hz; a negative
    // value asks for the A.
    void set_tuning(int tuning);
    void choose_tuning(int tuning);
    // "Option" -> "MIDI Input": the keyboard the notes come from. The
    // system's sequencer unless replaced (tests give a fake source).
    void set_midi_input(std::unique_ptr<MidiInput> input);
    void choose_midi_port(const std::string& port);   // "" for none
    QMenu* midi_menu() const { return midi_menu_; }
    void fill_midi_menu();
    // A MIDI message, on the window thread.
    void midi_message(const std::vector<uint8_t>& message);
    // "Help" -> "Keys": every key of the score keyboard and the menus.
    void show_keys();
    // The text of that list.
    QString keys_text() const;
    // "Help" -> "Open the Demo Song": the installed demo with its bank.
    void open_demo_song();
    // "Minimize" / "Maximize".
    void toggle_compact_layout();
    // "View" -> "Zoom": the score grid and every panel at `percent` (75 to
    // 200; kept in the settings), at once; the window's size follows.
    void set_zoom_percent(int percent);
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
    // After anything that may have edited the song: what changed becomes
    // one step of the history under `name` (tracker/edit_history.h), and the
    // title and the "Edit" menu follow. `merge_key` joins edits in a row
    // (one slider dragged) until `seal_edit`.
    void edited(std::string_view name, uint32_t merge_key = 0);
    void seal_edit();
    const tracker::EditHistory& history() const { return history_; }
    const tracker::SongFiles& song_files() const { return files_; }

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
    void moveEvent(QMoveEvent* e) override;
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
    // song_menu.cpp
    void new_history();
    void show_history_move(const tracker::HistoryMove& m);
    void update_title();
    void update_edit_actions();
    void saved();
    void write_recovery_copy();
    void remove_recovery_copy();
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
    std::vector<std::unique_ptr<TrackerPanelGroup>> groups_;
    ScoreView* score_view_ = nullptr;
    SongFields* song_fields_ = nullptr;
    InstrumentList* instrument_list_ = nullptr;
    InstrumentGraphs* instrument_graphs_ = nullptr;
    InstrumentPanels* instrument_panels_ = nullptr;

    QAction* minimize_action_ = nullptr;
    QAction* undo_action_ = nullptr;
    QAction* redo_action_ = nullptr;
    QActionGroup* paste_mode_group_ = nullptr;
    QActionGroup* tuning_group_ = nullptr;
    QActionGroup* zoom_group_ = nullptr;
    QMenu* midi_menu_ = nullptr;
    std::unique_ptr<MidiInput> midi_;

    tracker::EditHistory history_;
    tracker::SongFiles files_;
    tracker::PasteMode paste_mode_ = tracker::PasteMode::Insert;
    // The key echo of the score keyboard, shown after the title.
    std::string key_echo_;
    std::string recovery_folder_;
    QTimer* recovery_timer_ = nullptr;
    bool recovery_current_ = false;   // the copy holds the song as it is
    bool closing_unasked_ = false;
    QActionGroup* score_dim_group_ = nullptr;
    QActionGroup* list_dim_group_ = nullptr;

    WindowSize size_ = WindowSize::Full;
    bool framed_ = false;   // the window manager has given the window its frame
    // Where the panels the compact layout moves stand in the other layouts.
    std::vector<QRect> normal_places_;
    DisplaySnapshot snapshot_;
    bool refreshing_ = false;
};

}  // namespace korvel::ui
