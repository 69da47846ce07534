// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The position and length texts of the player and the tracker.

#include <cstdint>
#include <string>

#include "engine/records/player_state.h"

namespace korvel {

// MM:SS:FF for a count of frames (FF is a frame, 0..49).
std::string frame_time_text(int64_t frames);
// MM:SS:FF for a count of records played at `rate` per second: the time
// they take, in frames of 1/50 s.
std::string record_time_text(int64_t records, uint32_t rate);
// MM:SS:hh for a count of frames (hh in hundredths of a second).
std::string tracker_time_text(int64_t frames);

// The position text: the position, or what is left while remaining_time is
// 1, at the score's own rate.
std::string Print_Scoretime(const PlayerState& player);
// The same from the numbers (a display snapshot's); `rate` is the score's
// records per second.
std::string position_time_text(int32_t position, int32_t frame_count, bool remaining, uint32_t rate);
// The length text.
std::string Print_len(const PlayerState& player);

}  // namespace korvel
