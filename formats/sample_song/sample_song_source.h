// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The song source of a song of samples (MIX1, YMT1, YMT2): a register
// stream of empty records keeps the chip silent and the position, length
// and loop the windows show, and the sample mixer renders in the chip's
// place.
//
// Threading: as every song source (formats/song_source.h): engine mutex held.

#include "formats/sample_song/sample_mixer.h"
#include "formats/ym/register_stream_source.h"

namespace korvel {

class SampleSongSource final : public RegisterStreamSource {
public:
    SampleSongSource(SongInfo info, PlayerState& player, SampleMixer& mixer)
        : RegisterStreamSource(std::move(info), player), mixer_(mixer)
    {
    }
    FrameSource* frames() override { return &mixer_; }

private:
    SampleMixer& mixer_;
};

}  // namespace korvel
