// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sndh/ice.h"

#include "base/byte_reader.h"

namespace korvel::sndh {

namespace {

// The stream is read a byte at a time from its end towards `floor`; the
// byte in hand keeps a marker bit below its unread bits.
class BitsFromTheEnd {
public:
    // The end is exclusive: the first byte read is the one before it, and bytes below the floor
    // are not read.
    BitsFromTheEnd(std::span<const uint8_t> in, size_t floor, size_t end) : in_(in), floor_(floor), at_(end) {}

    bool byte(uint8_t& v)
    {
        if (at_ <= floor_)
            return false;
        // Literal bytes and refills of the bit buffer share this position, so a literal can be
        // taken while unread bits remain in hand.
        v = in_[--at_];
        return true;
    }
    // The first byte brings its own marker, its lowest set bit. 0x60 yields the bits 0 and 1, and
    // the next call refills.
    bool start() { return byte(bits_); }
    bool bit(unsigned& out)
    {
        unsigned carry = bits_ >> 7;
        bits_ = static_cast<uint8_t>(bits_ << 1);
        // Zero after the shift means the bit just shifted out was the marker. It moves in below
        // the new byte, whose top bit is returned: 0x80 in hand and 0xA5 next leave 0x4B and
        // return 1.
        if (bits_ == 0) {
            uint8_t b = 0;
            if (!byte(b))
                return false;
            bits_ = static_cast<uint8_t>(b << 1 | carry);
            carry = b >> 7;
        }
        out = carry;
        return true;
    }
    // count bits, the first the highest.
    bool bits(unsigned count, unsigned& out)
    {
        unsigned v = 0;
        for (unsigned i = 0; i < count; ++i) {
            unsigned b = 0;
            if (!bit(b))
                return false;
            v = (v << 1 | b) & 0xffff;
        }
        out = v;
        return true;
    }

private:
    std::span<const uint8_t> in_;
    size_t floor_;
    size_t at_;
    uint8_t bits_ = 0;
};

void picture_pass(std::vector<uint8_t>& out)
{
    // Works from the end over 4000 groups of 8 bytes, so the output must hold at least 32000. The
    // four words of a group are read last to first and their bits dealt to the planes in turn. The
    // whole group is read before it is overwritten, which allows the pass to run in place.
    size_t at = out.size();
    for (int group = 0; group < 4000; ++group) {
        uint16_t planes[4] = {};
        for (int w = 0; w < 4; ++w) {
            at -= 2;
            unsigned word = unsigned(out[at]) << 8 | out[at + 1];
            for (int b = 0; b < 4; ++b)
                for (int p = 0; p < 4; ++p) {
                    planes[p] = static_cast<uint16_t>(planes[p] << 1 | ((word >> 15) & 1));
                    word <<= 1;
                }
        }
        for (int p = 0; p < 4; ++p) {
            out[at + 2 * p] = static_cast<uint8_t>(planes[p] >> 8);
            out[at + 2 * p + 1] = static_cast<uint8_t>(planes[p]);
        }
    }
}

}  // namespace

bool is_ice_packed(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'I' && bytes[1] == 'C' && bytes[2] == 'E' && bytes[3] == '!';
}

std::optional<std::vector<uint8_t>> ice_unpack(std::span<const uint8_t> bytes, std::string& problem)
{
    ByteReader r(bytes);
    uint32_t tag = 0, packed = 0, unpacked = 0;
    if (!r.u32be(tag) || !r.u32be(packed) || !r.u32be(unpacked) || !is_ice_packed(bytes)) {
        problem = "not ICE! packed data (the 12-byte header is missing)";
        return std::nullopt;
    }
    // 13 is the 12-byte header plus the one byte start() needs. The upper bound keeps the backward
    // reader inside the input; bytes after the packed length are ignored.
    if (packed < 13 || packed > bytes.size()) {
        problem = "the ICE! header gives a packed length of " + std::to_string(packed) + " bytes, the file holds " +
                  std::to_string(bytes.size());
        return std::nullopt;
    }
    // Checked before the output is allocated, so the header cannot request an arbitrary amount of
    // memory.
    if (unpacked == 0 || unpacked > kMaxIceUnpacked) {
        problem = "the ICE! header gives an unpacked length of " + std::to_string(unpacked) +
                  " bytes (at most 4 MiB)";
        return std::nullopt;
    }
    std::vector<uint8_t> out(unpacked);
    BitsFromTheEnd in(bytes, 12, packed);
    const auto short_data = [&problem]() {
        problem = "the ICE! data stops before the unpacked length is rebuilt";
        return std::nullopt;
    };
    if (!in.start())
        return short_data();

    // Literal run lengths: fields of 2, 2, 3, 8 and 15 bits, each all ones
    // meaning "go on to the next".
    static constexpr unsigned kRunBits[5] = {2, 2, 3, 8, 15};
    static constexpr unsigned kRunAllOnes[5] = {3, 3, 7, 0xff, 0x7fff};
    // Each base follows the largest value of the field before it: 1 to 3, 4 to 6, 7 to 13, 14 to
    // 268, then from 269.
    static constexpr unsigned kRunBase[5] = {1, 4, 7, 14, 269};
    // String lengths after 0..4 prefix bits; offsets after 0..2 prefix bits.
    static constexpr unsigned kLengthBits[5] = {0, 0, 1, 2, 10};
    static constexpr unsigned kLengthBase[5] = {0, 1, 2, 4, 8};
    static constexpr unsigned kOffsetBits[3] = {8, 5, 12};
    // The ranges join up in the order 5, 8, 12 bits: -1 to 30, 31 to 286 and 287 to 4382.
    static constexpr int kOffsetBase[3] = {0x1f, -1, 0x11f};

    size_t dst = unpacked;  // bytes below dst are still to be rebuilt
    for (;;) {
        unsigned b = 0;
        if (!in.bit(b))
            return short_data();
        if (b) {
            unsigned run = 0;
            if (!in.bit(b))
                return short_data();
            if (b) {
                unsigned v = 0;
                int i = 0;
                for (; i < 5; ++i) {
                    if (!in.bits(kRunBits[i], v))
                        return short_data();
                    // The last field has no successor, so all ones there is an ordinary value.
                    // Fields 3 and then 1 give run = 1 + 4 = 5.
                    if (v != kRunAllOnes[i] || i == 4)
                        break;
                }
                run = v + kRunBase[i];
            }
            // A run of value n writes n + 1 bytes, so 0 stands for a single literal. Testing first
            // keeps dst from wrapping below zero.
            if (run + 1 > dst) {
                problem = "an ICE! literal run writes before the start of the output";
                return std::nullopt;
            }
            for (unsigned k = 0; k <= run; ++k) {
                uint8_t v = 0;
                if (!in.byte(v))
                    return short_data();
                out[--dst] = v;
            }
        }
        // This is the sole successful way out of the loop, so a string that fills the output still
        // needs a 0 literal flag after it.
        if (dst == 0)
            break;

        // A string: its length, then its distance.
        int prefix = 0;
        // Counts one bits up to the first zero; after four of them no zero is read.
        while (prefix < 4) {
            if (!in.bit(b))
                return short_data();
            if (!b)
                break;
            ++prefix;
        }
        unsigned extra = 0;
        if (!in.bits(kLengthBits[prefix], extra))
            return short_data();
        const unsigned length = kLengthBase[prefix] + extra;  // copies length + 2 bytes
        int offset = 0;
        // Two-byte copies have their own offset code: 6 bits for -1 to 62, or 9 bits for 63 to
        // 574.
        if (length == 0) {
            if (!in.bit(b))
                return short_data();
            unsigned v = 0;
            if (!in.bits(b ? 9 : 6, v))
                return short_data();
            offset = int(v) + (b ? 0x3f : -1);
        } else {
            int which = 0;
            while (which < 2) {
                if (!in.bit(b))
                    return short_data();
                if (!b)
                    break;
                ++which;
            }
            unsigned v = 0;
            if (!in.bits(kOffsetBits[which], v))
                return short_data();
            offset = static_cast<int16_t>(v + kOffsetBase[which]);
            // Only -1 is negative here. Taking off the length makes the source start at dst + 1,
            // so the copy repeats the byte last written, whatever its length.
            if (offset < 0)
                offset -= int(length);
        }
        // The copy reads backwards from dst + length + 2 + offset.
        const int64_t from = int64_t(dst) + length + 2 + offset;
        // A string before any literal is refused here, as its source would begin above the end of
        // the output.
        if (length + 2 > dst || from > int64_t(unpacked) || from - int64_t(length) - 2 < 0) {
            problem = "an ICE! string reaches outside the output";
            return std::nullopt;
        }
        size_t src = size_t(from);
        // The copy must go byte by byte and downwards: source and target may overlap, and later
        // bytes then read ones written by this same copy.
        for (unsigned k = 0; k < length + 2; ++k)
            out[--dst] = out[--src];
        // The stream goes on with a literal flag even at the start (a 0 there).
    }
    // A stream that ends before this flag is accepted and simply gets no picture pass.
    unsigned picture = 0;
    if (in.bit(picture) && picture) {
        if (unpacked < 32000) {
            problem = "ICE! asks for its picture pass on fewer than 32000 bytes";
            return std::nullopt;
        }
        picture_pass(out);
    }
    return out;
}

}  // namespace korvel::sndh
