// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a reader of the format table (player/song_formats.h) makes of a
// file: a LoadedScore, ready to be swapped into the PlayerState under the
// engine lock (Player::LoadYMFile). The readers fill it away from the
// engine and touch no shared state.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/records/player_state.h"

namespace korvel {

struct SongFormat;

// How much of a score a reader builds.
enum class ScoreDetail {
    Playable,    // everything, the register stream included
    Described,   // what `info` shows: a YM file's register stream stays empty
};

// A score read from a file, ready to be swapped into the PlayerState.
struct LoadedScore {
    std::vector<uint8_t> stream;
    int32_t stream_length = 0;
    int32_t frame_count = 0;
    int32_t loop_frame = 0;
    // The machine the file selects; empty when its clock is none of the three
    // machines' clocks (the machine shown stays as it was).
    std::optional<Machine> machine;
    uint32_t chip_clock = 0;
    std::optional<uint8_t> frame_rate_byte;
    std::string song_name, author, converter_name;
    std::string format_tag;
    // Records per second: the YM5!/YM6! player rate, else 50.
    uint32_t record_rate = kDefaultRecordRate;
    EffectLayout effect_layout = EffectLayout::None;
    DrumBank drums;
    EffectSurvey effects;
    // For `info`: what else the header said.
    uint32_t player_rate = 0;
    uint32_t digidrum_count = 0;
    uint32_t attributes = 0;
    bool interleaved = true;
    int registers_per_frame = 0;   // 0 for the own file
    std::string packing;           // LHA method, empty when plain
    int lha_header_level = -1;
    size_t unpacked_size = 0;
    // A song of samples; kind None for a register score.
    SampleSong sample_song;
    // The row of the format table that read it; none for a score built in
    // memory (played as a register stream).
    const SongFormat* format = nullptr;
    // What the reader was asked to build (set before it reads).
    ScoreDetail detail = ScoreDetail::Playable;
    // What the row's source plays beside the stream (an AY file's songs),
    // kept as the row's reader left it; shared by the copies an export takes.
    std::shared_ptr<const void> program;
    // The subsong to start with (0-based), when one was named ("tune.ay#3",
    // --song 3): then only that one plays; else the file's first, and each
    // subsong after it in turn.
    std::optional<int32_t> start_subsong;
    // How many songs the file holds (an AY file: several), and each one's
    // length in frames and name, where the file has more than one.
    int32_t subsong_count = 1;
    std::vector<int32_t> subsong_lengths;
    std::vector<std::string> subsong_names;
    // How long a program's song of no given length plays (an SNDH subtune
    // without TIME or FRMS), in seconds: the player's setting.
    uint32_t default_seconds = 180;
    // What was mended to read the file, one line each ("recovered a damaged
    // archive header", a short register tail), for info and stderr.
    std::vector<std::string> warnings;
    bool recovered_header = false;
    bool short_tail = false;
};

// Three zero-terminated names (song, author, converter) from offset `at`;
// returns the offset after the third. Throws Refused when one is unterminated.
size_t read_names(std::span<const uint8_t> file, size_t at, const std::string& name, LoadedScore& out);

// The three machine clocks, and the machine a clock belongs to.
uint32_t machine_clock(Machine machine);
std::optional<Machine> machine_of_clock(uint32_t clock);

}  // namespace korvel
