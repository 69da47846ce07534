// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed-offset fields of one score file, read through the bounds-checked
// byte reader. Readers check the file's size before they read a header, so a
// field past the end is a reader's own slip: it refuses the file rather than
// reading beyond it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/byte_reader.h"
#include "base/refusal.h"

namespace korvel {

class HeaderFields {
public:
    HeaderFields(std::span<const uint8_t> file, const std::string& name) : file_(file), name_(name) {}

    uint8_t u8(std::size_t at) const
    {
        uint8_t v = 0;
        if (!ByteReader(file_, at).u8(v))
            past_end(at);
        return v;
    }
    uint32_t u32be(std::size_t at) const
    {
        uint32_t v = 0;
        if (!ByteReader(file_, at).u32be(v))
            past_end(at);
        return v;
    }
    uint32_t u32le(std::size_t at) const
    {
        uint32_t v = 0;
        if (!ByteReader(file_, at).u32le(v))
            past_end(at);
        return v;
    }
    uint32_t u16be(std::size_t at) const
    {
        uint16_t v = 0;
        if (!ByteReader(file_, at).u16be(v))
            past_end(at);
        return v;
    }

private:
    [[noreturn]] void past_end(std::size_t at) const
    {
        refuse(name_, "the field at offset " + std::to_string(at) + " runs past the end of the file");
    }

    std::span<const uint8_t> file_;
    const std::string& name_;
};

}  // namespace korvel
