// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SNDH files: Atari ST music as a 68000 program. The file is loaded as it
// stands into the machine's memory; it starts with three branches (init with
// the subtune in d0, exit, play) and "SNDH" at offset 12, then tags up to
// "HDNS": names (TITL, COMM, RIPP, CONV, YEAR), the subtunes (##nn, the
// default !#nn, their names !#SN), the replay timer and rate (TA, TB, TC, TD
// or !V with the rate in Hz), durations (TIME seconds, FRMS replay calls,
// one per subtune) and the hardware the driver uses (FLAG). An ICE!-packed
// file is unpacked first.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvel::sndh {

struct SndhSubtune {
    std::string name;       // from !#SN, empty when not given
    uint32_t seconds = 0;   // from TIME, 0 when not given
    uint32_t frames = 0;    // from FRMS (replay calls), 0 when not given
};

struct SndhFile {
    std::vector<uint8_t> image;  // the program as it is loaded (unpacked)
    bool ice_packed = false;
    size_t packed_size = 0;
    std::string title, composer, ripper, converter, year;
    std::string flags;           // FLAG, without its '~'
    // The replay timer: 'A', 'B', 'C', 'D' or 'V' (vertical blank), and its rate.
    char timer = 'C';
    uint32_t rate = 50;
    std::vector<SndhSubtune> subtunes;  // at least one
    int32_t default_subtune = 0;        // 0-based
    size_t header_end = 0;              // offset after HDNS (or where the tags stopped)
    std::vector<std::string> warnings;

    // Whether FLAG names a feature ('a'..'d' timers, 'e' DMA sound, 'y' chip, ...).
    bool uses(char feature) const { return flags.find(feature) != std::string::npos; }
    // The subtune's length in replay calls, 0 when the file does not say.
    uint32_t length_frames(size_t subtune) const;
};

// Whether the bytes are an SNDH file or ICE!-packed data.
bool looks_like_sndh(std::span<const uint8_t> bytes);

// The largest program image accepted (it must fit the ST's memory beside
// the system's low memory and a stack).
inline constexpr size_t kMaxSndhImage = 3u << 20;

// Reads the header; nothing and `problem` saying why when refused.
std::optional<SndhFile> parse_sndh(std::span<const uint8_t> bytes, std::string& problem);

}  // namespace korvel::sndh
