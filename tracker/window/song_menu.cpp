// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker window's song: its history (undo and redo), block editing
// through the system clipboard, saving in place, the question before unsaved
// work is lost, the recovery copy, and the tracker's options.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "tracker/commands/score_commands.h"
#include "tracker/file_io.h"
#include "tracker/commands/instrument_commands.h"
#include "tracker/presets.h"
#include "tracker/commands/recovery.h"
#include "tracker/commands/song_options.h"
#include "tracker/tuning.h"
#include "tracker/window/midi_input.h"
#include "tracker/window/song_fields.h"
#include "tracker/window/tracker_window.h"
#include "ui/dialogs.h"

namespace korvel::ui {

namespace {

// The history's merge key of the notes of a MIDI chord.
constexpr uint32_t kMidiChordMerge = 0x04000000;

// An installed tracker file: in the program's share folder, or in the build
// tree's data folder when run from there; "" when it is in neither.
std::string installed_tracker_file(std::string_view file)
{
    // The share folder is listed first, so an installed copy wins when both places hold the file.
    // Both paths start from the folder of the program itself, not from the working directory.
    const QString app = QCoreApplication::applicationDirPath();
    const QString name = QString::fromLatin1(file.data(), qsizetype(file.size()));
    for (const QString& folder : {app + QStringLiteral("/../share/korvel/tracker"), app + QStringLiteral("/../data/tracker")}) {
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
        // cleanPath has already folded the "/../" away: a program in /usr/bin looks for
        // /usr/share/korvel/tracker/<name>.
        if (QFile::exists(path)) return path.toStdString();
    }
    return {};
}

std::string installed_default_bank() { return installed_tracker_file(tracker::kDefaultBankName); }

const char kUnsavedText[] = "The song has changes that are not saved.\nSave them before going on?";
const char kUnsavedCaption[] = "Unsaved Changes";
const char kRecoveryText[] =
    "A song in the tracker had unsaved changes when Korvel last ended.\nRestore it from its recovery copy?";
const char kRecoveryCaption[] = "Recover Song";

// In milliseconds, so the recovery timer ticks once a minute.
constexpr int kRecoveryInterval = 60 * 1000;
// The longest piece of key_echo_ that the window title shows, in characters.
constexpr size_t kKeyEchoLength = 24;

}  // namespace

// ---- The song's history ----------------------------------------------------------------

void TrackerWindow::edited(std::string_view name, uint32_t merge_key)
{
    // Called after a command has changed the engine's song. A step that record_edit takes makes
    // the recovery copy out of date, so the next timer tick writes a new one.
    if (tracker::record_edit(engine_, history_, name, merge_key)) recovery_current_ = false;
    update_title();
    update_edit_actions();
}

// Closes the newest step, so that the next edit starts its own even if it carries the same merge
// key. midi_message() relies on this between chords.
void TrackerWindow::seal_edit() { history_.seal(); }

void TrackerWindow::new_history()
{
    // For a song that replaces the old one: the recovery copy of the old song goes too. The
    // question about unsaved work therefore has to be settled before this is called.
    tracker::reset_history(engine_, history_);
    recovery_current_ = false;
    remove_recovery_copy();
    update_title();
    update_edit_actions();
}

void TrackerWindow::undo() { show_history_move(tracker::undo(engine_, history_)); }

void TrackerWindow::redo() { show_history_move(tracker::redo(engine_, history_)); }

void TrackerWindow::show_history_move(const tracker::HistoryMove& m)
{
    // With nothing to undo or redo the song is as it was, so neither the recovery copy nor the
    // window needs a change.
    if (!m.done) return;
    recovery_current_ = false;
    if (m.instruments) {
        show_new_instruments();
        // What showing the instrument set by its rules is no edit of its own.
        tracker::absorb_song(engine_, history_);
    }
    if (m.score || m.song_names) show_whole_score();
    redraw();
    update_title();
    update_edit_actions();
}

void TrackerWindow::update_edit_actions()
{
    // The items exist only once build_menu() has run. It makes Undo and Redo in the same loop, so
    // one test covers both.
    if (!undo_action_) return;
    const std::string undo = history_.undo_name(), redo = history_.redo_name();
    // An empty name leaves the bare word; a step named "Cut" reads "Undo Cut".
    undo_action_->setText(undo.empty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + from_text(undo));
    redo_action_->setText(redo.empty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + from_text(redo));
    undo_action_->setEnabled(history_.can_undo());
    redo_action_->setEnabled(history_.can_redo());
}

bool TrackerWindow::modified() const { return tracker::song_modified(engine_, history_); }

void TrackerWindow::update_title()
{
    // An unnamed song with changes reads "Untitled* - Tracker", followed by the key echo if there
    // is one.
    QString title = files_.score.empty() ? QStringLiteral("Untitled") : from_path(tracker::display_name(files_.score));
    if (modified()) title += QLatin1Char('*');
    title += QStringLiteral(" - Tracker");
    if (!key_echo_.empty()) {
        // Keeps the newest characters: an echo of 30 characters starts at index 6 and shows the
        // last 24.
        const std::string_view echo = std::string_view(key_echo_).substr(
            key_echo_.size() > kKeyEchoLength ? key_echo_.size() - kKeyEchoLength : 0);
        title += QStringLiteral("   ") + QString::fromLatin1(echo.data(), qsizetype(echo.size()));
    }
    setWindowTitle(title);
}

// ---- Saving, and unsaved work ------------------------------------------------------

void TrackerWindow::save()
{
    // The command returns a refusal or nothing, so "not" means it was written. After a refusal
    // saved() is skipped and the song still counts as modified.
    if (!tracker::save_song_in_place(engine_, prompts_, files_)) saved();
}

void TrackerWindow::saved()
{
    // Saving tidies the score (every note carries its instrument).
    tracker::absorb_song(engine_, history_);
    // Marked after the tidied score is absorbed; in the other order the tidying could count as a
    // new change.
    history_.mark_saved();
    remove_recovery_copy();
    show_whole_score();
    update_title();
    update_edit_actions();
}

bool TrackerWindow::may_discard_work()
{
    // closing_unasked_ is set once the work has gone to the recovery copy, and then no question
    // may hold up the closing.
    if (closing_unasked_ || !modified()) return true;
    switch (dialogs_.ask_unsaved(this, QString::fromLatin1(kUnsavedText), QString::fromLatin1(kUnsavedCaption))) {
    // save() returns nothing, so its success is read from modified(): a save that was refused
    // leaves the song modified and the caller must not go on.
    case Dialogs::Unsaved::Save: save(); return !modified();
    // Only the copy is removed here; the song itself stays until the caller replaces it.
    case Dialogs::Unsaved::Discard: remove_recovery_copy(); return true;
    case Dialogs::Unsaved::Cancel: break;
    }
    return false;
}

void TrackerWindow::start_new_song()
{
    {
        tracker::Prompts none;
        tracker::ScoreReset reset;
        // The questions of "Clear All" were asked (or need not be).
        none.ask = [](const tracker::Question&) { return true; };
        tracker::clear_all_command(engine_, none, &reset);
    }
    tracker::install_default_bank(engine_, installed_default_bank());
    // Emptied before new_history(), which builds the title from files_.score.
    files_ = {};
    new_history();
    show_whole_score();
    show_new_instruments();
}

void TrackerWindow::open_demo_song()
{
    const std::string demo = installed_tracker_file(std::string(tracker::kDemoSongName) + ".Sco");
    if (demo.empty()) {
        dialogs_.inform(this, QStringLiteral("The demo song is not installed."), QStringLiteral("Demo Song"));
        return;
    }
    // Asked only once the file is known to exist, so nobody has to decide about unsaved work for a
    // song that cannot be opened.
    if (!may_discard_work()) return;
    open_score_at_start(demo);
    // Saved, it is the user's own song: "Save" asks where.
    files_ = {};
    // The title set while loading may still carry the demo's name; with files_ empty it becomes
    // "Untitled".
    update_title();
}

void TrackerWindow::set_recovery_folder(const std::string& folder)
{
    recovery_folder_ = folder;
    // A second call changes the folder but keeps the one timer and its connection; start() below
    // then begins a fresh interval.
    if (!recovery_timer_) {
        recovery_timer_ = new QTimer(this);
        connect(recovery_timer_, &QTimer::timeout, this, [this] {
            // Skips the tick when the last copy still matches the song or when nothing is unsaved.
            if (!recovery_current_ && modified()) write_recovery_copy();
        });
    }
    recovery_timer_->start(kRecoveryInterval);
}

void TrackerWindow::write_recovery_copy()
{
    if (recovery_folder_.empty()) return;
    const std::optional<Refusal> status = tracker::write_recovery(engine_, recovery_folder_, files_);
    // A failed write leaves this false, so the next tick tries again.
    recovery_current_ = !status;
    if (status) std::fprintf(stderr, "korvel: recovery copy: %s\n", status->message().c_str());
}

void TrackerWindow::remove_recovery_copy()
{
    tracker::remove_recovery(recovery_folder_);
    // If the song stays open and modified after all, the timer sees that it has no copy and writes
    // one.
    recovery_current_ = false;
}

void TrackerWindow::keep_unsaved_work_for_recovery()
{
    // The copy is written before the flag is set, because from then on may_discard_work() agrees
    // without asking.
    if (!recovery_current_ && modified()) write_recovery_copy();
    closing_unasked_ = true;
}

bool TrackerWindow::offer_recovery()
{
    // True only when a song was restored. Answering no deletes the copy, while a restore that
    // fails leaves it in place.
    if (!tracker::recovery_exists(recovery_folder_)) return false;
    if (!dialogs_.ask(this, QString::fromLatin1(kRecoveryText), QString::fromLatin1(kRecoveryCaption))) {
        remove_recovery_copy();
        return false;
    }
    // Read into a local, so files_ keeps its paths if the restore is refused.
    tracker::SongFiles origin;
    const std::optional<Refusal> status = tracker::restore_recovery(engine_, recovery_folder_, origin);
    if (status) {
        dialogs_.inform(this, from_text(status->message()), QString::fromLatin1(kRecoveryCaption));
        return false;
    }
    files_ = origin;
    // Not new_history(), which would delete the copy just restored.
    tracker::reset_history(engine_, history_);
    // The copy stays until the song is saved or discarded.
    history_.mark_unsaved();
    // The copy matches the restored song, so the timer leaves it alone until the next edit.
    recovery_current_ = true;
    show_whole_score();
    show_new_instruments();
    update_title();
    update_edit_actions();
    return true;
}

// ---- Block editing ---------------------------------------------------------------------

void TrackerWindow::copy_block()
{
    // Without a block text the clipboard keeps what it held.
    if (const auto text = tracker::copy_block_text(engine_)) QGuiApplication::clipboard()->setText(from_text(*text));
}

void TrackerWindow::cut_block()
{
    if (const auto text = tracker::cut_block_text(engine_)) {
        QGuiApplication::clipboard()->setText(from_text(*text));
        edited("Cut");
        redraw();
    }
}

void TrackerWindow::paste_block(tracker::PasteMode mode)
{
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    // The clipboard may hold text from any program; when the paste is refused, no step is
    // recorded.
    if (!tracker::paste_block_text(engine_, text, mode)) return;
    edited(mode == tracker::PasteMode::Mix ? "Mix Paste" : "Paste");
    show_whole_score();
}

// Read by the "Paste" item when it is chosen; "Mix Paste" passes its own mode and leaves this one
// alone.
void TrackerWindow::set_paste_mode(tracker::PasteMode mode) { paste_mode_ = mode; }

void TrackerWindow::transpose_block(int semitones)
{
    if (!tracker::transpose_block_by(engine_, semitones)) return;
    // The sign does not matter: -12 gives "Transpose Octave", -1 gives "Transpose Block".
    edited(std::abs(semitones) >= 12 ? "Transpose Octave" : "Transpose Block");
    redraw();
}

void TrackerWindow::interpolate_command()
{
    if (!tracker::interpolate_command(engine_)) return;
    edited("Interpolate");
    redraw();
}

// ---- Options ---------------------------------------------------------------------------

void TrackerWindow::set_tuning(int tuning)
{
    // The value that comes back is used from here on, so the menu shows what the engine took and
    // not what was asked for.
    tuning = tracker::set_tuning(engine_, tuning);
    if (!tuning_group_) return;
    const QList<QAction*> items = tuning_group_->actions();
    // Each item carries its tuning as data, and -1 stands for "other". A tuning of 432 equals
    // neither fixed item, so the -1 item is ticked and reads "Equal Temperament, A = 432 Hz...".
    for (QAction* a : items)
        if (a->data().toInt() == tuning || (a->data().toInt() < 0 && tuning != tracker::kScoreTuning &&
                                            tuning != tracker::kStandardTuningA)) {
            a->setChecked(true);
            if (a->data().toInt() < 0)
                a->setText(QStringLiteral("Equal Temperament, A = %1 Hz...").arg(tuning));
        }
}

// ---- MIDI keyboards ---------------------------------------------------------------------

void TrackerWindow::set_midi_input(std::unique_ptr<MidiInput> input)
{
    // The old input is closed before it is let go. The new one may be null, which means no MIDI at
    // all, and no port is opened here.
    if (midi_) midi_->close();
    midi_ = std::move(input);
}

void TrackerWindow::choose_midi_port(const std::string& port)
{
    if (!midi_) return;
    midi_->close();
    // Handed to the engine before the port is opened, so the choice stands even if opening fails.
    // An empty name is the choice "None".
    tracker::set_midi_input(engine_, port);
    if (port.empty()) return;
    // Turns null when the window is destroyed; a message may still be queued at that moment.
    QPointer<TrackerWindow> self(this);
    std::string error;
    // The callback runs on the library's thread, so it only passes the bytes on. The queued call
    // is bound to qApp, which does not depend on this window, and self is tested on the window
    // thread just before use.
    const bool opened = midi_->open(port, [self](std::vector<uint8_t> message) {
        // From the MIDI library's thread to the window thread.
        QMetaObject::invokeMethod(qApp, [self, message = std::move(message)] {
            if (self) self->midi_message(message);
        }, Qt::QueuedConnection);
    }, error);
    if (!opened) std::fprintf(stderr, "korvel: MIDI input: %s\n", error.c_str());
}

void TrackerWindow::fill_midi_menu()
{
    // Runs each time the menu is about to open, so the list shows the ports present at that
    // moment.
    midi_menu_->clear();
    std::string reason;
    const std::vector<std::string> ports = midi_ ? midi_->ports(reason) : std::vector<std::string>{};
    const std::string open = midi_ ? midi_->open_port() : std::string();
    auto* group = new QActionGroup(midi_menu_);
    QAction* none = midi_menu_->addAction(QStringLiteral("None"));
    none->setObjectName(QStringLiteral("MidiNone1"));
    none->setCheckable(true);
    none->setChecked(open.empty());
    group->addAction(none);
    connect(none, &QAction::triggered, this, [this] { choose_midi_port({}); });
    if (ports.empty()) {
        // A disabled item gives the reason that ports() filled in; without a MIDI input object the
        // reason is empty.
        QAction* why = midi_menu_->addAction(QStringLiteral("No MIDI input: ") + QString::fromStdString(reason));
        why->setObjectName(QStringLiteral("MidiUnavailable1"));
        why->setEnabled(false);
        return;
    }
    for (const std::string& port : ports) {
        QAction* a = midi_menu_->addAction(QString::fromStdString(port));
        a->setCheckable(true);
        a->setChecked(port == open);
        group->addAction(a);
        // The name is captured by value, since the list of ports is gone by the time the item is
        // chosen.
        connect(a, &QAction::triggered, this, [this, port] { choose_midi_port(port); });
    }
}

void TrackerWindow::midi_message(const std::vector<uint8_t>& message)
{
    MidiNote n;
    // Messages that are not read as notes are dropped, and so are notes played while the window is
    // hidden.
    if (!read_midi_note(message, n) || !isVisible()) return;
    const tracker::Focus focus = score_focused() ? tracker::Focus::Score : tracker::Focus::Elsewhere;
    const tracker::KeyResult r = tracker::midi_note(engine_, n.on, n.note, focus);
    if (r.scroll_position) scroll_to(*r.scroll_position);
    for (auto& g : groups_) g->key_handled(r);
    // An empty name means the note changed nothing in the song, though the view and the panels
    // have been told of it above.
    if (!r.edit.empty()) {
        // The notes of one chord are one step of the history.
        if (!r.chord_note) seal_edit();
        // For C, E and G held together, C is no chord note and seals the step before it; E and G
        // then merge into C's step by the shared key, and one undo takes back all three.
        edited(r.edit, kMidiChordMerge);
    }
    redraw();
}

}  // namespace korvel::ui
