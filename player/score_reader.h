// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading score files into a LoadedScore, away from the engine: YM2!, YM3!,
// YM3b, YM4!, YM5!, YM6!, the sample songs MIX1, YMT1 and YMT2 (each plain
// or LHA-packed) and the own "ABE!" file, each through its row of the
// format table (player/song_formats.h).
// Nothing here touches the PlayerState; Player::LoadYMFile swaps the result
// in under the engine lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/records/player_state.h"
#include "player/ym_effects.h"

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

// How the register columns of a YM file lie in its bytes.
struct RegisterMatrix {
    // frames * registers bytes; fewer when an interleaved file stops within
    // the columns of registers 14 and 15, whose missing bytes read as 0.
    std::span<const uint8_t> data;
    uint32_t frames = 0;
    int registers = 14;
    bool interleaved = true;         // column by column, else frame by frame
    bool ym2_rules = false;          // YM2!: registers 11-13 follow the format's envelope rule

    uint8_t at(uint32_t frame, int reg) const
    {
        const size_t i = interleaved ? static_cast<size_t>(reg) * frames + frame
                                     : static_cast<size_t>(frame) * registers + reg;
        return i < data.size() ? data[i] : 0;
    }
};

// Reads, unpacks and converts a score file; throws LoadError naming `path`.
// Described refuses exactly the files Playable refuses. A path naming one
// song of a file of several ("tune.ay#3", see base/song_reference.h) reads
// the file and starts with that song alone.
LoadedScore read_score(const std::string& path, ScoreDetail detail = ScoreDetail::Playable);

// The same for bytes already in memory; `name` is used in messages.
LoadedScore parse_score(std::span<const uint8_t> bytes, const std::string& name,
                        ScoreDetail detail = ScoreDetail::Playable);

// Names song `song` (1-based) of `score` to start with alone; throws
// LoadError naming `name` when the file holds no such song.
void name_subsong(LoadedScore& score, int32_t song, const std::string& name);

// The register matrix of an unpacked YM file (not an own file), with the
// header fields filled into `out`; throws LoadError naming `name`. Register
// data a little short of the frame count is taken with a warning in `out`:
// an interleaved file missing no more than the columns of registers 14 and
// 15 keeps its frames, those bytes read as 0; a file stored frame by frame
// missing no more than one frame drops its last, incomplete frame.
RegisterMatrix parse_ym_header(std::span<const uint8_t> file, const std::string& name, LoadedScore& out);

// Converts a register matrix into the stream: one record per frame with the
// registers that changed, register 13 in every frame where the file does not
// hold 255 (each write restarts the envelope), and an empty record N after
// the last frame. Under the YM2! rules a frame whose register-13 byte is not
// 255 writes register 11 as stored, 12 as 0 and 13 as 10, one whose byte is
// 255 none of the three; register 10 keeps its low five bits. The same walk
// surveys the effects into out.effects (by out.effect_layout and out.drums).
void convert_matrix(const RegisterMatrix& m, LoadedScore& out);

// Three zero-terminated names (song, author, converter) from offset `at`;
// returns the offset after the third. Throws LoadError when one is unterminated.
size_t read_names(std::span<const uint8_t> file, size_t at, const std::string& name, LoadedScore& out);

// Whether an unpacked file is an own file ("ABE!" and its kin).
bool is_own_file(std::span<const uint8_t> file);

// A YM file (YM2! to YM6!): its header, register matrix, stream and timer
// effects; throws LoadError, naming what the file is not when it is none.
void read_ym_file(std::span<const uint8_t> file, const std::string& name, LoadedScore& out);

// The own file's header fields, names and stream; throws LoadError.
void load_own_file(std::span<const uint8_t> file, const std::string& name, LoadedScore& out);

// The own file image of a score: records 0..frame_count (empty records stand
// in for frames past the records held). Empty names become " " in `player`;
// stream_length shrinks to the records written when it held more.
std::vector<uint8_t> build_own_file(PlayerState& player);

// Writes `bytes` as `path` (write_output_file, base/files.h); throws
// std::runtime_error naming the file.
void write_or_throw(const std::string& path, std::span<const uint8_t> bytes);

// build_own_file, then write_or_throw.
void save_own_file(PlayerState& player, const std::string& path);

// The three machine clocks, and the machine a clock belongs to.
uint32_t machine_clock(Machine machine);
std::optional<Machine> machine_of_clock(uint32_t clock);

}  // namespace korvel
