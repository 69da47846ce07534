// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The song source of a register stream: the YM files and the own .ymk
// file, and under the songs of samples (formats/sample_song/), which keep
// the chip silent with a stream of empty records.
//
// It plays the stream the engine keeps in its PlayerState (the score
// information window's edits change it in place), so the position, the
// length and the loop the windows show are the stream's own.
//
// Threading: as every song source (formats/song_source.h): engine mutex held.

#include "engine/records/player_state.h"
#include "formats/song_source.h"

namespace korvel {

class RegisterStreamSource : public SongSource {
public:
    RegisterStreamSource(SongInfo info, PlayerState& player) : info_(std::move(info)), player_(player) {}

    const SongInfo& info() const override { return info_; }
    void start(int32_t subsong, Chip& chip) override;
    void advance(Chip& chip, TimedWrites& later) override;
    void restart_at(int32_t step, Chip& chip) override;

private:
    SongInfo info_;
    PlayerState& player_;
};

}  // namespace korvel
