// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// YM files (YM2!, YM3!, YM3b, YM4!, YM5!, YM6!): the header layouts, the
// register matrix and its conversion into the register stream (layout in
// engine/records/player_state.h).

#include <cstdint>
#include <span>
#include <string>

#include "formats/loaded_score.h"

namespace korvel {

// How the register columns of a YM file lie in its bytes.
struct RegisterMatrix {
    // frames * registers bytes; fewer when an interleaved file stops within
    // the columns of registers 14 and 15, whose missing bytes read as 0.
    std::span<const uint8_t> data;
    uint32_t frames = 0;
    int registers = 14;
    bool interleaved = true;         // column by column, else frame by frame
    bool ym2_rules = false;          // YM2!: registers 11-13 follow the format's envelope rule

    uint8_t at(uint32_t frame, int reg) const
    {
        const size_t i = interleaved ? static_cast<size_t>(reg) * frames + frame
                                     : static_cast<size_t>(frame) * registers + reg;
        return i < data.size() ? data[i] : 0;
    }
};

// The register matrix of an unpacked YM file (not an own file), with the
// header fields filled into `out`; throws Refused naming `name`. Register
// data a little short of the frame count is taken with a warning in `out`:
// an interleaved file missing no more than the columns of registers 14 and
// 15 keeps its frames, those bytes read as 0; a file stored frame by frame
// missing no more than one frame drops its last, incomplete frame.
RegisterMatrix parse_ym_header(std::span<const uint8_t> file, const std::string& name, LoadedScore& out);

// Converts a register matrix into the stream: one record per frame with the
// registers that changed, register 13 in every frame where the file does not
// hold 255 (each write restarts the envelope), and an empty record N after
// the last frame. Under the YM2! rules a frame whose register-13 byte is not
// 255 writes register 11 as stored, 12 as 0 and 13 as 10, one whose byte is
// 255 none of the three; register 10 keeps its low five bits. The same walk
// surveys the effects into out.effects (by out.effect_layout and out.drums).
void convert_matrix(const RegisterMatrix& m, LoadedScore& out);

// A YM file (YM2! to YM6!): its header, register matrix, stream and timer
// effects; throws Refused, naming what the file is not when it is none.
void read_ym_file(std::span<const uint8_t> file, const std::string& name, LoadedScore& out);

}  // namespace korvel
