// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An export's own engine playing its score from the start, as the program
// plays it: a register score through a player of its own, a tracker score
// from line 0 ("Play From Start"). Nothing here touches the live engine.
//
// Threading: a ScorePlayback belongs to the thread that renders with it;
// its engine is no other thread's.

#include <cstdint>
#include <memory>
#include <optional>

#include "chip/chip.h"
#include "export/export_score.h"

namespace korvel {

class Player;

// The noise seed of every render to a file unless one is given: two renders
// of one score are the same, bit for bit.
inline constexpr uint64_t kExportSeed = 0;

// How an export's engines sound: the frequency setup and the chip's options.
struct RenderSetup {
    ChipSettings output;
    bool exact_timing = true;
    bool play_effects = true;
    bool classic_output = false;
    uint64_t seed = kExportSeed;
};

// The frequency setup and chip options `engine` plays with now, so that an
// export from a window sounds as the live playback does. Takes the mutex.
RenderSetup live_render_setup(Engine& engine);

class ScorePlayback {
public:
    // Throws std::runtime_error when the score cannot be played.
    ScorePlayback(const ExportScore& score, const RenderSetup& setup);
    ~ScorePlayback();
    ScorePlayback(const ScorePlayback&) = delete;
    ScorePlayback& operator=(const ScorePlayback&) = delete;

    Engine& engine() { return *engine_; }
    // Leaves every channel but `channel` (0..2 for A..C) out of the output;
    // the chip runs on as before, so the three solos add up to the mix.
    void solo(int channel);
    // Keeps a song's sound of its own beside the chip's voices (an STe's DMA
    // sound) out of the frames, for side().
    void keep_side_apart();
    // That sound in the frame last rendered, left and right; null: none.
    const SideFrame* side() const;
    // One frame of 1/50 s into `out` (room for kMaxSamplesPerFrame), then
    // one step of the music; returns the samples written.
    int render_frame(int16_t* out);
    int32_t samples_per_frame() const { return engine_->chip.render_settings.samples_per_frame; }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Player> player_;
};

// How long a render lasts: whole frames, the samples of the last one to
// keep, and all samples.
struct RenderLength {
    int64_t frames = 0;
    int32_t last_frame_samples = 0;
    int64_t samples = 0;
};

// The length of `loops` passes (default 1: once from the start, then from
// the loop frame; a tracker score's passes run over all its lines) or of
// `seconds`, at `output`'s rate. Throws std::runtime_error for a score
// without frames.
RenderLength plan_length(const ExportScore& score, const ChipSettings& output, std::optional<int64_t> loops,
                         std::optional<double> seconds);

// Sequencer frames of one pass over lines 0..length-1 of a tracker score,
// starting at line speed `speed`; `speed` is left at the one in force at
// the end of the pass.
int64_t tracker_pass_frames(const Tracker& tracker, int& speed);

}  // namespace korvel
