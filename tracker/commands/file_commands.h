// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's tracker files, and the tracker window's file commands with
// their dialogs and questions: load and save a score (with the bank of the
// same name), load and save a single instrument, load and save the
// instrument bank. Failures are shown through Prompts::tell and returned.
//
// Threading: call from the window thread without holding the engine mutex;
// files are read and written outside it, and the mutex is held only to take
// or swap in the tables and the remembered folders.

#include <string>

#include "tracker/file_io.h"
#include "tracker/instrument_file.h"
#include "tracker/commands/prompts.h"
#include "tracker/tracker_score_file.h"

namespace korvel {
class Engine;
}

namespace korvel::tracker {

// Loads a score file into the engine's tracker and resets the play range;
// on any failure nothing changes. `format` receives the file's format.
std::optional<Refusal> load_score_file(Engine& engine, const std::string& path, ScoreFormat* format = nullptr);
// Saves the engine's score to `path` (normalising it first).
std::optional<Refusal> save_score_file(Engine& engine, const std::string& path);

// Replaces instruments 1..254, their names and the synth waves with the
// bank in `path`, and makes instrument 1 current; on failure nothing changes.
std::optional<Refusal> load_bank_file(Engine& engine, const std::string& path);
// Writes instruments 1..254 and the synth waves to `path`.
std::optional<Refusal> save_bank_file(Engine& engine, const std::string& path);

// instrument_file_path for the engine's current instrument.
std::string instrument_file_path(Engine& engine, const std::string& chosen);
// Loads an ".ins" or ".sns" file into the current instrument. For ".sns"
// with a synth wave, the wave goes to the first empty synth wave.
std::optional<Refusal> load_instrument_file(Engine& engine, const std::string& path);
// Writes the current instrument to `path` (as `instrument_file_path` gives).
std::optional<Refusal> save_instrument_file(Engine& engine, const std::string& path);

// The files the song in the tracker came from or was last saved to; empty
// for a song never saved. The commands below keep them when given.
struct SongFiles {
    std::string score;
    std::string bank;
};

struct ScoreLoadOutcome {
    std::optional<Refusal> status;
    ScoreFormat format = ScoreFormat::Tracker;
    // The program's current file name afterwards: the matching bank's path
    // (whether or not it exists), or "" when the score was not loaded.
    std::string current_file;
    bool bank_loaded = false;
};

// "Load Score": the open dialog, then `open_score`.
ScoreLoadOutcome load_score_command(Engine& engine, const Prompts& prompts, SongFiles* files = nullptr);
// Loads the score in `path`, then offers the matching bank when it exists.
ScoreLoadOutcome open_score(Engine& engine, const std::string& path, const Prompts& prompts,
                            SongFiles* files = nullptr);
// "Save Score": the save dialog (opening on the score's own name), the
// overwrite question, the save, then the offer to save the bank of the same
// name. Does nothing for an empty score.
std::optional<Refusal> save_score_command(Engine& engine, const Prompts& prompts, SongFiles* files = nullptr);
// "Save": the score and the bank to the files they came from, without a
// question; the bank of a score never saved with one goes beside it under
// the score's name. A song without a score file goes to "Save Score".
std::optional<Refusal> save_song_in_place(Engine& engine, const Prompts& prompts, SongFiles& files);

// The bank a new song starts with: the installed default bank when it
// reads, else the same presets built in (tracker/presets.h). Makes
// instrument 1 current.
void install_default_bank(Engine& engine, const std::string& installed_bank);

// "Load Instrument" into the current instrument.
std::optional<Refusal> load_instrument_command(Engine& engine, const Prompts& prompts);
// "Save Instrument": the current instrument as ".ins" or ".sns".
std::optional<Refusal> save_instrument_command(Engine& engine, const Prompts& prompts);
// "Load Instruments Bank".
std::optional<Refusal> load_bank_command(Engine& engine, const Prompts& prompts, SongFiles* files = nullptr);
// "Save Instruments Bank".
std::optional<Refusal> save_bank_command(Engine& engine, const Prompts& prompts, SongFiles* files = nullptr);

// The existing bank file that goes with a score ("bnk" in any letter case),
// or "" when there is none.
std::string find_matching_bank(const std::string& score_path, const std::string& bank_folder);

}  // namespace korvel::tracker
