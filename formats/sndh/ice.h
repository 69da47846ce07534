// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ICE 2.4 packed data ("ICE!"): a 12-byte header (the tag, the packed length
// counting the header, the unpacked length, big-endian), then a bit stream
// read from its end backwards that rebuilds the output from its end: runs
// of literal bytes and strings copied from the output already rebuilt. A
// last bit asks for the picture pass, which turns the last 32000 bytes
// from one bit plane per word back into the screen's interleaved planes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvel::sndh {

// The largest unpacked size accepted: an ST had at most 4 MiB.
inline constexpr uint32_t kMaxIceUnpacked = 4u << 20;

bool is_ice_packed(std::span<const uint8_t> bytes);

// The unpacked bytes, or nothing and `problem` saying why (every length and
// offset is checked against the input and the output before use).
std::optional<std::vector<uint8_t>> ice_unpack(std::span<const uint8_t> bytes, std::string& problem);

}  // namespace korvel::sndh
