// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets and the seed maker share: small, valid files of
// every format (built with the program's own writers where it has one), a
// scratch file to hand the readers their input by path, the tests' quiet prompts, and
// the check that stops a run when a promise is broken.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/quiet_prompts.h"
#include "tracker/tables.h"

namespace korvel::fuzz {

using Bytes = std::vector<uint8_t>;

// Prints `what` and aborts, so that libFuzzer keeps the input, when `ok`
// is false.
void check(bool ok, const char* what);

// A file in memory-backed scratch space (/dev/shm, else /tmp), unique to
// this process; `suffix` is its extension with the dot.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& suffix);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the file's content with `bytes`.
    void write(std::span<const uint8_t> bytes) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// YM files of every layout the loader reads, each a few dozen frames, made
// by the tests' builders (tests/support/ym_builders.h).
std::vector<std::pair<std::string, Bytes>> ym_layout_files();
// The YM5! file the YM targets load before each input.
Bytes known_ym5();
// An own score file written by the player's own writer.
Bytes known_own_file();

// A playlist of three entries, written by the playlist writer.
Bytes known_playlist();

// A small song: a score using instruments 1 (standard), 2 (synth, wave 0)
// and 3 (buzzer) with every line command, instrument names and three
// synth waves; the current instrument is 2.
void fill_known_tracker(Tracker& t);
// That song as a ".Sco" file (the tracker's writer) and as an ".mco" file.
Bytes known_score();
Bytes known_old_score();
// Its instruments as a bank (the bank writer), and instrument 1 as ".ins"
// and instrument 2 as ".sns".
Bytes known_bank();
Bytes known_ins();
Bytes known_sns();

// A settings file with every key set.
std::string known_ini();

// Prompts that answer nothing and remember the last message (the tests' own).
using QuietPrompts = test::QuietPrompts;

}  // namespace korvel::fuzz
