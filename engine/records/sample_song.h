// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Songs made of samples rather than chip registers, in the two sister
// layouts of the YM family, as the player keeps them in the engine (read by
// formats/sample_song/sample_song_file.h). All numbers are big-endian.
//
// "MIX1", a digitised song played as a list of sample blocks:
//
//   | offset | size   | field                                               |
//   |--------|--------|-----------------------------------------------------|
//   | 0      | 4      | "MIX1"                                              |
//   | 4      | 8      | check text "LeOnArD!" (not required)                |
//   | 12     | 4      | attributes; bit 0 set = samples are signed          |
//   | 16     | 4      | S, bytes of sample data                             |
//   | 20     | 4      | B, number of blocks                                 |
//   | 24     | 12 × B | blocks: start u32, length u32, plays u16, rate u16  |
//   | ...    |        | song name, author, comment; each ends in a 0 byte   |
//   | ...    | S      | sample data, 8 bits per sample                      |
//
// A block plays `length` samples from `start` at `rate` samples per second,
// `plays` times in a row (0 counts as once); the blocks follow each other.
// `plays` 0xFFFF repeats the block for ever: the song lasts until its first
// play ends and loops to the block's start; blocks after it are never heard.
// A block that runs past the sample data, but starts within it, is cut to
// the data with a warning.
//
// "YMT1" and "YMT2", a sample tracker of 1 to 8 voices:
//
//   | offset | size   | field                                               |
//   |--------|--------|-----------------------------------------------------|
//   | 0      | 4      | "YMT1" or "YMT2"                                    |
//   | 4      | 8      | check text "LeOnArD!" (not required)                |
//   | 12     | 2      | V, voices                                           |
//   | 14     | 2      | lines per second                                    |
//   | 16     | 4      | L, lines                                            |
//   | 20     | 4      | loop line                                           |
//   | 24     | 2      | D, samples                                          |
//   | 26     | 4      | attributes: bit 0 set = lines interleaved; YMT2:    |
//   |        |        | bits 28-31 = frequency shift                        |
//   | 30     |        | song name, author, comment; each ends in a 0 byte   |
//   | ...    |        | D samples: size u16, (YMT2: loop length u16, flags  |
//   |        |        | u16), then size bytes, unsigned 8 bits              |
//   | ...    | 4·V·L  | lines: per line and voice: note (0xFF none), volume |
//   |        |        | (bits 0-5 level 0..63, bit 6 loop), frequency u16   |
//
// Interleaved lines store each of the 4·V columns for all lines in turn. A
// voice with frequency 0 is silent; a note starts sample `note` from its
// beginning; the frequency (times 2^shift in YMT2) is the sample rate. A
// looping sample repeats its last `loop length` bytes (YMT1: all of it).

#include <cstdint>
#include <vector>

namespace korvel {

enum class SampleSongKind : uint8_t { None, Mix, Tracker };

// The `plays` value of a block that repeats for ever.
inline constexpr uint32_t kMixLoopForever = 0xFFFF;

struct MixBlock {
    uint32_t start = 0;    // first sample in SampleSong::samples
    uint32_t length = 0;   // samples, at least 1
    uint32_t plays = 1;    // times in a row, at least 1
    uint32_t rate = 1;     // samples per second, at least 1
};

struct TrackerSample {
    uint32_t start = 0;         // first sample in SampleSong::samples
    uint32_t length = 0;
    uint32_t loop_length = 0;   // the last loop_length samples repeat; 0..length
};

inline constexpr int kMaxTrackerVoices = 8;
inline constexpr int kTrackerLineBytes = 4;
// Songs longer than this are refused: their length in frames must stay a
// modest number, and its arithmetic within 64 bits.
inline constexpr uint64_t kMaxSampleSongSeconds = 24 * 3600;

// The loaded sample song. Empty (kind None) for a register score.
struct SampleSong {
    SampleSongKind kind = SampleSongKind::None;
    std::vector<int8_t> samples;              // all sample data, signed
    std::vector<MixBlock> blocks;             // Mix
    std::vector<TrackerSample> instruments;   // Tracker
    std::vector<uint8_t> lines;               // Tracker: line by line, voice by voice, 4 bytes each
    int32_t voices = 0;                       // Tracker: 1..kMaxTrackerVoices
    uint32_t line_rate = 0;                   // Tracker: lines per second
    uint32_t line_count = 0;                  // Tracker
    uint32_t frequency_shift = 0;             // Tracker: frequencies times 2^shift
    // Mix: the block that repeats for ever, and the song's frame its first
    // play starts in (the loop frame); -1 when no block loops.
    int32_t loop_block = -1;
    int64_t loop_block_frame = 0;
    // Frames cut from the start by the score information window; frame f of
    // the score plays the song's frame f + first_frame.
    int64_t first_frame = 0;
};

}  // namespace korvel
