// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker's transport: play, stop, pause and rewind commands, sound
// speed, window life, score follow and the start state.
#include "tracker/sequencer.h"

namespace korvel {

void set_up_tracker_start(Tracker& t, Chip& chip, TrackerTicks& ticks)
{
    // Each channel starts on instrument 1 and the first synth wave. 255 lies outside the
    // instrument numbers 1..254, so the runtime starts out matching none of them.
    for (int c = 0; c < 3; ++c) {
        t.state.channel_instrument[c] = 1;
        chip.synth[c].wave = t.synth_waves[0];
        t.channel_runtime[c].instrument_number = 255;
    }
    make_tracker_volume_list(chip.tracker_volume_list);
    set_sound_speed(t, chip, t.state.sound_speed);
    // The hook keeps the address, so `ticks` has to outlive the chip's use of it.
    chip.hook.ticks = &ticks;
}

void play_score(Tracker& t, Chip& chip, PlayFrom from)
{
    TrackerState& s = t.state;
    const bool block = s.block_complete();
    switch (from) {
    case PlayFrom::Start:
        s.play_range_start = 0;
        s.play_line = 0;
        s.play_range_end = s.score_length;
        break;
    case PlayFrom::MarkStart:
        s.play_range_start = block ? s.block_start : 0;
        s.play_line = s.play_range_start;
        s.play_range_end = block ? s.block_end + 1 : s.score_length;
        break;
    case PlayFrom::Cursor:
        s.play_range_start = 0;
        s.play_line = s.cursor_line;
        s.play_range_end = s.score_length;
        break;
    case PlayFrom::CursorMark:
        s.play_range_start = block ? s.block_start : 0;
        s.play_line = s.cursor_line;
        s.play_range_end = block ? s.block_end + 1 : s.score_length;
        break;
    }
    // Runs after `play_line` is set, because its look-up starts from that line.
    ini_score(t, chip);
    chip.playing = PlayState::Playing;
}

int play_button(Tracker& t, Chip& chip)
{
    TrackerState& s = t.state;
    const bool block = s.block_complete();
    const bool already = chip.playing == PlayState::Playing;
    int scroll_to = -1;
    s.play_range_start = block ? s.block_start : 0;
    s.play_range_end = block ? s.block_end : s.score_length;
    if (already) {
        s.play_line = s.cursor_line;
    } else {
        s.play_line = s.play_range_start;
        if (block)
            scroll_to = s.block_start;
    }
    ini_score(t, chip);
    chip.playing = PlayState::Playing;
    return scroll_to;
}

void main_play_button(Tracker& t, Chip& chip)
{
    // The look-up uses the previous play line: ini_score runs first.
    TrackerState& s = t.state;
    ini_score(t, chip);
    s.play_range_start = s.cursor_line;
    s.play_range_end = s.score_length;
    s.play_line = 0;
    s.cursor_line = 0;
    chip.playing = PlayState::Playing;
}

// Returns the play line when the score follows the music, so that the view can go there, else -1.
int stop_score_playing(Tracker& t, Chip& chip)
{
    chip.playing = PlayState::Stopped;
    Stop_score(t, chip);
    return t.state.score_follow ? t.state.play_line : -1;
}

void main_pause_button(Tracker& t, Chip& chip)
{
    chip.playing = PlayState::Paused;
    Stop_score(t, chip);
}

void rewind_score(Tracker& t, Chip& chip)
{
    TrackerState& s = t.state;
    Stop_score(t, chip);
    if (s.block_complete()) {
        s.play_line = s.block_start;
    } else {
        s.play_line = 0;
        ini_score(t, chip);
    }
}

void main_rewind_button(Tracker& t, Chip& chip)
{
    Stop_score(t, chip);
    t.state.cursor_line = 0;
    ini_score(t, chip);
}

void set_sound_speed(Tracker& t, Chip& chip, int speed)
{
    // Only the lower limit is kept here, so no zero or negative speed reaches the tick length. The
    // upper limit is applied in `change_sound_speed`.
    if (speed < 1)
        speed = 1;
    t.state.sound_speed = speed;
    chip.hook.engine_tick_length = engine_tick_length_for(speed);
}

void change_sound_speed(Tracker& t, Chip& chip, int delta)
{
    int speed = t.state.sound_speed + delta;
    if (speed < kSoundSpeedMin)
        speed = kSoundSpeedMin;
    if (speed > kSoundSpeedMax)
        speed = kSoundSpeedMax;
    set_sound_speed(t, chip, speed);
}

void tracker_window_shown(Tracker& t, Chip& chip)
{
    chip.hook.tracker_mode = 1;
    // The YM file's frames no longer come: its timer effects end here
    // rather than gating or overriding the tracker's voices for good.
    chip.stop_effects();
    ini_score(t, chip);
}

void tracker_window_closed(Tracker& t, Chip& chip)
{
    t.state.score_follow = false;
    for (SynthWavePlayer& p : chip.synth)
        p.active = 0;
    // The player gets the chip back: the score stops, and the main window's
    // Play plays the player's own score again.
    if (chip.playing != PlayState::Stopped) {
        // A paused score is stopped here too, as the test is for anything but Stopped.
        chip.playing = PlayState::Stopped;
        Stop_score(t, chip);
    }
    chip.hook.tracker_mode = 0;
}

bool score_follow_step(Tracker& t, const Chip& chip, int scroll_position)
{
    TrackerState& s = t.state;
    if (!s.score_follow || chip.playing != PlayState::Playing || scroll_position == s.play_line)
        return false;
    s.cursor_line = s.play_line;
    return true;
}

}  // namespace korvel
