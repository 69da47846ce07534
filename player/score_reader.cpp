// SPDX-License-Identifier: GPL-3.0-or-later
// A score file read whole, unpacked and handed to its row of the format table.
#include "player/score_reader.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/refusal.h"
#include "base/song_reference.h"
#include "formats/lha.h"
#include "player/song_formats.h"

namespace korvel {

LoadedScore parse_score(std::span<const uint8_t> bytes, const std::string& name, ScoreDetail detail)
{
    LoadedScore out;
    out.detail = detail;
    std::vector<uint8_t> unpacked;
    std::span<const uint8_t> file = bytes;
    if (looks_like_lha(bytes)) {
        UnpackedFile u = unpack_lha(bytes, name);
        out.packing = u.method;
        out.lha_header_level = u.header_level;
        if (u.recovered_header) {
            out.recovered_header = true;
            out.warnings.push_back("recovered a damaged archive header");
        }
        unpacked = std::move(u.data);
        file = unpacked;
    }
    out.unpacked_size = file.size();
    const SongFormat& format = song_format_of(file);
    format.read(file, name, out);
    out.format = &format;
    return out;
}

LoadedScore read_score(const std::string& path, ScoreDetail detail)
{
    const SongReference ref = split_song_reference(path, [](const std::string& p) {
        std::error_code ec;
        return std::filesystem::exists(p, ec);
    });
    const std::vector<uint8_t> bytes = read_or_refuse(ref.file);
    LoadedScore score = parse_score(bytes, ref.file, detail);
    if (ref.song)
        name_subsong(score, *ref.song, ref.file);
    return score;
}

void name_subsong(LoadedScore& score, int32_t song, const std::string& name)
{
    if (song < 1 || song > score.subsong_count)
        refuse(name, "no song " + std::to_string(song) + " (the file holds " + std::to_string(score.subsong_count) +
                         (score.subsong_count == 1 ? " song)" : " songs)"));
    if (score.subsong_count <= 1)
        return;
    const size_t k = static_cast<size_t>(song - 1);
    score.start_subsong = song - 1;
    if (k < score.subsong_lengths.size())
        score.frame_count = score.subsong_lengths[k];
    if (k < score.subsong_names.size())
        score.song_name = score.subsong_names[k];
}

}  // namespace korvel
