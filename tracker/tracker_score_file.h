// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Score files: the tracker's own ".Sco" format (read and written) and the
// older big-endian ".mco" format (read only). A score file carries the
// score, the song's names, the sound speed and bar size, and the names of
// the instruments it uses; the instruments themselves travel in the bank
// file of the same base name (tracker/instrument_file.h).
//
// Loading reads and checks the whole file before anything changes; a file
// that does not fit is refused and the current score stays. The engine's
// loads and saves are in tracker/commands/file_commands.h.
//
// Threading: install_score and build_score_file work on the engine's tables
// (engine mutex held); the rest touches no shared state.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chip/chip.h"
#include "tracker/tables.h"
#include "tracker/file_io.h"

namespace korvel::tracker {

enum class ScoreFormat : uint8_t {
    Tracker,   // ".Sco", magic "2149Bet"
    OldAtari,  // ".mco", magic "FIZZ"
};

// Files above this size are not score files.
inline constexpr std::size_t kMaxScoreFileBytes = 999997;

// A score file's content, checked and complete, before it replaces the
// engine's score.
struct ScoreImage {
    ScoreFormat format = ScoreFormat::Tracker;
    std::vector<ScoreLine> lines = std::vector<ScoreLine>(kScoreLineCount);
    int32_t score_length = 1;
    ScoreNames names;                       // empty for the old format
    // Tracker format only.
    int32_t sound_speed = 6;
    int32_t bar_size = 16;
    bool instrument_named[kInstrumentCount] = {};   // instrument n at n - 1
    NameField instrument_names[kInstrumentCount];
    // Old format only: the first speed command of the score.
    std::optional<uint16_t> line_speed;
};

// Reads a score file's bytes into `out`. False with `error` set (the
// problem, without the file name) when the bytes are not a whole score.
bool parse_score(std::span<const uint8_t> bytes, ScoreImage& out, std::string& error);

// Normalises the tracker's score as a save does and returns the ".Sco"
// bytes. Afterwards an instrument without a note and a repeated instrument
// are gone, every note carries its instrument and the End line holds end
// markers.
std::vector<uint8_t> build_score_file(Tracker& tracker);

// Reads and checks the score file at `path` into `out`.
std::optional<Refusal> read_score_file(const std::string& path, ScoreImage& out);
// Puts a checked score into the tables and resets the play range and the
// cursor to line 0.
void install_score(Tracker& tracker, Chip& chip, const ScoreImage& image);

// The bank file that goes with a score file: its base name with the
// extension "bnk", in `bank_folder`, or beside the score when that is empty.
std::string matching_bank_path(const std::string& score_path, const std::string& bank_folder);

}  // namespace korvel::tracker
