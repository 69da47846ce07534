// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tracker scores as YM files: the chip's registers as the sequencer and the
// instrument engine leave them, one frame per engine tick, written as an
// uncompressed YM6! file (or once per 1/50 s as an own score file). Other YM
// players, and Korvel's own, then play the song without the tracker.
//
// Threading: everything here runs on the caller's thread with engines of
// its own; `score` is a copy.

#include <cstdint>
#include <string>
#include <vector>

#include "export/export_score.h"

namespace korvel {

enum class DumpRate : uint8_t {
    EngineTicks,   // one frame per engine tick: 50 x sound speed a second
    Frames,        // one frame per sequencer frame: 50 a second
};

// One pass of a tracker score as register frames.
struct RegisterDump {
    // 16 registers per frame, frame by frame, each register with only the
    // bits the chip uses; register 13 is 255 in a frame that does not write
    // it (a write restarts the envelope), registers 14 and 15 are 0.
    std::vector<uint8_t> registers;
    uint32_t frame_count = 0;
    uint32_t rate = 50;   // frames per second
    uint32_t chip_clock = kAtariClock;
    std::string song_name, author, comment;
    // What the frames cannot hold, one sentence each.
    std::vector<std::string> lost;
};

// Plays lines 0..length-1 once from line 0 ("Play From Start") in an engine
// of its own and keeps the registers after each engine tick, or after the
// first engine tick of each sequencer frame (the one that follows the score
// line). Throws std::runtime_error when the pass would not fit a score file
// or the rate is above what the player plays.
RegisterDump dump_tracker_score(const ExportScore& score, DumpRate rate);

// An uncompressed, interleaved YM6! file: the dump's frames, names, clock
// and rate, loop frame 0, no digidrums.
std::vector<uint8_t> build_ym6_file(const RegisterDump& dump);

// The own score file ("ABE!") of the dump, loop frame 0.
std::vector<uint8_t> build_own_file(const RegisterDump& dump);

// Whether a tracker score written to `output` becomes an own score file
// (.ymk) rather than a YM6! file (.ym, or a pipe or device named without an
// extension). Throws OutputRefused for any other name.
bool tracker_output_is_own_file(const std::string& output);

// Throws OutputRefused unless `output` may take an own score file: a name
// ending in .ymk, or a pipe or device named without an extension.
void refuse_unless_own_file_output(const std::string& output);

// What the tracker window's "Export YM..." and korvel-cli convert write for
// a tracker score: a YM6! file for a name ending in .ym (a frame per engine
// tick), an own score file for .ymk (a frame per 1/50 s). Returns what the
// file cannot hold, one sentence each, for a warning. Throws OutputRefused
// before anything is written for another extension or an output that is
// an input; std::runtime_error when the file cannot be made or written.
std::vector<std::string> export_tracker_ym(const ExportScore& score, const std::string& output);

}  // namespace korvel
