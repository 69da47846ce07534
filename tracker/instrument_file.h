#pragma once
// Instrument files: a single instrument (".ins" for "Standard", ".sns" for
// "Synth Sound" with its synth wave) and the instrument bank (".bnk": names,
// records and synth waves of every used instrument).
//
// Loading reads and checks the whole file before anything changes; a file
// that does not fit is refused and the current instruments stay. Upper-case
// extensions are accepted.
//
// Threading: the functions taking an Engine read and write files outside
// the engine mutex and hold it only to take or swap in the tables.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tracker/data.h"
#include "tracker/file_io.h"

namespace korvel {
class Engine;
}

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

// Replaces instruments 1..254, their names and the synth waves with the
// bank in `path`, and makes instrument 1 current; on failure nothing changes.
FileStatus load_bank_file(Engine& engine, const std::string& path);
// Writes instruments 1..254 and the synth waves to `path`.
FileStatus save_bank_file(Engine& engine, const std::string& path);

// Where `save_instrument_file` writes the current instrument when the user
// chose `chosen`: ".ins" for a "Standard" instrument, the extension turned
// to ".sns" for a "Synth Sound" one, "" for any other type (those are kept
// only in banks).
std::string instrument_file_path(Engine& engine, const std::string& chosen);

// Loads an ".ins" or ".sns" file into the current instrument. For ".sns"
// with a synth wave, the wave goes to the first empty synth wave.
FileStatus load_instrument_file(Engine& engine, const std::string& path);
// Writes the current instrument to `path` (as `instrument_file_path` gives).
FileStatus save_instrument_file(Engine& engine, const std::string& path);

}  // namespace korvel::tracker
