// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument engine tick: six modulators per channel, then the tone
// period, the wave step and the volume of each channel. Runs inside
// render_frame: no allocation, no locks, no division, no floating point.
//
// The table players (arpeggio, period offsets, volume) step when their
// speed count drops below 0, so a speed s steps every s + 1 ticks.
#include "tracker/sequencer.h"
#include "tracker/tracker_math.h"

namespace korvel {

namespace {

int clamp_int(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The speed change at the end of a table pass. The delay counts passes
// down to 0 like the drift counts; one loaded as 128..255 never gets there.
void change_speed(int8_t& delay_count, uint8_t& changes_left, int8_t& interval_count, uint8_t& speed,
                  uint8_t interval, int8_t add)
{
    // A delay of 2 lets two passes go by. From the third on, interval_count runs, and once it has
    // been reloaded the speed changes every interval + 1 passes until changes_left is used up.
    if (delay_count > 0) {
        --delay_count;
    } else if (delay_count == 0 && changes_left != 0) {
        interval_count = s8(interval_count - 1);
        if (interval_count < 0) {
            interval_count = s8(interval);
            // The speed is later loaded into a signed 8-bit count, so it must stay at 127 or below
            // or the count would start negative.
            speed = u8(clamp_int(speed + add, 0, 127));
            --changes_left;
        }
    }
}

void pwm_sweep(ChannelRuntime& r, const InstrumentRecord& i, SynthWavePlayer& p)
{
    if (i.pwm_speed == 0)
        return;
    r.pwm_count = s8(r.pwm_count - 1);
    // Unlike the table players, this steps when the count reaches 0: a pwm_speed of 3 steps every
    // 3 ticks, not 4.
    if (r.pwm_count > 0)
        return;
    r.pwm_count = s8(i.pwm_speed);
    int k = r.pwm_index;
    if (r.pwm_direction == PwmDirection::Rising) {
        ++k;
        // The direction turns on arrival at an end, so an index started in range runs 54, 55, 54
        // at the top and 2, 1, 2 at the bottom and stays within 1..55.
        if (k >= 55)
            r.pwm_direction = PwmDirection::Falling;
    } else {
        --k;
        if (k <= 1)
            r.pwm_direction = PwmDirection::Rising;
    }
    r.pwm_index = u8(k);
    p.wave = pwm_waves[pwm_wave_index(r.pwm_index)].data();
}

void apply_arpeggio(ChannelRuntime& r, const InstrumentRecord& i, TrackerState& s, int v)
{
    // With retrigger on, each arpeggio step restarts the buzzer. channel_output writes
    // buzzer_volume straight to the volume register, without the volume lists.
    if (i.buzzer_on != 0 && r.arp_retrigger != 0) {
        r.buzzer_volume = 16;
        r.buzzer_count = s16(i.buzzer_length - 1);
    }
    r.note_period = note_period_at(s.periods, r.note_index + v);
    if (i.inst_type == kInstStandard) {
        if (i.buzzer_on != 0) {
            r.wave_period = u16(buzzer_period_at(s.periods, r.wave_note_index + v) & 0xFFF);
            // There is one envelope period for all three channels; when several set it in one
            // tick, the highest channel wins, as engine_tick writes it after the loop.
            s.envelope_period_out = r.wave_period;
        }
    } else {
        r.wave_period = u16(note_period_at(s.periods, r.wave_note_index + v) & 0xFFF);
    }
}

void arpeggio(ChannelRuntime& r, const InstrumentRecord& i, TrackerState& s)
{
    if (r.arp_delay_count != 0) {
        --r.arp_delay_count;
        return;
    }
    if (r.arp_times_left == 0)
        return;
    r.arp_speed_count = s8(r.arp_speed_count - 1);
    if (r.arp_speed_count >= 0)
        return;
    // Reloaded before change_speed can run below, so a new speed first counts after the next step.
    r.arp_speed_count = s8(r.arp_speed);

    const unsigned j = r.arp_index;
    // Index 8 means all eight entries were played without an end marker; it ends the pass just as
    // a marker does.
    if (j < 8) {
        r.arp_index = u8(j + 1);
        const int8_t v = i.arp_steps[j];
        if (v != kTableEnd) {
            apply_arpeggio(r, i, s, v);
            return;
        }
    }
    change_speed(r.arp_speed_delay_count, r.arp_speed_changes_left, r.arp_speed_interval_count, r.arp_speed,
                 i.arp_speed_interval, i.arp_speed_add);
    // The first entry is played in the same tick that finds the end, so a loop has no gap; the
    // next step therefore reads entry 1.
    r.arp_index = 1;
    const int8_t v = i.arp_steps[0];
    --r.arp_times_left;
    // When the last pass ends, nothing is applied and the channel stays on the periods of the last
    // entry played.
    if (r.arp_times_left != 0 && v != kTableEnd)
        apply_arpeggio(r, i, s, v);
}

void period_offsets(ChannelRuntime& r, const InstrumentRecord& i)
{
    if (r.vib_delay_count != 0) {
        --r.vib_delay_count;
        return;
    }
    if (r.vib_times_left == 0)
        return;
    r.vib_speed_count = s8(r.vib_speed_count - 1);
    if (r.vib_speed_count >= 0)
        return;
    r.vib_speed_count = s8(r.vib_speed);

    const unsigned j = r.vib_index;
    if (j < 16) {
        r.vib_index = u8(j + 1);
        const int8_t v = i.vib_steps[j];
        if (v != kTableEnd) {
            // Each entry replaces the offset rather than adding to it. When the passes run out,
            // the last one stays in force.
            r.vib_offset = v;
            return;
        }
    }
    --r.vib_times_left;
    if (r.vib_times_left == 0)
        return;
    change_speed(r.vib_speed_delay_count, r.vib_speed_changes_left, r.vib_speed_interval_count, r.vib_speed,
                 i.vib_speed_interval, i.vib_speed_add);
    r.vib_index = 1;
    // An end marker in the first entry is no offset.
    if (i.vib_steps[0] != kTableEnd)
        r.vib_offset = i.vib_steps[0];
}

// Each drift count counts passes down to 0; from then on the change
// applies at every pass end. A count loaded as 128..255 never reaches 0.
void drift(int8_t& count, int8_t add, auto&& apply)
{
    if (count > 0)
        --count;
    else if (count == 0 && add != 0)
        apply(add);
}

void tone_sweep(TrackerState& s, int c, ChannelRuntime& r, const InstrumentRecord& i)
{
    if (r.tb_times_left == 0)
        return;
    if (r.tb_delay_count != 0) {
        --r.tb_delay_count;
        return;
    }
    r.tb_speed_count = s8(r.tb_speed_count - 1);
    if (r.tb_speed_count >= 0)
        return;
    r.tb_speed_count = s8(r.tb_speed);

    // The reset waits for the first step after the repeat delay, so the offset the last pass ended
    // on is held during the delay.
    if (r.tb_new_pass) {
        r.tb_progress = 0;
        r.amp_frozen = false;
        r.tb_new_pass = false;
        r.tb_offset = r.tb_base_offset;
        // Mode 3 bends towards the base: with way 0 the pass starts a full depth below it, and the
        // steps, added while tb_way is 0, climb back.
        if (i.tone_bend_mode == 3)
            r.tb_offset = i.tone_bend_way == 0 ? s16(r.tb_offset - r.tb_depth) : s16(r.tb_offset + r.tb_depth);
        // Restarts the volume table along with the bend. amp_table runs later in the same tick and
        // so plays entry 0 at once.
        if (i.tone_bend_amp_sync != 0) {
            r.amp_index = 0;
            r.amp_delay_count = 0;
            r.amp_speed_count = 0;
        }
    }

    const uint8_t step = r.tb_rate;
    auto move = [&] { r.tb_offset = r.tb_way == 0 ? s16(r.tb_offset + step) : s16(r.tb_offset - step); };
    r.tb_progress = u16(r.tb_progress + step);
    // The step that reaches the depth ends the pass without moving. Rate 4 and depth 10 give
    // offsets 4 and 8 from the base; the third step brings progress to 12 and ends the pass.
    if (r.tb_progress < r.tb_depth) {
        move();
        return;
    }

    // The last pass ends here for good. Modes 0 and 2 take one more step and hold that offset,
    // mode 3 returns to the unbent note, and mode 1 clears bit c of the mixer image, which the
    // channels share; noise_sweep clears bits 3 to 5 there.
    if (r.tb_times_left <= 1) {
        r.tb_times_left = 0;
        switch (i.tone_bend_mode) {
        case 0:
        case 2: move(); break;
        case 1:
            s.mixer_image = u8(s.mixer_image & ~(1u << c));
            r.tone_delay_count = -1;
            break;
        case 3: r.tb_offset = 0; break;
        default: break;
        }
        return;
    }
    if (i.tone_bend_mode == 2) {
        // A pass in mode 2 is the way out and the way back, and only the return counts it. The
        // last pass has already stopped above at its far end, so a count of 2 goes out, back and
        // out again. The turning step does not move, so the way back takes as many steps as the
        // way out.
        r.tb_way ^= 1;
        if (r.tb_way != i.tone_bend_way) {
            r.tb_progress = 0;   // the way out is over; now back
            return;
        }
    } else if (i.tone_bend_mode == 3) {
        r.tb_offset = 0;
    }

    --r.tb_times_left;
    r.tb_new_pass = true;
    r.tb_delay_count = r.tb_repeat_delay;
    // The base keeps its shift from pass to pass, so repeated bends wander up or down by tb_add
    // each time.
    if (i.tone_bend_add_mode == 1)
        r.tb_base_offset = s16(r.tb_base_offset + r.tb_add);
    else if (i.tone_bend_add_mode >= 2)
        r.tb_base_offset = s16(r.tb_base_offset - r.tb_add);

    // The drifts come after this pass end has used tb_add and tb_repeat_delay, so a changed value
    // of those two first counts at the next pass end; rate and depth already count in the coming
    // pass.
    drift(r.tb_add_mod_count, i.tb_add_mod_add, [&](int a) { r.tb_add = u8(clamp_int(r.tb_add + a, 0, 255)); });
    drift(r.tb_rdelay_mod_count, i.tb_rdelay_mod_add,
          [&](int a) { r.tb_repeat_delay = u8(clamp_int(r.tb_repeat_delay + a, 0, 255)); });
    // The rate must not fall to 0: progress would stand still and the pass would never end.
    drift(r.tb_rate_mod_count, i.tb_rate_mod_add, [&](int a) { r.tb_rate = u8(clamp_int(r.tb_rate + a, 1, 255)); });
    drift(r.tb_depth_mod_count, i.tb_depth_mod_add,
          [&](int a) { r.tb_depth = u16(clamp_int(r.tb_depth + a, 1, 65535)); });
}

void amp_table(ChannelRuntime& r, const InstrumentRecord& i)
{
    if (r.amp_times_left == 0 || r.amp_frozen)
        return;
    if (r.amp_delay_count != 0) {
        --r.amp_delay_count;
        return;
    }
    r.amp_speed_count = s8(r.amp_speed_count - 1);
    if (r.amp_speed_count >= 0)
        return;
    r.amp_speed_count = s8(r.amp_speed);

    const unsigned j = r.amp_index;
    // Stays in force when the index is 16, so a full table without a marker ends like a marked
    // one.
    uint8_t v = kAmpTableEnd;
    if (j < 16) {
        r.amp_index = u8(j + 1);
        v = i.amp_steps[j];
    }
    if (v == kAmpTableEnd) {
        --r.amp_times_left;
        if (r.amp_times_left == 0)
            return;
        // With sync on, the level of the last entry is held until tone_sweep starts a new pass,
        // clears the flag and sets the index back to 0.
        if (i.tone_bend_amp_sync != 0)
            r.amp_frozen = true;
        change_speed(r.amp_speed_delay_count, r.amp_speed_changes_left, r.amp_speed_interval_count, r.amp_speed,
                     i.amp_speed_interval, i.amp_speed_add);
        r.amp_index = 1;
        v = i.amp_steps[0];
        // An end marker in the first entry is no step.
        if (v == kAmpTableEnd)
            return;
    }
    // Fails when the freeze was set just above, so entry 0 does not replace the held level.
    if (!r.amp_frozen)
        r.amp_value = v;
}

void noise_sweep(TrackerState& s, int c, ChannelRuntime& r, const InstrumentRecord& i)
{
    if (r.nb_delay_count != 0) {
        --r.nb_delay_count;
        return;
    }
    if (r.nb_times_left == 0)
        return;
    r.nb_speed_count = s8(r.nb_speed_count - 1);
    if (r.nb_speed_count >= 0)
        return;
    r.nb_speed_count = s8(i.noise_bend_speed);

    auto move = [&] {
        r.nb_offset = r.nb_way == 0 ? u8(r.nb_offset + i.noise_bend_rate) : u8(r.nb_offset - i.noise_bend_rate);
        // The noise period is also shared by the channels: the last one to move in a tick decides
        // it. It is written only on a move, so a changed base is first heard with the next step.
        s.noise_period_out = u8(r.nb_offset + r.nb_base);
    };
    const int progress = r.nb_progress + i.noise_bend_rate;
    r.nb_progress = u8(progress);
    // The sum is compared before it is cut to 8 bits, so 250 + 10 counts as 260, not 4. Unlike the
    // tone bend, a step landing exactly on the depth still moves: rate 4 and depth 8 move at 4 and
    // 8 and end the pass at 12.
    if (progress <= i.noise_bend_depth) {
        move();
        return;
    }
    --r.nb_times_left;
    if (r.nb_times_left == 0) {
        if (i.noise_bend_mode == 1)
            s.mixer_image = u8(s.mixer_image & ~(1u << (c + 3)));
        else
            move();
        return;
    }
    r.nb_progress = 0;
    // Here each direction counts as a pass of its own, unlike in tone_sweep. The base shifts only
    // when the flip restores the starting way, after one trip out and back.
    if (i.noise_bend_mode == 2) {
        r.nb_way ^= 1;
        if (r.nb_way == i.noise_bend_way)
            r.nb_base = u8(r.nb_base + i.noise_bend_add);
    } else {
        r.nb_offset = 0;
        r.nb_base = u8(r.nb_base + i.noise_bend_add);
    }
}

void channel_output(Chip& chip, int c, ChannelRuntime& r, const InstrumentRecord& i)
{
    const int m = s16(r.vib_offset + r.slide_offset + r.tb_offset);

    int tone = s16(m + r.note_period + i.tone_finetune);
    // Bounded, a period stops at 0 or 4095; otherwise the mask below wraps it, so 4100 becomes 4.
    if (i.tone_bend_bound == 1)
        tone = clamp_int(tone, 0, 4095);
    tone &= 0xFFF;
    chip.write(2 * c, u8(tone & 255));
    chip.write(2 * c + 1, u8(tone >> 8));

    // The modulation is carried to the wave's octave.
    uint16_t w = u16(m + i.wave_finetune);
    if (i.tone_on == 1 || i.tone_after_delay == 1) {
        int d = s8(r.wave_note_index - r.note_index);
        if (d > 0) {
            for (; d >= 12; d -= 12)
                w = u16(w * 2);
        } else if (d < 0) {
            // A negative modulation held as unsigned still halves correctly for up to four
            // octaves, as the 12-bit mask below drops the zeros shifted in at the top: -32 is
            // 0xFFE0, becomes 0x7FF0 and masks to 0xFF0, which is -16 in 12 bits.
            for (d = -d; d >= 12; d -= 12)
                w = u16(w >> 1);
        }
    }
    w = u16((w + r.wave_period) & 0xFFF);
    chip.synth[c].step_length = chip.state.tone_table[w] >> 3;

    // The order sets the priority: mute, then rest, then buzzer, then the computed volume. Mute
    // and buzzer leave wave_volume as it was.
    if (chip.channel_mute[c] == 1) {
        chip.write(8 + c, 0);
    } else if (r.rest) {
        chip.wave_volume[c] = 0;
        chip.write(8 + c, 0);
    } else if (i.buzzer_on != 0) {
        chip.write(8 + c, r.buzzer_volume);
    } else {
        const auto& list = chip.tracker_volume_list;
        const unsigned volume = i.inst_volume > 15 ? 15u : i.inst_volume;
        // Three lookups in a row, each result choosing the column of the next. amp_value and
        // volume_cut count from the top row: 0 picks row 15, and 15 picks row 0. The masks keep
        // the indices within 0..15.
        uint8_t a = list[volume][r.env_volume & 15];
        a = list[15 - (r.amp_value & 15)][a & 15];
        a = list[15 - (r.volume_cut & 15)][a & 15];
        chip.wave_volume[c] = a;
        // With note index 0 the register keeps its earlier value, though wave_volume is updated.
        if (r.note_index != 0)
            chip.write(8 + c, a);
    }
}

}  // namespace

void engine_tick(Tracker& t, Chip& chip)
{
    TrackerState& s = t.state;
    for (int c = 0; c < 3; ++c) {
        ChannelRuntime& r = t.channel_runtime[c];
        const InstrumentRecord& i = t.channel_record(c);
        pwm_sweep(r, i, chip.synth[c]);
        arpeggio(r, i, s);
        period_offsets(r, i);
        // Must run before amp_table, which relies on the index and freeze flag a new bend pass
        // resets; channel_output comes last because it sums what the modulators left.
        tone_sweep(s, c, r, i);
        amp_table(r, i);
        noise_sweep(s, c, r, i);
        channel_output(chip, c, r, i);
    }
    // These registers serve all three channels, so they are written once, after each channel has
    // had its say.
    chip.write(6, s.noise_period_out);
    chip.write(11, u8(s.envelope_period_out & 255));
    chip.write(12, u8(s.envelope_period_out >> 8));
}

}  // namespace korvel
