// TForm1 and the YM player: the file menu, the transport block, the seek bar,
// the time texts, and what the player and the playlist commands ask of the
// window.
#include <QMetaObject>
#include <QThread>

#include "app/controls.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/vexa_panel.h"
#include "player/time_text.h"

namespace korvel::ui {

namespace {

// Passes the window's commands to the player and shows the player's state in two steps. A
// transport command or a seek acts on the player first; sync_player then copies the state into
// seen_ while it holds the engine mutex, and draws from that copy after letting the mutex go. What
// the player reports in between is only noted in pending_ and reaches the controls with the next
// snapshot. Questions and file choices go straight to dialogs_ and return their answer at once.
const char kCaptionPrefix[] = "YM-2149 Korvel....   ";
const char kScoreOpenFilter[] = "Ym Korvel Files|*.ymk|Ym Bin Files|*.bin";
const char kScoreSaveFilter[] = "Ym Korvel Files|*.ymk";
const char kPlaylistFilter[] = "Playlist|*.pls";

// Paths cross between std::string and QString in the local 8-bit encoding, here and back in
// to_path. Dialog texts go through from_text as UTF-8 instead, so the two helpers are not
// interchangeable.
QString from_path(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }

std::optional<std::string> to_path(const QString& chosen)
{
    // An empty choice becomes nullopt, so callers test for "no file" and do not receive an empty
    // path.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toLocal8Bit().toStdString();
}

// The size is passed along because a string_view need not end in a zero byte.
QString from_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// ---- Menu commands -----------------------------------------------------------

void TForm1::Open1Click()
{
    player_->Open1Click();
    sync_player();
}

void TForm1::Save1Click() { player_->Save1Click(); }

void TForm1::LoadPlaylistClick()
{
    // The playlist menu window takes the command when there is one; playlist_commands_ runs only
    // without it, so a single click never loads twice.
    if (windows_.playlist_menu) return windows_.playlist_menu->load_playlist();
    playlist_commands_->load_playlist();
}

void TForm1::SavePlaylistClick()
{
    if (windows_.playlist_menu) return windows_.playlist_menu->save_playlist();
    playlist_commands_->save_playlist();
}

void TForm1::start_with_file(const std::string& path)
{
    // Play starts only after a successful load. The play button is pressed by hand because
    // apply_player_snapshot sets the machine buttons but no transport button.
    if (player_->LoadYMFile(path)) {
        player_->play();
        button(QStringLiteral("SpeedButton15"))->setDown(true);
    }
    sync_player();
}

// ---- Transport ----------------------------------------------------------------

void TForm1::transport_clicked(int index)
{
    // The index is the button's place in the block: 0 previous, 1 stop, 2 next, 3 play, 4 pause.
    // Any other index commands nothing, yet the display is still brought up to date.
    switch (index) {
    case 0: player_->previous(); break;
    case 1: player_->stop(); break;
    case 2: player_->next(); break;
    case 3: player_->play(); break;
    case 4: player_->pause(); break;
    default: break;
    }
    sync_player();
}

void TForm1::TrackBar1Change()
{
    // Positions the player reports are only shown; a move by the user seeks.
    if (syncing_seek_bar_) return;
    player_->seek(TrackBar1->Position());
    sync_player();
}

void TForm1::sync_player()
{
    {
        // The inner block ends the lock before apply_player_snapshot runs, so painting and calls
        // to other windows do not hold up whoever else needs the engine.
        std::lock_guard lock(engine_.mutex);
        take_player_snapshot(false);
    }
    apply_player_snapshot(false);
}

// Reads and changes engine_.player, so the caller must hold engine_.mutex, as sync_player does. It
// touches no control.
void TForm1::take_player_snapshot(bool tick)
{
    PlayerState& ps = engine_.player;
    seen_.tracker_mode = engine_.chip.hook.tracker_mode;
    // What a load changes (caption, range, labels) shows at the next tick.
    seen_.refresh_after_load = tick && seen_.tracker_mode == 0 && ps.refresh_after_load == 1;
    if (seen_.refresh_after_load) {
        seen_.title_line = ps.title_line;
        // Cleared once taken, so one load refreshes the window once. With tick false, or while
        // tracker_mode is not 0, the flag stays 1 in the player and waits for a later tick.
        ps.refresh_after_load = 0;
    }
    seen_.machine = ps.machine;
    seen_.position = ps.position;
    seen_.frame_count = ps.frame_count;
    seen_.time_text = Print_Scoretime(ps);
    seen_.length_text = Print_len(ps);
    // The copy comes before the flags are cleared, or apply_player_snapshot would find nothing
    // changed. Only the flags are reset; the names and captions stay in pending_ until
    // overwritten.
    seen_.view = pending_;
    pending_.seek_enabled_changed = false;
    pending_.caption_changed = false;
    pending_.names_changed = false;
    pending_.loop_or_length_changed = false;
}

// Works from seen_ alone and needs no engine lock. Each changed flag guards its own control, so a
// snapshot without news leaves the caption, the enabled state and the names untouched.
void TForm1::apply_player_snapshot(bool tick)
{
    if (seen_.view.caption_changed) Panel29->setCaption(QString::fromLatin1(seen_.view.format_caption.c_str()));
    if (seen_.view.seek_enabled_changed) TrackBar1->setEnabled(seen_.view.seek_enabled);
    SecondaryDisplays* other = windows_.displays;
    if (other && seen_.view.names_changed) {
        const std::string* n = seen_.view.names;
        other->names_changed(QString::fromLatin1(n[0].c_str()), QString::fromLatin1(n[1].c_str()),
                             QString::fromLatin1(n[2].c_str()), seen_.view.names_in_playlist);
    }
    if (other && seen_.view.loop_or_length_changed) other->loop_or_length_changed();
    if (seen_.refresh_after_load) {
        setWindowTitle(QString::fromLatin1(kCaptionPrefix) + QString::fromLatin1(seen_.title_line.c_str()));
        Machine_paint();
        // The range test protects the index into machine_buttons_: 0 to 2 press a button, any
        // other number leaves the buttons as they are.
        if (seen_.machine >= 0 && seen_.machine <= 2) machine_buttons_[seen_.machine]->setDown(true);
        if (other) other->after_load();
        seen_.refresh_after_load = false;
    }
    // Held over both setMax and setPosition, so that a change event from either returns at the top
    // of TrackBar1Change and does not seek.
    syncing_seek_bar_ = true;
    // The range goes in before the position, so on a tick the position is set against the current
    // score's length.
    if (tick) TrackBar1->setMax(seen_.frame_count);
    TrackBar1->setPosition(seen_.position);
    syncing_seek_bar_ = false;
    time_text_ = QString::fromLatin1(seen_.time_text.c_str());
    length_text_ = QString::fromLatin1(seen_.length_text.c_str());
    draw_time_panel();
    if (other) other->position_text(time_text_);
}

// ---- What the player and the playlist commands ask -------------------------------

void TForm1::seek_bar_enabled(bool enabled)
{
    // Only the last value before a snapshot counts: true followed by false shows as disabled, with
    // no step between.
    pending_.seek_enabled = enabled;
    pending_.seek_enabled_changed = true;
}

void TForm1::names_changed(const PlayerState& player, bool in_playlist_window)
{
    // The order 0 song, 1 author, 2 converter is the order in which apply_player_snapshot hands
    // the names on.
    pending_.names[0] = player.song_name;
    pending_.names[1] = player.author;
    pending_.names[2] = player.converter_name;
    pending_.names_in_playlist = in_playlist_window;
    pending_.names_changed = true;
}

void TForm1::loop_or_length_changed() { pending_.loop_or_length_changed = true; }

void TForm1::format_caption_changed(const std::string& caption)
{
    pending_.format_caption = caption;
    pending_.caption_changed = true;
}

void TForm1::message(std::string_view caption, std::string_view text)
{
    // Both texts are copied into QStrings before the thread is known, because the queued call runs
    // after this method has returned and the views may be gone by then.
    const QString c = from_text(caption);
    const QString t = from_text(text);
    if (QThread::currentThread() == thread()) {
        dialogs_.inform(this, t, c);
        return;
    }
    // From the player's loader thread: shown by the window thread.
    QMetaObject::invokeMethod(this, [this, c, t] { dialogs_.inform(this, t, c); }, Qt::QueuedConnection);
}

bool TForm1::ask(std::string_view caption, std::string_view text)
{
    // The dialog takes the text before the caption, the reverse of this method's parameters. The
    // answer is needed at once, so there is no queued path as in message: call it on the window
    // thread.
    return dialogs_.ask(this, from_text(text), from_text(caption));
}

std::optional<std::string> TForm1::choose_score_to_open(const std::string& initial_dir)
{
    return to_path(dialogs_.open_file(this, QString::fromLatin1(kScoreOpenFilter), QStringLiteral("ymk"),
                                      from_path(initial_dir)));
}

std::optional<std::string> TForm1::choose_score_to_save(const std::string& proposed_name,
                                                        const std::string& initial_dir)
{
    return to_path(dialogs_.save_file(this, QString::fromLatin1(kScoreSaveFilter), QStringLiteral("ymk"),
                                      from_path(initial_dir), from_path(proposed_name)));
}

std::vector<std::string> TForm1::choose_scores() { return {}; }

std::optional<std::string> TForm1::choose_playlist_to_load(const std::string& initial_dir)
{
    return to_path(dialogs_.open_file(this, QString::fromLatin1(kPlaylistFilter), QString(), from_path(initial_dir)));
}

std::optional<std::string> TForm1::choose_playlist_to_save(const std::string& initial_dir)
{
    // The last argument is empty because no name is proposed, unlike in choose_score_to_save.
    return to_path(dialogs_.save_file(this, QString::fromLatin1(kPlaylistFilter), QStringLiteral("pls"),
                                      from_path(initial_dir), QString()));
}

}  // namespace korvel::ui
