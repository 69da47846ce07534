#pragma once
// TForm4, the playlist window ("Playlist"): the list of score files with the
// current entry on a red row, its scroll bar, Add / Delete Score, Load /
// Save / Clear Playlist, the current entry's repeat count, the three play
// modes, and the loaded score's names.
//
// The main menu's "Load Playlist" and "Save Playlist" run this window's
// commands, so both places ask, refuse and remember folders alike.
//
// Threading: window thread only. The commands take Engine::mutex around
// each change (never while a dialog is open or a file is read); the list is
// drawn from a copy of its rows taken under the mutex. The sound thread
// moves playlist_index at the end of a score; the display refresh then calls
// after_load.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "playlist/playlist.h"
#include "playlist/playlist_commands.h"

class QScrollBar;
class QMouseEvent;

namespace korvel {
class Engine;
class Player;
}

namespace korvel::ui {

class TVexaPanel;
class SpeedButton;
class CaptionPanel;
class NameEdit;
class Dialogs;
class ListPanel;

class TForm4 : public QWidget, public SecondaryDisplays, public PlaylistView, public PlaylistMenu {
    Q_OBJECT
public:
    // Created hidden; the main menu's "PlayList" shows it.
    TForm4(Engine& engine, Player& player, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm4() override;

    // The buttons, by their layout names.
    void SpeedButton1Click();   // Add Score
    void SpeedButton2Click();   // Delete Score
    void SpeedButton5Click();   // Load Playlist
    void SpeedButton6Click();   // Save Playlist
    void SpeedButton7Click();   // Clear Playlist
    void SpeedButton3Click();   // repeats - 1
    void SpeedButton4Click();   // repeats + 1
    void play_mode_clicked(int32_t mode);   // SpeedButton11, 13, 14

    // Redraws the list's 13 rows around the current entry, the repeats
    // caption and the scroll bar.
    void scroll_playlist();
    // The play mode text and its pressed button.
    void Playmode_paint();
    // A click and a double click `y` pixels below the top of the list.
    void VexaPanel1Click(int y);
    void VexaPanel1DblClick(int y);

    // The list's rows: 12 pixels apart, 13 pixels high.
    static constexpr int kRowPitch = 12;
    // The top of row 0 as the redraw and as the paint event draw it.
    static constexpr int kRedrawTop = 4;
    static constexpr int kPaintTop = 1;
    static const QColor kCurrentRow;

    // PlaylistMenu
    void load_playlist() override { SpeedButton5Click(); }
    void save_playlist() override { SpeedButton6Click(); }

    // SecondaryDisplays
    void after_load() override;
    void names_changed(const QString& song, const QString& author, const QString& converter,
                       bool in_playlist_window) override;

    // PlaylistView (the commands call these; list_changed and
    // play_mode_changed with the engine mutex held)
    void list_changed() override { list_dirty_ = true; }
    void play_mode_changed(int32_t) override { mode_dirty_ = true; }
    void message(std::string_view caption, std::string_view text) override;
    bool ask(std::string_view caption, std::string_view text) override;
    std::vector<std::string> choose_scores() override;
    std::optional<std::string> choose_playlist_to_load(const std::string& initial_dir) override;
    std::optional<std::string> choose_playlist_to_save(const std::string& initial_dir) override;

    // Controls by their layout names, for tests.
    TVexaPanel* panel(const QString& name) const;
    SpeedButton* button(const QString& name) const;
    CaptionPanel* caption_panel(const QString& name) const;
    NameEdit* field(int index) const { return fields_[index]; }
    QScrollBar* scroll_bar() const { return ScrollBar1; }
    QWidget* list() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct ListCopy {
        std::vector<PlaylistRow> rows;
        int32_t count = 0;
        int32_t index = 0;
        int32_t repeats = 0;
        int32_t mode = 0;
    };
    void build();
    ListCopy copy_list(int rows);
    void draw_rows(const std::vector<PlaylistRow>& rows, int top);
    void VexaPanel1Paint();
    void ScrollBar1Change();
    void mode_text(int32_t mode, bool with_blanks);
    // Redraws what the last command changed.
    void after_command();
    QWidget* dialog_parent();
    void list_pressed(QMouseEvent* e);
    void list_double_clicked(QMouseEvent* e);

    Engine& engine_;
    Player& player_;
    Dialogs& dialogs_;
    std::unique_ptr<PlaylistCommands> commands_;

    ListPanel* VexaPanel1 = nullptr;
    TVexaPanel* Panel24 = nullptr;
    CaptionPanel* Panel5 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    SpeedButton* mode_buttons_[3] = {};
    NameEdit* fields_[3] = {};

    bool list_dirty_ = false;
    bool mode_dirty_ = false;
    bool syncing_ = false;
    int32_t mode_ = 0;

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
