// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Editing the playlist, its file, and the rows the list view shows.
//
// Threading: the functions on a PlaylistState expect the engine mutex held;
// the file functions touch no shared state.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/playlist_state.h"

namespace korvel {

// Entries the list may hold before Add Score refuses at once.
inline constexpr int32_t kAddLimit = 1023;

// Whether k more files fit (Add Score's rule: count + k - 1 <= 1023).
bool playlist_has_room(const PlaylistState& pl, int32_t k);
// Inserts the paths before the current entry, in order, with repeats 0; the
// first becomes the current entry. False (nothing added) when they do not fit.
bool insert_entries(PlaylistState& pl, std::span<const std::string> paths);
// The same for whole entries, repeats kept.
bool insert_entries(PlaylistState& pl, std::span<const PlaylistEntry> entries);
// Why `path` cannot be an entry ("/music/...: the path is 300 bytes long; a
// playlist entry holds at most 255"); empty when it fits. Such a path is
// refused rather than cut, which would name another file.
std::string entry_path_problem(std::string_view path);
// Removes the current entry; the entry after it becomes current, or the new
// last one when it was the last.
void delete_current_entry(PlaylistState& pl);
// Empties the list; entry 0 becomes current.
void clear_playlist(PlaylistState& pl);
// The current entry's repeats -1 (not below 0) or +1 (not above 99).
void repeats_minus(PlaylistState& pl);
void repeats_plus(PlaylistState& pl);
// "Repeats : 07        ".
std::string repeats_caption(int32_t repeats);
// The current entry's repeat count, 0 for an empty list.
int32_t current_repeats(const PlaylistState& pl);

// One row of the list view.
struct PlaylistRow {
    int32_t entry = -1;     // index shown, -1 for a blank row
    bool current = false;   // red background
    std::string text;       // the entry's path without the file's extension
};
// `path` without the extension of its file name: "/m/tune.ym" -> "/m/tune".
// A name without a dot, or whose only dot leads it (".hidden"), is kept whole.
std::string without_extension(std::string_view path);
// `scroll_playlist`: rows for entries playlist_index - 6 + i, i = 0..count-1
// (13 rows for the redraw, 14 for the paint event).
std::vector<PlaylistRow> scroll_playlist(const PlaylistState& pl, int row_count = 13);
// A click on row `row` of scroll_playlist's rows: the entry it shows
// becomes current if there is one; returns whether it did. The window finds
// the row from where it drew the rows.
bool click_row(PlaylistState& pl, int32_t row);

// The .pls image of entries 0..count-1.
std::vector<uint8_t> encode_playlist(const PlaylistState& pl);
std::vector<uint8_t> encode_playlist(std::span<const PlaylistEntry> entries);
// Entries from a .pls image, repeat counts clamped to 0..99; throws Refused
// naming `file` when its size is not a multiple of 260, it holds more than
// 1024 entries, or a name holds a NUL byte.
std::vector<PlaylistEntry> decode_playlist(std::span<const uint8_t> bytes, const std::string& file);
// Replaces the whole list by `entries` (at most 1024); entry 0 becomes current.
void install_playlist(PlaylistState& pl, std::span<const PlaylistEntry> entries);

}  // namespace korvel
