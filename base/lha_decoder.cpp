// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/lha_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace korvel {

namespace {

// Eight tables, so that the CRC takes eight bytes a step: kCrc[k][b] is the
// CRC of byte b followed by k zero bytes.
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;

constexpr CrcTables make_crc_tables()
{
    CrcTables t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        t[0][i] = static_cast<uint16_t>(c);
    }
    for (size_t k = 1; k < 8; ++k)
        for (size_t i = 0; i < 256; ++i)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}
constexpr CrcTables kCrc = make_crc_tables();

uint16_t crc16(const uint8_t* p, size_t n, uint16_t crc)
{
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if constexpr (std::endian::native == std::endian::big)
            w = __builtin_bswap64(w);
        w ^= crc;
        crc = static_cast<uint16_t>(kCrc[7][w & 0xFF] ^ kCrc[6][(w >> 8) & 0xFF] ^ kCrc[5][(w >> 16) & 0xFF] ^
                                    kCrc[4][(w >> 24) & 0xFF] ^ kCrc[3][(w >> 32) & 0xFF] ^
                                    kCrc[2][(w >> 40) & 0xFF] ^ kCrc[1][(w >> 48) & 0xFF] ^ kCrc[0][w >> 56]);
    }
    for (; n > 0; --n, ++p)
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrc[0][(crc ^ *p) & 0xFF]);
    return crc;
}

// The packed bits, most significant first, with up to 63 of them held in a
// register. Past the end of the data the register fills with zero bits,
// which are counted: a read that used one of them has run out of data.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> data) : next_(data.data()), end_(data.data() + data.size()) {}

    // At least 56 bits are held after a refill.
    void refill()
    {
        if (end_ - next_ >= 8) {
            uint64_t w;
            std::memcpy(&w, next_, 8);
            if constexpr (std::endian::native == std::endian::little)
                w = __builtin_bswap64(w);
            // The bits of a byte taken only in part are taken again, whole,
            // by the next refill: they agree with what is already held.
            bits_ |= w >> held_;
            next_ += (63 - held_) >> 3;
            held_ |= 56;
            return;
        }
        while (held_ <= 56) {
            uint64_t b = 0;
            if (next_ < end_)
                b = *next_++;
            else
                zeros_ += 8;
            bits_ |= b << (56 - held_);
            held_ += 8;
        }
    }
    // The next n bits (1 to 32), not taken.
    uint32_t peek(int n) const { return static_cast<uint32_t>(bits_ >> (64 - n)); }
    void skip(int n)
    {
        bits_ <<= n;
        held_ -= n;
    }
    uint32_t take(int n)
    {
        if (n == 0)
            return 0;
        const uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // True when more bits were taken than the data holds.
    bool ran_out() const { return held_ < zeros_; }

private:
    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t bits_ = 0;
    int held_ = 0;
    int zeros_ = 0;
};

// A canonical Huffman code (shorter codes first, in symbol order within a
// length, as the encoder assigns them) of up to 16 bits. Codes of up to
// kFastBits are one table look-up; longer ones are found by their length.
template <int kFastBits, int kSymbols>
class HuffmanCode {
public:
    // Builds the code of `lengths` (0: the symbol has no code). False when
    // the lengths need more codes than 16 bits hold. A code with room left
    // over is kept: only reading one of the missing codes fails.
    bool build(const uint8_t* lengths, int n)
    {
        int count[17] = {};
        for (int s = 0; s < n; ++s)
            ++count[lengths[s]];
        uint32_t code = 0;
        int index = 0;
        uint16_t next[17];
        for (int len = 1; len <= 16; ++len) {
            start_[len] = code;
            first_[len] = static_cast<uint16_t>(index);
            next[len] = static_cast<uint16_t>(index);
            code += uint32_t(count[len]) << (16 - len);
            limit_[len] = code;
            index += count[len];
        }
        if (code > 0x10000)
            return false;
        for (int s = 0; s < n; ++s)
            if (lengths[s])
                symbols_[next[lengths[s]]++] = static_cast<uint16_t>(s);
        std::fill(std::begin(fast_), std::end(fast_), kLonger);
        for (int len = 1; len <= kFastBits; ++len) {
            const int span = 1 << (kFastBits - len);
            uint32_t at = start_[len] >> (16 - kFastBits);
            for (int k = first_[len]; k < first_[len] + count[len]; ++k, at += uint32_t(span))
                std::fill_n(fast_ + at, span, static_cast<uint16_t>(symbols_[k] | len << kLengthShift));
        }
        return true;
    }
    // Every code is `symbol`, read from no bits.
    void single(int symbol)
    {
        std::fill(std::begin(fast_), std::end(fast_), static_cast<uint16_t>(symbol));
    }
    // The next symbol, or -1 when the bits are no code of this table. The
    // reader must hold 16 bits.
    int read(BitReader& in) const
    {
        const unsigned e = fast_[in.peek(kFastBits)];
        if (e != kLonger) {
            in.skip(static_cast<int>(e >> kLengthShift));
            return static_cast<int>(e & kSymbolMask);
        }
        const uint32_t c = in.peek(16);
        for (int len = kFastBits + 1; len <= 16; ++len)
            if (c < limit_[len]) {
                in.skip(len);
                return symbols_[first_[len] + ((c - start_[len]) >> (16 - len))];
            }
        return -1;
    }

private:
    static constexpr int kLengthShift = 10;
    static constexpr unsigned kSymbolMask = (1u << kLengthShift) - 1;
    static_assert(kSymbols <= (1 << kLengthShift));
    // A look-up entry for codes longer than kFastBits, or none.
    static constexpr uint16_t kLonger = 0xFFFF;

    uint16_t fast_[1 << kFastBits];
    // Codes of each length, left-aligned in 16 bits: from start_ to below
    // limit_, for the symbols from first_ on in symbols_.
    uint32_t start_[17] = {};
    uint32_t limit_[17] = {};
    uint16_t first_[17] = {};
    uint16_t symbols_[kSymbols] = {};
};

// 256 literals and the match lengths 3 to 256.
constexpr int kLiteralsAndLengths = 510;
constexpr int kMinMatch = 3;
// The code of the lengths of that code: 0 to 2 are runs of unused
// symbols, 3 to 18 the lengths 1 to 16.
constexpr int kLengthCodes = 19;

using MainCode = HuffmanCode<12, kLiteralsAndLengths>;
using SmallCode = HuffmanCode<8, kLengthCodes>;

struct Window {
    int position_codes;   // position code 0 is distance 1, code k > 0 takes k - 1 more bits
    int position_bits;    // bits of the position code count
};

constexpr Window window_of(LhaMethod method)
{
    switch (method) {
    case LhaMethod::Lh6: return {16, 5};
    case LhaMethod::Lh7: return {17, 5};
    default: return {14, 4};   // -lh4- shares -lh5-'s codes; only its window is smaller
    }
}

// Lengths of the code-length code or the position code: a count, then a
// 3-bit length each, 7 followed by one 1 bit for each length above 7 and a
// 0. A count of 0 gives the one symbol every code stands for.
// `zeros_after`: after that many lengths, 2 bits count unused symbols.
bool read_small_code(BitReader& in, SmallCode& code, int symbols, int count_bits, int zeros_after)
{
    in.refill();
    const int n = static_cast<int>(in.take(count_bits));
    if (n == 0) {
        const int only = static_cast<int>(in.take(count_bits));
        if (only >= symbols)
            return false;
        code.single(only);
        return true;
    }
    // A count above the symbols is read whole; the lengths past the last
    // symbol count for nothing.
    uint8_t lengths[32] = {};
    int i = 0;
    while (i < n) {
        in.refill();
        int len = static_cast<int>(in.take(3));
        if (len == 7) {
            while (in.take(1))
                if (++len > 16)
                    return false;
        }
        lengths[i++] = static_cast<uint8_t>(len);
        if (i == zeros_after)
            i = std::min(i + static_cast<int>(in.take(2)), n);
    }
    return code.build(lengths, symbols);
}

// Lengths of the literal and match-length code, coded by `lengths_code`.
bool read_main_code(BitReader& in, MainCode& code, const SmallCode& lengths_code)
{
    in.refill();
    const int n = static_cast<int>(in.take(9));
    if (n == 0) {
        const int only = static_cast<int>(in.take(9));
        if (only >= kLiteralsAndLengths)
            return false;
        code.single(only);
        return true;
    }
    if (n > kLiteralsAndLengths)
        return false;
    uint8_t lengths[kLiteralsAndLengths] = {};
    int i = 0;
    while (i < n) {
        in.refill();
        const int c = lengths_code.read(in);
        if (c < 0)
            return false;
        if (c > 2) {
            lengths[i++] = static_cast<uint8_t>(c - 2);
            continue;
        }
        const int unused = c == 0 ? 1 : c == 1 ? static_cast<int>(in.take(4)) + 3 : static_cast<int>(in.take(9)) + 20;
        // A run may reach past the count (its symbols are unused anyway),
        // not past the last symbol.
        if (unused > kLiteralsAndLengths - i)
            return false;
        i += unused;
    }
    return code.build(lengths, kLiteralsAndLengths);
}

// What a match reaches before the first byte: the window starts as spaces.
constexpr uint8_t kWindowFill = ' ';

// Copies `length` bytes from `distance` back, overlapping as the match
// says. `room` is how many bytes `to` may be written past `length`.
inline void copy_match(uint8_t* to, size_t distance, size_t length, size_t room)
{
    const uint8_t* from = to - distance;
    if (distance >= 8 && room >= 7) {
        // Eight bytes a step, each step reading only bytes already written.
        for (size_t k = 0; k < length; k += 8)
            std::memcpy(to + k, from + k, 8);
    } else if (distance == 1) {
        std::memset(to, from[0], length);
    } else {
        for (size_t k = 0; k < length; ++k)
            to[k] = from[k];
    }
}

LhaUnpacked unpack_huffman(LhaMethod method, std::span<const uint8_t> packed, std::span<uint8_t> out)
{
    const Window window = window_of(method);
    BitReader in(packed);
    // Three codes of a few kilobytes: kept off the stack of small threads.
    struct Codes {
        MainCode main;
        SmallCode lengths;
        SmallCode positions;
    };
    const auto codes = std::make_unique<Codes>();
    uint8_t* const o = out.data();
    const size_t size = out.size();
    size_t at = 0;
    // The CRC follows the output a few kilobytes behind, while the bytes
    // are still in the cache.
    constexpr size_t kCrcStep = 8192;
    size_t crc_at = 0;
    uint16_t crc = 0;
    uint32_t block_left = 0;
    while (at < size) {
        if (block_left == 0) {
            in.refill();
            block_left = in.take(16);
            if (!read_small_code(in, codes->lengths, kLengthCodes, 5, 3) ||
                !read_main_code(in, codes->main, codes->lengths) ||
                !read_small_code(in, codes->positions, window.position_codes, window.position_bits, -1) ||
                in.ran_out())
                break;
            // A block holds 1 to 65535 codes.
            if (block_left == 0)
                break;
        }
        --block_left;
        in.refill();
        const int c = codes->main.read(in);
        if (c < 0)
            break;
        if (c < 256) {
            if (in.ran_out())
                break;
            o[at++] = static_cast<uint8_t>(c);
        } else {
            const int p = codes->positions.read(in);
            if (p < 0)
                break;
            const size_t distance = p == 0 ? 1 : (size_t{1} << (p - 1)) + in.take(p - 1) + 1;
            if (in.ran_out())
                break;
            const size_t length = std::min<size_t>(static_cast<size_t>(c - 256 + kMinMatch), size - at);
            if (distance <= at) {
                copy_match(o + at, distance, length, size - at - length);
            } else {
                for (size_t k = 0; k < length; ++k)
                    o[at + k] = at + k >= distance ? o[at + k - distance] : kWindowFill;
            }
            at += length;
        }
        if (at - crc_at >= kCrcStep) {
            crc = crc16(o + crc_at, at - crc_at, crc);
            crc_at = at;
        }
    }
    return {at, crc16(o + crc_at, at - crc_at, crc)};
}

}  // namespace

uint16_t lha_crc16(std::span<const uint8_t> data, uint16_t crc) { return crc16(data.data(), data.size(), crc); }

std::optional<LhaMethod> lha_method_named(std::string_view name)
{
    if (name == "-lh0-" || name == "-lz4-")
        return LhaMethod::Stored;
    if (name == "-lh4-")
        return LhaMethod::Lh4;
    if (name == "-lh5-")
        return LhaMethod::Lh5;
    if (name == "-lh6-")
        return LhaMethod::Lh6;
    if (name == "-lh7-")
        return LhaMethod::Lh7;
    return std::nullopt;
}

LhaUnpacked lha_unpack(LhaMethod method, std::span<const uint8_t> packed, std::span<uint8_t> out)
{
    if (method != LhaMethod::Stored)
        return unpack_huffman(method, packed, out);
    const size_t n = std::min(packed.size(), out.size());
    if (n > 0)
        std::memcpy(out.data(), packed.data(), n);
    return {n, crc16(out.data(), n, 0)};
}

}  // namespace korvel
