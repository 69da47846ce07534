// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loaded YM score as the player holds it: the register stream, its
// counts, names and read position.
//
// The register stream is a byte sequence of records, one per frame, back to
// back from offset 0:
//
//   | bytes | field  | meaning                                              |
//   |-------|--------|------------------------------------------------------|
//   | 0-1   | mask   | u16 little-endian; bit r set = register r is written |
//   | 2 ... | values | one byte per set bit, register 0 first               |
//
// A score of N frames holds N + 1 records (0..N); record N is applied only
// just before the end of the score replays to the loop frame. Every reader
// and writer keeps `stream[0 .. stream_length)` made of whole records.
//
// Threading: one PlayerState lives in the Engine. The sound thread reads the
// stream and moves `stream_position` and `position` once per frame; the
// window thread (and the loader thread of the playlist advance) replays,
// loads and edits. Both sides hold the engine mutex for every access.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/records/drum_bank.h"
#include "engine/records/sample_song.h"

namespace korvel {

inline constexpr int kRegisterCount = 16;
// The largest record: the mask and sixteen values.
inline constexpr int kFullRecordLength = 2 + kRegisterCount;
// Records per second of a score that names no rate; one per 1/50 s frame.
inline constexpr uint32_t kDefaultRecordRate = 50;
// The fastest player rate played: every end of a score replays the stream,
// so a rate far above any real file's could keep the sound thread replaying.
inline constexpr uint32_t kMaxRecordRate = 1000;

enum class Machine : int32_t { AtariST = 0, Amstrad = 1, Spectrum = 2 };

struct PlayerState {
    // The register stream; sized when a score is loaded, never per frame.
    std::vector<uint8_t> stream;
    int32_t stream_length = 0;     // bytes of whole records held
    int32_t stream_position = 0;   // offset of the next record to apply
    int32_t frame_count = 0;       // N
    int32_t loop_frame = 0;
    // The subsong playing, of subsong_count (1 for a YM file).
    int32_t subsong = 0;
    int32_t subsong_count = 1;
    Machine machine = Machine::AtariST;   // selects the chip clock
    uint8_t frame_rate_byte = 50;  // kept with the score and in the own file
    // Records applied per second: the YM5!/YM6! player rate, else 50. The
    // position and length count records; their times use this rate.
    uint32_t record_rate = kDefaultRecordRate;

    // The main seek bar's position: the number of the last record applied,
    // 0..frame_count. The score information window's bar mirrors it.
    int32_t position = 0;
    // The position text counts down to the end.
    bool remaining_time = false;
    // Set by a load; the display refresh shows the new caption, ranges and
    // labels, then clears it.
    bool refresh_after_load = false;
    // What the windows show beside the numbers: the number of loads so far,
    // and whether the latest load came from a playlist (its window then
    // shows the names).
    uint32_t load_count = 0;
    bool names_in_playlist = false;

    // A file named with one of its subsongs ("tune.ay#3") plays only that
    // one; else each subsong in turn from the one it starts with.
    bool one_subsong = false;

    // Names, one byte per character (ISO 8859-1); " " when the file has none.
    std::string song_name;
    std::string author;
    std::string converter_name;
    std::string format_tag;     // "YM5!" etc., or "Ym-Korvel" for an own file
    std::string file_name;      // the file to load next, or the bare name of the last
    std::string display_name;   // bare file name of the loaded score
    std::string path;           // the loaded file as the load named it
    std::string title_line;     // the main window's caption text

    // What the loaded file said beyond the stream, for `info` and the windows.
    uint32_t player_rate = 0;      // YM5!/YM6! player frequency in Hz; 0 when absent
    uint32_t digidrum_count = 0;   // samples the header announced
    // The timer effects of the score: how its registers carry them, the
    // digidrum samples they play (the chip points into `drums` while a drum
    // plays, so the bank is only replaced after a chip reset), and a survey.
    EffectLayout effect_layout = EffectLayout::None;
    DrumBank drums;
    EffectSurvey effects;
    std::string packing;           // LHA method such as "-lh5-", empty when plain

    // A song of samples (MIX1, YMT1, YMT2), played by the sample mixer in
    // place of the chip; kind None for a register score. Its stream only
    // keeps the chip silent, with one empty record per frame.
    SampleSong sample_song;

    // Last value seen per register while building or replaying a stream;
    // -1 = not set yet.
    int32_t register_cache[kRegisterCount] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace korvel
