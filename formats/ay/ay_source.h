// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An AY file as a song source: each of its songs a subsong, played by an
// AyPlayback that renders the chip as the frame source while it plays.
//
// Threading: as every song source (formats/song_source.h).

#include <memory>
#include <vector>

#include "formats/ay/ay_playback.h"
#include "formats/song_source.h"

namespace korvel::ay {

class AySource : public SongSource {
public:
    // Plays `file`, starting with song `first` (the file's own first song
    // when negative); `lengths`, where given, are the songs' lengths as
    // measured (measure_song_frames), else those of song_times.
    explicit AySource(std::shared_ptr<const AyFile> file, int32_t first = -1, std::vector<int32_t> lengths = {});

    const SongInfo& info() const override { return info_; }
    void start(int32_t subsong, Chip& chip) override;
    // The machine runs the next frame; its writes land at their samples
    // as the playback renders it, so nothing goes to `later`.
    void advance(Chip& chip, TimedWrites& later) override;
    void restart_at(int32_t step, Chip& chip) override;
    FrameSource* frames() override { return &playback_; }
    bool finished() const override { return playback_.ended(); }

    const AyFile& file() const { return *file_; }
    const AyPlayback& playback() const { return playback_; }

private:
    void describe(int32_t subsong);

    std::shared_ptr<const AyFile> file_;
    AyPlayback playback_;
    SongInfo info_;
    std::vector<int32_t> lengths_;
};

// What an AY file's song says of itself, before it plays.
SongInfo ay_song_info(const AyFile& file, int32_t subsong);

}  // namespace korvel::ay
