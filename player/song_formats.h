// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one table of the music formats the player reads. A file's bytes
// (unpacked first when they are an LHA archive) go to the first row that
// claims them; that row's reader fills a LoadedScore, and its source plays
// it. Adding a format is one folder with a reader and a source
// (formats/<name>/, see formats/song_source.h) and one row here.
//
// The YM row comes last and claims whatever no row before it did: its
// reader names what a file is not ("not a YM file ...").
//
// Threading: the table is constant; readers and make_source run on the
// thread that loads (never the sound thread) and touch no shared state.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "formats/song_source.h"

namespace korvel {

struct LoadedScore;
struct PlayerState;
class SampleMixer;

struct SongFormat {
    const char* name;   // in words, for `info`
    // Whether the unpacked bytes are this format's.
    bool (*claims)(std::span<const uint8_t> file);
    // Reads them into `out`; throws Refused naming `name` when refused.
    void (*read)(std::span<const uint8_t> file, const std::string& name, LoadedScore& out);
    // The source that plays `score` once it is the player's (`player`).
    std::unique_ptr<SongSource> (*make_source)(const LoadedScore& score, PlayerState& player, SampleMixer& mixer);
};

std::span<const SongFormat> song_formats();

// The row that claims `file` (the YM row when no other does).
const SongFormat& song_format_of(std::span<const uint8_t> file);

// The row that plays `score`: the one that read it; for a score built in
// memory, the sample songs' row when it holds one, else the YM row.
const SongFormat& song_format_for(const LoadedScore& score);

// Gives the songs of no known length in `score` (an SNDH file's subtunes
// without TIME or FRMS) `seconds` each, clamped to 1 s .. 24 h; the lengths
// the file gives stay.
void use_default_length(LoadedScore& score, int32_t seconds);

// What a loaded score says of itself, as its source reports it.
SongInfo song_info_of(const LoadedScore& score);

}  // namespace korvel
