// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an export plays: a register score (a YM file, an own score file or a
// song of samples) or a tracker score with its instruments. Held as a copy,
// taken from a file or from what a window has loaded, so that the export's
// own engines play it while the live engine goes on undisturbed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "export/sound_file.h"
#include "player/score_reader.h"
#include "tracker/tables.h"
#include "tracker/tuning.h"

namespace korvel {

class Player;

struct ExportScore {
    // The file it came from (a bare name for messages when only that is known).
    std::string name;
    // The files it was read from: no output may replace one of them.
    std::vector<std::string> sources;
    // One of the two.
    std::shared_ptr<const LoadedScore> registers;
    std::shared_ptr<const Tracker> tracker;
    // A tracker score's chip clock (a register score carries its own).
    uint32_t chip_clock = kAtariClock;

    bool is_tracker() const { return tracker != nullptr; }
    // The song name, author and comment (converter name) as tags.
    SoundTags tags() const;
};

// Whether a file's first bytes are those of a tracker score (.Sco, .mco).
bool is_tracker_score_file(const std::string& path);

// Reads a score file: a tracker score with the bank `bank`, or with the
// matching bank beside it when `bank` is empty; anything else as a register
// score. Throws std::runtime_error naming the file. What had to be mended to
// read it, or is missing (no bank), goes to `warnings`, one line each. A
// tracker score's notes play in `tuning` (tracker/tuning.h), as they would
// in the tracker window with that tuning chosen.
ExportScore read_export_score(const std::string& path, const std::string& bank,
                              std::vector<std::string>& warnings, int tuning = tracker::kScoreTuning);

// The player's loaded score with its edits (names, loop, length, cut) and
// the clock it plays at. Throws std::runtime_error when nothing is loaded.
ExportScore copy_player_score(Player& player);

// The tracker's score, instruments, synth waves and names as they stand in
// `engine` (the tracker window's), with the engine's chip clock. `sources`:
// the score and bank files they were loaded from, when known.
ExportScore copy_tracker_score(Engine& engine, std::vector<std::string> sources = {});

// Copies what a score and its bank hold (lines, length, names, speeds,
// instruments, synth waves) into `to`, which keeps its own run state.
void copy_song(const Tracker& from, Tracker& to);

}  // namespace korvel
