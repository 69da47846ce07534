// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The packed data of an LHA archive member, unpacked in one pass that keeps
// the CRC-16 as it writes. Methods: stored (-lh0-, -lz4-) and the sliding
// dictionary with static Huffman blocks, -lh4- to -lh7- (the same code with
// a 4, 8, 32 or 64 KiB window).
//
// Every read of the packed bytes is bounds-checked; a stream that ends
// early, or codes what cannot be (a bad table, a code no table holds), ends
// the unpacking at the last whole literal or match before it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace korvel {

// CRC-16 with the reflected polynomial 0xA001, as LHA stores it.
uint16_t lha_crc16(std::span<const uint8_t> data, uint16_t crc = 0);

enum class LhaMethod { Stored, Lh4, Lh5, Lh6, Lh7 };

// The method of a member header's five-letter name ("-lh5-"), or nothing
// when it is not one of the above.
std::optional<LhaMethod> lha_method_named(std::string_view name);

struct LhaUnpacked {
    // Bytes of the output written; less than its size when the packed data
    // ended early or proved damaged.
    size_t written = 0;
    uint16_t crc = 0;   // CRC-16 of those bytes
};

// Unpacks `packed` into `out`, whose size is the member's original length.
// Stops when `out` is full, whatever packed bytes are left.
LhaUnpacked lha_unpack(LhaMethod method, std::span<const uint8_t> packed, std::span<uint8_t> out);

}  // namespace korvel
