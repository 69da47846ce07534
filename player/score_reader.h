// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading score files into a LoadedScore (formats/loaded_score.h), away
// from the engine: the file is read whole, unpacked when it is an LHA
// archive, and handed to the row of the format table that claims it
// (player/song_formats.h). Nothing here touches the PlayerState;
// Player::LoadYMFile swaps the result in under the engine lock.

#include <cstdint>
#include <span>
#include <string>

#include "formats/loaded_score.h"

namespace korvel {

// Reads, unpacks and converts a score file; throws Refused naming `path`.
// Described refuses exactly the files Playable refuses. A path naming one
// song of a file of several ("tune.ay#3", see base/song_reference.h) reads
// the file and starts with that song alone.
LoadedScore read_score(const std::string& path, ScoreDetail detail = ScoreDetail::Playable);

// The same for bytes already in memory; `name` is used in messages.
LoadedScore parse_score(std::span<const uint8_t> bytes, const std::string& name,
                        ScoreDetail detail = ScoreDetail::Playable);

// Names song `song` (1-based) of `score` to start with alone; throws
// Refused naming `name` when the file holds no such song.
void name_subsong(LoadedScore& score, int32_t song, const std::string& name);

}  // namespace korvel
