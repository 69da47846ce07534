// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ay/ay_file.h"

#include <cstring>

#include "base/byte_reader.h"

namespace korvel::ay {

namespace {

// The last header field read is the song list pointer at 18, which ends at byte 20.
constexpr size_t kHeaderSize = 20;
constexpr size_t kSongEntrySize = 4;
// Four channel bytes, length and fade words, two register bytes and two pointers: 4 + 4 + 2 + 4 =
// 14.
constexpr size_t kSongDataSize = 14;
constexpr size_t kPointsSize = 6;
constexpr size_t kBlockEntrySize = 6;

// Fills the digits from the right, so 0x80 gives $0080. Bits above the low 16 are ignored.
std::string hex4(unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "$0000";
    for (int i = 0; i < 4; ++i)
        s[4 - i] = digits[(v >> (4 * i)) & 15];
    return s;
}

// Thrown by `fail` and turned into the `problem` text by `parse_ay`; it does not leave this file.
struct Refusal {
    std::string problem;
};

[[noreturn]] void fail(std::string problem) { throw Refusal{std::move(problem)}; }

// Unwraps a value the file cannot be played without, or refuses the whole file with `what` as the
// reason.
template <class T>
T need(std::optional<T> v, const std::string& what)
{
    if (!v)
        fail(what);
    return *v;
}

// A song's name; one pointing outside the file reads as none.
std::string song_name(const AyBytes& in, size_t entry, int index, std::vector<std::string>& warnings)
{
    const auto at = in.pointer(entry);
    const auto name = at ? in.text(*at) : std::nullopt;
    // A bad name costs only a warning and the song is kept. A pointer to a zero byte is a valid
    // empty name and gives no warning.
    if (!name) {
        warnings.push_back("song " + std::to_string(index + 1) + ": its name lies outside the file");
        return {};
    }
    return *name;
}

// Reads entries of address, length and data pointer until an address of 0, which ends the list; a
// block can therefore not be loaded at address 0. A list without that end mark runs off the file
// and is refused.
std::vector<AyBlock> read_blocks(const AyBytes& in, size_t at, const std::string& song,
                                 std::vector<std::string>& warnings)
{
    std::vector<AyBlock> blocks;
    for (int n = 1;; ++n, at += kBlockEntrySize) {
        const std::string block = song + ", block " + std::to_string(n);
        const uint16_t address = need(in.u16(at), song + ": the list of memory blocks runs past the end of the file");
        if (address == 0)
            break;
        const uint16_t length = need(in.u16(at + 2), song + ": the list of memory blocks runs past the end of the file");
        const auto offset = in.pointer(at + 4);
        if (!offset)
            fail(block + " (for " + hex4(address) + ") starts outside the file");
        AyBlock b;
        b.address = address;
        b.file_offset = static_cast<uint32_t>(*offset);
        b.length = length;
        // Cuts the block at the top of the 64K address space: 0x5000 bytes at 0xC000 become
        // 0x4000. This comes before the file check so that the warning there counts only bytes
        // that would have been loaded.
        if (address + b.length > 0x10000u)
            b.length = 0x10000u - address;
        // In a file of 1000 bytes, a 300-byte block at offset 900 keeps 100 bytes and the warning
        // reports 200. `pointer` only returns offsets inside the file, so `held` is at least 1 and
        // the subtraction cannot wrap.
        if (b.file_offset + b.length > in.size()) {
            const uint32_t held = static_cast<uint32_t>(in.size()) - b.file_offset;
            warnings.push_back(block + " (for " + hex4(address) + ") runs " + std::to_string(b.length - held) +
                               " bytes past the end of the file; the bytes there are loaded");
            b.length = held;
        }
        blocks.push_back(b);
    }
    return blocks;
}

// Works down from the header to the song list, each song's data and its blocks. Each fixed-size
// part is checked with `has` before its fields are read, which is what allows the plain
// dereferences. Damage that would stop a song from playing refuses the file; lesser faults become
// warnings.
AyFile parse(std::span<const uint8_t> bytes)
{
    const AyBytes in(bytes);
    if (!in.has(0, kHeaderSize) || !looks_like_ay(bytes))
        fail("not an AY file (no \"ZXAY\" header)");
    if (std::memcmp(bytes.data() + 4, "EMUL", 4) != 0)
        fail("an AY file of type \"" + std::string(bytes.begin() + 4, bytes.begin() + 8) +
             "\"; only Z80 programs (\"EMUL\") are played");

    AyFile file;
    file.file_version = *in.u8(8);
    file.player_version = *in.u8(9);
    // An unreadable author or misc text becomes empty without a warning, unlike a song name.
    auto header_text = [&](size_t at) {
        const auto p = in.pointer(at);
        const auto t = p ? in.text(*p) : std::nullopt;
        return t ? *t : std::string();
    };
    file.author = header_text(12);
    file.misc = header_text(14);
    // The byte holds the count less one: 0 means one song, 255 means 256.
    const int song_count = *in.u8(16) + 1;
    file.first_song = *in.u8(17);
    // `first_song` counts from 0, so with 3 songs a value of 3 is already out of range. The
    // message adds 1 and speaks of song 4.
    if (file.first_song >= song_count) {
        file.warnings.push_back("the first song " + std::to_string(file.first_song + 1) + " is not among the " +
                                std::to_string(song_count) + " songs; playing from song 1");
        file.first_song = 0;
    }
    const size_t table = need(in.pointer(18), "the song list lies outside the file");
    if (!in.has(table, kSongEntrySize * song_count))
        fail("the list of " + std::to_string(song_count) + " songs runs past the end of the file");

    for (int s = 0; s < song_count; ++s) {
        const size_t entry = table + kSongEntrySize * s;
        const std::string label = "song " + std::to_string(s + 1);
        AySong song;
        song.name = song_name(in, entry, s, file.warnings);
        const size_t data = need(in.pointer(entry + 2), label + ": its data lies outside the file");
        if (!in.has(data, kSongDataSize))
            fail(label + ": its data runs past the end of the file");
        for (int c = 0; c < 4; ++c)
            song.channel_map[c] = *in.u8(data + c);
        song.length_frames = *in.u16(data + 4);
        song.fade_frames = *in.u16(data + 6);
        song.hi_reg = *in.u8(data + 8);
        song.lo_reg = *in.u8(data + 9);
        const size_t points = need(in.pointer(data + 10), label + ": its start addresses lie outside the file");
        if (!in.has(points, kPointsSize))
            fail(label + ": its start addresses run past the end of the file");
        song.stack = *in.u16(points);
        song.init = *in.u16(points + 2);
        song.interrupt = *in.u16(points + 4);
        const size_t list = need(in.pointer(data + 12), label + ": its memory blocks lie outside the file");
        song.blocks = read_blocks(in, list, label, file.warnings);
        // A list that starts with its end mark parses without error but leaves nothing to run.
        if (song.blocks.empty())
            fail(label + ": no memory blocks to load");
        file.songs.push_back(std::move(song));
    }
    // The blocks refer to their data by offset from the start of the file, so the result keeps its
    // own copy of the bytes.
    file.bytes.assign(bytes.begin(), bytes.end());
    return file;
}

}  // namespace

std::optional<uint8_t> AyBytes::u8(size_t at) const
{
    ByteReader in(bytes_, at);
    uint8_t v = 0;
    if (!in.u8(v))
        return std::nullopt;
    return v;
}

// Words in the file are big-endian, including the Z80 addresses.
std::optional<uint16_t> AyBytes::u16(size_t at) const
{
    ByteReader in(bytes_, at);
    uint16_t v = 0;
    if (!in.u16be(v))
        return std::nullopt;
    return v;
}

// A pointer is a signed 16-bit distance from its own position: 0x0002 at 18 leads to 20, 0xFFFE at
// 100 to 98. The sum is done in 64 signed bits so that a target before the start shows as
// negative. A target equal to the file size is refused too.
std::optional<size_t> AyBytes::pointer(size_t at) const
{
    const auto raw = u16(at);
    if (!raw)
        return std::nullopt;
    const int64_t target = static_cast<int64_t>(at) + static_cast<int16_t>(*raw);
    if (target < 0 || static_cast<uint64_t>(target) >= bytes_.size())
        return std::nullopt;
    return static_cast<size_t>(target);
}

// Stops at a zero byte, at `max` characters or at the end of the file, so an unterminated text is
// returned as far as it goes. Only a start with nothing left to read gives nullopt.
std::optional<std::string> AyBytes::text(size_t at, size_t max) const
{
    ByteReader in(bytes_, at);
    if (in.left() == 0)
        return std::nullopt;
    std::string s;
    uint8_t c = 0;
    while (s.size() < max && in.u8(c) && c != 0)
        s.push_back(static_cast<char>(c));
    return s;
}

// Leaves the type in bytes 4 to 7 unchecked, though it requires them to be present; `parse` can
// then name an unsupported type in its refusal.
bool looks_like_ay(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "ZXAY", 4) == 0;
}

// `problem` is written only when the file is refused. Warnings about a file that was accepted are
// in its `warnings`.
std::optional<AyFile> parse_ay(std::span<const uint8_t> bytes, std::string& problem)
{
    try {
        return parse(bytes);
    } catch (const Refusal& r) {
        problem = r.problem;
        return std::nullopt;
    }
}

}  // namespace korvel::ay
