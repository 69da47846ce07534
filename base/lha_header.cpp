// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/lha_header.h"

#include <vector>

#include "base/byte_reader.h"
#include "base/lha_decoder.h"

namespace korvel {

namespace {

// Offsets every level shares: the method, the two sizes, the level.
constexpr size_t kMethodAt = 2;
constexpr size_t kPackedSizeAt = 7;
constexpr size_t kOriginalSizeAt = 11;
constexpr size_t kLevelAt = 20;
// Levels 0 and 1: the file name's length, then the name and the CRC-16.
constexpr size_t kNameLengthAt = 21;
// Levels 2 and 3.
constexpr size_t kCrcAt = 21;
constexpr size_t kLevel2ExtensionAt = 24;   // size of the first extension
constexpr size_t kLevel2HeaderSize = 26;
constexpr size_t kLevel3HeaderSizeAt = 24;
constexpr size_t kLevel3ExtensionAt = 28;
constexpr size_t kLevel3HeaderSize = 32;
// Extension type 0 carries the CRC-16 of the whole header, itself counted
// as zero.
constexpr uint8_t kHeaderCrcExtension = 0;

uint32_t le(std::span<const uint8_t> b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + size_t(i)];
    return v;
}

void read_common(std::span<const uint8_t> h, LhaMemberHeader& out)
{
    out.method.assign(reinterpret_cast<const char*>(h.data() + kMethodAt), 5);
    out.packed_size = le(h, kPackedSizeAt, 4);
    out.original_size = le(h, kOriginalSizeAt, 4);
    out.level = h[kLevelAt];
}

// Levels 0 and 1: a header of up to 257 bytes with a byte checksum. Level
// 1's extensions follow it and count in the packed size.
std::optional<LhaMemberHeader> read_level_0_or_1(std::span<const uint8_t> a, size_t at)
{
    ByteReader r(a, at);
    uint8_t size = 0;
    uint8_t checksum = 0;
    std::span<const uint8_t> rest;
    if (!r.u8(size) || size == 0 || !r.u8(checksum) || !r.take(size, rest))
        return std::nullopt;
    unsigned sum = 0;
    for (uint8_t b : rest)
        sum += b;
    if ((sum & 0xFF) != checksum)
        return std::nullopt;
    const std::span<const uint8_t> h = a.subspan(at, size_t(size) + 2);
    if (h.size() <= kNameLengthAt)
        return std::nullopt;
    LhaMemberHeader out;
    read_common(h, out);
    const size_t name_end = kNameLengthAt + 1 + h[kNameLengthAt];
    // Level 1 adds the system byte and the first extension's size.
    if (name_end + 2 + (out.level == 1 ? 3 : 0) > h.size())
        return std::nullopt;
    out.crc = static_cast<uint16_t>(le(h, name_end, 2));
    size_t data_at = r.position();
    if (out.level == 1) {
        uint32_t next = le(h, h.size() - 2, 2);
        while (next != 0) {
            std::span<const uint8_t> ext;
            ByteReader e(a, data_at);
            if (next < 3 || next > out.packed_size || !e.take(next, ext))
                return std::nullopt;
            out.packed_size -= next;
            data_at = e.position();
            next = le(ext, ext.size() - 2, 2);
        }
    }
    out.data_at = data_at;
    return out;
}

// Levels 2 and 3: the whole header's size up front, then extensions
// inside it, each ending with the next one's size (2 or 4 bytes).
std::optional<LhaMemberHeader> read_level_2_or_3(std::span<const uint8_t> a, size_t at, int level)
{
    const int size_bytes = level == 2 ? 2 : 4;
    const size_t fixed = level == 2 ? kLevel2HeaderSize : kLevel3HeaderSize;
    ByteReader r(a, at);
    uint32_t total = 0;
    if (level == 2) {
        uint16_t t = 0;
        if (!r.u16le(t))
            return std::nullopt;
        total = t;
    } else {
        uint16_t word = 0;
        ByteReader s(a, at + kLevel3HeaderSizeAt);
        if (!r.u16le(word) || word != 4 || !s.u32le(total))
            return std::nullopt;
    }
    std::span<const uint8_t> h;
    if (total < fixed || !ByteReader(a, at).take(total, h))
        return std::nullopt;
    LhaMemberHeader out;
    read_common(h, out);
    out.crc = static_cast<uint16_t>(le(h, kCrcAt, 2));
    size_t pos = fixed;
    uint32_t next = le(h, level == 2 ? kLevel2ExtensionAt : kLevel3ExtensionAt, size_bytes);
    std::optional<size_t> crc_at;
    while (next != 0) {
        if (next < uint32_t(1 + size_bytes) || next > h.size() - pos)
            return std::nullopt;
        if (h[pos] == kHeaderCrcExtension && next >= uint32_t(3 + size_bytes))
            crc_at = pos + 1;
        const size_t end = pos + next;
        next = le(h, end - size_t(size_bytes), size_bytes);
        pos = end;
    }
    if (crc_at) {
        std::vector<uint8_t> copy(h.begin(), h.end());
        const uint16_t stored = static_cast<uint16_t>(le(h, *crc_at, 2));
        copy[*crc_at] = copy[*crc_at + 1] = 0;
        if (lha_crc16(copy) != stored)
            return std::nullopt;
    }
    out.data_at = at + total;
    return out;
}

}  // namespace

std::optional<LhaMemberHeader> read_lha_header(std::span<const uint8_t> archive, size_t at)
{
    if (at >= archive.size() || archive.size() - at <= kLevelAt)
        return std::nullopt;
    const uint8_t level = archive[at + kLevelAt];
    std::optional<LhaMemberHeader> h;
    if (level <= 1)
        h = read_level_0_or_1(archive, at);
    else if (level <= 3)
        h = read_level_2_or_3(archive, at, level);
    if (h && (h->method[0] != '-' || h->method[4] != '-'))
        return std::nullopt;
    return h;
}

std::optional<LhaMemberHeader> first_lha_file(std::span<const uint8_t> archive)
{
    size_t at = 0;
    while (std::optional<LhaMemberHeader> h = read_lha_header(archive, at)) {
        if (h->method != "-lhd-")
            return h;
        if (h->packed_size > archive.size() - h->data_at)
            return std::nullopt;
        at = h->data_at + static_cast<size_t>(h->packed_size);
    }
    return std::nullopt;
}

}  // namespace korvel
