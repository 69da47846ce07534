#pragma once
// The tracker window's commands on the engine that are not keys or files:
// its life (shown, closed), the transport, the editor's modes and settings
// behind the "Editor functions" buttons, the channel headers, the compact
// layout, the dim levels of the "View" menu, the song's names, and the
// "Edit" menu's line commands without questions.
//
// Each returns what the window must update at once; everything else the
// window shows from the display snapshot at its next refresh.
//
// Threading: window thread; each function takes the engine mutex itself.

#include <string>
#include <string_view>

#include "tracker/tables.h"
#include "tracker/sequencer.h"

namespace korvel {
class Engine;
}

namespace korvel::tracker {

// The window was shown: the tracker drives the chip from now on (the
// sequencer runs inside the rendering), the channels are prepared for the
// play line, and the instrument panels are on.
void window_shown(Engine& engine);
// The window was closed: score follow off, the synth-wave players idle, a
// playing score stopped, and the chip handed back to the player (its Play
// plays the loaded score again).
void window_closed(Engine& engine);

// The "Run" menu.
void play(Engine& engine, PlayFrom from);
// The play button. Returns the line the score scroll bar goes to, or -1.
int play_button(Engine& engine);
// "Stop Playning" and the stop button. Returns the line the score scroll
// bar goes to (score follow on), or -1.
int stop(Engine& engine);
// The rewind button.
void rewind(Engine& engine);
// The fast-forward button, held (true) and released (false).
void set_fast_forward(Engine& engine, bool held);
// The sound-speed buttons: one step within 1..6; returns the new speed.
int step_sound_speed(Engine& engine, int delta);

// The mode buttons of "Editor functions".
void toggle_score_edit(Engine& engine);
void toggle_score_follow(Engine& engine);
void toggle_instrument_follow(Engine& engine);
void set_instrument_edit(Engine& engine, bool on);
// The "Block" button: begin set at the cursor line, then the block up to
// and including the cursor line (dropped when the cursor stands above its
// begin), then no block.
void block_button(Engine& engine);
// The -/+ buttons; each returns the new value (bar size 1..48, key jump
// 0..24, octave 0..6).
int step_bar_size(Engine& engine, int delta);
int step_key_jump(Engine& engine, int delta);
int step_octave(Engine& engine, int delta);
// The two small buttons beside the score scroll bar: the cursor's view row
// one up or down, within 0..29.
void step_cursor_row(Engine& engine, int delta);
// A click on a channel header: its mute flag flips.
void toggle_channel_mute(Engine& engine, int channel);

// "Minimize" / "Maximize". Entering the compact layout puts the cursor on
// view row 10 and the current instrument on list row 2, and switches the
// instrument panels off (returns true when it did); leaving it puts the
// cursor on row 15 and the instrument on list row 5.
bool set_compact_layout(Engine& engine, bool compact);

// The "View" menu's dim levels, 0..3, kept in the settings.
void set_score_dim_level(Engine& engine, int level);
void set_list_dim_level(Engine& engine, int level);

// The song's three names, as the score files read and write them.
enum class SongName { Song, Composer, Converter };
ScoreNames song_names(Engine& engine);
// Stores a name typed into its field (8-bit text, cut to 32 characters).
void set_song_name(Engine& engine, SongName which, std::string_view text);

// "Insert Bar" and "Insert Mark"; false when refused.
bool insert_bar(Engine& engine);
bool insert_mark(Engine& engine);
// "Copy Instruments": true when the second press copied.
bool copy_instrument(Engine& engine);

// Whether a file name is a tracker score (".Sco" or ".mco" in any letter case).
bool is_tracker_score_name(std::string_view path);

}  // namespace korvel::tracker
