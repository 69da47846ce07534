// SPDX-License-Identifier: GPL-3.0-or-later
// The emulation step and the frame loop: the hot path of the program.
// Integer arithmetic only, no allocation, no locks.
#include <cstdint>

#include "chip/chip.h"
#include "chip/hifi.h"
#include "chip/render_events.h"

namespace korvel {

void Chip::chip_step()
{
    if (options.exact_timing)
        step<true>();
    else
        step<false>();
}

// One emulation step. With Exact the tone, envelope and noise counters count
// fine units against the chip's own clock and keep their excess; otherwise
// they count clock units against the reference clock, and tone and envelope
// counters restart from 0.
template <bool Exact>
void Chip::step()
{
    ChipState& c = state;
    const uint32_t s = static_cast<uint32_t>(settings.clock_skip > 0 ? settings.clock_skip : 1);
    const uint64_t fine = uint64_t{s} << kFineShift;   // used by exact timing and the effects

    // 1. Synth-wave players write the volume register's shadow directly.
    for (int ch = 0; ch < 3; ++ch) {
        SynthWavePlayer& p = synth[ch];
        if (p.active != 1)
            continue;
        if (channel_mute[ch]) {
            c.registers[8 + ch] = 0;
            continue;
        }
        p.accumulator += s;
        if (p.accumulator >= p.step_length) {
            p.accumulator = 0;
            ++p.position;
        }
        const unsigned w = p.wave[p.position & 15] & 15;
        c.registers[8 + ch] = tracker_volume_list[w][wave_volume[ch] & 15];
    }

    // Timer effects of YM files: envelope restarts, and what the volume
    // evaluation below takes in place of the volume registers.
    const uint8_t* volume = c.registers + 8;
    if (effects.running) [[unlikely]] {
        EffectState& e = effects;
        e.elapsed += static_cast<int64_t>(fine);
        if (e.elapsed >= e.next_tick)
            run_effect_timers();
        for (int ch = 0; ch < 3; ++ch) {
            const uint16_t o = e.volume_override[ch];
            e.volume[ch] = o == kNoVolumeOverride ? volume[ch] : static_cast<uint8_t>(o);
        }
        volume = e.volume;
    }

    // 2. Tone periods are re-derived every 40 clock units, only when changed.
    c.period_refresh_countdown -= static_cast<int32_t>(s);
    if (c.period_refresh_countdown <= 0) {
        c.period_refresh_countdown = kPeriodRefreshInterval;
        for (int ch = 0; ch < 3; ++ch) {
            const uint16_t p = static_cast<uint16_t>(c.registers[2 * ch] | (c.registers[2 * ch + 1] << 8));
            if (p != c.last_period[ch]) {
                c.last_period[ch] = p;
                c.half_period[ch] = c.tone_table[p & 0xFFF];
                c.exact_half_period[ch] = c.exact_tone_table[p & 0xFFF];
            }
        }
    }

    // 3. Volume registers (or what an effect puts in their place) are
    // re-evaluated only when their byte changed.
    for (int ch = 0; ch < 3; ++ch)
        take_up_volume(c, ch, volume[ch]);

    // 4. Tone flip-flops. Classic: the excess over the half-period is
    // dropped. Exact: it is kept; a tone faster than the step still toggles
    // once per step, as the classic timing does.
    for (int ch = 0; ch < 3; ++ch) {
        bool toggle;
        if constexpr (Exact) {
            uint64_t& n = c.exact_tone_counter[ch];
            const uint64_t half = c.exact_half_period[ch];
            n += fine;
            toggle = n >= half;
            if (toggle) {
                n -= half;
                if (n >= half)
                    n = 0;
            }
        } else {
            c.tone_counter[ch] += s;
            toggle = c.tone_counter[ch] >= c.half_period[ch];
            if (toggle)
                c.tone_counter[ch] = 0;
        }
        if (toggle)
            c.tone_out[ch] ^= c.tone_toggle[ch];
    }

    // 5. Envelope: the same choice of counting as the tones.
    if (!c.envelope_held) {
        bool next;
        if constexpr (Exact) {
            uint64_t& n = c.exact_envelope_counter;
            const uint64_t period = c.exact_envelope_period;
            n += fine;
            next = n >= period;
            if (next) {
                n -= period;
                if (n >= period)
                    n = 0;
            }
        } else {
            c.envelope_counter += s;
            next = c.envelope_counter >= c.envelope_period;
            if (next)
                c.envelope_counter = 0;
        }
        if (next)
            take_envelope_value(c);
    }

    // 6. Envelope channels follow the envelope level at every step.
    for (int ch = 0; ch < 3; ++ch)
        if (c.envelope_mode[ch])
            c.level_index[ch] = c.envelope_level;

    // 7. Noise: the countdown keeps its excess, the divider thins advances out.
    int64_t& countdown = Exact ? c.exact_noise_countdown : c.noise_countdown;
    countdown -= Exact ? static_cast<int64_t>(fine) : int64_t{s};
    if (countdown <= 0) {
        if (--c.noise_divider < 0) {
            c.noise_divider = settings.noise_divider_reload;
            countdown += Exact ? static_cast<int64_t>(c.exact_noise_period) : int64_t{c.noise_period};
            c.noise_index = (c.noise_index + 1) & (kNoiseTableSize - 1);
        }
    }
}

void Chip::ramp_dc_offsets()
{
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t& o = state.dc_offset[ch];
        const uint32_t t = state.dc_target[ch];
        if (o < t)
            ++o;
        else if (o > t)
            --o;
    }
}

namespace {

// One output stage per oversampling factor. Returns true when the step
// wrote the frame's last sample.
template <int K>
bool output_stage(Chip& chip, int32_t s)
{
    RenderState& r = chip.render;
    r.output_countdown -= K * s;
    if (r.output_countdown > 0)
        return false;
    r.output_countdown += chip.render_settings.units_per_sample;

    int32_t v;
    // The effects are tested once for the three channels.
    const bool effects = chip.effects.running;
    if constexpr (K == 1) {
        const int32_t* m = chip.output_mask;
        if (effects) [[unlikely]]
            v = (chip.effect_channel_value(0) & m[0]) + (chip.effect_channel_value(1) & m[1]) +
                (chip.effect_channel_value(2) & m[2]);
        else
            v = (chip.plain_channel_value(0) & m[0]) + (chip.plain_channel_value(1) & m[1]) +
                (chip.plain_channel_value(2) & m[2]);
        chip.ramp_dc_offsets();
    } else {
        constexpr int shift = K == 2 ? 1 : K == 4 ? 2 : 3;
        if (effects) [[unlikely]] {
            for (int ch = 0; ch < 3; ++ch)
                r.channel_sum[ch] += chip.effect_channel_value(ch) & chip.output_mask[ch];
        } else {
            for (int ch = 0; ch < 3; ++ch)
                r.channel_sum[ch] += chip.plain_channel_value(ch) & chip.output_mask[ch];
        }
        r.subsample_counter = (r.subsample_counter + 1) & (K - 1);
        if (r.subsample_counter != 0)
            return false;
        chip.ramp_dc_offsets();
        // Each channel is divided on its own, rounding towards minus infinity.
        v = (r.channel_sum[0] >> shift) + (r.channel_sum[1] >> shift) + (r.channel_sum[2] >> shift);
        r.channel_sum[0] = r.channel_sum[1] = r.channel_sum[2] = 0;
    }
    *r.write_position++ = static_cast<int16_t>(static_cast<uint16_t>(-v));
    ++r.sample_count;
    // A register record of the player that falls inside the frame.
    if (r.sample_count == chip.records.record_sample && chip.records.ticks)
        chip.records.ticks->record_tick();
    // At or past: a reset inside the record hook may shorten the frame.
    return r.sample_count >= chip.render_settings.samples_per_frame;
}

using OutputStage = bool (*)(Chip&, int32_t);
constexpr OutputStage kOutputStages[4] = {&output_stage<1>, &output_stage<2>, &output_stage<4>, &output_stage<8>};

}  // namespace

void Chip::render_frame(int16_t* out)
{
    if (frame_source && frame_source->render(out, render_settings.samples_per_frame))
        return;
    render.write_position = out;
    render.sample_count = 0;
    if (render_settings.samples_per_frame <= 0)
        return;
    if (options.output_stage == korvel::OutputStage::HiFi) {
        HifiRenderer(*this).run();
        return;
    }
    // The timing is chosen once per frame: the options change only between frames.
    const bool exact = options.exact_timing;
    if (render_loop == RenderLoop::Events) {
        if (exact)
            EventRenderer<true>(*this).run();
        else
            EventRenderer<false>(*this).run();
    } else if (exact) {
        render_steps<true>();
    } else {
        render_steps<false>();
    }
}

template <bool Exact>
bool Chip::full_step()
{
    // A step must move time on, or the frame would never end.
    const int32_t s = settings.clock_skip > 0 ? settings.clock_skip : 1;
    if (hook.tracker_mode) {
        hook.sequencer_countdown -= s;
        if (hook.sequencer_countdown <= 0) {
            hook.sequencer_countdown += kFrameTickLength;
            if (hook.ticks)
                hook.ticks->sequencer_tick();
            hook.engine_countdown += hook.engine_tick_length;
            if (hook.ticks)
                hook.ticks->engine_tick();
        } else {
            hook.engine_countdown -= s;
            if (hook.engine_countdown <= 0) {
                hook.engine_countdown += hook.engine_tick_length;
                if (hook.ticks)
                    hook.ticks->engine_tick();
            }
        }
    }
    step<Exact>();
    return kOutputStages[(settings.oversampling_code >> 2) & 3](*this, s);
}

template bool Chip::full_step<false>();
template bool Chip::full_step<true>();

template <bool Exact>
void Chip::render_steps()
{
    while (!full_step<Exact>()) {
    }
}

}  // namespace korvel
