// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window: creation from the layout table, the buttons and the
// window the playlist commands' questions and dialogs open over.
#include "playlist/window/playlist_window.h"

#include <QApplication>
#include <QDropEvent>
#include <QScrollBar>
#include <optional>

#include "player/player.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/drops.h"
#include "ui/fields.h"
#include "ui/list_panel.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "ui/panel_group.h"
#include "ui/prompt_dialogs.h"

namespace korvel::ui {

namespace {

// Builds a fixed-size window from a static table of controls, then ties each control to a playlist
// command or a drawing routine. A click looks up its table row, which leads either to a play mode
// or to a button handler; the handler runs the command and redraws the list from the state the
// commands then hold. The constructor fills the control pointers before its closing redraw, which
// uses them. Display snapshots come in through refresh, which updates the name fields and the list
// only when the snapshot calls for it.
const char kCaption[] = "Playlist";

constexpr int kClientWidth = 569;
constexpr int kClientHeight = 286;

using K = ControlKind;

// Members a table row leaves out take these defaults, so a plain caption has no handler, no mode
// and the name index -1, and the constructor's loop passes over it.
struct PlaylistLayoutRow {
    ControlRow control;
    void (PlaylistWindow::*on_click)() = nullptr;   // a push button's, and its label's
    std::optional<PlayMode> mode = {};              // a play-mode button's
    int name = -1;                                  // a name field's: 0 song, 1 author, 2 converter
};

// The rows of the window's layout table.
enum class Row {
    // The enumerators must stand in the same order as the rows of kLayout, because a Row is cast
    // to int to index that table: List is 2 and so means the third row, VexaPanel1. A control
    // added to one needs its place in the other.
    Title, ListBox, List, ScrollBar,
    AddLabel, AddButton, DeleteLabel, DeleteButton, LoadLabel, LoadButton, SaveLabel, SaveButton,
    ClearLabel, ClearButton,
    RepeatsLabel, FewerRepeats, MoreRepeats,
    ModeBox, NormalPlay, RepeatPlay, RandomPlay,
    SongLabel, SongField, AuthorLabel, AuthorField, ConverterLabel, ConverterField,
    Count
};

// The window's controls, in the order they are created.
const PlaylistLayoutRow kLayout[] = {
    {{K::Label, "Panel4", "", {114, 9, 425, 17}, {}, "PlayList"}},
    {{K::Panel, "VexaPanel2", "", {114, 32, 425, 172}}},
    {{K::List, "VexaPanel1", "VexaPanel2", {3, 3, 420, 167}}},
    {{K::ScrollBar, "ScrollBar1", "", {548, 32, 10, 173}, {0, 0}}},
    {{K::Label, "Panel10", "", {8, 32, 100, 17}, {}, "Add Score.           "},
     &PlaylistWindow::on_add_score},
    {{K::Button, "SpeedButton1", "Panel10", {89, 3, 8, 12}, {}, nullptr, "Add score files before the current entry"},
     &PlaylistWindow::on_add_score},
    {{K::Label, "Panel9", "", {8, 55, 100, 17}, {}, "Delete Score.       "},
     &PlaylistWindow::on_delete_score},
    {{K::Button, "SpeedButton2", "Panel9", {89, 3, 8, 12}, {}, nullptr, "Delete the current entry"},
     &PlaylistWindow::on_delete_score},
    {{K::Label, "Panel8", "", {8, 85, 100, 17}, {}, "Load Playlist.        "},
     &PlaylistWindow::on_load_playlist},
    {{K::Button, "SpeedButton5", "Panel8", {89, 3, 8, 12}, {}, nullptr, "Load a playlist file"},
     &PlaylistWindow::on_load_playlist},
    {{K::Label, "Panel7", "", {8, 106, 100, 17}, {}, "Save Playlist.        "},
     &PlaylistWindow::on_save_playlist},
    {{K::Button, "SpeedButton6", "Panel7", {89, 3, 8, 12}, {}, nullptr, "Save the playlist"},
     &PlaylistWindow::on_save_playlist},
    {{K::Label, "Panel6", "", {8, 127, 100, 17}, {}, "Clear Playlist.         "},
     &PlaylistWindow::on_clear_playlist},
    {{K::Button, "SpeedButton7", "Panel6", {89, 3, 8, 12}, {}, nullptr, "Empty the playlist"},
     &PlaylistWindow::on_clear_playlist},
    {{K::Label, "Panel5", "", {8, 157, 100, 17}, {}, "Repeats : 00        "}},
    {{K::Button, "SpeedButton3", "Panel5", {74, 3, 12, 12}, {}, "-", "One repeat fewer"},
     &PlaylistWindow::on_repeats_minus},
    {{K::Button, "SpeedButton4", "Panel5", {86, 3, 12, 12}, {}, "+", "One repeat more"},
     &PlaylistWindow::on_repeats_plus},
    {{K::Panel, "Panel24", "", {8, 187, 100, 17}}},
    {{K::LatchButton, "SpeedButton11", "Panel24", {74, 2, 8, 12}, {}, nullptr, "Normal play", Glyph::Dot, {1, false, true}},
     nullptr, PlayMode::Normal},
    {{K::LatchButton, "SpeedButton13", "Panel24", {82, 2, 8, 12}, {}, nullptr, "Repeat play", Glyph::Dot, {1}},
     nullptr, PlayMode::Repeat},
    {{K::LatchButton, "SpeedButton14", "Panel24", {90, 2, 8, 12}, {}, nullptr, "Random play", Glyph::Dot, {1}},
     nullptr, PlayMode::Random},
    // The names of the loaded score, shown here; they are edited in the
    // score information window.
    {{K::Label, "Panel1", "", {8, 211, 100, 21}, {}, "Song Name."}},
    {{K::ReadOnlyField, "Edit1", "", {114, 211, 425, 21}}, nullptr, {}, 0},
    {{K::Label, "Panel2", "", {8, 235, 100, 21}, {}, "Author."}},
    {{K::ReadOnlyField, "Edit2", "", {114, 235, 425, 21}}, nullptr, {}, 1},
    {{K::Label, "Panel3", "", {8, 259, 100, 21}, {}, "Converter Name."}},
    {{K::ReadOnlyField, "Edit3", "", {114, 259, 425, 21}}, nullptr, {}, 2},
};

}  // namespace

// The commands get a callable rather than a widget for their dialogs, so dialog_parent can choose
// by whether the window is visible when it is called.
PlaylistWindow::PlaylistWindow(LiveSession& session, Dialogs& dialogs, QWidget* parent)
    : Backdrop(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      player_(session.player()),
      commands_(std::make_unique<PlaylistCommands>(session.engine(),
                                                   dialog_prompts(dialogs, [this] { return dialog_parent(); })))
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(panel_font());
    setFixedSize(kClientWidth, kClientHeight);

    RowEvents<Row> events;
    // Play-mode rows carry a mode and a null on_click, so the mode is tested first; a row with
    // neither ignores the click.
    events.clicked = [this](Row row) {
        const PlaylistLayoutRow& r = kLayout[static_cast<int>(row)];
        if (r.mode) on_play_mode(*r.mode);
        else if (r.on_click) (this->*r.on_click)();
    };
    // redraw_list raises syncing_ while it sets the range and value itself. Without the test, that
    // update would come back as a move by the user, set the current entry and redraw again.
    events.changed = [this](Row, int value) {
        if (!syncing_) on_scroll_bar_moved(value);
    };
    const RowControls<Row> controls = build_rows<Row>(this, kLayout, events);
    for (int row = 0; row < controls.size(); ++row) {
        // Labels that share a command with a button get the same handler and a hand cursor. The
        // repeats caption has no handler, so it stays a plain label.
        if (kLayout[row].control.kind == K::Label && kLayout[row].on_click) {
            auto* label = controls.get<CaptionPanel>(static_cast<Row>(row));
            // The row is captured by value since the loop variable is gone when the click comes;
            // kLayout itself is static.
            label->OnClick = [this, row] { (this->*kLayout[row].on_click)(); };
            label->setCursor(Qt::PointingHandCursor);
        }
        // The mode's number is the index of its button, so the values of PlayMode used in the
        // table must stay within 0 to 2, in step with the texts in mode_text.
        if (const auto mode = kLayout[row].mode)
            mode_buttons_[static_cast<int>(*mode)] = controls.get<SpeedButton>(static_cast<Row>(row));
        // The table's name numbers place the fields as refresh fills them: 0 song, 1 author, 2
        // converter.
        if (kLayout[row].name >= 0) name_fields_[kLayout[row].name] = controls.get<NameEdit>(static_cast<Row>(row));
    }
    list_ = controls.get<ListPanel>(Row::List);
    mode_box_ = controls.get<Panel>(Row::ModeBox);
    repeats_label_ = controls.get<CaptionPanel>(Row::RepeatsLabel);
    scroll_bar_ = controls.get<QScrollBar>(Row::ScrollBar);
    // A page is as long as the 13 rows that redraw_list shows.
    scroll_bar_->setPageStep(13);

    list_->OnPaint = [this](Panel*) { draw_list_face(); };
    list_->on_press = [this](QMouseEvent* e) { list_pressed(e); };
    list_->on_double_click = [this](QMouseEvent* e) { list_double_clicked(e); };
    // The wheel moves through the list as the scroll bar does.
    list_->on_wheel = [this](int notches) { scroll_bar_->setValue(scroll_bar_->value() - notches); };
    mode_box_->OnPaint = [this](Panel*) { draw_play_mode(); };
    setAcceptDrops(true);
    // This comes last because it draws on list_ and writes to repeats_label_ and scroll_bar_,
    // which are null until the assignments above.
    redraw_list();
}

PlaylistWindow::~PlaylistWindow() = default;

// Defined here because the header only forward-declares ListPanel, and the conversion to QWidget*
// needs its full definition.
QWidget* PlaylistWindow::list() const { return list_; }

// ---- The buttons -----------------------------------------------------------------

void PlaylistWindow::on_add_score()
{
    // The command's result decides the redraw: on false the list stays as drawn.
    if (commands_->add_score()) redraw_list();
}

void PlaylistWindow::drop_files(const std::vector<std::string>& paths)
{
    if (commands_->add_files(paths)) redraw_list();
}

// The returned paths go unused while the drag enters; dropEvent takes them again and adds them.
void PlaylistWindow::dragEnterEvent(QDragEnterEvent* e) { take_dropped_files(e); }

void PlaylistWindow::dropEvent(QDropEvent* e) { drop_files(take_dropped_files(e)); }

void PlaylistWindow::on_delete_score()
{
    if (commands_->delete_score()) redraw_list();
}

void PlaylistWindow::on_load_playlist()
{
    if (commands_->load_playlist()) redraw_list();
}

bool PlaylistWindow::load_playlist_file(const std::string& path)
{
    // A false result reaches the caller with the list untouched; true is returned after the
    // redraw, so the caller finds the new list already shown.
    if (!commands_->load_playlist_from(path)) return false;
    redraw_list();
    return true;
}

void PlaylistWindow::on_save_playlist() { commands_->save_playlist(); }

void PlaylistWindow::on_clear_playlist()
{
    if (commands_->clear()) redraw_list();
}

void PlaylistWindow::on_repeats_minus()
{
    // The repeat commands give no result to test here, so the redraw always follows and renews the
    // caption with the count.
    commands_->repeats_minus();
    redraw_list();
}

void PlaylistWindow::on_repeats_plus()
{
    commands_->repeats_plus();
    redraw_list();
}

void PlaylistWindow::on_play_mode(PlayMode mode)
{
    // The mode is set before drawing because draw_play_mode reads it back from the commands
    // instead of taking it as an argument.
    commands_->set_play_mode(mode);
    draw_play_mode();
}

// ---- The play mode -------------------------------------------------------------------

void PlaylistWindow::draw_play_mode() { mode_text(commands_->play_mode(), true); }

// Draws the mode's text in the mode box and presses its button. with_blanks picks the second row
// of texts: Repeat gives "Repeat Play " with it and "Repeat Play" without.
void PlaylistWindow::mode_text(PlayMode play_mode, bool with_blanks)
{
    static const char* const kTexts[2][3] = {
        {"Normal Play", "Repeat Play", "Random Play"},
        {"Normal Play  ", "Repeat Play ", "Random Play"},
    };
    const int mode = static_cast<int>(play_mode);
    // The number indexes both kTexts and mode_buttons_, so one outside 0 to 2 leaves the text and
    // the buttons as they are.
    if (mode < 0 || mode > 2) return;
    {
        CanvasPainter c(mode_box_);
        text_out(c, 8, 2, QString::fromLatin1(kTexts[with_blanks ? 1 : 0][mode]));
    }
    mode_buttons_[mode]->setDown(true);
}

// ---- What the main window hands on ----------------------------------------------------

void PlaylistWindow::refresh(const DisplaySnapshot& s, bool)
{
    // The names are rewritten once per change of the load count, not at each snapshot. Since
    // shown_load_ starts at 0, a snapshot with count 0 leaves the fields alone.
    if (s.load_count != shown_load_) {
        shown_load_ = s.load_count;
        const QString blank = QStringLiteral(" ");
        const bool shown = s.names_in_playlist;
        name_fields_[0]->setText(shown ? QString::fromLatin1(s.song_name.c_str()) : blank);
        name_fields_[1]->setText(shown ? QString::fromLatin1(s.author.c_str()) : blank);
        name_fields_[2]->setText(shown ? QString::fromLatin1(s.converter_name.c_str()) : blank);
    }
    // Here the mode comes from the snapshot, not from the commands as in draw_play_mode, and its
    // text is drawn without the padding.
    if (s.show_load) {
        redraw_list();
        mode_text(s.play_mode, false);
    }
}

// ---- Where the commands ask -------------------------------------------------------------

QWidget* PlaylistWindow::dialog_parent()
{
    if (isVisible()) return this;
    // Qt returns null here when none of the program's windows is active.
    return QApplication::activeWindow();
}

void PlaylistWindow::showEvent(QShowEvent* e)
{
    // The redraw on each showing picks up changes made through the commands while the window was
    // hidden.
    Backdrop::showEvent(e);
    redraw_list();
}

}  // namespace korvel::ui
