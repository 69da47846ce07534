// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker window: creation, its life, the layouts, and the refresh of
// its panel groups.
#include "tracker/window/tracker_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

#include "engine/engine.h"
#include "tracker/commands/file_commands.h"
#include "tracker/window/editor_functions.h"
#include "tracker/window/instrument_graphs.h"
#include "tracker/window/instrument_list.h"
#include "tracker/window/instrument_outline.h"
#include "tracker/window/instrument_panels.h"
#include "tracker/window/meters.h"
#include "tracker/window/midi_input.h"
#include "tracker/window/score_view.h"
#include "tracker/window/song_fields.h"
#include "tracker/window/transport_panel.h"
#include "tracker/commands/editor_commands.h"
#include "tracker/commands/song_options.h"
#include "ui/look.h"
#include "ui/backdrop.h"
#include "ui/zoom.h"

namespace korvel::ui {

// Sets up the shell before its contents: the client area and prompts exist before any group is
// constructed, and each group gets the window itself. The groups must all be in place before the
// first snapshot, the menu and the new song, since the score bar and redraw reach them through the
// members set here.
TrackerWindow::TrackerWindow(LiveSession& session, Dialogs& dialogs, QWidget* main_window, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      engine_(session.engine()), dialogs_(dialogs), main_window_(main_window)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Tracker"));
    setFont(panel_font());
    client_ = new Backdrop(this);
    // On a screen smaller than the layout the panels scroll.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("TrackerScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // With resizing off, the client area keeps its own size and the scroller shows bars when the
    // viewport is smaller.
    scroller->setWidgetResizable(false);
    // The scroller becomes the client's parent and owner here; client_ stays a plain pointer to
    // it.
    scroller->setWidget(client_);
    setCentralWidget(scroller);
    bind_prompts();

    // The groups, in the order they are built (a later group may lie in an
    // earlier one's panels) and refreshed.
    auto song_fields = std::make_unique<SongFields>(*this);
    // groups_ owns the object; moving the unique_ptr in does not move the group, so the raw
    // pointer stays valid.
    song_fields_ = song_fields.get();
    groups_.push_back(std::move(song_fields));
    auto score_view = std::make_unique<ScoreView>(*this);
    score_view_ = score_view.get();
    groups_.push_back(std::move(score_view));
    groups_.push_back(std::make_unique<InstrumentOutline>(*this));
    auto list = std::make_unique<InstrumentList>(*this);
    instrument_list_ = list.get();
    groups_.push_back(std::move(list));
    auto graphs = std::make_unique<InstrumentGraphs>(*this);
    instrument_graphs_ = graphs.get();
    groups_.push_back(std::move(graphs));
    auto panels = std::make_unique<InstrumentPanels>(*this);
    instrument_panels_ = panels.get();
    groups_.push_back(std::move(panels));
    groups_.push_back(std::make_unique<TransportPanel>(*this));
    groups_.push_back(std::make_unique<EditorFunctions>(*this));
    groups_.push_back(std::make_unique<Meters>(*this));

    engine_.take_display_snapshot(snapshot_, false);
    build_menu();
    start_new_song();
    midi_ = make_system_midi_input();
    // The keyboard chosen last time, if it is there; quietly nothing if not.
    if (const std::string port = tracker::midi_input(engine_); !port.empty())
        QTimer::singleShot(0, this, [this, port] { choose_midi_port(port); });
    // The setting is a percentage, so 150 becomes a factor of 1.5; the floating divisor keeps the
    // fraction.
    set_zoom(client_, tracker::zoom(engine_) / 100.0);
    apply_window_size(WindowSize::Full);
    move(0, 2);
    // Every key of the window passes the score keyboard first.
    qApp->installEventFilter(this);
}

// The filter goes before the members are destroyed, so no application event reaches a
// half-destroyed window.
TrackerWindow::~TrackerWindow() { qApp->removeEventFilter(this); }

QWidget* TrackerWindow::client() const { return client_; }

// Needs score_view_, so it must not be called before the constructor has built that group.
QScrollBar* TrackerWindow::score_bar() const { return score_view_->scroll_bar(); }

bool TrackerWindow::score_focused() const { return score_bar()->hasFocus(); }

void TrackerWindow::focus_score() { score_bar()->setFocus(Qt::OtherFocusReason); }

// Qt matches the object name here, not the visible caption; the result is null when nothing
// matches.
QAction* TrackerWindow::action(const QString& text) const { return menuBar()->findChild<QAction*>(text); }

// ---- Life ------------------------------------------------------------------------

void TrackerWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (e->spontaneous()) return;   // restored from the task bar: not a new showing
    if (main_window_) main_window_->setEnabled(false);
    tracker::window_shown(engine_);
    set_instrument_panels(true);
    // The redraw inside set_instrument_panels has just renewed snapshot_, so this is the current
    // cursor line.
    scroll_to(snapshot_.tracker.cursor_line);
    activateWindow();
    focus_score();
    redraw();
}

void TrackerWindow::closeEvent(QCloseEvent* e)
{
    // A refusal leaves everything as it was: the window stays open and the main window stays
    // disabled.
    if (!may_discard_work()) {
        e->ignore();
        return;
    }
    tracker::window_closed(engine_);
    if (main_window_) main_window_->setEnabled(true);
    e->accept();
}

// Goes through closeEvent, so unsaved work is asked about here too.
void TrackerWindow::quit_tracker() { close(); }

void TrackerWindow::open_score_at_start(const std::string& path)
{
    tracker::Prompts start = prompts_;
    // Only the local copy answers yes to every question; prompts_ goes on asking for later
    // commands.
    start.ask = [](const tracker::Question&) { return true; };
    const tracker::ScoreLoadOutcome out = tracker::open_score(engine_, path, start, &files_);
    if (out.status) return;
    key_echo_ = out.format == tracker::ScoreFormat::OldAtari ? "Old Atari Format" : "";
    new_history();
    show_whole_score();
    show_new_instruments();
}

// ---- Layouts ----------------------------------------------------------------------

void TrackerWindow::set_instrument_panels(bool on)
{
    // The toggle works both ways, so the size test makes sure it can only leave the compact
    // layout. From Compact the window passes through Narrow and then becomes Full.
    if (on && size_ == WindowSize::Compact) toggle_compact_layout();
    tracker::set_instrument_edit(engine_, on);
    apply_window_size(on ? WindowSize::Full : WindowSize::Narrow);
    for (auto& g : groups_) g->instrument_panels_switched(on);
    redraw();
}

void TrackerWindow::toggle_compact_layout()
{
    // Full and Narrow both lead to Compact, but Compact leads back to Narrow, so the instrument
    // panels do not return by themselves.
    const bool compact = size_ != WindowSize::Compact;
    const bool panels_off = tracker::set_compact_layout(engine_, compact);
    move_panels(compact);
    apply_window_size(compact ? WindowSize::Compact : WindowSize::Narrow);
    minimize_action_->setText(compact ? QStringLiteral("Maximize") : QStringLiteral("Minimize"));
    // Each group hears of the layout before the panel switch, but group by group: an earlier one
    // gets both calls before a later one gets either.
    for (auto& g : groups_) {
        g->layout_changed(compact);
        if (panels_off) g->instrument_panels_switched(false);
    }
    redraw();
}

// ---- Showing the tracker ----------------------------------------------------------

void TrackerWindow::refresh(const DisplaySnapshot& snapshot, bool tick)
{
    // Nothing is drawn that cannot be seen (hidden, minimised or covered).
    if (!on_screen(this)) return;
    // The caller's snapshot is passed straight through and not stored, so snapshot_ can be older
    // than what is drawn.
    refresh_groups(snapshot, tick);
}

// A call made by a group during a refresh returns at once. Besides stopping recursion, this keeps
// snapshot_ from being overwritten while the loop is still handing it to the remaining groups.
// Such a caller must not expect snapshot_ to be newer afterwards.
void TrackerWindow::redraw()
{
    if (refreshing_) return;   // the refresh under way draws it
    engine_.take_display_snapshot(snapshot_, false);
    refresh_groups(snapshot_, false);
}

void TrackerWindow::refresh_groups(const DisplaySnapshot& snapshot, bool tick)
{
    refreshing_ = true;
    for (auto& g : groups_) g->refresh(snapshot, tick);
    refreshing_ = false;
}

void TrackerWindow::display_faded_out()
{
    // Unlike refresh, this is passed on even when the window cannot be seen.
    for (auto& g : groups_) g->display_faded_out();
}

void TrackerWindow::scroll_to(int line)
{
    if (score_bar()->value() == line) tracker::scroll_score(engine_, line);
    else score_bar()->setValue(line);
}

void TrackerWindow::show_whole_score()
{
    // Fetches the new score's length and cursor line into snapshot_, which the next steps read.
    redraw();
    // The range must be set before scrolling, or a longer score's cursor line would be clamped to
    // the old maximum. The floor of 0 keeps a negative length from pulling the bar's minimum below
    // zero.
    score_bar()->setMaximum(std::max(snapshot_.tracker.score_length, 0));
    scroll_to(snapshot_.tracker.cursor_line);
    song_fields_->show_names();
    // Drawn again because scrolling may have moved the cursor line since the first snapshot.
    redraw();
}

}  // namespace korvel::ui
