// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker window's main menu and its commands, and what the file and
// score commands ask of the user.
#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QScrollBar>

#include "engine/engine.h"
#include "engine/settings.h"
#include "export/window/sound_export_dialog.h"
#include "tracker/commands/score_commands.h"
#include "tracker/commands/file_commands.h"
#include "tracker/commands/instrument_commands.h"
#include "tracker/file_io.h"
#include "tracker/window/score_view.h"
#include "tracker/window/tracker_window.h"
#include "tracker/commands/song_options.h"
#include "tracker/tuning.h"
#include "tracker/commands/editor_commands.h"
#include "ui/dialogs.h"
#include "ui/prompt_dialogs.h"

#include <QDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "tracker/score_keys.h"

namespace korvel::ui {

namespace {

// What a menu row does when chosen. kMenu gives each item one of these and the switch in
// build_menu() carries it out, so a new command needs an entry in all three places. Separator is a
// drawn line, not a command.
enum class Command {
    NewScore, ClearAll, LoadScore, Save, SaveScore, LoadModul, SaveModul, ExportSound, ExportYm, NewBank, LoadInstrument, SaveInstrument,
    LoadBank, SaveBank, Quit,
    Undo, Redo, Cut, Copy, Paste, MixPaste, PasteInsert, PasteOver, TransposeUp, TransposeDown, OctaveUp,
    OctaveDown, Interpolate,
    CopyInstruments, DeleteInstrument, InsertBar, InsertMark, DeleteMark,
    LineNumbersHex, LineNumbersDecimal, ScoreDim, ListDim,
    PlayFromStart, PlayFromMarkStart, PlayFromCursor, PlayFromCursorMark, Stop,
    Tuning, HelpKeys, DemoSong, Zoom,
    Separator,
};

// One line of the main menu. The rows of one menu must stand together, because build_menu() opens
// a new menu whenever the title differs from the row before.
struct MenuRow {
    // The texts are read as Latin-1, so a character outside it cannot be written here.
    const char* menu;
    const char* submenu;   // nullptr: an item of the menu itself
    const char* item;
    const char* name;      // the item's objectName
    QKeyCombination shortcut;
    Command command;
    // Also the percentage of a Zoom row and the tuning of a Tuning row, where -1 asks the user for
    // a frequency.
    int value = 0;         // a dim level
};

// Marks a row without a shortcut; build_menu() compares with it before setting one.
constexpr QKeyCombination kNone{};
constexpr auto kAlt = Qt::ALT;
constexpr auto kCtrlAlt = Qt::CTRL | Qt::ALT;

// Rows share a submenu by having equal text, so a title used in several rows is kept once here; a
// slip in one row would open a second submenu.
const char kDimScore[] = "Dim score when Windows not active";
const char kDimList[] = "Dim instrument in copy instrument mode";
const char kPasteMode[] = "Paste Mode";
const char kTuning[] = "Tuning";
const char kZoom[] = "Zoom";

// The main menu in menu order; "Minimize" follows as an item of the menu bar.
const MenuRow kMenu[] = {
    {"File", nullptr, "New Score", "NewScore1", Qt::Key_F7, Command::NewScore},
    {"File", nullptr, "Clear All", "NewScoreInstrumentBAnk1", kAlt | Qt::Key_F7, Command::ClearAll},
    {"File", nullptr, "Load Score", "LoadScore1", Qt::Key_F12, Command::LoadScore},
    {"File", nullptr, "Save", "Save1", Qt::CTRL | Qt::Key_S, Command::Save},
    {"File", nullptr, "Save Score", "SaveSCore1", kAlt | Qt::Key_F12, Command::SaveScore},
    {"File", nullptr, "Load Modul", "LoadModul1", kNone, Command::LoadModul},
    {"File", nullptr, "Save Modul", "SaveModul1", kNone, Command::SaveModul},
    {"File", nullptr, "Export Sound...", "ExportSound1", kNone, Command::ExportSound},
    {"File", nullptr, "Export YM...", "ExportYM1", kNone, Command::ExportYm},
    {"File", nullptr, "-", "N1", kNone, Command::Separator},
    {"File", nullptr, "New Instrument Bank", "NewInstrumentBank1", Qt::Key_F8, Command::NewBank},
    {"File", nullptr, "Load Instrument", "LoadInstrument1", Qt::Key_F9, Command::LoadInstrument},
    {"File", nullptr, "Save Instrument", "SaveInstrument1", kAlt | Qt::Key_F9, Command::SaveInstrument},
    {"File", nullptr, "Load Instruments Bank", "LoadInstrumentsBank1", Qt::Key_F10, Command::LoadBank},
    {"File", nullptr, "Save Instruments Bank", "SaveInstrumentsBank1", kAlt | Qt::Key_F10, Command::SaveBank},
    {"File", nullptr, "-", "N2", kNone, Command::Separator},
    {"File", nullptr, "Quit Tracker", "QuitTracker1", kCtrlAlt | Qt::Key_Q, Command::Quit},
    {"Edit", nullptr, "Undo", "Undo1", Qt::CTRL | Qt::Key_Z, Command::Undo},
    {"Edit", nullptr, "Redo", "Redo1", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Command::Redo},
    {"Edit", nullptr, "-", "N4", kNone, Command::Separator},
    {"Edit", nullptr, "Cut", "Cut1", Qt::CTRL | Qt::Key_X, Command::Cut},
    {"Edit", nullptr, "Copy", "Copy1", Qt::CTRL | Qt::Key_C, Command::Copy},
    {"Edit", nullptr, "Paste", "Paste1", Qt::CTRL | Qt::Key_V, Command::Paste},
    {"Edit", nullptr, "Mix Paste", "MixPaste1", Qt::CTRL | Qt::SHIFT | Qt::Key_V, Command::MixPaste},
    {"Edit", kPasteMode, "Insert Lines", "PasteInsert1", kNone, Command::PasteInsert},
    {"Edit", kPasteMode, "Over Lines", "PasteOver1", kNone, Command::PasteOver},
    {"Edit", nullptr, "Transpose Block Up", "TransposeUp1", kCtrlAlt | Qt::Key_Up, Command::TransposeUp},
    {"Edit", nullptr, "Transpose Block Down", "TransposeDown1", kCtrlAlt | Qt::Key_Down, Command::TransposeDown},
    {"Edit", nullptr, "Transpose Block Octave Up", "OctaveUp1", kCtrlAlt | Qt::Key_PageUp, Command::OctaveUp},
    {"Edit", nullptr, "Transpose Block Octave Down", "OctaveDown1", kCtrlAlt | Qt::Key_PageDown, Command::OctaveDown},
    {"Edit", nullptr, "Interpolate Command", "Interpolate1", Qt::CTRL | Qt::Key_I, Command::Interpolate},
    {"Edit", nullptr, "-", "N5", kNone, Command::Separator},
    {"Edit", nullptr, "Copy Instruments", "CopyInstruments1", Qt::Key_F5, Command::CopyInstruments},
    {"Edit", nullptr, "Delete Instrument", "DeleteInstrument1", kAlt | Qt::Key_F5, Command::DeleteInstrument},
    {"Edit", nullptr, "-", "N3", kNone, Command::Separator},
    {"Edit", nullptr, "Insert Bar", "InsertBar1", Qt::Key_F4, Command::InsertBar},
    {"Edit", nullptr, "Insert Mark", "CopyMark1", Qt::Key_F6, Command::InsertMark},
    {"Edit", nullptr, "Delete Mark", "DeleteMark1", kCtrlAlt | Qt::Key_F6, Command::DeleteMark},
    {"View", "View Score As", "View Line number as Hex", "View1", kNone, Command::LineNumbersHex},
    {"View", "View Score As", "View line number as decimal ", "ViewLineNumberas1", kNone, Command::LineNumbersDecimal},
    {"View", kDimScore, "Light 100%", "Light1001", kNone, Command::ScoreDim, 0},
    {"View", kDimScore, "Light 75%", "Light751", kNone, Command::ScoreDim, 1},
    {"View", kDimScore, "Light 67.5%", "Light6751", kNone, Command::ScoreDim, 2},
    {"View", kDimScore, "Light 50%", "Light501", kNone, Command::ScoreDim, 3},
    {"View", kDimList, "Light 100%", "Light1002", kNone, Command::ListDim, 0},
    {"View", kDimList, "Light 75%", "Light752", kNone, Command::ListDim, 1},
    {"View", kDimList, "Light 67.5%", "Light6752", kNone, Command::ListDim, 2},
    {"View", kDimList, "Light 50%", "Light502", kNone, Command::ListDim, 3},
    {"View", kZoom, "75%", "Zoom75", kNone, Command::Zoom, 75},
    {"View", kZoom, "100%", "Zoom100", kNone, Command::Zoom, 100},
    {"View", kZoom, "125%", "Zoom125", kNone, Command::Zoom, 125},
    {"View", kZoom, "150%", "Zoom150", kNone, Command::Zoom, 150},
    {"View", kZoom, "175%", "Zoom175", kNone, Command::Zoom, 175},
    {"View", kZoom, "200%", "Zoom200", kNone, Command::Zoom, 200},
    {"Run", nullptr, "Play From Start", "Play1", Qt::Key_F1, Command::PlayFromStart},
    {"Run", nullptr, "Play form mark start", "Playformmarkstart1", kAlt | Qt::Key_F1, Command::PlayFromMarkStart},
    {"Run", nullptr, "Play From Cursor", "PlayFrom1", Qt::Key_F2, Command::PlayFromCursor},
    {"Run", nullptr, "Play from cursor mark", "Playfromcursormark1", kAlt | Qt::Key_F2, Command::PlayFromCursorMark},
    {"Run", nullptr, "Stop Playning", "StopPlayning1", Qt::Key_F3, Command::Stop},
    {"Option", kTuning, "Score's Own Table", "TuningScore1", kNone, Command::Tuning, tracker::kScoreTuning},
    {"Option", kTuning, "Equal Temperament, A = 440 Hz", "Tuning4401", kNone, Command::Tuning, tracker::kStandardTuningA},
    {"Option", kTuning, "Equal Temperament, Other A...", "TuningOther1", kNone, Command::Tuning, -1},
    {"Help", nullptr, "Keys", "HelpKeys1", Qt::Key_F11, Command::HelpKeys},
    {"Help", nullptr, "Open the Demo Song", "DemoSong1", kNone, Command::DemoSong},
};

// "Export Sound...": the score with its instruments as they stand, rendered
// beside the live playback.
void export_sound(TrackerWindow& window)
{
    // Everything the dialog needs is gathered up front and moved into it, so it does not have to
    // read the song from the window later.
    SoundExportRequest request;
    request.score = copy_tracker_score(window.engine());
    request.setup = live_render_setup(window.engine());
    request.folder = window.engine().settings_copy().tracker_dir;
    // The song name proposes the file name, made fit to be one.
    request.proposed_name = tracker::safe_file_name(request.score.tags().title);
    // A song without a title, or with one that leaves nothing fit for a file name, is proposed as
    // "song".
    if (request.proposed_name.empty()) request.proposed_name = "song";
    open_sound_export(std::move(request), window.dialogs(), &window);
}

}  // namespace

void TrackerWindow::build_menu()
{
    // The menu and submenu being filled, carried from row to row along with their titles.
    QMenu* menu = nullptr;
    QMenu* submenu = nullptr;
    QString menu_title, submenu_title;
    // The groups have to exist before the loop adds items to them. An action group is exclusive by
    // default, so ticking one item unticks the others of its group.
    score_dim_group_ = new QActionGroup(this);
    list_dim_group_ = new QActionGroup(this);
    paste_mode_group_ = new QActionGroup(this);
    zoom_group_ = new QActionGroup(this);
    tuning_group_ = new QActionGroup(this);
    for (const MenuRow& row : kMenu) {
        const QString title = QString::fromLatin1(row.menu);
        if (title != menu_title) {
            menu_title = title;
            menu = menuBar()->addMenu(title);
            // Forgotten with the old menu, so a submenu of the same title under another menu is
            // made anew there instead of being taken from the old one.
            submenu_title.clear();
        }
        QMenu* into = menu;
        if (row.submenu) {
            const QString sub = QString::fromLatin1(row.submenu);
            // Only a change of title makes a submenu: the second "Paste Mode" row goes into the
            // one that the first row made.
            if (sub != submenu_title) {
                submenu_title = sub;
                submenu = menu->addMenu(sub);
            }
            into = submenu;
        }
        // Of a separator row only the place counts; its text, name and shortcut are not used.
        if (row.command == Command::Separator) {
            into->addSeparator();
            continue;
        }
        QAction* a = into->addAction(QString::fromLatin1(row.item));
        a->setObjectName(QString::fromLatin1(row.name));
        if (row.shortcut != kNone) a->setShortcut(QKeySequence(row.shortcut));
        // Shown greyed out. The loop goes on before connect(), so these two have nothing to
        // trigger.
        if (row.command == Command::LoadModul || row.command == Command::SaveModul) {
            a->setEnabled(false);
            continue;
        }
        const int level = row.value;
        // The ticks start from snapshot_, so it must hold the engine's dim levels before the menu
        // is built. The value is used only by the two kinds of dim rows.
        const int dim_now = row.command == Command::ScoreDim ? snapshot_.tracker.score_dim_level
                                                             : snapshot_.tracker.list_dim_level;
        if (row.command == Command::ScoreDim || row.command == Command::ListDim) {
            a->setCheckable(true);
            (row.command == Command::ScoreDim ? score_dim_group_ : list_dim_group_)->addAction(a);
            a->setChecked(level == dim_now);
        }
        if (row.command == Command::PasteInsert || row.command == Command::PasteOver) {
            a->setCheckable(true);
            paste_mode_group_->addAction(a);
            // The first tick is fixed on "Insert Lines" and not read from paste_mode_, so the
            // starting value of that member has to be Insert as well.
            a->setChecked(row.command == Command::PasteInsert);
        }
        if (row.command == Command::Tuning) {
            a->setCheckable(true);
            // set_tuning() finds the right item by this data. No tick is set here, because the
            // text of the "other" item may have to change with it.
            a->setData(level);
            tuning_group_->addAction(a);
        }
        if (row.command == Command::Zoom) {
            a->setCheckable(true);
            a->setData(level);
            zoom_group_->addAction(a);
            // A zoom that is not in the table, such as 110, leaves all the items without a tick.
            a->setChecked(level == tracker::zoom(engine_));
        }
        if (row.command == Command::Undo) undo_action_ = a;
        if (row.command == Command::Redo) {
            redo_action_ = a;
            // Replaces the single shortcut from the row. Ctrl+Shift+Z is repeated because
            // setShortcuts() drops the old one, and it stands first because the list of keys shows
            // only the first.
            a->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
        }
        // Copied out of the row so that the lambda holds plain values and no reference to the loop
        // variable.
        const Command command = row.command;
        connect(a, &QAction::triggered, this, [this, command, level] {
            // There is no default case, so a compiler that checks switches over enums can warn
            // about a command that was added without a case.
            switch (command) {
            case Command::NewScore: new_score(); break;
            case Command::ClearAll: clear_all(); break;
            case Command::LoadScore: load_score(); break;
            case Command::Save: save(); break;
            case Command::SaveScore: save_score(); break;
            case Command::ExportSound: export_sound(*this); break;
            case Command::ExportYm: export_tracker_ym_command(engine_, dialogs_, this); break;
            case Command::NewBank: new_instrument_bank(); break;
            case Command::LoadInstrument: load_instrument(); break;
            case Command::SaveInstrument: save_instrument(); break;
            case Command::LoadBank: load_instruments_bank(); break;
            case Command::SaveBank: save_instruments_bank(); break;
            case Command::Quit: quit_tracker(); break;
            case Command::Undo: undo(); break;
            case Command::Redo: redo(); break;
            case Command::Cut: cut_block(); break;
            case Command::Copy: copy_block(); break;
            // paste_mode_ is read when the item is chosen, not when the menu is built, so it
            // follows the "Paste Mode" submenu.
            case Command::Paste: paste_block(paste_mode_); break;
            case Command::MixPaste: paste_block(tracker::PasteMode::Mix); break;
            case Command::PasteInsert: set_paste_mode(tracker::PasteMode::Insert); break;
            case Command::PasteOver: set_paste_mode(tracker::PasteMode::Over); break;
            case Command::TransposeUp: transpose_block(+1); break;
            case Command::TransposeDown: transpose_block(-1); break;
            // In semitones, so an octave is the same call with 12.
            case Command::OctaveUp: transpose_block(+12); break;
            case Command::OctaveDown: transpose_block(-12); break;
            case Command::Interpolate: interpolate_command(); break;
            case Command::Tuning: choose_tuning(level); break;
            case Command::HelpKeys: show_keys(); break;
            case Command::DemoSong: open_demo_song(); break;
            case Command::Zoom: set_zoom_percent(level); break;
            case Command::CopyInstruments: copy_instruments(); break;
            case Command::DeleteInstrument: delete_instrument(); break;
            case Command::InsertBar: insert_bar(); break;
            case Command::InsertMark: insert_mark(); break;
            case Command::DeleteMark: delete_mark(); break;
            case Command::LineNumbersHex: view_line_numbers(false); break;
            case Command::LineNumbersDecimal: view_line_numbers(true); break;
            case Command::ScoreDim: set_score_dim_level(level); break;
            case Command::ListDim: set_list_dim_level(level); break;
            case Command::PlayFromStart: play(PlayFrom::Start); break;
            case Command::PlayFromMarkStart: play(PlayFrom::MarkStart); break;
            case Command::PlayFromCursor: play(PlayFrom::Cursor); break;
            case Command::PlayFromCursorMark: play(PlayFrom::CursorMark); break;
            case Command::Stop: stop(); break;
            // Rows with these commands leave the loop before connect(); the cases are here only to
            // make the switch complete.
            case Command::LoadModul:
            case Command::SaveModul:
            case Command::Separator: break;
            }
        });
    }
    // Must follow the loop, since it ticks items made there. The engine gets back the value it
    // already has; what is wanted is the tick and the text.
    set_tuning(tracker::tuning(engine_));
    update_edit_actions();
    // Finds the menu by its title, which must stay the same as in the table; otherwise midi_menu_
    // is not set.
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("Option")) {
            midi_menu_ = a->menu()->addMenu(QStringLiteral("MIDI Input"));
            midi_menu_->setObjectName(QStringLiteral("MidiInput1"));
            // The ports are listed on opening and not here, so the submenu starts out empty.
            connect(midi_menu_, &QMenu::aboutToShow, this, &TrackerWindow::fill_midi_menu);
        }
    // An action directly on the bar, without a menu of its own; the loops that look for menus pass
    // over it.
    minimize_action_ = menuBar()->addAction(QStringLiteral("Minimize"));
    minimize_action_->setObjectName(QStringLiteral("Minimize1"));
    connect(minimize_action_, &QAction::triggered, this, &TrackerWindow::toggle_compact_layout);
}

void TrackerWindow::bind_prompts()
{
    // The parent is asked for through a function each time a dialog opens. It captures this
    // window, so prompts_ must not be used after the window is gone.
    prompts_ = dialog_prompts(dialogs_, [this]() -> QWidget* { return this; });
}

// ---- "File" ---------------------------------------------------------------------------

void TrackerWindow::new_score()
{
    // The order counts: unsaved work is settled first, and the command runs only if the user
    // agreed to go on.
    if (!may_discard_work() || !tracker::new_score_command(engine_, prompts_)) return;
    // Only the score's path is dropped, as the instruments stay. It happens before new_history(),
    // which writes the title from it.
    files_.score.clear();
    new_history();
    show_whole_score();
}

void TrackerWindow::clear_all()
{
    // The clearing runs twice: here with the user's prompts, and again inside start_new_song(),
    // where each question is answered with yes. The second pass also brings in the default bank
    // and empties files_.
    if (!may_discard_work() || !tracker::clear_all_command(engine_, prompts_)) return;
    // A new song sounds from its first note.
    start_new_song();
}

void TrackerWindow::load_score()
{
    if (!may_discard_work()) return;
    const tracker::ScoreLoadOutcome out = tracker::load_score_command(engine_, prompts_, &files_);
    // A refusal ends it here, so the history and the recovery copy of the present song are kept.
    if (out.status) return;
    // The title shows this in place of echoed keys, or clears the echo for other formats. It is
    // set before new_history() because that redraws the title; its 16 characters fit the limit of
    // 24.
    key_echo_ = out.format == tracker::ScoreFormat::OldAtari ? "Old Atari Format" : "";
    new_history();
    show_whole_score();
    show_new_instruments();
}

void TrackerWindow::save_score()
{
    // Nothing returned means the score was written; only then does the song count as saved.
    if (!tracker::save_score_command(engine_, prompts_, &files_)) saved();
}

void TrackerWindow::new_instrument_bank()
{
    if (!tracker::new_instrument_bank_command(engine_, prompts_)) return;
    // Shown before the edit is recorded, so that whatever showing the instrument sets in the song
    // falls into the same step.
    show_new_instruments();
    edited("New Instrument Bank");
}

void TrackerWindow::load_instrument()
{
    // The sense is the reverse of new_instrument_bank_command(): something returned here is a
    // refusal, and then the song gets no new step.
    if (tracker::load_instrument_command(engine_, prompts_)) return;
    show_new_instruments();
    edited("Load Instrument");
}

// Writes a file and leaves the song's history alone; a modified song stays modified.
void TrackerWindow::save_instrument() { tracker::save_instrument_command(engine_, prompts_); }

void TrackerWindow::load_instruments_bank()
{
    // files_ goes along so that the command can keep the bank's path; as with a single instrument,
    // a returned value means refused.
    if (tracker::load_bank_command(engine_, prompts_, &files_)) return;
    show_new_instruments();
    edited("Load Instruments Bank");
}

// Does not call saved(): storing the bank alone does not make the song count as saved.
void TrackerWindow::save_instruments_bank() { tracker::save_bank_command(engine_, prompts_, &files_); }

// ---- "Edit" ---------------------------------------------------------------------------

void TrackerWindow::copy_instruments()
{
    // No result is tested, so the step goes to edited() whatever the copy did.
    tracker::copy_instrument(engine_);
    show_new_instruments();
    edited("Copy Instrument");
}

void TrackerWindow::delete_instrument()
{
    // False covers a question answered with no, and nothing is recorded then.
    if (!tracker::delete_instrument_command(engine_, prompts_)) return;
    show_new_instruments();
    edited("Delete Instrument");
}

void TrackerWindow::show_new_instruments()
{
    // Showing can itself change the song, so the commands that record an edit call this first and
    // edited() afterwards.
    tracker::show_current_instrument(engine_);
    redraw();
}

void TrackerWindow::insert_bar()
{
    // False means that no bar went in; recording a step then would give the user an undo without
    // effect.
    if (!tracker::insert_bar(engine_)) return;
    edited("Insert Bar");
    show_whole_score();
}

void TrackerWindow::insert_mark()
{
    if (!tracker::insert_mark(engine_)) return;
    edited("Insert Mark");
    show_whole_score();
}

void TrackerWindow::delete_mark()
{
    // Unlike the two inserts this one gets the prompts, so the user can be asked before the mark
    // goes.
    if (!tracker::delete_mark_command(engine_, prompts_)) return;
    edited("Delete Mark");
    show_whole_score();
}

// ---- "Option" and "Help" --------------------------------------------------------------

void TrackerWindow::choose_tuning(int tuning)
{
    // Only the "Other A..." item passes a negative value; the fixed items go straight to
    // set_tuning().
    if (tuning < 0) {
        bool ok = false;
        const int now = tracker::tuning(engine_);
        // Proposes the A now in use. The score's own table is no frequency, so the standard A is
        // proposed in its place.
        tuning = QInputDialog::getInt(this, QStringLiteral("Tuning"), QStringLiteral("A (Hz), equal temperament:"),
                                      now == tracker::kScoreTuning ? tracker::kStandardTuningA : now,
                                      tracker::kMinTuningA, tracker::kMaxTuningA, 1, &ok);
        // Cancelling still goes on to set_tuning(): the click has already moved the tick to "Other
        // A...", and setting the present tuning again puts it back where it belongs.
        if (!ok) tuning = tracker::tuning(engine_);
    }
    set_tuning(tuning);
}

// ---- "View" ---------------------------------------------------------------------------

void TrackerWindow::view_line_numbers(bool decimal)
{
    // Changes only how the view writes the numbers; the song and its history are not touched.
    score_view_->set_decimal(decimal);
    redraw();
}

void TrackerWindow::set_score_dim_level(int level)
{
    tracker::set_score_dim_level(engine_, level);
    const QList<QAction*> items = score_dim_group_->actions();
    // The level doubles as the index in the group, so the table must list levels 0 to 3 in that
    // order. A level outside the list changes no tick. setChecked() does not emit triggered, so
    // this cannot call itself through the menu.
    if (level >= 0 && level < items.size()) items[level]->setChecked(true);
    redraw();
}

void TrackerWindow::set_list_dim_level(int level)
{
    tracker::set_list_dim_level(engine_, level);
    const QList<QAction*> items = list_dim_group_->actions();
    // Works by the same order of rows, in the group of the list's own dim levels.
    if (level >= 0 && level < items.size()) items[level]->setChecked(true);
    redraw();
}

// ---- "Run" ----------------------------------------------------------------------------

void TrackerWindow::play(PlayFrom from)
{
    tracker::play(engine_, from);
    redraw();
}

void TrackerWindow::stop()
{
    const int line = tracker::stop(engine_);
    // A negative line means there is no place to go to, and the view stays where it is.
    if (line >= 0) scroll_to(line);
    // Gives the keyboard back to the score, so editing can go on at once.
    focus_score();
    redraw();
}

}  // namespace korvel::ui

namespace korvel::ui {

namespace {

// The order is fixed whatever the bits: Ctrl with Alt gives "Ctrl+Alt+", no bits give an empty
// text, and the key's name is put behind it.
QString modifier_text(uint8_t m)
{
    QString s;
    if (m & tracker::mod::Ctrl) s += QStringLiteral("Ctrl+");
    if (m & tracker::mod::Shift) s += QStringLiteral("Shift+");
    if (m & tracker::mod::Alt) s += QStringLiteral("Alt+");
    return s;
}

// Adds one line per item to out and calls itself for submenus. The path grows on the way down, so
// an item reads "Edit > Paste Mode > Insert Lines".
void list_menu(const QMenu* menu, const QString& path, QString& out)
{
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QString name = path + a->text();
        if (a->menu()) {
            list_menu(a->menu(), name + QStringLiteral(" > "), out);
            continue;
        }
        // Gives only the first shortcut of an item; for Redo that is Ctrl+Shift+Z.
        const QString keys = a->shortcut().toString(QKeySequence::NativeText);
        // Keys are padded to 22 characters so that the names line up. An item without keys gets no
        // padding, and its name starts at the left.
        out += QStringLiteral("  %1%2\n").arg(keys.isEmpty() ? QString() : (keys + QStringLiteral("  ")).leftJustified(22), name);
    }
}

}  // namespace

// Built from the live key tables and the menu bar, so a changed shortcut or menu row shows up
// without an edit here.
QString TrackerWindow::keys_text() const
{
    QString out = QStringLiteral("Notes (Score Edit on, cursor in a note column; the keys by their place on the keyboard):\n");
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    namespace key = tracker::key;
    // Two rows of the keyboard, lower and upper, in the order in which the keys lie from left to
    // right.
    const std::vector<uint16_t> rows[2] = {
        {'Z', 'S', 'X', 'D', 'C', 'V', 'G', 'B', 'H', 'N', 'J', 'M', key::Comma, 'L', key::Period, key::RightOfL},
        {'Q', '2', 'W', '3', 'E', 'R', '5', 'T', '6', 'Y', '7', 'U', 'I', '9', 'O', '0', 'P'}};
    for (const std::vector<uint16_t>& row : rows) {
        QString line = QStringLiteral(" ");
        for (const uint16_t k : row) {
            const int t = tracker::note_key_offset(k);
            // Offsets count from 1 for the lowest C. Values outside 1 to 252 are no notes to list,
            // and such keys are left out.
            if (t <= 0 || t >= 253) continue;
            // Offset 12 gives index 11, a plain "B"; offset 13 gives index 0 and one full octave,
            // so "C+".
            line += QStringLiteral(" %1=%2%3").arg(QString::fromStdString(tracker::key_name(k)),
                                                   QString::fromLatin1(kNames[(t - 1) % 12]),
                                                   (t - 1) / 12 ? QStringLiteral("+") : QString());
        }
        out += line + QLatin1Char('\n');
    }
    out += QStringLiteral("  (\"+\": an octave above the editor's octave; Space enters a release.)\n"
                          "Hex digits 0-9 and A-F fill the instrument and command columns.\n\n"
                          "Score keyboard:\n");
    for (const tracker::KeyHelp& h : tracker::key_help()) {
        // The modifiers are part of the padded text, so the explanations start in one column
        // whether or not a key has any.
        const QString key = modifier_text(h.modifiers) + QString::fromStdString(tracker::key_name(h.key));
        out += QStringLiteral("  %1%2\n").arg(key.leftJustified(22), QString::fromLatin1(h.what));
    }
    out += QStringLiteral("\nMenus:\n");
    // Entries without a menu, such as "Minimize", are passed over. The MIDI submenu is filled on
    // opening, so it adds the ports it held when last opened, or nothing before that.
    for (const QAction* a : menuBar()->actions())
        if (a->menu()) list_menu(a->menu(), a->text() + QStringLiteral(" > "), out);
    return out;
}

void TrackerWindow::show_keys()
{
    auto* box = new QDialog(this);
    box->setObjectName(QStringLiteral("KeysDialog"));
    box->setWindowTitle(QStringLiteral("Keys"));
    // The dialog is not kept in a member: it deletes itself when closed, or goes with this window
    // as its child.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The text is made once, when the dialog opens; later changes to the menu appear the next time
    // it is asked for.
    auto* text = new QPlainTextEdit(keys_text(), box);
    text->setReadOnly(true);
    // The columns are lined up with blanks, which works only in a font of fixed width.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(text);
    box->resize(720, 600);
    // show() returns at once, so the list can stay open beside the score while the user works.
    box->show();
}

}  // namespace korvel::ui
