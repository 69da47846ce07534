#pragma once
// What the player asks of the windows: the main window, the score
// information window and the name fields of the playlist window implement
// it; tests use a fake.
//
// Threading: the display notifications (seek bars, captions, names, machine,
// redraw) arrive with the engine mutex held, on the window thread or on the
// player's loader thread (the playlist advance at the end of a score); an
// implementation records what changed and repaints on the window thread.
// `message` and `load_warning` may also come from the loader thread,
// without the mutex. The
// questions and file dialogs come only from the window thread, never with
// the mutex held.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "player/player_state.h"

namespace korvel {

class PlayerView {
public:
    virtual ~PlayerView() = default;

    // Both seek bars take this position.
    virtual void seek_bars_moved(int32_t /*position*/) {}
    // Both seek bars' range becomes 0..maximum.
    virtual void seek_range_changed(int32_t /*maximum*/) {}
    // The main seek bar is disabled while a score plays.
    virtual void seek_bar_enabled(bool /*enabled*/) {}
    // The main window's format caption: "YM:" and the format tag.
    virtual void format_caption_changed(const std::string& /*caption*/) {}
    // The names of a newly loaded score; the playlist window shows them too
    // when `in_playlist_window`, and " " in its three fields otherwise.
    virtual void names_changed(const PlayerState& /*player*/, bool /*in_playlist_window*/) {}
    // The machine label and button (0 Atari ST, 1 Amstrad, 2 ZX Spectrum).
    virtual void machine_changed(int32_t /*machine*/) {}
    // The loop time, the length text and the markers need redrawing.
    virtual void loop_or_length_changed() {}

    // An OK message box with an information icon.
    virtual void message(std::string_view caption, std::string_view text) = 0;
    // A file loaded, but something in it had to be mended ("<file>: <what>").
    // Never a dialog: one line on stderr unless a view shows it otherwise.
    virtual void load_warning(std::string_view text)
    {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    // A Yes/No question with an information icon; true for Yes.
    virtual bool ask(std::string_view caption, std::string_view text) = 0;
    // The open dialog ("Ym Korvel Files|*.ymk|Ym Bin Files|*.bin"); empty
    // for Cancel.
    virtual std::optional<std::string> choose_score_to_open(const std::string& initial_dir) = 0;
    // The save dialog ("Ym Korvel Files|*.ymk", default extension "ymk");
    // empty for Cancel.
    virtual std::optional<std::string> choose_score_to_save(const std::string& proposed_name,
                                                            const std::string& initial_dir) = 0;
};

// The transport buttons hand over to the tracker while the tracker window is
// in charge (tracker_mode set). Called with the engine mutex held.
class TrackerTransport {
public:
    virtual ~TrackerTransport() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void previous() = 0;
};

}  // namespace korvel
