// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small AY files built in the tests: songs of hand-assembled Z80 code.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

struct TestAySong {
    std::string name = "song";
    uint16_t length = 0, fade = 0;
    uint8_t hi = 0, lo = 0;
    uint16_t stack = 0xF000, init = 0x8000, interrupt = 0;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> blocks;
};

struct TestAyFile {
    std::string author = "someone";
    std::string misc = "built by a test";
    uint8_t file_version = 0, player_version = 3;
    int first_song = 0;
    std::vector<TestAySong> songs;
};

inline std::vector<uint8_t> build_ay(const TestAyFile& f)
{
    std::vector<uint8_t> out(20, 0);
    auto put16 = [&](size_t at, unsigned v) {
        out[at] = static_cast<uint8_t>(v >> 8);
        out[at + 1] = static_cast<uint8_t>(v);
    };
    auto point = [&](size_t at, size_t target) { put16(at, static_cast<unsigned>(target - at) & 0xFFFF); };
    auto grow = [&](size_t n) {
        const size_t at = out.size();
        out.resize(at + n, 0);
        return at;
    };
    auto text = [&](const std::string& s) {
        const size_t at = grow(s.size() + 1);
        std::copy(s.begin(), s.end(), out.begin() + static_cast<long>(at));
        return at;
    };
    const char magic[] = "ZXAYEMUL";
    std::copy(magic, magic + 8, out.begin());
    out[8] = f.file_version;
    out[9] = f.player_version;
    out[16] = static_cast<uint8_t>(f.songs.size() - 1);
    out[17] = static_cast<uint8_t>(f.first_song);
    const size_t table = grow(4 * f.songs.size());
    point(18, table);
    point(12, text(f.author));
    point(14, text(f.misc));
    for (size_t s = 0; s < f.songs.size(); ++s) {
        const TestAySong& song = f.songs[s];
        const size_t entry = table + 4 * s;
        point(entry, text(song.name));
        const size_t data = grow(14);
        point(entry + 2, data);
        for (int c = 0; c < 4; ++c)
            out[data + c] = static_cast<uint8_t>(c);
        put16(data + 4, song.length);
        put16(data + 6, song.fade);
        out[data + 8] = song.hi;
        out[data + 9] = song.lo;
        const size_t points = grow(6);
        point(data + 10, points);
        put16(points, song.stack);
        put16(points + 2, song.init);
        put16(points + 4, song.interrupt);
        const size_t list = grow(6 * song.blocks.size() + 2);
        point(data + 12, list);
        for (size_t b = 0; b < song.blocks.size(); ++b) {
            const auto& [address, bytes] = song.blocks[b];
            const size_t at = grow(bytes.size());
            std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(at));
            put16(list + 6 * b, address);
            put16(list + 6 * b + 2, static_cast<unsigned>(bytes.size()));
            point(list + 6 * b + 4, at);
        }
    }
    return out;
}

// Hand-assembled pieces.
namespace z80 {
// LD BC,$FFFD; LD A,reg; OUT (C),A; LD B,$BF; LD A,value; OUT (C),A
inline std::vector<uint8_t> write_chip(uint8_t reg, uint8_t value)
{
    return {0x01, 0xFD, 0xFF, 0x3E, reg, 0xED, 0x79, 0x06, 0xBF, 0x3E, value, 0xED, 0x79};
}
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline const std::vector<uint8_t> ret = {0xC9};
inline const std::vector<uint8_t> loop_here = {0x18, 0xFE};   // JR $
inline const std::vector<uint8_t> di_halt = {0xF3, 0x76};
}  // namespace z80

}  // namespace korvel::test
