// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AY songs as YM files: a song's registers at the end of each 1/50 s frame,
// as an uncompressed YM6! file at the song's chip clock (or an own score
// file), for players that have no Z80.
//
// Threading: runs on the caller's thread with a machine of its own.

#include <optional>
#include <string>
#include <vector>

#include "formats/ay/ay_file.h"

namespace korvel {

// Reads the AY file at `path`; throws Refused naming the file and the
// problem.
ay::AyFile read_ay_file(const std::string& path);

// Whether `path` holds an AY file ("ZXAY" at its start).
bool is_ay_file(const std::string& path);

// The song a --song number (1-based) names, or the file's first song;
// throws std::runtime_error naming the file when there is no such song.
int ay_song_index(const ay::AyFile& file, std::optional<int> song, const std::string& path);

// Writes song `song` of the AY file `input` to `output`: a YM6! file for a
// name ending in .ym, an own score file for .ymk (OutputRefused for another
// name). Returns what the file cannot hold, one sentence each.
std::vector<std::string> export_ay_ym(const std::string& input, std::optional<int> song, const std::string& output);

}  // namespace korvel
