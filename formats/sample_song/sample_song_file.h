// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the songs made of samples (layouts in engine/records/sample_song.h).

#include <cstdint>
#include <span>
#include <string>

#include "engine/records/sample_song.h"

namespace korvel {

struct LoadedScore;

// True when the file's first four bytes name a sample-song layout.
bool is_sample_song(std::span<const uint8_t> file);

// Reads a MIX1, YMT1 or YMT2 file into `out`: the song, its names, tag and
// length in frames of 1/50 s, and a register stream that keeps the chip
// silent. Throws Refused naming `name`.
void load_sample_song(std::span<const uint8_t> file, const std::string& name, LoadedScore& out);

// Clock units (1984500 a second) one play of a block lasts, rounded up.
uint64_t block_units(const MixBlock& b);

}  // namespace korvel
