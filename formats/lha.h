// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LHA archives unpacked in memory: the first file, proven by the length and
// CRC-16 its header gives (the headers and the methods are base/lha_*).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/lha_decoder.h"

namespace korvel {

// True when `data` begins with an LHA member header ("-lh5-" and the like
// at offset 2).
bool looks_like_lha(std::span<const uint8_t> data);

// The most an archive member may unpack to: hours of music in any YM
// layout. A few hundred bytes of LHA can claim gigabytes; such a member is
// refused before it is unpacked.
inline constexpr size_t kMaxUnpackedBytes = size_t{8} << 20;

struct UnpackedFile {
    std::vector<uint8_t> data;
    std::string method;   // such as "-lh5-"
    int header_level = 0;
    // The member header was damaged and rebuilt (see unpack_lha).
    bool recovered_header = false;
};

// The first file of the archive, whole. Throws Refused naming `file` when
// the archive cannot be read, or when the unpacked length or CRC-16 differs
// from what the member header says, or when it is larger than
// kMaxUnpackedBytes.
//
// A level-0 or level-1 header that fails (it does not parse, its checksum is
// wrong, or the member does not prove itself) is rebuilt from its name
// length, the bytes that follow it and a new checksum; the rebuilt header is
// used only when the member then unpacks to the length and CRC-16 its header
// gives, and the result says so (recovered_header). Otherwise the archive's
// first complaint is thrown.
UnpackedFile unpack_lha(std::span<const uint8_t> archive, const std::string& file);

}  // namespace korvel
