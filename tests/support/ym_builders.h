// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small YM files of every layout, built in memory for the tests, and the
// files they are written to.

#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "formats/lha.h"
#include "tests/support/temp_dir.h"

namespace korvel::test {

using Bytes = std::vector<uint8_t>;

// Register values by frame: m.at(f, r).
struct Matrix {
    int frames = 0;
    int regs = 16;
    Bytes v;
    Matrix(int f, int r) : frames(f), regs(r), v(size_t(f) * size_t(r)) {}
    uint8_t& at(int f, int r) { return v[size_t(f) * size_t(regs) + size_t(r)]; }
    uint8_t at(int f, int r) const { return v[size_t(f) * size_t(regs) + size_t(r)]; }
};

// A tune that changes every register now and then, switches channel A into
// envelope mode for 10 frames in 40 and holds 255 in register 13 in 7
// frames of 8. The LHA fixtures in data/ hold this matrix for 300 frames.
inline Matrix korvel_test_matrix(int frames, int regs = 16)
{
    Matrix m(frames, regs);
    for (int f = 0; f < frames; ++f) {
        const uint8_t row[16] = {uint8_t((f * 7) & 0xFF), uint8_t((f / 50) & 0x0F), uint8_t((f * 3) & 0xFF), 1,
                                 200, 0, uint8_t((f / 10) & 31), 0x38,
                                 uint8_t(f % 40 < 30 ? 15 : 16), uint8_t((f / 20) % 16), 8,
                                 uint8_t((f * 5) & 0xFF), 0, uint8_t(f % 8 ? 255 : 10), 0, 0};
        for (int r = 0; r < regs; ++r)
            m.at(f, r) = row[r];
    }
    return m;
}

inline void append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline void be32(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void be16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

inline Bytes columns(const Matrix& m, bool interleaved = true)
{
    Bytes b;
    if (interleaved) {
        for (int r = 0; r < m.regs; ++r)
            for (int f = 0; f < m.frames; ++f)
                b.push_back(m.at(f, r));
    } else {
        b = m.v;
    }
    return b;
}

inline void names(Bytes& b, const std::string& song, const std::string& author, const std::string& conv)
{
    for (const std::string* s : {&song, &author, &conv}) {
        append(b, *s);
        b.push_back(0);
    }
}

// "YM2!" or "YM3!": the tag and the interleaved columns.
inline Bytes make_ym2(const Matrix& m, const std::string& tag = "YM3!")
{
    Bytes b;
    append(b, tag);
    const Bytes c = columns(m);
    b.insert(b.end(), c.begin(), c.end());
    return b;
}

inline Bytes make_ym3b(const Matrix& m, uint32_t loop)
{
    Bytes b = make_ym2(m, "YM3b");
    le32(b, loop);
    return b;
}

struct HeaderOptions {
    uint32_t loop = 0;
    uint32_t clock = 2005311;
    uint32_t rate = 50;
    bool interleaved = true;
    uint32_t attributes = 0;   // besides bit 0, the interleave bit
    std::vector<Bytes> digidrums;
    Bytes extra;
    std::string song = "Song", author = "Author", converter = "Converter";
    bool end_marker = true;
};

inline Bytes make_ym4(const Matrix& m, const HeaderOptions& o = {})
{
    Bytes b;
    append(b, "YM4!LeOnArD!");
    be32(b, uint32_t(m.frames));
    be32(b, (o.interleaved ? 1 : 0) | o.attributes);
    be32(b, uint32_t(o.digidrums.size()));
    be32(b, o.loop);
    for (const Bytes& d : o.digidrums) {
        be32(b, uint32_t(d.size()));
        b.insert(b.end(), d.begin(), d.end());
    }
    names(b, o.song, o.author, o.converter);
    const Bytes c = columns(m, o.interleaved);
    b.insert(b.end(), c.begin(), c.end());
    if (o.end_marker)
        append(b, "End!");
    return b;
}

inline Bytes make_ym56(const Matrix& m, const HeaderOptions& o = {}, const std::string& tag = "YM5!")
{
    Bytes b;
    append(b, tag);
    append(b, "LeOnArD!");
    be32(b, uint32_t(m.frames));
    be32(b, (o.interleaved ? 1 : 0) | o.attributes);
    be16(b, uint32_t(o.digidrums.size()));
    be32(b, o.clock);
    be16(b, o.rate);
    be32(b, o.loop);
    be16(b, uint32_t(o.extra.size()));
    b.insert(b.end(), o.extra.begin(), o.extra.end());
    for (const Bytes& d : o.digidrums) {
        be32(b, uint32_t(d.size()));
        b.insert(b.end(), d.begin(), d.end());
    }
    names(b, o.song, o.author, o.converter);
    const Bytes c = columns(m, o.interleaved);
    b.insert(b.end(), c.begin(), c.end());
    if (o.end_marker)
        append(b, "End!");
    return b;
}

// A MIX1 sample song: blocks of (start, length, plays, rate) over `samples`,
// stored signed or unsigned (centred on 0x80) as `is_signed` says.
struct MixBlockSpec {
    uint32_t start, length;
    uint16_t plays, rate;
};
inline Bytes make_mix1(const std::vector<int8_t>& samples, const std::vector<MixBlockSpec>& blocks,
                       bool is_signed = true, const std::string& song = "Mix", const std::string& author = "Me")
{
    Bytes b;
    append(b, "MIX1LeOnArD!");
    be32(b, is_signed ? 1 : 0);
    be32(b, uint32_t(samples.size()));
    be32(b, uint32_t(blocks.size()));
    for (const MixBlockSpec& k : blocks) {
        be32(b, k.start);
        be32(b, k.length);
        be16(b, k.plays);
        be16(b, k.rate);
    }
    names(b, song, author, "");
    for (int8_t v : samples)
        b.push_back(is_signed ? uint8_t(v) : uint8_t(uint8_t(v) ^ 0x80));
    return b;
}

// One sample of a tracker song: signed values, stored unsigned; the last
// loop_length samples repeat (YMT2 only; YMT1 loops all of it).
struct TrackerSampleSpec {
    std::vector<int8_t> data;
    uint16_t loop_length = 0;
};
// One voice of one line: note (0xFF none), volume byte, frequency.
struct TrackerCell {
    uint8_t note = 0xFF;
    uint8_t volume = 63;
    uint16_t frequency = 0;
};
struct TrackerSpec {
    std::string tag = "YMT1";
    int voices = 1;
    uint16_t line_rate = 50;
    uint32_t loop = 0;
    uint32_t shift = 0;            // YMT2
    bool interleaved = false;
    std::vector<TrackerSampleSpec> samples;
    std::vector<std::vector<TrackerCell>> lines;   // [line][voice]
};
inline Bytes make_ymt(const TrackerSpec& t)
{
    Bytes b;
    append(b, t.tag + "LeOnArD!");
    be16(b, uint32_t(t.voices));
    be16(b, t.line_rate);
    be32(b, uint32_t(t.lines.size()));
    be32(b, t.loop);
    be16(b, uint32_t(t.samples.size()));
    be32(b, (t.interleaved ? 1u : 0u) | (t.shift << 28));
    names(b, "Tracker", "Me", "");
    for (const TrackerSampleSpec& s : t.samples) {
        be16(b, uint32_t(s.data.size()));
        if (t.tag == "YMT2") {
            be16(b, s.loop_length);
            be16(b, 0);
        }
        for (int8_t v : s.data)
            b.push_back(uint8_t(uint8_t(v) ^ 0x80));
    }
    Bytes rows;
    for (const auto& line : t.lines)
        for (int v = 0; v < t.voices; ++v) {
            const TrackerCell c = v < int(line.size()) ? line[size_t(v)] : TrackerCell{};
            rows.insert(rows.end(), {c.note, c.volume, uint8_t(c.frequency >> 8), uint8_t(c.frequency)});
        }
    if (t.interleaved) {
        const size_t row = size_t(t.voices) * 4, n = t.lines.size();
        Bytes columns(rows.size());
        for (size_t l = 0; l < n; ++l)
            for (size_t c = 0; c < row; ++c)
                columns[c * n + l] = rows[l * row + c];
        rows = columns;
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// `cycles` periods of a square wave of `period` samples at ±level.
inline std::vector<int8_t> square_wave(int period, int cycles, int8_t level = 100)
{
    std::vector<int8_t> s;
    for (int i = 0; i < period * cycles; ++i)
        s.push_back(i % period < period / 2 ? level : int8_t(-level));
    return s;
}

// A stored (-lh0-) LHA archive of one file, with header level 0, 1 or 2.
inline Bytes make_lha_stored(const Bytes& data, int level, const std::string& name = "tune.ym")
{
    const uint16_t crc = lha_crc16(data);
    Bytes h;
    auto u16 = [](Bytes& b, uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    if (level == 0 || level == 1) {
        h.push_back(0);   // header size, below
        h.push_back(0);   // checksum, below
        append(h, "-lh0-");
        le32(h, uint32_t(data.size()));
        le32(h, uint32_t(data.size()));
        le32(h, 0x50210000);
        h.push_back(0x20);
        h.push_back(uint8_t(level));
        h.push_back(uint8_t(name.size()));
        append(h, name);
        u16(h, crc);
        if (level == 1) {
            h.push_back('U');
            u16(h, 0);
        }
        h[0] = uint8_t(h.size() - 2);
        unsigned sum = 0;
        for (size_t i = 2; i < h.size(); ++i)
            sum += h[i];
        h[1] = uint8_t(sum);
    } else {
        u16(h, 0);   // total size, below
        append(h, "-lh0-");
        le32(h, uint32_t(data.size()));
        le32(h, uint32_t(data.size()));
        le32(h, 1600000000);
        h.push_back(0x20);
        h.push_back(2);
        u16(h, crc);
        h.push_back('U');
        u16(h, uint32_t(3 + name.size()));   // file name extension header
        h.push_back(0x01);
        append(h, name);
        u16(h, 0);
        h[0] = uint8_t(h.size());
        h[1] = uint8_t(h.size() >> 8);
    }
    Bytes out = h;
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0);
    return out;
}

inline Bytes read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace korvel::test

namespace korvel::test {

// Whole scores for the window tests. A YM3b of 600 frames looping from
// frame 100, without names:
inline Bytes looping_ym3b() { return make_ym3b(korvel_test_matrix(600, 14), 100); }

// A YM5! of 2400 frames (48 s) looping from frame 240, with names.
inline HeaderOptions intro_names()
{
    HeaderOptions o;
    o.loop = 240;
    o.song = "Intro part 4";
    o.author = "A. Composer";
    o.converter = "Converted by the tests";
    return o;
}
inline Bytes intro_ym5() { return make_ym56(korvel_test_matrix(2400), intro_names()); }

}  // namespace korvel::test
