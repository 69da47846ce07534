// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Instrument files: a single instrument (".ins" for "Standard", ".sns" for
// "Synth Sound" with its synth wave) and the instrument bank (".bnk": names,
// records and synth waves of every used instrument).
//
// Loading reads and checks the whole file before anything changes; a file
// that does not fit is refused and the current instruments stay. Upper-case
// extensions are accepted. The engine's loads and saves are in
// tracker/commands/file_commands.h.
//
// Threading: the functions on a Tracker work on the engine's tables (engine
// mutex held); the reads and parses touch no shared state.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tracker/tables.h"
#include "tracker/file_io.h"

namespace korvel::tracker {

inline constexpr std::size_t kInsRecordBytes = 128 + 33;
inline constexpr std::size_t kSnsRecordBytes = 128 + 33 + kWaveLength;
// Instruments 1..254 are stored in banks and edited; 255 is not.
inline constexpr int kBankInstruments = 254;
// Files above this size are neither instruments nor banks.
inline constexpr std::size_t kMaxInstrumentFileBytes = 999997;

// The bank part of the tracker's tables: names and records 1..254 and the
// synth waves.
struct BankImage {
    InstrumentRecord records[kBankInstruments] = {};   // instrument n at n - 1
    NameField names[kBankInstruments];
    uint8_t synth_waves[kSynthWaveCount][kWaveLength] = {};
};

// True when instrument n's name has a character other than a blank or its
// record has a nonzero byte: the instrument holds something.
bool instrument_used(const Tracker& t, unsigned n);

// Reads a bank file's bytes. False with `error` set when they are not a
// whole bank.
bool parse_bank(std::span<const uint8_t> bytes, BankImage& out, std::string& error);
// The ".bnk" bytes of the tracker's instruments 1..254 and synth waves.
std::vector<uint8_t> build_bank_file(const Tracker& t);

// Reads and checks the bank file at `path` into `out`.
std::optional<Refusal> read_bank_file(const std::string& path, BankImage& out);
// Replaces instruments 1..254, their names and the synth waves with the
// bank, and makes instrument 1 current.
void install_bank(Tracker& tracker, const BankImage& image);

// A single instrument as its file holds it.
struct InstrumentImage {
    InstrumentRecord record;
    NameField name;
    bool synth = false;                 // ".sns": the wave below goes with it
    uint8_t wave[kWaveLength] = {};
};

// Where the current instrument's file goes when the user chose `chosen`:
// ".ins" for a "Standard" instrument, the extension turned to ".sns" for a
// "Synth Sound" one, "" for any other type (those are kept only in banks).
std::string instrument_file_path(const Tracker& tracker, const std::string& chosen);

// Reads an ".ins" or ".sns" file; its last record is the instrument.
std::optional<Refusal> read_instrument_file(const std::string& path, InstrumentImage& out);
// Makes the image the current instrument. An ".sns" wave goes to the first
// empty synth wave; refused (naming `path`, nothing changed) when none is.
std::optional<Refusal> install_instrument(Tracker& tracker, const InstrumentImage& image, const std::string& path);
// The bytes of the current instrument's file; refused (naming `path`) for a
// type other than "Standard" and "Synth Sound".
std::optional<Refusal> build_instrument_file(const Tracker& tracker, const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace korvel::tracker
