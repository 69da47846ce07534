// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/tracker_view.h"

#include "tracker/instrument_texts.h"

namespace korvel {

// Takes the score rows around the cursor first, then the edit state, the instrument list and the
// current instrument. Rows without content are overwritten with blanks, so the same view can be
// filled again and again.
void fill_tracker_view(const Tracker& t, const Chip& chip, TrackerView& v)
{
    const TrackerState& s = t.state;
    v.first_line = s.cursor_line - s.cursor_row;
    for (int r = 0; r < kScoreViewRows; ++r) {
        const int line = v.first_line + r;
        v.rows[r] = line >= 0 && line < s.score_length && line < kScoreLineCount ? t.score_lines[line] : ScoreLine{};
    }
    v.cursor_line = s.cursor_line;
    v.cursor_column = s.cursor_column;
    v.cursor_field_kind = s.cursor_field_kind;
    v.cursor_row = s.cursor_row;
    v.score_length = s.score_length;
    v.bar_size = s.bar_size;
    v.block_start = s.block_start;
    v.block_end = s.block_end;
    v.block_state = s.block_state;
    for (int c = 0; c < 3; ++c)
        v.channel_mute[c] = chip.channel_mute[c] != 0;

    v.score_edit = s.score_edit;
    v.instrument_edit = s.instrument_edit;
    v.score_follow = s.score_follow;
    v.instrument_follow = s.instrument_follow;
    v.compact_layout = s.compact_layout;
    v.key_jump = s.key_jump;
    v.octave = s.octave;
    v.sound_speed = s.sound_speed;
    v.current_instrument = s.current_instrument;
    v.copy_instrument_mode = s.copy_instrument_mode;

    v.list_row = s.list_row;
    v.list_rows = s.compact_layout ? kCompactInstrumentListRows : kInstrumentListRows;
    // Runs over the full list even in the compact layout, so rows beyond `list_rows` are cleared
    // of an earlier fill.
    for (int k = 0; k < kInstrumentListRows; ++k) {
        InstrumentListRow& row = v.list[k];
        // Puts the current instrument on row `list_row`: with instrument 5 on row 2, row 0 shows
        // 3.
        const int n = s.current_instrument - s.list_row + k;
        if (k >= v.list_rows || n < 1 || n > kLastEditorInstrument) {
            row = InstrumentListRow{};
            continue;
        }
        row.number = static_cast<uint8_t>(n);
        row.tag = static_cast<uint8_t>(tracker::list_tag(t.instrument(static_cast<unsigned>(n))));
        row.name = t.instrument_name(static_cast<unsigned>(n));
    }
    v.instrument = t.instrument(s.current_instrument);
    v.instrument_name = t.instrument_name(s.current_instrument);
    // Read from the instrument just stored in the view, so this must follow it. A wave number past
    // the table gives a wave of zeros.
    const uint8_t wave = v.instrument.wave_number;
    for (int i = 0; i < kWaveLength; ++i)
        v.synth_wave[i] = wave < kSynthWaveCount ? t.synth_waves[wave][i] : 0;
    v.step_table_mode = s.step_table_mode;
    v.wave_view = s.wave_view;

    v.play_line = s.play_line;
    v.line_speed = s.line_speed;
    v.wave_player_byte = chip.synth[0].tracker_byte[1];
}

}  // namespace korvel
