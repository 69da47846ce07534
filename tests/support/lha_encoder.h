// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small LHA packer for the tests: greedy LZ77 matching and one static
// Huffman code set per block, for -lh4- to -lh7-, with member headers of
// level 0 to 3. Plain rather than good: its output is for checking
// unpackers, including the odd corners of the format (one-symbol codes,
// long code lengths, many small blocks), which the options reach.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "base/lha_decoder.h"

namespace korvel::test {

using LhaBytes = std::vector<uint8_t>;

// A literal (length 0) or a match of 3 to 256 bytes from `distance` back.
struct LhaToken {
    uint16_t length = 0;
    uint8_t literal = 0;
    uint32_t distance = 0;
};

// Bits, most significant first.
class LhaBitWriter {
public:
    void put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            acc_ = static_cast<uint8_t>(acc_ << 1 | ((value >> i) & 1));
            if (++filled_ == 8) {
                bytes_.push_back(acc_);
                acc_ = 0;
                filled_ = 0;
            }
        }
    }
    // The bytes, the last one padded with zero bits.
    LhaBytes finish()
    {
        if (filled_)
            put(0, 8 - filled_);
        return bytes_;
    }

private:
    LhaBytes bytes_;
    uint8_t acc_ = 0;
    int filled_ = 0;
};

struct LhaWindowShape {
    int position_codes;
    int position_bits;
    size_t window;
};

inline LhaWindowShape lha_shape(LhaMethod m)
{
    switch (m) {
    case LhaMethod::Lh4: return {14, 4, 4096};
    case LhaMethod::Lh6: return {16, 5, 32768};
    case LhaMethod::Lh7: return {17, 5, 65536};
    default: return {14, 4, 8192};
    }
}

inline const char* lha_method_text(LhaMethod m)
{
    switch (m) {
    case LhaMethod::Stored: return "-lh0-";
    case LhaMethod::Lh4: return "-lh4-";
    case LhaMethod::Lh6: return "-lh6-";
    case LhaMethod::Lh7: return "-lh7-";
    default: return "-lh5-";
    }
}

// Greedy LZ77 over `data`: the longest match of the last `chain` places
// with the same three bytes, within `window` bytes back.
inline std::vector<LhaToken> lha_tokens(const LhaBytes& data, size_t window, int chain = 64)
{
    std::vector<LhaToken> out;
    std::vector<int64_t> head(1 << 16, -1), prev(data.size(), -1);
    auto hash = [&](size_t i) { return (data[i] * 506832829u ^ data[i + 1] * 7919u ^ data[i + 2]) & 0xFFFF; };
    auto insert = [&](size_t i) {
        if (i + 2 < data.size()) {
            prev[i] = head[hash(i)];
            head[hash(i)] = int64_t(i);
        }
    };
    size_t i = 0;
    while (i < data.size()) {
        size_t best = 0, best_at = 0;
        if (i + 2 < data.size()) {
            int64_t at = head[hash(i)];
            for (int k = 0; k < chain && at >= 0 && i - size_t(at) <= window; ++k, at = prev[size_t(at)]) {
                size_t len = 0;
                while (len < 256 && i + len < data.size() && data[size_t(at) + len] == data[i + len])
                    ++len;
                if (len > best) {
                    best = len;
                    best_at = size_t(at);
                }
            }
        }
        if (best >= 3) {
            out.push_back({uint16_t(best), 0, uint32_t(i - best_at)});
            for (size_t k = 0; k < best; ++k)
                insert(i + k);
            i += best;
        } else {
            out.push_back({0, data[i], 0});
            insert(i);
            ++i;
        }
    }
    return out;
}

// Huffman code lengths of `freq` of at most `limit` bits (frequencies
// halved until they fit). Unused symbols get 0.
inline std::vector<uint8_t> lha_code_lengths(std::vector<uint64_t> freq, int limit = 16)
{
    const size_t n = freq.size();
    for (;;) {
        std::vector<uint8_t> len(n, 0);
        using Node = std::pair<uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<>> q;
        std::vector<int> parent;
        for (size_t s = 0; s < n; ++s)
            if (freq[s]) {
                q.push({freq[s], int(parent.size())});
                parent.push_back(-1);
            }
        if (parent.size() < 2)
            return len;   // the one-symbol form needs no lengths
        std::vector<int> leaf_of(parent.size());
        while (q.size() > 1) {
            const Node a = q.top();
            q.pop();
            const Node b = q.top();
            q.pop();
            const int node = int(parent.size());
            parent.push_back(-1);
            parent[size_t(a.second)] = node;
            parent[size_t(b.second)] = node;
            q.push({a.first + b.first, node});
        }
        int deepest = 0;
        int leaf = 0;
        for (size_t s = 0; s < n; ++s)
            if (freq[s]) {
                int d = 0;
                for (int p = leaf++; parent[size_t(p)] >= 0; p = parent[size_t(p)])
                    ++d;
                len[s] = uint8_t(d);
                deepest = std::max(deepest, d);
            }
        if (deepest <= limit)
            return len;
        for (uint64_t& f : freq)
            if (f)
                f = (f + 1) / 2;
    }
}

// Canonical codes of `len`: shorter first, symbol order within a length.
inline std::vector<uint32_t> lha_canonical(const std::vector<uint8_t>& len)
{
    std::vector<uint32_t> code(len.size(), 0);
    uint32_t next = 0;
    for (int l = 1; l <= 16; ++l) {
        for (size_t s = 0; s < len.size(); ++s)
            if (len[s] == l)
                code[s] = next++;
        next <<= 1;
    }
    return code;
}

// The position code of a distance and its extra bits.
inline int lha_position_code(uint32_t distance)
{
    const uint32_t d = distance - 1;
    int p = 0;
    while ((d >> p) != 0)
        ++p;
    return p;
}

struct LhaEncodeOptions {
    size_t block_tokens = 65535;   // tokens per block (0: one block of 65536)
};

class LhaStreamEncoder {
public:
    explicit LhaStreamEncoder(LhaMethod m) : shape_(lha_shape(m)) {}

    // Writes one block of `tokens` (block size 0 for 65536 of them).
    void block(const std::vector<LhaToken>& tokens)
    {
        std::vector<uint64_t> cf(510, 0), pf(size_t(shape_.position_codes), 0);
        for (const LhaToken& t : tokens) {
            if (t.length == 0) {
                ++cf[t.literal];
            } else {
                ++cf[size_t(t.length) + 253];
                ++pf[size_t(lha_position_code(t.distance))];
            }
        }
        const std::vector<uint8_t> cl = lha_code_lengths(cf);
        const std::vector<uint8_t> pl = lha_code_lengths(pf);
        out_.put(uint32_t(tokens.size() & 0xFFFF), 16);
        write_main_lengths(cf, cl);
        write_small(pf, pl, shape_.position_bits, -1);
        const std::vector<uint32_t> cc = lha_canonical(cl), pc = lha_canonical(pl);
        for (const LhaToken& t : tokens) {
            const size_t c = t.length == 0 ? t.literal : size_t(t.length) + 253;
            out_.put(cc[c], cl[c]);
            if (t.length) {
                const int p = lha_position_code(t.distance);
                out_.put(pc[size_t(p)], pl[size_t(p)]);
                if (p > 1)
                    out_.put((t.distance - 1) - (1u << (p - 1)), p - 1);
            }
        }
    }
    LhaBytes finish() { return out_.finish(); }
    LhaBitWriter& bits() { return out_; }

    // A code-length or position table: a count and lengths, or the one
    // symbol in use.
    void write_small(const std::vector<uint64_t>& freq, const std::vector<uint8_t>& len, int count_bits,
                     int zeros_after)
    {
        int used = 0, only = 0, n = 0;
        for (size_t s = 0; s < freq.size(); ++s)
            if (freq[s]) {
                ++used;
                only = int(s);
                n = int(s) + 1;
            }
        if (used < 2) {
            out_.put(0, count_bits);
            out_.put(uint32_t(only), count_bits);
            return;
        }
        out_.put(uint32_t(n), count_bits);
        for (int i = 0; i < n;) {
            put_length(len[size_t(i)]);
            ++i;
            if (i == zeros_after) {
                int z = 0;
                while (z < 3 && i + z < n && len[size_t(i + z)] == 0)
                    ++z;
                out_.put(uint32_t(z), 2);
                i += z;
            }
        }
    }
    void put_length(int l)
    {
        if (l < 7) {
            out_.put(uint32_t(l), 3);
            return;
        }
        out_.put(7, 3);
        for (int k = 7; k < l; ++k)
            out_.put(1, 1);
        out_.put(0, 1);
    }

private:
    // The literal/length code's lengths, coded by a code of their own with
    // runs of unused symbols.
    void write_main_lengths(const std::vector<uint64_t>& cf, const std::vector<uint8_t>& cl)
    {
        int used = 0, only = 0, n = 0;
        for (size_t s = 0; s < cf.size(); ++s)
            if (cf[s]) {
                ++used;
                only = int(s);
                n = int(s) + 1;
            }
        if (used < 2) {
            out_.put(0, 5);   // a one-symbol code-length code, never read
            out_.put(0, 5);
            out_.put(0, 9);
            out_.put(uint32_t(only), 9);
            return;
        }
        // Symbols of the code-length code: 0 one unused, 1 3-18 unused (4
        // bits), 2 20-531 unused (9 bits), 3 + k length k + 1.
        struct Item {
            int symbol;
            uint32_t extra;
            int extra_bits;
        };
        std::vector<Item> items;
        for (int i = 0; i < n;) {
            if (cl[size_t(i)]) {
                items.push_back({cl[size_t(i)] + 2, 0, 0});
                ++i;
                continue;
            }
            int run = 0;
            while (i + run < n && cl[size_t(i + run)] == 0)
                ++run;
            i += run;
            while (run > 0) {
                if (run >= 20) {
                    const int r = std::min(run, 531);
                    items.push_back({2, uint32_t(r - 20), 9});
                    run -= r;
                } else if (run >= 3 && run != 19) {
                    const int r = std::min(run, 18);
                    items.push_back({1, uint32_t(r - 3), 4});
                    run -= r;
                } else {
                    items.push_back({0, 0, 0});
                    --run;
                }
            }
        }
        std::vector<uint64_t> tf(19, 0);
        for (const Item& it : items)
            ++tf[size_t(it.symbol)];
        const std::vector<uint8_t> tl = lha_code_lengths(tf);
        write_small(tf, tl, 5, 3);
        out_.put(uint32_t(n), 9);
        const std::vector<uint32_t> tc = lha_canonical(tl);
        for (const Item& it : items) {
            out_.put(tc[size_t(it.symbol)], tl[size_t(it.symbol)]);
            out_.put(it.extra, it.extra_bits);
        }
    }

    LhaWindowShape shape_;
    LhaBitWriter out_;
};

// The packed data of `tokens`, `block_tokens` to a block.
inline LhaBytes lha_pack_tokens(LhaMethod m, const std::vector<LhaToken>& tokens, size_t block_tokens = 65535)
{
    LhaStreamEncoder e(m);
    for (size_t at = 0; at < tokens.size(); at += block_tokens) {
        const size_t end = std::min(tokens.size(), at + block_tokens);
        e.block(std::vector<LhaToken>(tokens.begin() + std::ptrdiff_t(at), tokens.begin() + std::ptrdiff_t(end)));
    }
    return e.finish();
}

inline LhaBytes lha_pack(LhaMethod m, const LhaBytes& data, size_t block_tokens = 65535)
{
    if (m == LhaMethod::Stored)
        return data;
    return lha_pack_tokens(m, lha_tokens(data, lha_shape(m).window), block_tokens);
}

// An archive of one member holding `packed`, which unpacks to
// `original_size` bytes of CRC-16 `crc`, with a header of `level` (0 to 3),
// and an end mark.
inline LhaBytes lha_archive(const std::string& method, const LhaBytes& packed, uint32_t original_size, uint16_t crc,
                            int level, const std::string& name = "tune.ym")
{
    LhaBytes h;
    auto le = [](LhaBytes& b, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto text = [](LhaBytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); };
    if (level <= 1) {
        h = {0, 0};
        text(h, method);
        le(h, packed.size() + (level == 1 ? 0 : 0), 4);
        le(h, original_size, 4);
        le(h, 0x50210000, 4);
        h.push_back(0x20);
        h.push_back(uint8_t(level));
        h.push_back(uint8_t(name.size()));
        text(h, name);
        le(h, crc, 2);
        if (level == 1) {
            h.push_back('U');
            le(h, 0, 2);
        }
        h[0] = uint8_t(h.size() - 2);
        unsigned sum = 0;
        for (size_t i = 2; i < h.size(); ++i)
            sum += h[i];
        h[1] = uint8_t(sum);
    } else {
        const int sb = level == 2 ? 2 : 4;
        le(h, level == 2 ? 0 : 4, 2);
        text(h, method);
        le(h, packed.size(), 4);
        le(h, original_size, 4);
        le(h, 1600000000, 4);
        h.push_back(0x20);
        h.push_back(uint8_t(level));
        le(h, crc, 2);
        h.push_back('U');
        if (level == 3)
            le(h, 0, 4);   // the header's size, below
        // Extensions: the header's CRC, the file name.
        le(h, 1 + 2 + sb, sb);
        const size_t crc_at = h.size() + 1;
        h.push_back(0x00);
        le(h, 0, 2);
        le(h, 1 + name.size() + sb, sb);
        h.push_back(0x01);
        text(h, name);
        le(h, 0, sb);
        if (level == 2) {
            h[0] = uint8_t(h.size());
            h[1] = uint8_t(h.size() >> 8);
        } else {
            for (int i = 0; i < 4; ++i)
                h[24 + size_t(i)] = uint8_t(h.size() >> (8 * i));
        }
        const uint16_t hc = lha_crc16(h);
        h[crc_at] = uint8_t(hc);
        h[crc_at + 1] = uint8_t(hc >> 8);
    }
    h.insert(h.end(), packed.begin(), packed.end());
    h.push_back(0);
    return h;
}

// `data` packed by method `m` into an archive of one member.
inline LhaBytes lha_archive_of(LhaMethod m, const LhaBytes& data, int level = 0, size_t block_tokens = 65535)
{
    return lha_archive(lha_method_text(m), lha_pack(m, data, block_tokens), uint32_t(data.size()), lha_crc16(data),
                       level);
}

}  // namespace korvel::test
