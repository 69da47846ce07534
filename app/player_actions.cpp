// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the YM player: the file menu, files dropped on the
// window, the transport block, the seek bar and the time texts.
#include <QDropEvent>

#include <cstdio>
#include <filesystem>

#include "app/main_window.h"
#include "base/files.h"
#include "export/window/sound_export_dialog.h"
#include "player/time_text.h"
#include "playlist/m3u.h"
#include "tracker/commands/score_commands.h"
#include "tracker/commands/editor_commands.h"
#include "ui/controls.h"
#include "ui/drops.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

const char kCaptionPrefix[] = "YM-2149 Korvel....   ";

}  // namespace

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

// ---- Transport ----------------------------------------------------------------

void MainWindow::on_previous()
{
    player_.previous();
    sync_player();
}

void MainWindow::on_stop()
{
    player_.stop();
    sync_player();
}

void MainWindow::on_next()
{
    player_.next();
    sync_player();
}

void MainWindow::on_play()
{
    if (player_.play()) tracker::switch_instrument_edit_on(engine_);
    sync_player();
}

void MainWindow::on_pause()
{
    player_.pause();
    sync_player();
}

void MainWindow::on_seek_bar_moved(int position)
{
    // Positions the player reports are only shown (syncing_); a move by the
    // user seeks.
    player_.seek(position);
    sync_player();
}

// ---- Showing the player --------------------------------------------------------

void MainWindow::sync_player()
{
    audio_.take_display_snapshot(snapshot_, false);
    apply_snapshot(false);
}

void MainWindow::apply_snapshot(bool tick)
{
    const DisplaySnapshot& s = snapshot_;
    if (s.load_count != shown_load_) {
        shown_load_ = s.load_count;
        format_label_->setCaption(QString::fromLatin1(("YM:" + s.format_tag).c_str()));
    }
    // The transport shows the run state, also when a command did not start
    // (nothing readable to play) or the player stopped on its own.
    (s.playing == PlayState::Playing  ? play_button_
     : s.playing == PlayState::Paused ? pause_button_
                                      : stop_button_)
        ->setDown(true);
    shown_machine_ = static_cast<int32_t>(s.machine);
    if (s.show_load) {
        setWindowTitle(QString::fromLatin1(kCaptionPrefix) + QString::fromLatin1(s.title_line.c_str()));
        draw_machine();
        if (shown_machine_ >= 0 && shown_machine_ <= 2) machine_buttons_[static_cast<size_t>(shown_machine_)]->setDown(true);
    }
    syncing_ = true;
    if (tick) seek_bar_->setMax(s.frame_count);
    // While the user holds the bar, it stays where the user put it.
    if (!seek_bar_->held()) seek_bar_->setPosition(s.position);
    syncing_ = false;
    const std::array<int, 4> times = {s.position, s.frame_count, s.remaining_time, static_cast<int>(s.record_rate)};
    if (times != shown_times_) {
        shown_times_ = times;
        time_text_ = QString::fromLatin1(position_time_text(s.position, s.frame_count, s.remaining_time, s.record_rate).c_str());
        length_text_ = QString::fromLatin1(record_time_text(s.frame_count, s.record_rate).c_str());
    }
    if (on_screen(time_box_)) {
        const std::array<int, 2> length = {s.frame_count, static_cast<int>(s.record_rate)};
        const bool length_changed = length_drawn_.changed(time_box_, length);
        if (time_drawn_.changed(time_box_, times) || length_changed) draw_time_panel(length_changed);
    }
    if (windows_.displays) windows_.displays->refresh(s, tick);
}

// ---- What the player and the playlist commands ask -------------------------------

}  // namespace korvel::ui
