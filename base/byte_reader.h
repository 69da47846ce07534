// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bounds-checked reading and little-/big-endian writing of file bytes.
// Every read either delivers the whole value or fails and leaves the
// position where it was.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace korvel {

// Moves a position over bytes it does not own, so they must outlive the reader and the views take
// hands out. Each read checks left() before touching data, so a caller may try another read after
// a failure. The put functions append to a growing vector, and set_u32le returns to fill in a
// value known only later.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes, std::size_t position = 0)
        : bytes_(bytes), position_(position) {}

    std::size_t position() const { return position_; }
    // A start position past the end leaves nothing; plain subtraction would wrap to a huge count
    // and let reads through.
    std::size_t left() const { return position_ <= bytes_.size() ? bytes_.size() - position_ : 0; }

    bool u8(uint8_t& v)
    {
        if (left() < 1)
            return false;
        v = bytes_[position_++];
        return true;
    }
    bool u16le(uint16_t& v)
    {
        if (left() < 2)
            return false;
        const uint8_t* p = bytes_.data() + position_;
        v = static_cast<uint16_t>(p[0] | p[1] << 8);
        position_ += 2;
        return true;
    }
    bool u16be(uint16_t& v)
    {
        if (left() < 2)
            return false;
        const uint8_t* p = bytes_.data() + position_;
        v = static_cast<uint16_t>(p[0] << 8 | p[1]);
        position_ += 2;
        return true;
    }
    bool u32le(uint32_t& v)
    {
        if (left() < 4)
            return false;
        const uint8_t* p = bytes_.data() + position_;
        // Widened before shifting, as a byte of 0x80 or more shifted by 24 as an int would reach
        // the sign bit. Bytes 78 56 34 12 give 0x12345678.
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        position_ += 4;
        return true;
    }
    bool u32be(uint32_t& v)
    {
        if (left() < 4)
            return false;
        const uint8_t* p = bytes_.data() + position_;
        v = uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
        position_ += 4;
        return true;
    }
    // Copies n bytes to out.
    bool copy(void* out, std::size_t n)
    {
        if (left() < n)
            return false;
        // memcpy must not get a null pointer even for zero bytes, and an empty span may hold one.
        if (n > 0)
            std::memcpy(out, bytes_.data() + position_, n);
        position_ += n;
        return true;
    }
    // Views the next n bytes.
    bool take(std::size_t n, std::span<const uint8_t>& out)
    {
        if (left() < n)
            return false;
        out = bytes_.subspan(position_, n);
        position_ += n;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t position_;
};

inline void put_u8(std::vector<uint8_t>& out, unsigned v) { out.push_back(static_cast<uint8_t>(v)); }
inline void put_u32le(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites the four bytes at `at` (which the caller has sized for them).
inline void set_u32le(std::vector<uint8_t>& out, std::size_t at, uint32_t v)
{
    // at() throws std::out_of_range if the vector is too short; bytes stored before that stay
    // changed.
    for (int i = 0; i < 4; ++i)
        out.at(at + std::size_t(i)) = static_cast<uint8_t>(v >> (8 * i));
}
inline void put_bytes(std::vector<uint8_t>& out, const void* data, std::size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // data must not point into out, because insert may move its storage.
    out.insert(out.end(), p, p + n);
}

}  // namespace korvel
