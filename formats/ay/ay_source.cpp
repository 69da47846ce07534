#include "formats/ay/ay_source.h"

#include <algorithm>

namespace korvel::ay {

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
    return info;
}

AySource::AySource(std::shared_ptr<const AyFile> file) : file_(std::move(file))
{
    describe(file_->first_song);
}

void AySource::describe(int32_t subsong) { info_ = ay_song_info(*file_, subsong); }

void AySource::start(int32_t subsong, Chip& chip)
{
    describe(subsong);
    playback_.start(file_, subsong, chip);
}

void AySource::advance(Chip&) { playback_.advance(); }

void AySource::restart_at(int32_t step, Chip&) { playback_.seek(static_cast<uint32_t>(std::max(step, 0))); }

}  // namespace korvel::ay
