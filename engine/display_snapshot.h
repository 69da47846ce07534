// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the windows show, copied out of the engine in one go under its mutex
// (Engine::take_display_snapshot, AudioOutput::take_display_snapshot): the
// one thing a window reads per display tick. A window keeps one snapshot and
// hands it to every take; the names and the format tag are copied only when
// a load has happened since the last take.

#include <cstdint>
#include <string>

#include "chip/chip.h"
#include "engine/records/player_state.h"
#include "engine/records/playlist_state.h"
#include "tracker/tracker_view.h"

namespace korvel {

struct DisplaySnapshot {
    // The chip: registers 0..14 read back through select/read pairs.
    uint8_t registers[15] = {};
    PlayState playing = PlayState::Stopped;
    bool tracker_mode = false;   // the tracker has the chip

    // The frame rendered last; filled by the audio output, empty without one.
    int16_t frame[kMaxSamplesPerFrame] = {};
    int frame_samples = 0;

    // The output settings.
    int32_t clock_skip = 0;
    int32_t buffer_count = 0;

    // The player.
    Machine machine = Machine::AtariST;
    int32_t position = 0;
    int32_t frame_count = 0;
    int32_t loop_frame = 0;
    int32_t subsong = 0;
    int32_t subsong_count = 1;
    // Records per second: the position, length and loop frame count records.
    uint32_t record_rate = 50;
    bool remaining_time = false;
    // Loads so far; the names, the tag and names_in_playlist belong to the
    // latest of them.
    uint32_t load_count = 0;
    std::string format_tag;
    std::string song_name, author, converter_name;
    std::string title_line;   // the main window's caption text
    bool names_in_playlist = false;
    // A tick's take of the player's pending "show the new score" (caption,
    // ranges, playlist): set once per load or playlist advance.
    bool show_load = false;

    // The playlist.
    int32_t playlist_count = 0;
    int32_t playlist_index = 0;
    PlayMode play_mode = PlayMode::Normal;

    // The tracker: what its window shows.
    TrackerView tracker;
};

}  // namespace korvel
