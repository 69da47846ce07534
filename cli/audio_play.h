// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playing through the sound output from the command line: the engine's
// settings pick the start-up frequency setup, the ring and the sound thread
// run until Ctrl+C (SIGINT, SIGTERM or SIGHUP) or the given time is up.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"

namespace korvel::cli {

struct PlayReport {
    double seconds = 0;              // wall time played
    uint64_t frames = 0;             // frames rendered
    uint64_t underruns = 0;          // times the device ran dry
    int64_t longest_pass_ns = 0;     // longest pass of the sound thread
    bool silent = false;             // no device: played on the null device
    std::string driver;              // SDL's audio driver, empty when silent
    bool interrupted = false;        // ended by a signal
    // Heap bytes in use one second in and at the end (before the sound
    // thread stops): equal when playing allocates nothing that it keeps.
    uint64_t heap_after_warm_up = 0;
    uint64_t heap_at_end = 0;
};

// Plays until a signal or until `seconds` have passed. The engine's
// settings must match one of the six frequency setups. Call it before any
// other thread is started: it blocks SIGINT, SIGTERM and SIGHUP for the
// threads it starts and waits for them itself. Throws std::runtime_error
// when the settings match no setup.
PlayReport play_engine(Engine& engine, std::optional<double> seconds);

// "44100 Hz Ox8, 30 buffers (600 ms)": what the engine is set to play.
std::string describe_output(const Settings& settings);

// A message of the sound output on stderr; nothing for an empty one.
void say(const std::string& notice);

}  // namespace korvel::cli
