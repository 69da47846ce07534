// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's settings: the values kept in the settings file between runs
// (engine/settings_file.h).
//
// The four output values (ChipSettings: rate, oversampling, noise divider,
// clock skip) shape the sound; the chip keeps its own copy of them, which the
// engine hands over whenever they change (Engine::set_output_locked). Change
// them only through the engine. So are the two chip options below
// (Engine::set_exact_chip_timing, Engine::set_play_ym_effects) and the
// output stage (Engine::set_classic_output).
//
// Threading: one Settings lives in the Engine, read and written under the
// engine mutex.

#include <cstdint>
#include <string>

#include "chip/chip.h"

namespace korvel {

// Where a window stood on the screen (its frame's top left corner); unknown
// until the window has been shown once.
struct WindowPlace {
    bool known = false;
    int32_t x = 0, y = 0;
    bool operator==(const WindowPlace&) const = default;
};

// The windows whose places are kept.
enum class PlacedWindow { ScoreInformation, Playlist };

struct Settings : ChipSettings {
    int32_t buffer_count = 30;          // 3..127
    int32_t score_dim_level = 2;        // 0..3
    int32_t list_dim_level = 2;         // 0..3
    int32_t tracker_tuning = 0;         // 0 the score's own table, or A in Hz (415..466)
    std::string midi_input;             // the MIDI port the tracker listens to; "" none
    int32_t zoom_percent = 100;         // the tracker window's zoom, 75..200
    std::string ym_files_dir;
    std::string playlist_dir;
    std::string tracker_dir;
    std::string instruments_bank_dir;
    std::string instrument_dir;
    std::string sample_dir;
    // The chip's options (ChipOptions), handed over by the engine.
    bool exact_chip_timing = true;
    bool play_ym_effects = true;
    // The classic output stage instead of the hi-fi one (ChipOptions::output_stage).
    bool classic_output = false;
    // Section "Player": how long a song of no given length plays (an SNDH
    // subtune without TIME or FRMS), in seconds.
    int32_t default_song_seconds = 180;
    // Section "Windows", written "x,y" (empty while unknown).
    WindowPlace score_info_place;
    WindowPlace playlist_place;

    WindowPlace& place(PlacedWindow w) { return w == PlacedWindow::Playlist ? playlist_place : score_info_place; }
};

// The clock-skip and buffer ranges of the main window's sliders; stored
// values outside them are clamped at start.
inline constexpr int32_t kMinClockSkip = 1;
inline constexpr int32_t kMaxClockSkip = 45;
inline constexpr int32_t kMinBufferCount = 3;
inline constexpr int32_t kMaxBufferCount = 127;

// The zooms View -> Zoom offers; anything else stored reads as 100.
inline constexpr int32_t kZoomSteps[] = {75, 100, 125, 150, 175, 200};
constexpr int32_t valid_zoom(int32_t percent)
{
    for (int32_t z : kZoomSteps)
        if (z == percent) return percent;
    return 100;
}

}  // namespace korvel
