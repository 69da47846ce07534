// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recovery copy of unsaved tracker work: the score and the bank as they
// stand, and the names of the files they came from, in a folder of the
// user's state ($XDG_STATE_HOME/korvel, else ~/.local/state/korvel). The
// window writes it every minute while there are unsaved edits and when the
// program is told to stop; the next start offers it back. Each file is
// written as a temporary and renamed, so a copy is whole or absent.
//
// Threading: window thread; the engine mutex is taken only to copy the
// song out or to put it back.

#include <string>

#include "tracker/commands/file_commands.h"
#include "tracker/file_io.h"

namespace korvel {
class Engine;
}

namespace korvel::tracker {

// The folder for a state home and a home folder as the environment gives
// them (either may be empty); "" when neither is set.
std::string recovery_folder(const std::string& xdg_state_home, const std::string& home);

// Whether `folder` holds a whole recovery copy.
bool recovery_exists(const std::string& folder);

// Writes the engine's song and the names in `origin` to `folder` (made if
// missing, private to the user). The song itself is not touched.
std::optional<Refusal> write_recovery(Engine& engine, const std::string& folder, const SongFiles& origin);

// Puts the copy in `folder` back into the engine (score, bank, song names)
// and gives the names of the files it came from. On failure nothing changes.
std::optional<Refusal> restore_recovery(Engine& engine, const std::string& folder, SongFiles& origin);

// Removes the copy (after a save, a discard or a restore).
void remove_recovery(const std::string& folder);

}  // namespace korvel::tracker
