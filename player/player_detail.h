// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the files of the player share and nobody else needs: the units
// records are timed in, and the one way a score file is read for the player.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "player/player.h"

namespace korvel::player_detail {

using Lock = std::lock_guard<std::mutex>;

// A frame (1/50 s) is rate * kFrameUnits long, a record 50 * kFrameUnits:
// whole numbers for every rate, and the samples of a frame (882, 441 or 220)
// divide it, so a sample is a whole number of units too.
inline constexpr int64_t kFrameUnits = 97020;

inline int64_t frame_length(uint32_t rate) { return int64_t{rate} * kFrameUnits; }
inline constexpr int64_t kRecordLength = int64_t{kDefaultRecordRate} * kFrameUnits;

// Reads the score at `path` into `out`; the message when it is refused. Any
// failure refuses the file, running out of memory for it included: the
// loader thread must never end the program.
std::optional<Refusal> read_score_refusal(const std::string& path, LoadedScore& out);

// Whether a name was given (not empty, not the " " that stands for none).
bool name_present(const std::string& s);
// The longest name a file holds (AY names are cut there).
inline constexpr size_t kMaxNameBytes = 256;
// The main window's caption from the song name (or the file's), author and
// converter, within the room the title already has.
void compose_title(PlayerState& ps);

}  // namespace korvel::player_detail
