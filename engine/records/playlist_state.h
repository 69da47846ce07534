// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist: up to 1024 score files, each with a repeat count, the state
// the player's end-of-score rule walks it with, and the walking rule.
//
// Threading: one PlaylistState lives in the Engine. The window thread edits
// it; the sound thread moves playlist_index and the repeat counters at the
// end of a score. Both hold the engine mutex.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/random.h"

namespace korvel {

// One entry, the same 260 bytes in memory and in a playlist file:
//
//   | offset | size | field  | meaning                                    |
//   |--------|------|--------|--------------------------------------------|
//   | 0      | 1    | length | bytes of the name, 0..255                  |
//   | 1      | 255  | name   | full path of the score file, byte for byte |
//   | 256    | 4    | repeats| i32 little-endian: extra plays of the score|
struct PlaylistEntry {
    uint8_t name_length = 0;
    char name[255] = {};
    int32_t repeats = 0;

    std::string_view path() const { return {name, name_length}; }
    // Stores `path`, cut to 255 bytes; the bytes after it become zero.
    void set_path(std::string_view path);
};
static_assert(sizeof(PlaylistEntry) == 260);

inline constexpr int kPlaylistSlots = 1025;
inline constexpr int kPlaylistMaxEntries = 1024;
inline constexpr int kPlaylistEntryBytes = 260;
inline constexpr int kMaxRepeats = 99;

enum class PlayMode : int32_t { Normal = 0, Repeat = 1, Random = 2 };

struct PlaylistState {
    PlaylistEntry playlist[kPlaylistSlots];   // entries 0..playlist_count-1
    int32_t playlist_count = 0;
    int32_t playlist_index = 0;   // current entry; 0 for an empty list
    PlayMode play_mode = PlayMode::Normal;
    int32_t repeat_counter = 0;   // extra plays left for the current score
    int32_t repeat_reload = 0;    // repeats of the current entry
};

// The playlist's walking rule: the entry after (forward) or before the
// current one, round the ends; in Random play the first draw of a generator
// seeded by `seed()` (asked only then), whatever the direction.
template <class SeedSource>
int32_t next_playlist_index(const PlaylistState& pl, bool forward, SeedSource&& seed)
{
    if (pl.play_mode == PlayMode::Random)
        return static_cast<int32_t>(SeededRandom(seed()).below(static_cast<uint64_t>(pl.playlist_count)));
    if (forward)
        return pl.playlist_index + 1 > pl.playlist_count - 1 ? 0 : pl.playlist_index + 1;
    return pl.playlist_index - 1 < 0 ? pl.playlist_count - 1 : pl.playlist_index - 1;
}

inline void PlaylistEntry::set_path(std::string_view path)
{
    const size_t n = path.size() < sizeof name ? path.size() : sizeof name;
    for (size_t i = 0; i < sizeof name; ++i)
        name[i] = i < n ? path[i] : '\0';
    name_length = static_cast<uint8_t>(n);
}

}  // namespace korvel
