// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist window ("Playlist"): the list of score files with the current
// entry on a red row, its scroll bar, Add / Delete Score, Load / Save /
// Clear Playlist (a click on a command's label acts as its button), the
// current entry's repeat count, the three play modes, and the loaded
// score's names. Files dropped on the window are added as Add Score adds them.
//
// The main menu's "Load Playlist" and "Save Playlist" run this window's
// commands, so both places ask, refuse and remember folders alike.
//
// The window is split over two files:
//   playlist_window.cpp  creation, the buttons, where the commands ask
//   playlist_list.cpp    the list: rows, clicks, double clicks, scroll bar
//
// Threading: window thread only. The window calls the playlist commands,
// which take the engine mutex themselves (never while a dialog is open or a
// file is read), and draws the list from the copy they return. The sound
// thread moves the current entry at the end of a score; the display
// snapshot's show_load then brings the list up to date.

#include <QColor>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "playlist/playlist_commands.h"
#include "session/live_session.h"
#include "ui/displays.h"
#include "ui/fields.h"
#include "ui/layout.h"
#include "ui/panel.h"
#include "ui/backdrop.h"

class QScrollBar;
class QMouseEvent;

namespace korvel {
class Player;
}

namespace korvel::ui {

class Dialogs;
class ListPanel;

class PlaylistWindow : public Backdrop, public Display, public PlaylistMenu {
    Q_OBJECT
public:
    // Created hidden; the main menu's "PlayList" shows it.
    PlaylistWindow(LiveSession& session, Dialogs& dialogs, QWidget* parent = nullptr);
    ~PlaylistWindow() override;

    // The buttons.
    void on_add_score();
    void on_delete_score();
    void on_load_playlist();
    void on_save_playlist();
    void on_clear_playlist();
    void on_repeats_minus();
    void on_repeats_plus();
    void on_play_mode(PlayMode mode);
    // Files dropped on the window: added before the current entry.
    void drop_files(const std::vector<std::string>& paths);

    // Redraws the list's 13 rows around the current entry, the repeats
    // caption and the scroll bar.
    void redraw_list();
    // The play mode text and its pressed button.
    void draw_play_mode();
    // A click and a double click `y` pixels below the top of the list: on
    // the row drawn there.
    void click_list(int y);
    void double_click_list(int y);

    // The list's rows: 12 pixels apart, 13 pixels high.
    static constexpr int kRowPitch = 12;
    // The top of row 0 as the redraw and as the paint event draw it.
    static constexpr int kRedrawTop = 4;
    static constexpr int kPaintTop = 1;
    static const QColor kCurrentRow;

    // PlaylistMenu
    void load_playlist() override { on_load_playlist(); }
    void save_playlist() override { on_save_playlist(); }
    bool load_playlist_file(const std::string& path) override;

    // Display
    void refresh(const DisplaySnapshot& snapshot, bool tick) override;

    // Controls by their layout names, for tests.
    Panel* panel(const QString& name) const { return findChild<Panel*>(name); }
    SpeedButton* button(const QString& name) const { return findChild<SpeedButton*>(name); }
    CaptionPanel* caption_panel(const QString& name) const { return findChild<CaptionPanel*>(name); }
    NameEdit* name_field(int index) const { return name_fields_[index]; }
    QScrollBar* scroll_bar() const { return scroll_bar_; }
    QWidget* list() const;

protected:
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void draw_rows(const std::vector<PlaylistRow>& rows, int top);
    // The entry made current by a click `y` pixels below the top of the
    // list, on the rows as last drawn; -1 when no entry is drawn there.
    int32_t click_at(int y);
    void draw_list_face();
    void on_scroll_bar_moved(int value);
    void mode_text(PlayMode mode, bool with_blanks);
    // What the commands' questions and dialogs open over: this window when
    // shown, else the active one (the main menu runs them too).
    QWidget* dialog_parent();
    void list_pressed(QMouseEvent* e);
    void list_double_clicked(QMouseEvent* e);

    Player& player_;
    std::unique_ptr<PlaylistCommands> commands_;

    ListPanel* list_ = nullptr;
    Panel* mode_box_ = nullptr;
    CaptionPanel* repeats_label_ = nullptr;
    QScrollBar* scroll_bar_ = nullptr;
    SpeedButton* mode_buttons_[3] = {};
    NameEdit* name_fields_[3] = {};

    bool syncing_ = false;
    uint32_t shown_load_ = 0;
    // Where the rows stand as last drawn (the redraw and the paint event
    // place them differently).
    int rows_top_ = kRedrawTop;
    int rows_drawn_ = 0;

    // The press that may begin a double click: where, when, and the entry
    // it made current (-1: none). A double click loads that entry, not the
    // one the recentred list now shows under the pointer.
    struct Press {
        bool valid = false;
        QPoint at;
        quint64 time = 0;
        int32_t entry = -1;
    } last_press_;
};

}  // namespace korvel::ui
