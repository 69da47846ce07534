// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The own score file (.ymk, magic "ABE!" and its kin): the register stream
// of a PlayerState as it stands, with the header fields and names.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/loaded_score.h"

namespace korvel {

// Whether an unpacked file is an own file ("ABE!" and its kin).
bool is_own_file(std::span<const uint8_t> file);

// The own file's header fields, names and stream; throws Refused.
void load_own_file(std::span<const uint8_t> file, const std::string& name, LoadedScore& out);

// The own file image of a score: records 0..frame_count (empty records stand
// in for frames past the records held). Empty names become " " in `player`;
// stream_length shrinks to the records written when it held more.
std::vector<uint8_t> build_own_file(PlayerState& player);

// build_own_file, then write_or_throw (base/refusal.h).
void save_own_file(PlayerState& player, const std::string& path);

}  // namespace korvel
