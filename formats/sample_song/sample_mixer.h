// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays the loaded sample song (sample_song_file.h) in place of the chip:
// the chip asks it for each frame first (Chip::frame_source), and it fills
// the frame while the player plays a sample song and the tracker is not in
// charge; otherwise the chip renders as usual.
//
// Time is counted in output samples: frame f of the score starts at sample
// f × samples_per_frame, and a second is 50 frames, so that a song lasts
// exactly its frames at every output rate (at 11025 Hz, whose frames are 220
// samples, the pitch is 0.2 % high, as the chip's tempo is 0.2 % fast).
// The mixer keeps its place from frame to frame and seeks whenever the
// player's position is not the frame it expects (a load, seek, loop, stop
// or cut), so it follows the transport without being told. A seek computes
// the state at the frame's first sample exactly as playing from the start
// would have left it, except at the loop frame of a song with a looping
// block, which starts with that block as the loop does.
//
// Levels: a full-scale sample plays at about the level of the chip's three
// channels at full volume; the voices of a tracker song share that range.
//
// Threading: render and seek run with the engine mutex held (render on the
// sound thread, inside Chip::render_frame); song_changed is called under
// the mutex by the loader. Integer arithmetic only, no allocation.

#include <cstdint>

#include "chip/chip.h"
#include "engine/records/player_state.h"
#include "formats/sample_song/sample_song_file.h"

namespace korvel {

class SampleMixer : public FrameSource {
public:
    // Plays the sample song of `player` in place of `chip` (the engine's two).
    SampleMixer(const PlayerState& player, const Chip& chip) : player_(player), chip_(chip) {}

    // The song in the player changed: the next frame seeks.
    void song_changed() { next_frame_ = -1; }

    // Fills one frame while a sample song plays; false otherwise.
    bool render(int16_t* out, int32_t samples) override;

    // Places the song at the first sample of the song's frame `frame`, for
    // frames of `samples` samples at the chip's current output rate.
    void seek(int64_t frame, int32_t samples);

private:
    struct Voice {
        bool running = false;
        bool loop = false;
        uint32_t instrument = 0;
        uint32_t volume = 0;          // 0..63
        uint64_t index = 0;           // sample within the instrument or block
        uint64_t fraction = 0;        // 0 .. ticks_ - 1, in 1/ticks_ of a sample
        uint64_t step = 0;            // per output sample, in 1/ticks_ of a sample
        uint64_t step_index = 0;      // step split into whole samples
        uint64_t step_fraction = 0;   // and the rest
    };

    // The interpolation weight 0..255 of a fraction: fraction × 256 / ticks_.
    int32_t weight(uint64_t fraction) const { return static_cast<int32_t>((fraction * weight_factor_) >> 26); }
    void set_step(Voice& v, uint64_t rate) const;
    // Moves the position on by one output sample.
    void step(Voice& v) const
    {
        v.index += v.step_index;
        v.fraction += v.step_fraction;
        if (v.fraction >= ticks_) {
            v.fraction -= ticks_;
            ++v.index;
        }
    }

    uint64_t block_ticks(const MixBlock& b) const;
    void seek_mix(uint64_t tick);
    void start_block(size_t block);
    void enter_block_play();
    void render_mix(int16_t* out, int32_t samples);

    void seek_tracker(uint64_t tick);
    void apply_line(uint64_t line);
    void advance(Voice& v, uint64_t samples) const;
    void wrap(Voice& v) const;
    void render_tracker(int16_t* out, int32_t samples);

    const PlayerState& player_;
    const Chip& chip_;
    int64_t next_frame_ = -1;     // the song's frame render expects next
    uint64_t ticks_ = 1;          // output samples a second: 50 frames
    uint64_t weight_factor_ = 0;
    bool finished_ = true;

    // Mix: the block, which play of it, and the time into that play.
    size_t block_ = 0;
    uint32_t play_ = 0;
    uint64_t play_ticks_ = 0;      // samples one play of the block lasts
    uint64_t time_in_play_ = 0;    // samples since the play began
    Voice mix_;                    // the position within the block

    // Tracker: the current line and the line clock (samples × lines a second).
    uint64_t line_ = 0;
    uint64_t line_clock_ = 0;
    int64_t tracker_gain_ = 0;
    Voice voices_[kMaxTrackerVoices];
};

}  // namespace korvel
