#pragma once
// The position and length texts of the player and the tracker.

#include <cstdint>
#include <string>

#include "player/player_state.h"

namespace korvel {

// MM:SS:FF for a count of frames (FF is a frame, 0..49).
std::string frame_time_text(int64_t frames);
// MM:SS:hh for a count of frames (hh in hundredths of a second).
std::string tracker_time_text(int64_t frames);

// The position text: the position, or what is left while remaining_time is 1.
std::string Print_Scoretime(const PlayerState& player);
// The same from the numbers (a display snapshot's).
std::string position_time_text(int32_t position, int32_t frame_count, bool remaining);
// The length text.
std::string Print_len(const PlayerState& player);

}  // namespace korvel
