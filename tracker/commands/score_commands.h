// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Commands that change the score or the instrument bank as a whole, and the
// editor's line operations: new score, clear all, new bank, copy and delete
// an instrument, insert a bar, insert and delete the marked block, cut the
// score at the cursor, insert and delete a line, transpose the block.
//
// The channel mute flags (Chip::channel_mute) double as a channel
// selection: line-moving operations act only on channels that are not
// muted, and change the song length, the play range and the block only when
// no channel is muted (insert line and insert bar lengthen the song always).
//
// Threading: the functions on Tracker and Chip expect the caller to hold the
// engine mutex. The *_command functions take Engine and Prompts, ask their
// question first (without the mutex) and then take the mutex themselves.

#include "chip/chip.h"
#include "tracker/tables.h"
#include "tracker/commands/prompts.h"

namespace korvel {
class Engine;
}

namespace korvel::tracker {

// Every one of the 4096 score lines to zero.
void Clear_tracker_score(Tracker& t);
// Names and records of instruments 1..254 and all 32 synth waves to zero.
void Clear_Main_instrument_Bank(Tracker& t);

// What a whole-score command leaves for the window to show.
struct ScoreReset {
    // The line the score scroll bar goes to (its maximum is score_length).
    int scroll_line = 0;
};

// New Score: stops playing, clears the score to 64 empty lines and the song
// names; speed, bar size, sound speed and the block stay.
ScoreReset new_score(Tracker& t, Chip& chip);
// Clear All: New Score with the instrument bank cleared as well.
ScoreReset clear_all(Tracker& t, Chip& chip);

// Copy Instruments: the first press remembers the current instrument as the
// source and returns false; the next copies the source's record and name
// onto the current instrument and returns true.
bool copy_instrument_press(Tracker& t);
// Delete Instrument: the current instrument gets an empty name and the
// blank record.
void delete_instrument(Tracker& t);

// Insert Bar: bar_size empty lines at the cursor. False when refused (all
// channels muted, or the song would reach 4096 lines).
bool insert_bar(Tracker& t, const Chip& chip);
// Insert Mark: a copy of the marked block at the cursor. False when refused.
bool insert_mark(Tracker& t, const Chip& chip);
// True when Delete Mark would act (a block inside the song, a channel not
// muted); the question is asked only then.
bool can_delete_mark(const Tracker& t, const Chip& chip);
// Delete Mark: removes the marked block's lines. False when refused.
bool delete_mark(Tracker& t, const Chip& chip);

// Cut the score at the cursor: the cursor line becomes the End line.
void cut_at_cursor(Tracker& t, const Chip& chip);
// Delete the cursor line; false when refused (all muted, or one line left).
bool delete_line(Tracker& t, const Chip& chip);
// Insert an empty line at the cursor; false when refused (all muted, or
// 4096 lines).
bool insert_line(Tracker& t, const Chip& chip);
// Transposes the notes 1..107 of the marked block one semitone up (+1) or
// down (-1), wrapping within 1..107; false when no block is marked.
bool transpose_block(Tracker& t, const Chip& chip, int direction);

// The main window's Play started a score: the instrument editor's mode goes on.
void switch_instrument_edit_on(Engine& engine);

// The menu commands with their questions. Each returns true when it acted.
bool new_score_command(Engine& engine, const Prompts& prompts, ScoreReset* reset = nullptr);
bool clear_all_command(Engine& engine, const Prompts& prompts, ScoreReset* reset = nullptr);
bool new_instrument_bank_command(Engine& engine, const Prompts& prompts);
bool delete_instrument_command(Engine& engine, const Prompts& prompts);
bool delete_mark_command(Engine& engine, const Prompts& prompts);

}  // namespace korvel::tracker
