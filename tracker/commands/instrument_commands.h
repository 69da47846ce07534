// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument list's and the instrument panels' commands on the engine:
// choosing and naming the current instrument, every control's edit of its
// record, the view switches, the step editor's and the 16-step graph's
// mouse, and the synth wave generators. The rules themselves are plain
// functions on the record (tracker/instrument_rules.h); these run them on
// the current instrument. The window shows the result from the next display
// snapshot.
//
// Threading: window thread; each function on Engine takes the engine mutex
// itself. The functions on TrackerState expect the caller to hold it.

#include <optional>
#include <string_view>

#include "tracker/tables.h"
#include "tracker/instrument_rules.h"

namespace korvel {
class Engine;
}

namespace korvel::tracker {

// A click on row `row` (0-based from the top) of the instrument list: the
// instrument there becomes current and the highlight moves to that row; the
// list does not scroll. Nothing for a row without an instrument 1..254.
std::optional<int> click_list(TrackerState& s, int row);

// The mouse wheel over the list: the list scrolls by `rows` (positive
// towards instrument 1) and the current instrument stays, out of sight if
// it scrolls away; a click then chooses from what is shown. At least one
// instrument stays in the list.
void scroll_list(TrackerState& s, int rows);
void scroll_instrument_list(Engine& engine, int rows);

// The instrument scroll bar: instrument `n` (1..254) becomes current and is
// shown with its type rules. Returns the instrument.
int select_instrument(Engine& engine, int n);
// click_list on the engine, the instrument shown with its type rules.
std::optional<int> click_instrument_list(Engine& engine, int row);
// The current instrument is shown anew after a key, a file or an instrument
// command changed it: its type rules apply.
void show_current_instrument(Engine& engine);
// The name field's Enter: its text (8-bit, cut to 32 characters) becomes
// the current instrument's name.
void set_instrument_name(Engine& engine, std::string_view text);

// A control of the panels moved to `position` or clicked: its edit on the
// current instrument, in steps of 10 when `ctrl` or the Ctrl key is held.
// False when the control does not apply to the instrument now.
bool edit_instrument(Engine& engine, const Edit& edit, int position, bool ctrl = false);

// The step editor's table and the 16-step graph's view.
void set_step_table(Engine& engine, StepTable table);
void set_wave_view(Engine& engine, WaveView view);

// Step `column` of the table on show moved by `delta` (within -127..127);
// only used steps respond. The new value, or nothing.
std::optional<int8_t> nudge_step(Engine& engine, int column, int delta);
// A click on the 16-step graph at `column` and `row` (row 0 at the top): an
// amplitude step in the amplitude view; in the synth-wave view a level of the
// instrument's synth wave, with the mirrors. Not while the buzzer is on, and
// synth waves only for a synth instrument. True when something changed.
bool draw_on_graph(Engine& engine, int column, int row, bool mirror_x, bool mirror_xy);
// The generators and the two Scroll buttons on the current instrument's
// synth wave; synth instruments only.
bool generate_synth_wave(Engine& engine, WaveShape shape, bool merge, bool invert);
bool rotate_synth_wave(Engine& engine, int direction);

}  // namespace korvel::tracker
