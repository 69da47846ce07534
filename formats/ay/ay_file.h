// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading AY files ("ZXAYEMUL"): a Z80 music program for the ZX Spectrum
// (or the Amstrad CPC), its data as memory blocks, and a list of songs.
//
// Words are big-endian and every pointer is a signed 16-bit offset from
// the pointer's own place in the file. Every offset and length is checked
// through AyBytes before use; a file that does not hold what it points to
// is refused with the problem in words.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/byte_reader.h"

namespace korvel::ay {

// A run of file bytes loaded at a Z80 address.
struct AyBlock {
    uint16_t address = 0;
    uint32_t file_offset = 0;
    uint32_t length = 0;   // what the file holds of it, within the 64 KiB
};

struct AySong {
    std::string name;
    // Which Amiga channel each of A, B, C and the noise goes to (0..3).
    uint8_t channel_map[4] = {0, 1, 2, 3};
    // 1/50 s; 0 when the file does not say.
    uint16_t length_frames = 0;
    uint16_t fade_frames = 0;
    // Every register pair starts as hi:lo.
    uint8_t hi_reg = 0, lo_reg = 0;
    uint16_t stack = 0;
    uint16_t init = 0;        // 0: the first block's address
    uint16_t interrupt = 0;   // 0: the song runs its own interrupt (IM 2)
    std::vector<AyBlock> blocks;
};

struct AyFile {
    std::vector<uint8_t> bytes;   // the whole file; the blocks point into it
    uint8_t file_version = 0;
    uint8_t player_version = 0;
    std::string author;
    std::string misc;
    int first_song = 0;   // index into songs
    std::vector<AySong> songs;
    // What was mended to read it (a block cut at the end of the file).
    std::vector<std::string> warnings;
};

// Whether `bytes` start like an AY file of any type ("ZXAY").
bool looks_like_ay(std::span<const uint8_t> bytes);

// Reads an AY file; on refusal returns nothing and puts the problem, in
// words without the file's name, into `problem`.
std::optional<AyFile> parse_ay(std::span<const uint8_t> bytes, std::string& problem);

// The bounds-checked reader every field of an AY file goes through: the
// program's byte reader, at an offset, with the format's relative pointers.
class AyBytes {
public:
    explicit AyBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t size() const { return bytes_.size(); }
    bool has(size_t at, size_t count) const { return ByteReader(bytes_, at).left() >= count && at <= bytes_.size(); }
    std::optional<uint8_t> u8(size_t at) const;
    std::optional<uint16_t> u16(size_t at) const;
    // The offset a relative pointer at `at` points to, if inside the file.
    std::optional<size_t> pointer(size_t at) const;
    // A zero-terminated text at `at`: up to the zero, at most `max` bytes.
    std::optional<std::string> text(size_t at, size_t max = 255) const;

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace korvel::ay
