// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tracker's options kept in the settings: its tuning and the MIDI input
// it listens to.
//
// Threading: window thread; each function takes the engine mutex.

#include <string>

namespace korvel {
class Engine;
}

namespace korvel::tracker {

// The tuning in force: kScoreTuning or A in Hz (tracker/tuning.h).
int tuning(Engine& engine);
// Sets the tuning (made valid first), for the notes that start from now on
// and for exports; kept in the settings. Returns the tuning set.
int set_tuning(Engine& engine, int tuning);

// The tracker window's zoom in percent (75..200), kept in the settings.
int zoom(Engine& engine);
int set_zoom(Engine& engine, int percent);

// The MIDI port remembered in the settings, "" for none.
std::string midi_input(Engine& engine);
void set_midi_input(Engine& engine, const std::string& port);

}  // namespace korvel::tracker
