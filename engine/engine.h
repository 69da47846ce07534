#pragma once
// The engine: the one object that owns every process-wide record of the
// program. main() creates it and passes it by reference; tests build their own.
//
// Threading: the sound thread holds `mutex` for one frame (render, then one
// step of music); the window side holds it around each select/write pair,
// reset, load or edit. Fields are read or written only under it, except where
// a field's comment says otherwise.

#include <cstdint>
#include <mutex>
#include <optional>

#include "chip/chip.h"
#include "engine/settings.h"
#include "player/player_state.h"
#include "playlist/playlist_state.h"
#include "tracker/data.h"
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
    // Builds the noise table (from noise_seed, or from the clock when
    // absent), the tone table for the Atari ST clock, and resets the chip.
    explicit Engine(std::optional<uint64_t> noise_seed = std::nullopt);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::mutex mutex;
    Settings settings;
    Chip chip{settings};
    Tracker tracker;
    // Runs the tracker inside render_frame once connected to chip.hook.
    TrackerSequencer tracker_sequencer{tracker, chip};

    // The YM player's score and the playlist.
    PlayerState player;
    PlaylistState playlist;

    // Set once before the sound thread starts; called by it after each frame.
    FrameListener* frame_listener = nullptr;

    uint64_t noise_seed() const { return noise_seed_; }

    // The chip's options, for the window side: each takes the mutex.
    // Exact timing counts periods against the chip's own clock (in tune);
    // the YM effects are the timer effects of YM files. Both act at once.
    void set_exact_chip_timing(bool on);
    bool exact_chip_timing();
    void set_play_ym_effects(bool on);
    bool play_ym_effects();

private:
    uint64_t noise_seed_;
};

}  // namespace korvel
