// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's file menu (export too), files named at the start or
// handed over by a second start, and files dropped on the window.
#include <QDropEvent>

#include <cstdio>
#include <filesystem>

#include "app/main_window.h"
#include "base/files.h"
#include "export/window/sound_export_dialog.h"
#include "playlist/m3u.h"
#include "tracker/commands/score_commands.h"
#include "tracker/commands/editor_commands.h"
#include "ui/drops.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

// ---- Menu commands -----------------------------------------------------------

void MainWindow::load_score()
{
    player_.open_score();
    sync_player();
}

void MainWindow::save_score() { player_.save_score(); }

void MainWindow::export_sound()
{
    SoundExportRequest request;
    try {
        request.score = copy_player_score(player_);
    } catch (const std::exception&) {
        dialogs_.inform(this, QStringLiteral("Load a score first: there is nothing to export."),
                        QStringLiteral("Export Sound"));
        return;
    }
    request.setup = live_render_setup(engine_);
    request.folder = folder_of(request.score.name);
    request.proposed_name = std::filesystem::path(request.score.name).stem().string();
    open_sound_export(std::move(request), dialogs_, this);
}

void MainWindow::load_playlist()
{
    if (windows_.playlist_menu) return windows_.playlist_menu->load_playlist();
    playlist_commands_.load_playlist();
}

void MainWindow::save_playlist()
{
    if (windows_.playlist_menu) return windows_.playlist_menu->save_playlist();
    playlist_commands_.save_playlist();
}

void MainWindow::start_with_file(const std::string& path) { open_and_play(path); }

void MainWindow::open_files(const std::vector<std::string>& paths)
{
    std::vector<std::string> scores;
    for (const std::string& p : paths)
        if (!tracker::is_tracker_score_name(p)) scores.push_back(p);
    if (scores.empty()) {
        if (!paths.empty()) open_and_play(paths.front());
        return;
    }
    if (playlist_commands_.add_files(scores) && player_.start_playlist()) tracker::switch_instrument_edit_on(engine_);
    sync_player();
}

void MainWindow::drop_files(const std::vector<std::string>& paths)
{
    if (!paths.empty()) open_and_play(paths.front());
}

void MainWindow::open_and_play(const std::string& path)
{
    // A tracker score opens in the tracker window, ready to play (F1).
    if (windows_.open_tracker_score && tracker::is_tracker_score_name(path)) {
        show_tracker();
        windows_.open_tracker_score(path);
        return;
    }
    // A score is played as it is, not the playlist's current entry; a
    // playlist file becomes the playlist (asked first over a list) and plays
    // from its first readable entry.
    bool started = false;
    if (is_playlist_name(path)) {
        const bool loaded = windows_.playlist_menu ? windows_.playlist_menu->load_playlist_file(path)
                                                   : playlist_commands_.load_playlist_from(path);
        started = loaded && player_.start_playlist();
    } else {
        started = player_.load_and_play(path);
    }
    if (started) tracker::switch_instrument_edit_on(engine_);
    sync_player();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) { take_dropped_files(e); }

void MainWindow::dropEvent(QDropEvent* e) { drop_files(take_dropped_files(e)); }

}  // namespace korvel::ui
