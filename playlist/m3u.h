// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// M3U and M3U8 playlists beside the program's own .pls, and the choice
// between the three by the file's name.
//
// An M3U file is text: one score path per line (lines end in LF, CR LF or
// a CR alone); lines starting with '#' (#EXTM3U, #EXTINF, comments) are
// skipped, except our own "#KORVEL-REPEATS:n", which gives the repeats of
// the entry on the next path line. Relative paths and file:// addresses are
// read as paths; a relative path counts from the playlist's folder. Other
// addresses (http://...) are kept as they stand; written, what a line cannot
// carry of them becomes %XX. An .m3u8 file is UTF-8; an .m3u file's bytes
// are taken as they are, as file names are. Entries are not checked for existence here: a
// missing file stays in the list and is reported when it is played.
//
// Threading: none of this touches shared state.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/playlist_state.h"

namespace korvel {

enum class PlaylistFormat { Pls, M3u, M3u8 };

// By the name's extension, in any case: .m3u, .m3u8, anything else .pls.
PlaylistFormat playlist_format(std::string_view path);
// Whether the name ends in .pls, .m3u or .m3u8.
bool is_playlist_name(std::string_view path);

// Entries of an M3U or M3U8 image read from `file` (whose folder anchors
// relative paths). Throws Refused naming `file` and the line for a path
// longer than an entry holds, more than 1024 entries, a NUL byte, or, in
// M3U8, bytes that are not UTF-8.
std::vector<PlaylistEntry> decode_m3u(std::span<const uint8_t> bytes, const std::string& file, PlaylistFormat format);

// The M3U or M3U8 image of `entries` to be written as `file`: paths in the
// playlist's tree relative to its folder, others absolute. A name that a
// line cannot carry as it is (a line break in it, or, in M3U8, bytes that
// are not UTF-8) is written as a file:// address with those bytes escaped.
std::vector<uint8_t> encode_m3u(std::span<const PlaylistEntry> entries, const std::string& file,
                                PlaylistFormat format);

// Reads `path` whole and decodes it in the format its name says; throws
// Refused naming it.
std::vector<PlaylistEntry> read_playlist_entries(const std::string& path);
// The image of `entries` in the format the name `path` says.
std::vector<uint8_t> encode_playlist_entries(std::span<const PlaylistEntry> entries, const std::string& path);

}  // namespace korvel
