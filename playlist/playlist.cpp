// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/byte_reader.h"
#include "base/refusal.h"

namespace korvel {

// Edits a fixed array of playlist slots in place, turns it into rows for a list view, and converts
// it to and from the .pls image. The live part is slots 0..playlist_count-1; the edits here leave
// playlist_index inside it, or at 0 when the list is empty, and the repeat functions rely on that
// without checking the range. Inserting passes the room test before open_gap moves anything, so a
// refused insert changes nothing. With 1000 entries, 24 more fit (1000 + 23 = 1023) and 25 do not.
bool playlist_has_room(const PlaylistState& pl, int32_t k)
{
    return pl.playlist_count < kAddLimit && pl.playlist_count + k - 1 <= kAddLimit;
}

namespace {

// Moves the entries from the current one on `k` slots up (the caller has
// checked the room) and returns the first slot of the gap.
int32_t open_gap(PlaylistState& pl, int32_t k)
{
    const int32_t at = std::clamp(pl.playlist_index, 0, pl.playlist_count);
    // Copies from the top down so that no entry is overwritten before it has moved: with 3
    // entries, index 1 and k = 2, slot 2 goes to 4, then 1 to 3, leaving 1 and 2 free.
    for (int32_t i = pl.playlist_count - 1; i >= at; --i)
        pl.playlist[i + k] = pl.playlist[i];
    pl.playlist_count += k;
    pl.playlist_index = at;
    return at;
}

}  // namespace

bool insert_entries(PlaylistState& pl, std::span<const std::string> paths)
{
    const int32_t k = static_cast<int32_t>(paths.size());
    if (k == 0)
        return true;
    if (!playlist_has_room(pl, k))
        return false;
    const int32_t at = open_gap(pl, k);
    for (int32_t j = 0; j < k; ++j) {
        pl.playlist[at + j].set_path(paths[size_t(j)]);
        // The gap still holds what the slots had before the shift, so the old repeats must be
        // reset too.
        pl.playlist[at + j].repeats = 0;
    }
    return true;
}

bool insert_entries(PlaylistState& pl, std::span<const PlaylistEntry> entries)
{
    const int32_t k = static_cast<int32_t>(entries.size());
    if (k == 0)
        return true;
    if (!playlist_has_room(pl, k))
        return false;
    // open_gap shifts the slots before the copy starts, so `entries` must not view pl.playlist
    // itself.
    std::copy(entries.begin(), entries.end(), pl.playlist + open_gap(pl, k));
    return true;
}

void delete_current_entry(PlaylistState& pl)
{
    if (pl.playlist_count <= 0) {
        pl.playlist[0] = PlaylistEntry{};
        pl.playlist_count = 0;
        pl.playlist_index = 0;
        return;
    }
    const int32_t at = std::clamp(pl.playlist_index, 0, pl.playlist_count - 1);
    for (int32_t i = at; i < pl.playlist_count - 1; ++i)
        pl.playlist[i] = pl.playlist[i + 1];
    --pl.playlist_count;
    pl.playlist[pl.playlist_count] = PlaylistEntry{};
    // Deleting entry 2 of 0..2 leaves a count of 2, and the index falls back to 1; the inner max
    // keeps the bounds valid when the list becomes empty.
    pl.playlist_index = std::clamp(at, 0, std::max(pl.playlist_count - 1, 0));
}

void clear_playlist(PlaylistState& pl)
{
    for (PlaylistEntry& e : pl.playlist)
        e.set_path({});
    pl.playlist_count = 0;
    pl.playlist_index = 0;
}

void repeats_minus(PlaylistState& pl)
{
    if (pl.playlist_count <= 0)
        return;
    int32_t& r = pl.playlist[pl.playlist_index].repeats;
    if (r > 0)
        --r;
}

void repeats_plus(PlaylistState& pl)
{
    if (pl.playlist_count <= 0)
        return;
    int32_t& r = pl.playlist[pl.playlist_index].repeats;
    if (r < kMaxRepeats)
        ++r;
}

std::string entry_path_problem(std::string_view path)
{
    if (path.size() <= sizeof PlaylistEntry::name)
        return {};
    return std::string(path.substr(0, 40)) + "...: the path is " + std::to_string(path.size()) +
           " bytes long; a playlist entry holds at most " + std::to_string(sizeof PlaylistEntry::name);
}

std::string repeats_caption(int32_t repeats)
{
    char text[48];
    std::snprintf(text, sizeof text, "Repeats : %s%d        ", repeats >= 0 && repeats <= 9 ? "0" : "", repeats);
    return text;
}

int32_t current_repeats(const PlaylistState& pl)
{
    return pl.playlist_count > 0 ? pl.playlist[pl.playlist_index].repeats : 0;
}

std::string without_extension(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot at or before the start of the name belongs to a folder or leads the name: in
    // "/m.d/tune" the dot is at 2 and the name starts at 5, so the path stays whole.
    if (dot == std::string_view::npos || dot <= name)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::vector<PlaylistRow> scroll_playlist(const PlaylistState& pl, int row_count)
{
    std::vector<PlaylistRow> rows(static_cast<size_t>(row_count));
    for (int i = 0; i < row_count; ++i) {
        PlaylistRow& row = rows[size_t(i)];
        // With entry 2 current, row 4 shows entry 0 and rows 0 to 3 stay blank. click_row uses the
        // same offset of 6, so the two must change together.
        const int32_t entry = pl.playlist_index - 6 + i;
        // Set before the range test, so in an empty list the blank row 6 is still marked current.
        row.current = entry == pl.playlist_index;
        if (entry < 0 || entry >= pl.playlist_count)
            continue;
        row.entry = entry;
        row.text = without_extension(pl.playlist[entry].path());
    }
    return rows;
}

bool click_row(PlaylistState& pl, int32_t row)
{
    const int32_t entry = pl.playlist_index - 6 + row;
    if (entry < 0 || entry >= pl.playlist_count)
        return false;
    pl.playlist_index = entry;
    return true;
}

std::vector<uint8_t> encode_playlist(const PlaylistState& pl)
{
    // The max keeps a negative count from turning into a huge size_t.
    return encode_playlist(std::span(pl.playlist, size_t(std::max(pl.playlist_count, 0))));
}

std::vector<uint8_t> encode_playlist(std::span<const PlaylistEntry> entries)
{
    // The zero fill settles the bytes between the end of a short name and the repeats at offset
    // 256.
    std::vector<uint8_t> out(entries.size() * kPlaylistEntryBytes, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PlaylistEntry& e = entries[i];
        uint8_t* rec = out.data() + i * kPlaylistEntryBytes;
        rec[0] = e.name_length;
        std::memcpy(rec + 1, e.name, e.name_length);
        const auto r = static_cast<uint32_t>(e.repeats);
        for (int b = 0; b < 4; ++b)
            rec[256 + b] = static_cast<uint8_t>(r >> (8 * b));
    }
    return out;
}

std::vector<PlaylistEntry> decode_playlist(std::span<const uint8_t> bytes, const std::string& file)
{
    if (bytes.size() % kPlaylistEntryBytes != 0)
        refuse(file, "size " + std::to_string(bytes.size()) + " bytes is not a multiple of " +
                         std::to_string(kPlaylistEntryBytes) + ": not a playlist, or cut short");
    const size_t count = bytes.size() / kPlaylistEntryBytes;
    if (count > size_t(kPlaylistMaxEntries))
        refuse(file, "holds " + std::to_string(count) + " entries; a playlist holds at most " +
                         std::to_string(kPlaylistMaxEntries));
    std::vector<PlaylistEntry> entries(count);
    // Ties the three reads in the loop to the record size, so each pass starts on a record
    // boundary.
    static_assert(1 + sizeof(PlaylistEntry::name) + 4 == kPlaylistEntryBytes);
    ByteReader in(bytes);
    for (size_t i = 0; i < count; ++i) {
        PlaylistEntry& e = entries[i];
        uint32_t stored_repeats = 0;
        // The size was checked above: each entry is there whole.
        if (!in.u8(e.name_length) || !in.copy(e.name, sizeof e.name) || !in.u32le(stored_repeats))
            refuse(file, "entry " + std::to_string(i + 1) + " runs past the end of the file");
        // Drops whatever the file holds after the name, so it cannot reach the list.
        std::fill(e.name + e.name_length, e.name + sizeof e.name, '\0');
        // A path cannot hold a NUL byte: the name would open another file.
        if (std::find(e.name, e.name + e.name_length, '\0') != e.name + e.name_length)
            refuse(file, "entry " + std::to_string(i + 1) + ": a NUL byte inside the name");
        // The cast to signed comes first: 0xFFFFFFFF becomes -1 and is clamped to 0, while 500
        // becomes 99.
        e.repeats = std::clamp(static_cast<int32_t>(stored_repeats), 0, kMaxRepeats);
    }
    return entries;
}

void install_playlist(PlaylistState& pl, std::span<const PlaylistEntry> entries)
{
    const size_t n = std::min(entries.size(), size_t(kPlaylistMaxEntries));
    // Runs over the slots past n as well, so nothing of a longer old list remains.
    for (size_t i = 0; i < size_t(kPlaylistSlots); ++i)
        pl.playlist[i] = i < n ? entries[i] : PlaylistEntry{};
    pl.playlist_index = 0;
    pl.playlist_count = static_cast<int32_t>(n);
}

}  // namespace korvel
