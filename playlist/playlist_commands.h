// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist window's commands, without the window: Add, Delete, Load,
// Save and Clear, the repeat buttons, the play mode, the scroll bar and
// clicks on the list; and the copy of the list the window draws. What they
// ask, choose and tell goes through the one Prompts (base/prompts.h), in
// the words of playlist_prompts.h.
//
// Threading: window thread. Each command takes the engine mutex around its
// changes, and never holds it while a question or a dialog is open or while
// a file is read or written.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/prompts.h"
#include "base/refusal.h"
#include "engine/engine.h"
#include "playlist/playlist.h"

namespace korvel {

// What the list view draws: its rows around the current entry and the
// numbers beside them.
struct PlaylistCopy {
    std::vector<PlaylistRow> rows;
    int32_t count = 0;
    int32_t index = 0;
    int32_t repeats = 0;   // of the current entry
    PlayMode mode = PlayMode::Normal;
};

// Entry `index` (clamped to the list) becomes the current one.
void select_playlist_entry(Engine& engine, int32_t index);

class PlaylistCommands {
public:
    PlaylistCommands(Engine& engine, Prompts prompts) : engine_(engine), prompts_(std::move(prompts)) {}

    // Each command that changes the list returns whether it did: the window
    // then redraws it.
    bool add_score();
    bool delete_score();
    bool load_playlist();
    // Load Playlist with the file already chosen (dropped on a window): the
    // same question, check and message as after the dialog.
    bool load_playlist_from(const std::string& path);
    void save_playlist();
    // Files dropped on the list: inserted before the current entry as Add
    // Score inserts them, a playlist file by its entries (repeats kept).
    // Refused playlists are reported and left out; when the whole lot does
    // not fit, "Playlist full" and nothing is added.
    bool add_files(const std::vector<std::string>& paths);
    bool clear();
    void repeats_minus();
    void repeats_plus();
    void set_play_mode(PlayMode mode);
    // The scroll bar: entry `index` (clamped to the list) becomes current.
    void set_current(int32_t index);
    // A click on row `row` of the rows scroll_playlist gives (the current
    // entry's is 6): the entry made current, or -1 when the row shows none
    // (a double click then loads that entry through the player).
    int32_t click_row(int32_t row);
    PlayMode play_mode();

    // `row_count` rows around the current entry (scroll_playlist) and the
    // numbers the window shows beside them.
    PlaylistCopy copy(int row_count);

    // Reads a playlist file (.pls, or .m3u / .m3u8 by its name) and replaces
    // the list; a refused file leaves the list as it was and returns the message.
    std::optional<Refusal> read_playlist_file(const std::string& path);
    // Writes the list through a temporary file, in the format the name says;
    // the message on failure.
    std::optional<Refusal> write_playlist_file(const std::string& path);

private:
    // Reads a playlist the user named; a missing or refused file is reported.
    bool read_chosen_playlist(const std::string& path);
    // True, after saying so, when `path` is longer than an entry holds.
    bool refused_as_too_long(const std::string& path);

    Engine& engine_;
    const Prompts prompts_;
};

}  // namespace korvel
