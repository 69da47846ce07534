// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and rewriting the register stream of a PlayerState (layout in
// engine/records/player_state.h).
//
// Threading: every function here runs with the engine mutex held.

#include <cstddef>
#include <cstdint>
#include <span>

#include "chip/chip.h"
#include "engine/records/player_state.h"

namespace korvel {

// Bytes of the record starting at data[0], or 0 when fewer than that many
// bytes are available.
size_t record_length(std::span<const uint8_t> data);

// Number of whole records in `data`, or -1 when the last one is cut short.
int64_t count_records(std::span<const uint8_t> data);

// Offset of record k, or stream_length when the stream holds fewer records.
int32_t record_offset(const PlayerState& player, int64_t k);

// Writes the record at stream_position to the chip and moves past it, then
// hands the chip the timer effects the frame asks for. At the end of the
// records held (a length extended past them) nothing is written.
void apply_record(PlayerState& player, Chip& chip);

// Replays records 0..position into register_cache, points stream_position at
// the record after, and writes all sixteen registers (0xFF for those never
// set) and the frame's timer effects.
void replay_to(PlayerState& player, Chip& chip, int64_t position);
// The same to the player's own position.
inline void replay_to_position(PlayerState& player, Chip& chip) { replay_to(player, chip, player.position); }
// replay_to_position, unless a score plays.
void Update_Player_register(PlayerState& player, Chip& chip);

// Makes frame p the new frame 0: a record setting all sixteen registers from
// register_cache, then the old records p + 1 .. p + frame_count. Expects
// replay_to_position to have just replayed to p and frame_count to be
// already reduced; leaves the stream as it is when frame_count is 0.
// stream_position ends on the new record 1.
void cut_before(PlayerState& player, int32_t p);

}  // namespace korvel
