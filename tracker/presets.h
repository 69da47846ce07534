#pragma once
// The instruments a new song starts with, and the demo song. A new song
// should sound from its first note: instrument 1 is a lead, and the bank
// has a bass on the buzzer, drums on the noise, arpeggio chords, a synth
// wave and a pulse-width sweep. The same instruments are installed as the
// default bank file and the demo song's bank, so a user can load them again.
//
// Threading: plain functions on a Tracker (the caller holds the engine mutex
// when it is the engine's).

#include <string_view>

#include "tracker/tables.h"

namespace korvel::tracker {

// Instrument numbers of the presets.
namespace preset {
inline constexpr int Lead = 1;
inline constexpr int BuzzBass = 2;
inline constexpr int Kick = 3;
inline constexpr int Snare = 4;
inline constexpr int HiHat = 5;
inline constexpr int MajorChord = 6;
inline constexpr int MinorChord = 7;
inline constexpr int SynthWave = 8;
inline constexpr int PulseWidth = 9;
inline constexpr int SoftPad = 10;
inline constexpr int Count = 10;
}  // namespace preset

// The installed files, in the program's data folder "tracker": the default
// bank, and the demo song ("<name>.Sco" with "<name>.bnk").
inline constexpr std::string_view kDefaultBankName = "default.bnk";
inline constexpr std::string_view kDemoSongName = "korvel-demo";

// Instruments 1..254 with their names and the synth waves become the preset
// bank: the presets first, every other instrument empty.
void put_default_bank(Tracker& t);

// The demo song: the preset bank, a score that uses each preset, its speed
// and its names. The play range and the cursor are left to the caller.
void put_demo_song(Tracker& t);

// Note code of a note name as the score shows it: "C-3", "F#2" (1..107, up
// to "A#8"), "Rel", "Rst"; 0 for "---" and anything else.
uint8_t note_of_name(std::string_view name);

}  // namespace korvel::tracker
