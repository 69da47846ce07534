// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tracker's sequencer and instrument engine: they run inside the chip's
// rendering (the tracker hook) and turn the score into register writes.
//
// The frame step runs once per 40106 clock units: it reads a score line when
// one is due (or the editor's live line while stopped), starts and releases
// notes, runs the volume envelopes, delays, buzzer time and slides, and
// writes the mixer. The engine tick runs sound_speed times per frame: it
// advances the six modulators of each channel and writes the periods and
// volumes.
//
// Threading: the frame step and the engine tick run on the sound thread
// inside render_frame; the commands below run on the window thread. Both
// sides hold the engine mutex, so no command ever interleaves with a tick.

#include "chip/chip.h"
#include "tracker/tables.h"

namespace korvel {

// One frame step of the sequencer.
void frame_step(Tracker& tracker, Chip& chip);
// One tick of the instrument engine for all three channels.
void engine_tick(Tracker& tracker, Chip& chip);

// Prepares the channels for playing from play_line: looks up the
// instruments and line speed in force there and silences the mixer.
void ini_score(Tracker& tracker, Chip& chip);
// Releases every channel through the live line and silences the mixer.
void Stop_score(Tracker& tracker, Chip& chip);

// Connects the tracker to the chip's render loop.
class TrackerSequencer final : public TrackerTicks {
public:
    TrackerSequencer(Tracker& tracker, Chip& chip) : tracker_(tracker), chip_(chip) {}
    void sequencer_tick() override { frame_step(tracker_, chip_); }
    void engine_tick() override { korvel::engine_tick(tracker_, chip_); }

private:
    Tracker& tracker_;
    Chip& chip_;
};

// The tracker's start state at program start: every channel on instrument
// 1, every wave player on the first synth wave, every runtime record forced
// to reload its instrument, the volume list built and the hook connected to
// `ticks`.
void set_up_tracker_start(Tracker& tracker, Chip& chip, TrackerTicks& ticks);

// The play commands of the tracker window and its menu.
enum class PlayFrom {
    Start,          // "Play From Start" (F1)
    MarkStart,      // "Play form mark start" (Alt+F1)
    Cursor,         // "Play From Cursor" (F2)
    CursorMark,     // "Play from cursor mark" (Alt+F2)
};
// Sets the play range and line, runs ini_score and starts playing.
void play_score(Tracker& tracker, Chip& chip, PlayFrom from);
// The tracker window's play button. Returns the line the score scroll bar
// moves to, or -1 when it stays.
int play_button(Tracker& tracker, Chip& chip);
// The main window's play button while the tracker is in charge.
void main_play_button(Tracker& tracker, Chip& chip);
// "Stop Playning" and the stop buttons. Returns the line the score scroll
// bar moves to (score follow on), or -1 when it stays.
int stop_score_playing(Tracker& tracker, Chip& chip);
// The main window's pause button while the tracker is in charge.
void main_pause_button(Tracker& tracker, Chip& chip);
// The tracker window's rewind button; a playing score goes on from the new line.
void rewind_score(Tracker& tracker, Chip& chip);
// The main window's rewind button while the tracker is in charge.
void main_rewind_button(Tracker& tracker, Chip& chip);

// Sets sound_speed (at least 1) and the engine tick length it gives.
void set_sound_speed(Tracker& tracker, Chip& chip, int speed);
// The sound-speed buttons: one step down or up within 1..6.
void change_sound_speed(Tracker& tracker, Chip& chip, int delta);
// The fast-forward button: a new line every frame while held.
inline void set_fast_forward(Tracker& tracker, bool on) { tracker.state.fast_forward = on; }

// Showing the tracker window hands it the chip, ending a YM file's timer
// effects; closing it stops the score and the waves and hands the chip back
// to the player.
void tracker_window_shown(Tracker& tracker, Chip& chip);
void tracker_window_closed(Tracker& tracker, Chip& chip);

// The score-follow step after each rendered frame: with score follow on and
// the score playing, a score scroll bar not at the play line moves the
// cursor line there. Returns true when cursor_line changed.
bool score_follow_step(Tracker& tracker, const Chip& chip, int scroll_position);

}  // namespace korvel
