// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An AY song as it is played: how long it lasts (the file's length and
// fade, else a default length cut short by silence), the beeper mixed into
// the chip's samples, the fade, and the song as register frames for a YM
// file.
//
// Nothing here allocates or locks per frame; the per-frame parts run on the
// sound thread with the engine mutex held, like the chip they feed.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/ay/ay_machine.h"

namespace korvel::ay {

// A song whose file gives no length plays this long at most...
inline constexpr uint32_t kDefaultSongFrames = 50 * 180;
// ...and ends once nothing has been heard for this long.
inline constexpr uint32_t kSilenceEndFrames = 50 * 4;

struct AySongTimes {
    uint32_t frames = 0;        // the whole song, fade included
    uint32_t fade_frames = 0;   // the last frames of it, faded out
    bool from_file = false;     // false: the default length and the silence rule
};
AySongTimes song_times(const AySong& song);

// Whether a frame was heard: a channel sounding a tone or noise at some
// volume or from the envelope, a volume written (samples played through the
// volume registers), or the beeper moving.
class AyHearing {
public:
    void reset() { silent_frames_ = 0; }
    // Takes the frame just run; true when it was heard.
    bool frame(const AyFrame& frame, const uint8_t* registers);
    uint32_t silent_frames() const { return silent_frames_; }

private:
    uint32_t silent_frames_ = 0;
};

// The beeper as sound: the level over each sample's span of T-states,
// box-filtered, then with its DC taken out, added to the chip's samples
// with saturation. Integer arithmetic only.
class BeeperMixer {
public:
    // The beeper's swing, about a loud chip channel.
    static constexpr int32_t kAmplitude = 8192;

    void reset();
    // Adds the beeper of `frame` to `out` (`samples` of it, the frame's
    // T-states spread evenly over them).
    void mix(const AyFrame& frame, int16_t* out, int32_t samples);
    bool heard() const { return heard_; }

private:
    int64_t previous_in_ = 0;
    int64_t filtered_ = 0;   // 8 fractional bits
    bool heard_ = false;
};

// The sample of a frame of `samples` after which an event at `tstate` of a
// frame of `frame_tstates` takes effect.
inline int32_t sample_of(uint32_t tstate, uint32_t frame_tstates, int32_t samples)
{
    return static_cast<int32_t>(uint64_t{tstate} * static_cast<uint32_t>(samples) / frame_tstates);
}

// Scales `out` by the fade of frame `frame` of a song of `times` (nothing
// outside the fade).
void apply_fade(const AySongTimes& times, uint32_t frame, int16_t* out, int32_t samples);

// A song as one frame of registers per 1/50 s.
struct AyRegisterFrames {
    // 16 per frame; register 13 is 255 in a frame that does not write it,
    // 14 and 15 are 0.
    std::vector<uint8_t> registers;
    uint32_t frame_count = 0;
    uint32_t chip_clock = 0;
    bool beeper_used = false;
    bool writes_within_frames = false;   // a register's value replaced within a frame after 1/8 of it
    std::string stop_text;               // why the program stopped early, if it did
};

// Runs song `song` of `file` for its length (song_times) and keeps the
// registers at the end of each frame.
AyRegisterFrames dump_song(const AyFile& file, int song);

// How long song `song` plays: its length and fade from the file, or, when
// the file gives none, up to where it was last heard (the silence rule, a
// stopped program), found by running it without sound.
uint32_t measure_song_frames(const AyFile& file, int song);

}  // namespace korvel::ay
