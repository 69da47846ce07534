// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine: the one object that owns every process-wide record of the
// program. main() creates it and passes it by reference; tests build their own.
// It is complete when constructed: settings, chip, tables and the tracker's
// start state.
//
// Threading: the sound thread holds `mutex` for one frame (render, then one
// step of music: render_next_frame_locked). Everything else takes it only
// inside the core: the commands of the player, the playlist, the tracker,
// the audio output and the functions below lock it themselves, for as short
// a time as one step. Windows never take it: they call those commands and
// read one display snapshot per tick. Fields are read or written only under
// it, except where a field's comment says otherwise.

#include <cstdint>
#include <mutex>
#include <optional>

#include "chip/chip.h"
#include "engine/display_snapshot.h"
#include "engine/settings.h"
#include "engine/records/player_state.h"
#include "engine/records/playlist_state.h"
#include "tracker/tables.h"
#include "tracker/sequencer.h"

namespace korvel {

// Receives control after every frame the sound thread renders, with the
// engine mutex held: the place where the music advances by one frame.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void after_frame() = 0;
};

class Engine {
public:
    // Default settings; the noise table from noise_seed, or from the clock
    // when absent.
    explicit Engine(std::optional<uint64_t> noise_seed = std::nullopt);
    // Stored settings, as read from the settings file. A clock skip or a
    // buffer count outside the sliders' ranges is clamped into them.
    explicit Engine(const Settings& stored, std::optional<uint64_t> noise_seed = std::nullopt);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

private:
    uint64_t noise_seed_;   // first: the chip is built with it

public:
    std::mutex mutex;
    Settings settings;
    Chip chip{settings, noise_seed_};
    Tracker tracker;
    // Runs the tracker inside render_frame (chip.hook.ticks points here).
    TrackerSequencer tracker_sequencer{tracker, chip};

    // The YM player's score and the playlist.
    PlayerState player;
    PlaylistState playlist;

    // A short fade of the output around a jump in the music (a seek while a
    // score plays): `out` fades the frame about to be rendered out over its
    // last few milliseconds, `in` fades it in over its first. The frame after
    // a fade out fades in. Mutex held.
    struct OutputFade {
        bool out = false;
        bool in = false;
    } output_fade;

    // Called by the sound thread after each frame. Set it before the thread
    // starts, or through set_frame_listener.
    FrameListener* frame_listener = nullptr;
    void set_frame_listener(FrameListener* listener);

    uint64_t noise_seed() const { return noise_seed_; }

    // The four output values, in the settings and in the chip's own copy,
    // with the clock units per sample they give. Mutex held.
    void set_output_locked(const ChipSettings& output);

    // One frame of sound into `out` (room for kMaxSamplesPerFrame samples),
    // then, in tracker mode, the score-follow step, and one step of the
    // music through the frame listener. Returns the samples rendered. Mutex
    // held: the sound thread holds it across the buffer hand-over too.
    int render_next_frame_locked(int16_t* out);
    // The same, taking the mutex (korvel-cli render).
    int render_next_frame(int16_t* out);

    // Fills `snapshot` with what the windows show. `tick`: the display
    // refresh's take, which also collects the player's pending "show the new
    // score" (refresh_after_load). Mutex held / taken.
    void fill_display_snapshot_locked(DisplaySnapshot& snapshot, bool tick);
    void take_display_snapshot(DisplaySnapshot& snapshot, bool tick);

    // A copy of the settings, to be written to the settings file.
    Settings settings_copy();

    // The chip's options, kept in the settings too. Exact timing counts
    // periods against the chip's own clock (in tune); the YM effects are the
    // timer effects of YM files. Both act at once. Each takes the mutex.
    void set_exact_chip_timing(bool on);
    bool exact_chip_timing();
    void set_play_ym_effects(bool on);
    bool play_ym_effects();
    // The classic output stage (step timing, point sampling or oversampling,
    // the DC ramp) instead of the band-limited hi-fi one. Acts at the next
    // frame. Takes the mutex.
    void set_classic_output(bool on);
    bool classic_output();

    // A window's place on the screen, kept in the settings. Each takes the mutex.
    void remember_window_place(PlacedWindow window, WindowPlace place);
    WindowPlace window_place(PlacedWindow window);

private:
    void fade_output_locked(int16_t* out, int32_t samples);
};

}  // namespace korvel
