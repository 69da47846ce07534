// SPDX-License-Identifier: GPL-3.0-or-later
// The frame step: score lines, note starts and releases, envelopes, delays,
// buzzer time, slides and the mixer. Runs inside render_frame: no
// allocation, no locks, no floating point.
#include "tracker/sequencer.h"

#include "tracker/tracker_math.h"

namespace korvel {

namespace {

constexpr ScoreLine kEmptyLine{};

void set_bit(uint8_t& image, int bit, unsigned on)
{
    // Clears the bit before setting it, and takes just the lowest bit of `on`, so 2 counts as off.
    image = u8((image & ~(1u << bit)) | ((on & 1u) << bit));
}

// Restarts the hardware envelope with shape s.
void restart_buzzer(Chip& chip, uint8_t shape)
{
    chip.state.envelope_position = chip.state.envelope_restart;
    chip.state.envelope_counter = 0xFFFFF;
    // Shapes 0 to 3 become 8, 10, 12 and 14, the register values whose envelope repeats instead of
    // stopping after one cycle.
    chip.write(13, u8(8 + 2 * shape));
}

void start_note(Tracker& t, Chip& chip, int c, uint8_t note, const InstrumentRecord& i)
{
    TrackerState& s = t.state;
    ChannelRuntime& r = t.channel_runtime[c];
    SynthWavePlayer& p = chip.synth[c];

    r.slide_offset = 0;
    r.slide_state = Slide::None;
    r.rest = note == kNoteRest;
    // 16 is the bit of a volume register that hands the channel's level to the hardware envelope.
    if (i.buzzer_on != 0)
        r.buzzer_volume = 16;

    // Note indices are bytes; codes past the table come back by 97.
    const uint8_t k = i.key_lock != 0 ? 0 : note;
    // With key_lock the note is ignored: 0 - 1 wraps to 255, and adding the transpose gives
    // transpose - 1, so the transpose acts as a note code of its own.
    const uint8_t m = u8(k - 1);
    uint8_t x = u8(m + i.tone_transpose);
    // Taken off once, not as a modulo: code 100 without transpose has index 99 and plays index 2.
    if (x >= 97)
        x = u8(x - 97);
    r.note_index = x;
    r.note_period = note_period_at(s.periods, x);

    if (i.tone_restart != 0)
        chip.state.tone_counter[c] = 0xFFFFF;

    if (i.buzzer_on != 0) {
        const uint8_t w = u8(m + i.wave_transpose);
        r.wave_note_index = w;
        r.wave_period = u16(buzzer_period_at(s.periods, w) & 0xFFF);
        s.envelope_period_out = r.wave_period;
        r.buzzer_count = s16(i.buzzer_length - 1);
        const uint8_t shape = i.wave_number;
        // Restarting for each note would break the envelope's phase. With an unchanged shape and
        // wave_restart other than 1, it runs on through the new note.
        if (shape != s.last_buzzer_shape) {
            s.last_buzzer_shape = shape;
            restart_buzzer(chip, shape);
        } else if (i.wave_restart == 1) {
            restart_buzzer(chip, shape);
        }
    }

    // Off while the wave and position change, and on again once p.wave is set. A standard
    // instrument leaves it off.
    p.active = 0;
    if (i.inst_type != 0) {
        const uint8_t w = u8(m + i.wave_transpose);
        r.wave_note_index = w;
        if (i.wave_restart != 0)
            p.position = 0;
        if (i.pwm_wave != 0) {
            unsigned wave;
            if (i.pwm_speed == 0) {
                wave = i.pwm_wave - 1u;
            } else {
                // Without wave_restart the sweep goes on from the width the previous note had
                // reached.
                if (i.wave_restart != 0) {
                    r.pwm_count = -1;
                    r.pwm_direction = PwmDirection::Rising;
                    r.pwm_index = 0;
                }
                wave = r.pwm_index;
            }
            p.wave = pwm_waves[pwm_wave_index(wave)].data();
        } else {
            // The mask keeps any wave number inside the array; this needs kSynthWaveCount to be a
            // power of two.
            p.wave = t.synth_waves[i.wave_number & (kSynthWaveCount - 1)];
        }
        p.active = 1;
        r.wave_period = u16(note_period_at(s.periods, w) & 0xFFF);
    }

    set_bit(s.mixer_image, c, i.tone_on);
    // The three channels share one noise period, so a note without noise must not touch it. When
    // several notes with noise start in one frame, the last channel's period stays.
    if (i.noise_on & 1)
        s.noise_period_out = i.noise_freq;
    // Bits 0 to 2 of the image are the tones, bits 3 to 5 the noise of the same channels.
    set_bit(s.mixer_image, c + 3, i.noise_on);

    r.tone_delay_count = i.tone_delay;
    r.noise_delay_count = i.noise_delay;
    r.env_hold = 0;
    r.env_state = EnvelopePhase::Attack;
    r.env_level = i.start_volume;

    // From here on the runtime gets its own copies of the modulation settings, so they can be
    // counted down or cut off while the note sounds without changing the instrument.
    r.arp_times_left = i.arp_times;
    r.arp_delay_count = i.arp_delay;
    r.arp_speed = i.arp_speed;
    r.arp_speed_count = 0;
    r.arp_index = 0;
    r.arp_speed_delay_count = s8(i.arp_speed_delay);
    r.arp_speed_changes_left = i.arp_speed_changes;
    r.arp_speed_interval_count = s8(i.arp_speed_interval);
    r.arp_retrigger = i.arp_buzzer_retrigger;

    r.vib_times_left = i.vib_times;
    r.vib_delay_count = i.vib_delay;
    r.vib_speed = i.vib_speed;
    r.vib_speed_count = 0;
    r.vib_index = 0;
    r.vib_speed_delay_count = s8(i.vib_speed_delay);
    r.vib_speed_changes_left = i.vib_speed_changes;
    r.vib_speed_interval_count = s8(i.vib_speed_interval);
    r.vib_offset = 0;

    r.amp_times_left = i.amp_times;
    r.amp_delay_count = i.amp_delay;
    r.amp_speed = i.amp_speed;
    r.amp_speed_count = 0;
    r.amp_index = 0;
    r.amp_speed_delay_count = s8(i.amp_speed_delay);
    r.amp_speed_changes_left = i.amp_speed_changes;
    r.amp_speed_interval_count = s8(i.amp_speed_interval);
    r.amp_value = 0;

    r.nb_times_left = i.noise_bend_times;
    r.nb_delay_count = i.noise_bend_delay;
    r.nb_speed_count = s8(i.noise_bend_speed);
    r.nb_way = i.noise_bend_way;
    r.nb_base = i.noise_freq;
    r.nb_offset = 0;
    r.nb_progress = 0;

    r.tb_delay_count = i.tone_bend_delay;
    r.tb_speed_count = s8(i.tone_bend_speed);
    r.tb_speed = i.tone_bend_speed;
    r.tb_rate = i.tone_bend_rate;
    r.tb_add = i.tone_bend_add;
    r.tb_way = i.tone_bend_way;
    r.tb_depth = i.tone_bend_depth;
    r.tb_times_left = i.tone_bend_times;
    r.tb_repeat_delay = i.tone_bend_repeat_delay;
    r.tb_rdelay_mod_count = s8(i.tb_rdelay_mod_delay);
    r.tb_depth_mod_count = s8(i.tb_depth_mod_delay);
    r.tb_rate_mod_count = s8(i.tb_rate_mod_delay);
    r.tb_add_mod_count = s8(i.tb_add_mod_delay);
    r.tb_new_pass = true;
    r.tb_base_offset = 0;
    r.tb_progress = 0;
    r.amp_frozen = false;
    r.tb_offset = 0;
    // Mode 3 begins at the far end of the bend, a full depth away from the note, so this has to
    // follow the copy of tb_depth.
    if (i.tone_bend_mode == 3)
        r.tb_offset = i.tone_bend_way == 0 ? s16(-r.tb_depth) : s16(r.tb_depth);
}

// Commands 3 and above: the period moves at once, the offset keeps the
// pitch where it was and the per-frame slide walks it back to 0.
void start_slide(const PeriodTables& periods, ChannelRuntime& r, const ScoreCell& cell)
{
    const bool up = cell.command == kCommandSlideUp;
    const int d = up ? cell.param2 : -int(cell.param2);
    r.wave_note_index = u8(r.wave_note_index + d);
    r.wave_period = note_period_at(periods, r.wave_note_index);
    r.note_index = u8(r.note_index + d);
    const uint16_t before = r.note_period;
    const uint16_t after = note_period_at(periods, r.note_index);
    r.note_period = after;
    // Positive in both directions when the period moves the expected way: up from 400 to 300 gives
    // distance 100 and offset 100, down from 300 to 400 gives distance 100 and offset -100.
    r.slide_distance = up ? s16(before - after) : s16(after - before);
    r.slide_offset = s16(before - after);
    r.slide_progress = 0;
    r.slide_speed = cell.param1;
    r.slide_state = up ? Slide::Up : Slide::Down;
}

// The order counts: the instrument is settled before the note, so the note starts with the new
// record, and the slide comes last because start_note clears slides and sets the period a slide
// starts from.
void read_cell(Tracker& t, Chip& chip, int c, const ScoreCell& cell)
{
    TrackerState& s = t.state;
    ChannelRuntime& r = t.channel_runtime[c];

    switch (cell.command) {
    case kCommandSpeed:
        s.line_speed = cell.param2;
        // Reloading the countdown makes the new speed hold for this very line, not just from the
        // next one.
        s.line_countdown = cell.param2;
        r.volume_cut = 0;
        break;
    case kCommandVolumeCut:
        r.volume_cut = cell.param2 & 15;
        break;
    default:
        r.volume_cut = 0;
        break;
    }

    // In the first line read after ini_score, the instruments it collected replace the cells' own.
    // A 0 leaves the channel's instrument as it is.
    const uint8_t n = s.override_pending ? s.override_instruments[c] : cell.instrument;
    if (n != 0 && n != r.instrument_number) {
        r.instrument_number = n;
        s.channel_instrument[c] = n;
    }
    const InstrumentRecord& i = t.channel_record(c);

    if (cell.note == kNoteRelease) {
        r.env_state = EnvelopePhase::Release;
        // A held sustain would otherwise keep envelope_frame from moving. The buzzer has no
        // release phase here, so its volume goes to 0 at once.
        r.env_hold = 0;
        r.buzzer_volume = 0;
        r.arp_retrigger = 0;
    } else if (cell.note != kNoNote) {
        start_note(t, chip, c, cell.note, i);
    }

    if (cell.command >= kCommandSlideUp)
        start_slide(t.state.periods, r, cell);
}

// The instrument byte of the cursor's channel in the lines at and above
// `line` becomes the current instrument.
void follow_instrument(Tracker& t, int line)
{
    TrackerState& s = t.state;
    // A cell takes five bytes with the instrument as its second, hence 1, 6 and 11 for the three
    // channels.
    const int byte = s.cursor_column < 12 ? 1 : s.cursor_column < 25 ? 6 : 11;
    for (int l = clamp_line(line); l >= 0; --l) {
        const uint8_t n = t.score_lines[l].bytes()[byte];
        if (n != 0) {
            s.current_instrument = n;
            return;
        }
    }
}

void envelope_frame(ChannelRuntime& r, const InstrumentRecord& i)
{
    // A buzzer note leaves its level to the hardware envelope.
    if (i.buzzer_on == 1 || r.env_state == EnvelopePhase::Off || r.env_hold == 1)
        return;
    int level = r.env_level;
    switch (r.env_state) {
    case EnvelopePhase::Attack:
        // Each step is rate + 1, capped at 255, so a rate of 0 still moves and no phase can stall.
        level += i.attack + 1 > 255 ? 255 : i.attack + 1;
        if (level >= 255) {
            level = 255;
            r.env_state = EnvelopePhase::Decay;
        }
        break;
    case EnvelopePhase::Decay:
        level -= i.decay + 1 > 255 ? 255 : i.decay + 1;
        if (level <= i.sustain) {
            level = i.sustain;
            // The state is already Release when the hold is set, so clearing env_hold is enough to
            // let the level fall.
            r.env_hold = i.sustain_hold;
            r.env_state = EnvelopePhase::Release;
        }
        break;
    case EnvelopePhase::Release:
        level -= i.release + 1 > 255 ? 255 : i.release + 1;
        if (level <= 0) {
            level = 0;
            r.env_state = EnvelopePhase::Off;
            // Once the note is silent, its modulations are stopped as well.
            r.arp_times_left = 0;
            r.vib_times_left = 0;
            r.amp_times_left = 0;
            r.nb_times_left = 0;
            r.tb_times_left = 0;
        }
        break;
    default:
        break;
    }
    r.env_level = u8(level);
    // Brings the level 0..255 to the volume register's 0..15.
    r.env_volume = u8(level / 16);
}

void channel_frame(Tracker& t, Chip& chip, int c)
{
    TrackerState& s = t.state;
    ChannelRuntime& r = t.channel_runtime[c];
    const InstrumentRecord& i = t.channel_record(c);

    // A delay of 0 or 1 applies at the first frame, a delay d at frame d.
    if (r.tone_delay_count > 0)
        --r.tone_delay_count;
    if (r.tone_delay_count == 0) {
        // -1 marks the delay as done, so the after-delay setting is applied just once per note.
        r.tone_delay_count = -1;
        set_bit(s.mixer_image, c, i.tone_after_delay);
    }
    if (r.noise_delay_count > 0)
        --r.noise_delay_count;
    if (r.noise_delay_count == 0) {
        r.noise_delay_count = -1;
        set_bit(s.mixer_image, c + 3, i.noise_after_delay);
    }

    envelope_frame(r, i);

    // The register switches a source off with a 1, the image has a 1 for on: 0x09, tone and noise
    // of channel 0, is written as 0xF6.
    chip.write(7, u8(~s.mixer_image));

    // A buzzer length of 0 counts down from -1 through the whole 16-bit range.
    if (r.buzzer_volume != 0) {
        if (r.buzzer_count == 0)
            r.buzzer_volume = 0;
        r.buzzer_count = s16(r.buzzer_count - 1);
    }

    if (r.slide_state != Slide::None) {
        // Checked before the step, so the last step may overshoot for one frame. Distance 100 at
        // speed 30 going up gives offsets 70, 40, 10, -20, and the fifth frame sets 0.
        if (r.slide_progress >= r.slide_distance) {
            r.slide_progress = 0;
            r.slide_offset = 0;
            r.slide_state = Slide::None;
        } else {
            r.slide_progress = s16(r.slide_progress + r.slide_speed);
            r.slide_offset = r.slide_state == Slide::Up ? s16(r.slide_offset - r.slide_speed)
                                                : s16(r.slide_offset + r.slide_speed);
        }
    }
}

}  // namespace

void frame_step(Tracker& t, Chip& chip)
{
    TrackerState& s = t.state;
    const ScoreLine* source = nullptr;   // no line in this frame
    bool from_score = false;
    // Only a playing score advances; stopped or paused, the live line sounds.
    if (chip.playing != PlayState::Playing) {
        source = &s.live_line;
    } else {
        bool due = true;
        if (!s.fast_forward) {
            // A line lasts line_speed + 1 frames: from 5 the countdown passes 4 .. 0 and the next
            // line is due at -1, six frames later. Fast forward skips this and reads a line in
            // every frame.
            s.line_countdown = s16(s.line_countdown - 1);
            due = s.line_countdown < 0;
            if (due)
                s.line_countdown = s16(s.line_speed);
        }
        if (due) {
            if (s.instrument_follow)
                follow_instrument(t, s.play_line);
            // The line after a full score (the cursor on its "End" line)
            // reads as an empty line.
            from_score = true;
            source = s.play_line >= 0 && s.play_line < kScoreLineCount ? &t.score_lines[s.play_line] : &kEmptyLine;
        }
    }

    if (source) {
        for (int c = 0; c < 3; ++c)
            read_cell(t, chip, c, source->cell[c]);
        // Cleared after the loop, since all three channels need the override in the same line.
        s.override_pending = false;
        if (from_score) {
            s.play_line += 1;
            if (s.play_line > s.play_range_end - 1)
                s.play_line = s.play_range_start;
        }
        // Emptied after use so a live note starts once and not in every frame. A score line
        // empties it too, dropping live input that was waiting.
        s.live_line = ScoreLine{};
    }

    // Runs in frames without a new line as well, after all cells are read, so a note's first
    // envelope and delay step falls in the frame it starts.
    for (int c = 0; c < 3; ++c)
        channel_frame(t, chip, c);
}

void ini_score(Tracker& t, Chip& chip)
{
    TrackerState& s = t.state;
    // Play may start in the middle of the score, so the instruments and the speed in force there
    // are searched for upward from this line.
    const int from = clamp_line(s.play_line);
    for (int c = 0; c < 3; ++c) {
        s.override_instruments[c] = 0;
        for (int l = from; l >= 0; --l) {
            const uint8_t n = t.score_lines[l].cell[c].instrument;
            if (n != 0) {
                s.override_instruments[c] = n;
                break;
            }
        }
    }
    for (int l = from; l >= 0; --l) {
        const ScoreLine& line = t.score_lines[l];
        bool found = false;
        // No break inside the line: with several speed commands the last channel's wins, as it
        // does when read_cell plays the line.
        for (const ScoreCell& cell : line.cell)
            if (cell.command == kCommandSpeed) {
                s.line_speed = cell.param2;
                found = true;
            }
        if (found)
            break;
    }
    s.override_pending = true;
    for (int c = 0; c < 3; ++c) {
        s.channel_instrument[c] = 1;
        // 255 differs from the usual instrument numbers, so read_cell takes the next one as a
        // change and stores it in channel_instrument; until then the channel uses instrument 1.
        t.channel_runtime[c].instrument_number = 255;
    }
    s.last_buzzer_shape = 0;
    s.mixer_image = 0;
    s.noise_period_out = 0;
    s.envelope_period_out = 0;
    for (SynthWavePlayer& p : chip.synth)
        p.active = 0;
    chip.write(7, 255);
}

void Stop_score(Tracker& t, Chip& chip)
{
    TrackerState& s = t.state;
    for (ChannelRuntime& r : t.channel_runtime) {
        r.instrument_number = 255;
        r.env_state = EnvelopePhase::Off;
        r.env_hold = 0;
        // Keeps the low byte only: 60000 (0xEA60) becomes 96.
        r.amp_times_left = u16(r.amp_times_left & 0x00FF);
        r.amp_speed = 0;
    }
    // The releases reach read_cell in the next frame that plays the live line.
    for (ScoreCell& cell : s.live_line.cell)
        cell.note = kNoteRelease;
    for (SynthWavePlayer& p : chip.synth)
        p.active = 0;
    // 7 is none of the four shapes, so the next buzzer note with one of them restarts the
    // envelope.
    s.last_buzzer_shape = 7;
    s.mixer_image = 0;
    s.noise_period_out = 0;
    chip.write(7, 255);
}

}  // namespace korvel
