// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ay_export.h"

#include <stdexcept>

#include "base/files.h"
#include "base/refusal.h"
#include "export/outputs.h"
#include "export/ym_export.h"
#include "formats/ay/ay_song.h"
#include "player/score_reader.h"

namespace korvel {

// Turns one song of an AY file into a YM6! or own score file, or picks out such files and songs
// for a caller. The export settles the output's kind and compares the paths before it reads, then
// parses the file, chooses a song index, dumps that song's registers and writes them. Failures
// leave as exceptions, while things the output cannot hold come back as sentences.
ay::AyFile read_ay_file(const std::string& path)
{
    const std::vector<uint8_t> bytes = read_or_refuse(path);
    std::string problem;
    auto file = ay::parse_ay(bytes, problem);
    if (!file)
        refuse(path, problem, ay::looks_like_ay(bytes) ? RefusalKind::BadHeader : RefusalKind::NotAScore);
    return std::move(*file);
}

bool is_ay_file(const std::string& path)
{
    std::vector<uint8_t> start;
    // read_file_start gives a true value on failure, so a file that cannot be read counts as no AY
    // file.
    return !read_file_start(path, 8, start) && ay::looks_like_ay(start);
}

int ay_song_index(const ay::AyFile& file, std::optional<int> song, const std::string& path)
{
    // first_song is already an index from 0, while a given number counts from 1: of 3 songs,
    // number 3 gives index 2, and 0 or 4 throws.
    if (!song)
        return file.first_song;
    const int count = static_cast<int>(file.songs.size());
    if (*song < 1 || *song > count)
        throw std::runtime_error(path + ": no song " + std::to_string(*song) + " (the file holds " +
                                 std::to_string(count) + (count == 1 ? " song)" : " songs)"));
    return *song - 1;
}

std::vector<std::string> export_ay_ym(const std::string& input, std::optional<int> song, const std::string& output)
{
    const bool own_file = tracker_output_is_own_file(output);
    refuse_outputs_over_inputs({output}, {input});
    const ay::AyFile file = read_ay_file(input);
    const int index = ay_song_index(file, song, input);
    const ay::AyRegisterFrames frames = ay::dump_song(file, index);

    RegisterDump dump;
    dump.registers = frames.registers;
    dump.frame_count = frames.frame_count;
    dump.rate = 50;
    dump.chip_clock = frames.chip_clock;
    dump.song_name = file.songs[static_cast<size_t>(index)].name;
    dump.author = file.author;
    dump.comment = file.misc;
    std::vector<std::string> lost;
    // None of these losses stops the export; the caller gets them once the file is written.
    if (frames.beeper_used)
        lost.push_back("the song plays the beeper, which a YM file cannot hold");
    if (frames.writes_within_frames)
        lost.push_back("a register given several values within a 1/50 s frame, each held a while, keeps only its last");
    if (!frames.stop_text.empty())
        lost.push_back("the song ends early: " + frames.stop_text);
    write_or_throw(output, own_file ? build_own_file(dump) : build_ym6_file(dump));
    return lost;
}

}  // namespace korvel
