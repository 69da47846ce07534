// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ay/ay_source.h"

#include <algorithm>

namespace korvel::ay {

// Presents an AY file as a set of subsongs and passes playing on to an AyPlayback. ay_song_info
// builds the full description, names included; AySource keeps one and lets describe refresh its
// length whenever a subsong starts. Advancing and seeking go straight to the playback.
SongInfo ay_song_info(const AyFile& file, int32_t subsong)
{
    SongInfo info;
    info.format_tag = "ZXAYEMUL";
    info.subsong_count = static_cast<int32_t>(file.songs.size());
    info.first_subsong = file.first_song;
    info.step_rate = 50;
    const AySongTimes t = song_times(file.songs.at(static_cast<size_t>(subsong)));
    info.length = static_cast<int32_t>(t.frames);
    info.length_known = t.from_file;
    info.loop_step = 0;
    for (const AySong& song : file.songs)
        info.subsong_names.push_back(song.name);
    return info;
}

AySource::AySource(std::shared_ptr<const AyFile> file, int32_t first, std::vector<int32_t> lengths)
    : file_(std::move(file)), lengths_(std::move(lengths))
{
    const int32_t count = static_cast<int32_t>(file_->songs.size());
    // A first song that is negative or past the last one falls back to the file's own.
    info_ = ay_song_info(*file_, first >= 0 && first < count ? first : file_->first_song);
    info_.first_subsong = first >= 0 && first < count ? first : file_->first_song;
    describe(info_.first_subsong);
    playback_.prepare(*file_);
}

void AySource::describe(int32_t subsong)
{
    // Only numbers change: a subsong started on the sound thread allocates nothing.
    const size_t k = static_cast<size_t>(subsong);
    const AySongTimes t = song_times(file_->songs.at(k));
    // Subsongs beyond the end of the measured lengths use song_times. length_known still tells
    // only whether the file gave a length.
    info_.length = k < lengths_.size() ? lengths_[k] : static_cast<int32_t>(t.frames);
    info_.length_known = t.from_file;
}

void AySource::start(int32_t subsong, Chip& chip)
{
    describe(subsong);
    playback_.start(file_, subsong, chip);
}

void AySource::advance(Chip&, TimedWrites&) { playback_.advance(); }

// A negative step must become 0 before the cast, or -1 would turn into frame 4294967295.
void AySource::restart_at(int32_t step, Chip&) { playback_.seek(static_cast<uint32_t>(std::max(step, 0))); }

}  // namespace korvel::ay
