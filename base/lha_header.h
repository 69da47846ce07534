// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The member headers of an LHA archive, levels 0 to 3, read with every
// length and offset checked against the archive.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace korvel {

struct LhaMemberHeader {
    std::string method;   // five letters, such as "-lh5-"; "-lhd-" is a folder
    int level = 0;
    uint64_t packed_size = 0;   // of the data after the header and its extensions
    uint32_t original_size = 0;
    uint16_t crc = 0;           // CRC-16 of the unpacked data
    size_t data_at = 0;         // where the packed data begins in the archive
};

// The member header at `at`. Nothing at the archive's end mark, or when the
// header is cut short, its checksum or CRC-16 is wrong, its level is not 0
// to 3, or its extensions do not fit.
std::optional<LhaMemberHeader> read_lha_header(std::span<const uint8_t> archive, size_t at);

// The header of the first member that is not a folder, or nothing.
std::optional<LhaMemberHeader> first_lha_file(std::span<const uint8_t> archive);

}  // namespace korvel
