// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tracker window shows of the tracker, copied in one go with the
// display snapshot: the score lines around the cursor, the cursor, the
// block, the editor's modes and settings, the instrument list and the
// current instrument, and the play position.
//
// Threading: filled under the engine mutex (Engine::fill_display_snapshot_locked);
// the window reads its copy without a lock.

#include <cstdint>

#include "chip/chip.h"
#include "tracker/tables.h"

namespace korvel {

inline constexpr int kInstrumentListRows = 10;
inline constexpr int kCompactInstrumentListRows = 5;

// One row of the instrument list.
struct InstrumentListRow {
    uint8_t number = 0;   // the instrument shown; 0 for a blank row (none of 1..254 there)
    uint8_t tag = 0;      // its type tag (tracker::list_tag)
    NameField name;
};

struct TrackerView {
    // The lines on the view's rows: row r shows line first_line + r. Rows
    // outside 0..score_length - 1 hold empty lines.
    int32_t first_line = 0;
    ScoreLine rows[kScoreViewRows] = {};

    // The cursor and the song.
    int32_t cursor_line = 0;
    int32_t cursor_column = 0;
    int32_t cursor_field_kind = 0;
    int32_t cursor_row = 16;
    int32_t score_length = 64;
    int32_t bar_size = 16;
    int32_t block_start = 0;
    int32_t block_end = 0;
    BlockState block_state = BlockState::None;
    bool channel_mute[3] = {};

    // The editor's modes and settings.
    bool score_edit = false;
    bool instrument_edit = false;
    bool score_follow = false;
    bool instrument_follow = false;
    bool compact_layout = false;
    int32_t key_jump = 1;
    int32_t octave = 3;
    int32_t sound_speed = 6;
    uint8_t current_instrument = 1;
    bool copy_instrument_mode = false;
    int32_t score_dim_level = 2;   // from the settings
    int32_t list_dim_level = 2;

    // The instrument list: its rows from the top (10, or 5 in the compact
    // layout), the current instrument on row list_row.
    int32_t list_row = 5;
    int32_t list_rows = kInstrumentListRows;
    InstrumentListRow list[kInstrumentListRows] = {};
    // The current instrument as the panels show it, and the view's modes.
    InstrumentRecord instrument = {};
    NameField instrument_name;
    uint8_t synth_wave[kWaveLength] = {};   // the synth wave its wave_number names (0..31; else silence)
    StepTable step_table_mode = StepTable::Vibrato;
    WaveView wave_view = WaveView::AmpSteps;

    // Playing.
    int32_t play_line = 0;
    uint16_t line_speed = 4;
    uint8_t wave_player_byte = 0;   // the diagnostic byte of channel A's synth-wave player
};

// Copies what the window shows; the engine mutex held.
void fill_tracker_view(const Tracker& tracker, const Chip& chip, TrackerView& view);

}  // namespace korvel
