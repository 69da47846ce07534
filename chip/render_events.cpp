// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/render_events.h"

#include <algorithm>
#include <cstdint>

#include "chip/counters.h"

namespace korvel {

namespace {

constexpr int64_t kNever = INT64_MAX / 4;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

}  // namespace

template <bool Exact>
void EventRenderer<Exact>::run()
{
    RenderState& r = chip_.render;
    bool events = schedule();
    while (events) {
        // The earliest event other than a noise advance. Where the heard
        // noise advances three times or more before it, the noise's own loop
        // takes the steps up to it.
        const int64_t others = std::min(std::min(std::min(whole_step_next_, output_next_), light_next_),
                                        std::min(tones_next_, envelope_next_));
        if (noise_next_ + 2 * noise_gap_ < others)
            noise_run(others);
        const int64_t t = std::min(others, noise_next_);
        // The steps before t change nothing but the counters.
        if (t - 1 > now_)
            emit(counters::take_subsamples(r.output_countdown, t - 1 - now_, step_units_, units_per_sample_));
        now_ = t;
        if (t == whole_step_next_) {
            settle(t - 1);
            if (chip_.full_step<Exact>())
                return;
            events = schedule();
            continue;
        }
        // Within the step the synth-wave players come first, then the
        // effect timers, then the generators.
        if (t == light_next_) {
            if (t == wave_next_)
                wave_samples(t);
            if (t == effect_next_)
                effect_tick(t);
            light_next_ = std::min(wave_next_, effect_next_);
        }
        if (t == generators_next_)
            fire(t);
        r.output_countdown -= step_units_;
        if (r.output_countdown <= 0) {
            r.output_countdown += units_per_sample_;
            if (factor_ == 1)
                write_one();
            else
                emit(1);
        }
        if (t == output_next_) {
            settle(t);
            if (r.sample_count == chip_.records.record_sample && chip_.records.ticks)
                chip_.records.ticks->record_tick();
            if (r.sample_count >= chip_.render_settings.samples_per_frame)
                return;
            events = schedule();
        }
    }
    // Settings the counters cannot jump with: the plain loop ends the frame.
    while (!chip_.full_step<Exact>()) {
    }
}

// ---- Finding the events ----------------------------------------------------------

template <bool Exact>
bool EventRenderer<Exact>::load_settings()
{
    const ChipSettings& s = chip_.settings;
    skip_ = s.clock_skip > 0 ? s.clock_skip : 1;
    unit_ = Exact ? uint64_t{static_cast<uint32_t>(skip_)} << kFineShift : static_cast<uint32_t>(skip_);
    factor_shift_ = (s.oversampling_code >> 2) & 3;
    factor_ = 1 << factor_shift_;
    step_units_ = factor_ * skip_;
    units_per_sample_ = chip_.render_settings.units_per_sample;
    return step_units_ <= units_per_sample_;
}

template <bool Exact>
uint64_t EventRenderer<Exact>::tone_steps(int ch) const
{
    if constexpr (Exact)
        return counters::steps_to_fire(c_.exact_tone_counter[ch], c_.exact_half_period[ch], unit_);
    else
        return counters::steps_to_fire(c_.tone_counter[ch], c_.half_period[ch], unit_);
}

template <bool Exact>
uint64_t EventRenderer<Exact>::envelope_steps() const
{
    if constexpr (Exact)
        return counters::steps_to_fire(c_.exact_envelope_counter, c_.exact_envelope_period, unit_);
    else
        return counters::steps_to_fire(c_.envelope_counter, c_.envelope_period, unit_);
}

template <bool Exact>
int64_t EventRenderer<Exact>::noise_steps() const
{
    return counters::steps_to_advance(Exact ? c_.exact_noise_countdown : c_.noise_countdown, c_.noise_divider,
                                      static_cast<int64_t>(unit_));
}

// True when the channel's level may change at a light event: a synth-wave
// player drives it, or a SID voice or Sinus-SID modulates it.
template <bool Exact>
bool EventRenderer<Exact>::level_moves(int ch) const
{
    const SynthWavePlayer& p = chip_.synth[ch];
    if (p.active == 1 && !chip_.channel_mute[ch])
        return true;
    const EffectState& e = chip_.effects;
    return e.running && e.modulator[ch].kind != EffectKind::None;
}

template <bool Exact>
bool EventRenderer<Exact>::schedule()
{
    if (!load_settings())
        return false;
    const int64_t t = now_;
    for (int64_t& at : tone_at_)
        at = t;
    envelope_at_ = noise_at_ = others_at_ = effects_at_ = t;

    const EffectState& e = chip_.effects;
    bool noise_heard = false;
    noise_channels_ = envelope_channels_ = 0;
    for (int ch = 0; ch < 3; ++ch) {
        drum_[ch] = e.running ? e.drum_mixer[ch] : 0;
        sid_gate_[ch] = e.running ? e.sid_gate[ch] : kAllOnes;
        noisy_[ch] = c_.noise_enabled[ch] && drum_[ch] == 0;
        offset_shift_[ch] = noisy_[ch] ? 1 : 0;
        // A channel left out of the output (a stem of another voice) keeps
        // running but adds neither amplitude nor offset.
        offset_mask_[ch] = (c_.envelope_mode[ch] ? 0 : kAllOnes) & static_cast<uint32_t>(chip_.output_mask[ch]);
        noise_channels_ |= noisy_[ch] ? 1u << ch : 0;
        envelope_channels_ |= c_.envelope_mode[ch] ? 1u << ch : 0;
        // Heard: a level above silence, an envelope that still moves, or a
        // level that a light event may raise (a synth-wave player's, a SID
        // voice's behind its gate, a Sinus-SID's).
        const bool heard = level_moves(ch) || volume_table[c_.level_index[ch] & 31] != 0 ||
                           (c_.envelope_mode[ch] && !c_.envelope_held);
        const bool tone_heard = heard && drum_[ch] == 0 && c_.tone_toggle[ch] != 0;
        noise_heard = noise_heard || (heard && noisy_[ch]);

        // A tone counter reaching its half-period toggles a flip-flop that is heard.
        tone_next_[ch] = tone_heard ? t + static_cast<int64_t>(tone_steps(ch)) : kNever;
        tone_every_[ch] = counters::steps_to_fire(0, c_.half_period[ch], unit_);
    }
    // The envelope takes a value that a channel follows, or that moves a
    // shape on towards its hold (a looping shape no channel follows keeps
    // its time without events).
    envelope_next_ = kNever;
    if (!c_.envelope_held) {
        const bool followed = c_.envelope_mode[0] || c_.envelope_mode[1] || c_.envelope_mode[2];
        if (followed || envelope_loop_length(c_.envelope_restart) == 0)
            envelope_next_ = t + static_cast<int64_t>(envelope_steps());
    }
    // The noise advances (its countdown run out and its divider through)
    // where a channel hears it.
    noise_next_ = noise_heard ? t + noise_steps() : kNever;
    const int32_t reload = chip_.settings.noise_divider_reload;
    const int64_t period = Exact ? static_cast<int64_t>(c_.exact_noise_period) : int64_t{c_.noise_period};
    noise_gap_ = std::max<int64_t>(reload > 0 ? reload + 1 : 1, period / static_cast<int64_t>(unit_));
    find_generators_next();
    whole_step_next_ = t + steps_to_whole_step();
    find_wave_samples();
    find_effect_ticks();
    light_next_ = std::min(wave_next_, effect_next_);
    output_next_ = t + steps_to_output_event();

    channel_values();
    start_ramp();
    return true;
}

template <bool Exact>
void EventRenderer<Exact>::find_generators_next()
{
    tones_next_ = std::min(std::min(tone_next_[0], tone_next_[1]), tone_next_[2]);
    generators_next_ = std::min(tones_next_, std::min(envelope_next_, noise_next_));
}

template <bool Exact>
int64_t EventRenderer<Exact>::steps_to_whole_step() const
{
    using counters::steps_to_run_out;
    int64_t steps = kNever;
    // Tracker hook: the sequencer's tick, or the instrument engine's before it.
    const TrackerHook& hook = chip_.hook;
    if (hook.tracker_mode) {
        steps = std::min(steps, steps_to_run_out(hook.sequencer_countdown, skip_));
        steps = std::min(steps, steps_to_run_out(hook.engine_countdown, skip_));
    }
    // Synth-wave players whose next sample is no light event (see
    // wave_samples): a volume register the player is about to write over
    // (after a register write, or muted), or a sample while timer effects
    // run.
    const bool effects = chip_.effects.running;
    for (int ch = 0; ch < 3; ++ch) {
        const SynthWavePlayer& p = chip_.synth[ch];
        if (p.active != 1)
            continue;
        const uint8_t reg = c_.registers[8 + ch];
        if (chip_.channel_mute[ch]) {
            if (reg != 0)
                steps = 1;
            continue;
        }
        const unsigned w = p.wave[p.position & 15] & 15;
        if (reg != chip_.tracker_volume_list[w][chip_.wave_volume[ch] & 15])
            steps = 1;
        else if (effects)
            steps = std::min(steps, static_cast<int64_t>(counters::steps_to_fire(p.accumulator, p.step_length,
                                                                                 static_cast<uint32_t>(skip_))));
    }
    // (Effect timer ticks are found by find_effect_ticks.)
    // A register write: a volume (or what an effect plays in its place) not
    // yet taken up, at the next step; a tone period not yet derived, at the
    // next re-derivation.
    const EffectState& e = chip_.effects;
    bool period_changed = false;
    for (int ch = 0; ch < 3; ++ch) {
        const uint16_t o = e.running ? e.volume_override[ch] : kNoVolumeOverride;
        const uint8_t v = o == kNoVolumeOverride ? c_.registers[8 + ch] : static_cast<uint8_t>(o);
        if (v != c_.last_volume[ch])
            steps = 1;
        const uint16_t p = static_cast<uint16_t>(c_.registers[2 * ch] | (c_.registers[2 * ch + 1] << 8));
        period_changed = period_changed || p != c_.last_period[ch];
    }
    if (period_changed)
        steps = std::min(steps, steps_to_run_out(c_.period_refresh_countdown, skip_));
    return steps;
}

// The synth-wave players' next samples: light events of their own while no
// timer effect runs (else steps_to_whole_step has them).
template <bool Exact>
void EventRenderer<Exact>::find_wave_samples()
{
    wave_next_ = kNever;
    if (chip_.effects.running)
        return;
    for (int ch = 0; ch < 3; ++ch) {
        const SynthWavePlayer& p = chip_.synth[ch];
        if (p.active == 1 && !chip_.channel_mute[ch])
            wave_next_ = std::min(wave_next_, others_at_ + static_cast<int64_t>(counters::steps_to_fire(
                                                               p.accumulator, p.step_length,
                                                               static_cast<uint32_t>(skip_))));
    }
}

// Synth-wave players take their next samples at step t, the first part of
// the step. Nothing but the players' channels' levels and DC targets
// changes: a player writes fixed volumes only, and it has written the last
// one itself (or a whole step would have come first).
template <bool Exact>
void EventRenderer<Exact>::wave_samples(int64_t t)
{
    settle_others(t);
    bool taken = false;
    for (int ch = 0; ch < 3; ++ch) {
        SynthWavePlayer& p = chip_.synth[ch];
        if (p.active != 1 || chip_.channel_mute[ch] || p.accumulator < p.step_length)
            continue;
        p.accumulator = 0;
        ++p.position;
        const unsigned w = p.wave[p.position & 15] & 15;
        const uint8_t v = chip_.tracker_volume_list[w][chip_.wave_volume[ch] & 15];
        c_.registers[8 + ch] = v;
        if (take_up_volume(c_, ch, v)) {
            channel_amplitude(ch);
            taken = true;
        }
    }
    find_wave_samples();
    if (!taken)
        return;
    amplitude_sum_ = amplitude_[0] + amplitude_[1] + amplitude_[2];
    start_ramp();
}

// Which effect timer ticks are light events, found at schedule(). A tick
// that moves digidrums on to their next samples, turns a SID voice's gate
// or takes a Sinus-SID's next step is light; while a voice has a tick that
// may end its drum (giving the voice back to the tone and noise) or
// restart the envelope for a sync-buzzer, the ticks run as whole steps.
template <bool Exact>
void EventRenderer<Exact>::find_effect_ticks()
{
    heavy_effects_ = 0;
    const EffectState& e = chip_.effects;
    const int64_t step_fine = int64_t{skip_} << kFineShift;
    for (int ch = 0; ch < 3; ++ch) {
        const DrumVoice& d = e.drum[ch];
        drum_heavy_from_[ch] = UINT32_MAX;
        if (d.levels) {
            // A step takes at most step_fine / period + 1 ticks of one timer.
            const uint64_t ticks = static_cast<uint64_t>(step_fine / d.period) + 1;
            drum_heavy_from_[ch] = d.length > ticks ? static_cast<uint32_t>(d.length - ticks) : 0;
        }
        if (e.modulator[ch].kind == EffectKind::SyncBuzzer || (d.levels && d.position >= drum_heavy_from_[ch]))
            heavy_effects_ |= 1u << ch;
    }
    next_effect_tick();
}

// The effect timers' earliest tick, from the state at now_ (effect time
// included): a light event, or a whole step.
template <bool Exact>
inline void EventRenderer<Exact>::next_effect_tick()
{
    effect_next_ = kNever;
    const EffectState& e = chip_.effects;
    if (!e.running)
        return;
    const int64_t at = now_ + counters::steps_to_run_out(e.next_tick - e.elapsed, int64_t{skip_} << kFineShift);
    if (heavy_effects_ == 0)
        effect_next_ = at;
    else
        whole_step_next_ = std::min(whole_step_next_, at);
}

// The effect timers tick at step t: the part of the step after the
// synth-wave players and before the generators. Only the levels, DC targets
// and SID gates of the effects' voices change; every one of them is a
// fixed volume, so no channel starts or stops following the envelope.
template <bool Exact>
void EventRenderer<Exact>::effect_tick(int64_t t)
{
    EffectState& e = chip_.effects;
    e.elapsed += (t - effects_at_) * (int64_t{skip_} << kFineShift);
    effects_at_ = t;
    const unsigned ticked = chip_.run_effect_timers();
    bool taken = false;
    for (unsigned bits = ticked; bits != 0; bits &= bits - 1) {
        const int ch = __builtin_ctz(bits);
        const uint16_t o = e.volume_override[ch];
        e.volume[ch] = o == kNoVolumeOverride ? c_.registers[8 + ch] : static_cast<uint8_t>(o);
        taken = take_up_volume(c_, ch, e.volume[ch]) || taken;
        sid_gate_[ch] = e.sid_gate[ch];
        channel_amplitude(ch);
        const DrumVoice& d = e.drum[ch];
        if (d.levels && d.position >= drum_heavy_from_[ch])
            heavy_effects_ |= 1u << ch;
    }
    next_effect_tick();
    if (ticked == 0)
        return;
    amplitude_sum_ = amplitude_[0] + amplitude_[1] + amplitude_[2];
    if (taken)
        start_ramp();
}

template <bool Exact>
int64_t EventRenderer<Exact>::steps_to_output_event() const
{
    // End of an output sample: the frame's last, or the one the player's
    // next register record falls after.
    const RenderState& r = chip_.render;
    const int32_t frame = chip_.render_settings.samples_per_frame;
    const int32_t record = chip_.records.record_sample;
    const bool record_due = chip_.records.ticks && record > r.sample_count && record < frame;
    const int64_t samples = (record_due ? record : frame) - r.sample_count;
    int64_t subsamples = samples;
    if (factor_ > 1)
        subsamples = (factor_ - (r.subsample_counter & (factor_ - 1))) + (samples - 1) * factor_;
    return counters::steps_to_subsample(r.output_countdown, subsamples, step_units_, units_per_sample_);
}

// ---- Advancing the counters ------------------------------------------------------

template <bool Exact>
void EventRenderer<Exact>::settle(int64_t to)
{
    for (int ch = 0; ch < 3; ++ch)
        settle_tone(ch, to);
    settle_envelope(to);
    settle_noise(to);
    settle_others(to);
    settle_effects(to);
}

template <bool Exact>
void EventRenderer<Exact>::settle_tone(int ch, int64_t to)
{
    const uint64_t steps = static_cast<uint64_t>(to - tone_at_[ch]);
    tone_at_[ch] = to;
    uint64_t toggles;
    if constexpr (Exact) {
        toggles = counters::advance_keeping(c_.exact_tone_counter[ch], c_.exact_half_period[ch], unit_, steps);
    } else {
        uint64_t n = c_.tone_counter[ch];
        toggles = counters::advance_restarting(n, c_.half_period[ch], unit_, steps);
        c_.tone_counter[ch] = static_cast<uint32_t>(n);
    }
    if (toggles & 1)
        c_.tone_out[ch] ^= c_.tone_toggle[ch];
}

template <bool Exact>
void EventRenderer<Exact>::settle_envelope(int64_t to)
{
    const uint64_t steps = static_cast<uint64_t>(to - envelope_at_);
    envelope_at_ = to;
    // A held envelope no longer counts. A shape that ends on hold makes an
    // event of every value, so it can reach its hold only at the last step.
    if (c_.envelope_held || steps == 0)
        return;
    uint64_t values;
    if constexpr (Exact) {
        values = counters::advance_keeping(c_.exact_envelope_counter, c_.exact_envelope_period, unit_, steps);
    } else {
        uint64_t n = c_.envelope_counter;
        values = counters::advance_restarting(n, c_.envelope_period, unit_, steps);
        c_.envelope_counter = static_cast<uint32_t>(n);
    }
    take_envelope_values(values);
}

template <bool Exact>
void EventRenderer<Exact>::take_envelope_values(uint64_t count)
{
    if (count == 0)
        return;
    // After its first value a looping shape repeats every `loop` values.
    const uint32_t loop = envelope_loop_length(c_.envelope_restart);
    if (loop != 0 && count > loop)
        count = 1 + (count - 1) % loop;
    for (; count > 0 && !c_.envelope_held; --count)
        take_envelope_value(c_);
    envelope_levels();
}

template <bool Exact>
void EventRenderer<Exact>::settle_noise(int64_t to)
{
    const int64_t steps = to - noise_at_;
    noise_at_ = to;
    if (steps == 0)
        return;
    int64_t& countdown = Exact ? c_.exact_noise_countdown : c_.noise_countdown;
    const int64_t period = Exact ? static_cast<int64_t>(c_.exact_noise_period) : int64_t{c_.noise_period};
    counters::Noise n{countdown, c_.noise_divider, 0};
    counters::advance_noise(n, period, chip_.settings.noise_divider_reload, static_cast<int64_t>(unit_), steps);
    countdown = n.countdown;
    c_.noise_divider = n.divider;
    c_.noise_index = (c_.noise_index + n.advances) & (kNoiseTableSize - 1);
}

template <bool Exact>
void EventRenderer<Exact>::settle_others(int64_t to)
{
    const int64_t steps = to - others_at_;
    others_at_ = to;
    if (steps == 0)
        return;
    const int32_t units = static_cast<int32_t>(steps * skip_);
    counters::advance_refresh(c_.period_refresh_countdown, kPeriodRefreshInterval, skip_, steps);
    // A synth-wave player between two samples only counts; a muted one
    // keeps writing the 0 its register already holds.
    for (int ch = 0; ch < 3; ++ch) {
        SynthWavePlayer& p = chip_.synth[ch];
        if (p.active == 1 && !chip_.channel_mute[ch])
            p.accumulator += static_cast<uint32_t>(units);
    }
    TrackerHook& hook = chip_.hook;
    if (hook.tracker_mode) {
        hook.sequencer_countdown -= units;
        hook.engine_countdown -= units;
    }
}

template <bool Exact>
void EventRenderer<Exact>::settle_effects(int64_t to)
{
    const int64_t steps = to - effects_at_;
    effects_at_ = to;
    EffectState& e = chip_.effects;
    if (steps == 0 || !e.running)
        return;
    e.elapsed += steps * (int64_t{skip_} << kFineShift);
    for (int ch = 0; ch < 3; ++ch) {
        const uint16_t o = e.volume_override[ch];
        e.volume[ch] = o == kNoVolumeOverride ? c_.registers[8 + ch] : static_cast<uint8_t>(o);
    }
}

template <bool Exact>
void EventRenderer<Exact>::envelope_levels()
{
    for (int ch = 0; ch < 3; ++ch)
        if (c_.envelope_mode[ch])
            c_.level_index[ch] = c_.envelope_level;
}

// A counter that makes events fires exactly at its event step, never
// between two, so each fires once here.
template <bool Exact>
void EventRenderer<Exact>::fire(int64_t t)
{
    unsigned changed = 0;   // one bit per channel whose amplitude may change
    for (int ch = 0; ch < 3 && tones_next_ == t; ++ch) {
        if (tone_next_[ch] != t)
            continue;
        if constexpr (Exact) {
            uint64_t& n = c_.exact_tone_counter[ch];
            const uint64_t half = c_.exact_half_period[ch];
            n += static_cast<uint64_t>(t - tone_at_[ch]) * unit_ - half;
            if (n >= half)
                n = 0;
            tone_next_[ch] = t + static_cast<int64_t>(counters::steps_to_fire(n, half, unit_));
        } else {
            c_.tone_counter[ch] = 0;
            tone_next_[ch] = t + static_cast<int64_t>(tone_every_[ch]);
        }
        tone_at_[ch] = t;
        c_.tone_out[ch] ^= c_.tone_toggle[ch];
        changed |= 1u << ch;
    }
    if (envelope_next_ == t) {
        if constexpr (Exact) {
            uint64_t& n = c_.exact_envelope_counter;
            const uint64_t period = c_.exact_envelope_period;
            n += static_cast<uint64_t>(t - envelope_at_) * unit_ - period;
            if (n >= period)
                n = 0;
        } else {
            c_.envelope_counter = 0;
        }
        envelope_at_ = t;
        take_envelope_value(c_);
        envelope_levels();
        envelope_next_ = c_.envelope_held ? kNever : t + static_cast<int64_t>(envelope_steps());
        changed |= envelope_channels_;
    }
    if (noise_next_ == t) {
        int64_t& countdown = Exact ? c_.exact_noise_countdown : c_.noise_countdown;
        const int64_t period = Exact ? static_cast<int64_t>(c_.exact_noise_period) : int64_t{c_.noise_period};
        countdown += period - (t - noise_at_) * static_cast<int64_t>(unit_);
        c_.noise_divider = chip_.settings.noise_divider_reload;
        c_.noise_index = (c_.noise_index + 1) & (kNoiseTableSize - 1);
        noise_at_ = t;
        noise_next_ = t + noise_steps();
        changed |= noise_channels_;
    }
    find_generators_next();
    if (changed == 0)
        return;
    for (; changed != 0; changed &= changed - 1)
        channel_amplitude(__builtin_ctz(changed));
    amplitude_sum_ = amplitude_[0] + amplitude_[1] + amplitude_[2];
}

// ---- The noise's own loop ----------------------------------------------------------

// The steps up to `stop` (not included) in which nothing but the heard
// noise advances: each advance only switches the noisy channels between
// all of their amplitude and none of it. The loop goes from advance to
// advance, writing the samples (or counting the sub-samples that hear the
// noise) in between, and derives nothing else. Leaves now_ at stop - 1.
template <bool Exact>
void EventRenderer<Exact>::noise_run(int64_t stop)
{
    run_quiet_ = run_loud_ = 0;
    for (int ch = 0; ch < 3; ++ch) {
        if (noisy_[ch]) {
            run_free_[ch] = noise_free_amplitude(ch);
            run_loud_ += run_free_[ch];
        } else {
            run_free_[ch] = 0;
            run_quiet_ += amplitude_[ch];
        }
    }
    if (factor_ == 1)
        noise_loop<false>(stop);
    else
        noise_loop<true>(stop);
    now_ = stop - 1;
    for (unsigned noisy = noise_channels_; noisy != 0; noisy &= noisy - 1)
        channel_amplitude(__builtin_ctz(noisy));
    amplitude_sum_ = amplitude_[0] + amplitude_[1] + amplitude_[2];
    find_generators_next();
}

// The loop of noise_run, its state in locals. With oversampling each sample
// counts how many of its k sub-samples heard the noise (`on`): a noisy
// channel's sum is then on x amplitude less k x offset, which divided by k
// on its own is (on x amplitude) / k less the offset. The first sample may
// have begun before the loop, in RenderState::channel_sum.
template <bool Exact>
template <bool Oversampled>
void EventRenderer<Exact>::noise_loop(int64_t stop)
{
    RenderState& r = chip_.render;
    int64_t& countdown_state = Exact ? c_.exact_noise_countdown : c_.noise_countdown;
    const int64_t period = Exact ? static_cast<int64_t>(c_.exact_noise_period) : int64_t{c_.noise_period};
    const int32_t reload = chip_.settings.noise_divider_reload;
    const int64_t lag = reload > 0 ? reload : 0;
    const int64_t unit = static_cast<int64_t>(unit_);
    const int32_t step_units = step_units_;
    const int32_t units = units_per_sample_;
    const uint32_t* const table = c_.noise_table;
    const int32_t quiet = run_quiet_;
    const uint32_t loud = static_cast<uint32_t>(run_loud_);
    const int32_t k = factor_;
    const int32_t shift = factor_shift_;
    // Oversampled: the noisy channels' part of a sample, by `on`.
    int32_t noisy_part[9] = {};
    if constexpr (Oversampled)
        for (int32_t on = 0; on <= k; ++on)
            for (unsigned noisy = noise_channels_; noisy != 0; noisy &= noisy - 1)
                noisy_part[on] += (run_free_[__builtin_ctz(noisy)] * on) >> shift;

    int64_t countdown = countdown_state;
    uint32_t index = c_.noise_index;
    int64_t at = noise_at_;
    int64_t next = noise_next_;
    int32_t output = r.output_countdown;
    uint32_t bit = table[index];
    int32_t history = r.subsample_counter;   // sub-samples of the sample being collected before the loop
    int32_t sub = history;                   // and in all
    int32_t on = 0;                          // of them in the loop, those that heard the noise
    int32_t gathered = batch_count_;         // without oversampling: samples in batch_

    // The sub-samples of the next `steps` steps, all hearing `bit`.
    auto span = [&](int64_t steps) __attribute__((always_inline)) {
        int64_t n = counters::take_subsamples(output, steps, step_units, units);
        const int32_t amplitude = quiet + static_cast<int32_t>(bit & loud);
        if constexpr (!Oversampled) {
            if (n <= kBatch - gathered) {
                for (; n > 0; --n)
                    batch_[gathered++] = amplitude;
            } else {
                batch_count_ = gathered;
                put_samples(n, amplitude);
                gathered = batch_count_;
            }
        } else {
            const int32_t heard = static_cast<int32_t>(bit & 1);   // the bit is all ones or none
            const int32_t room = k - sub;
            if (n < room) {
                sub += static_cast<int32_t>(n);
                on += heard * static_cast<int32_t>(n);
                return;
            }
            on += heard * room;
            if (history == 0) {
                put_samples(1, quiet + noisy_part[on]);
            } else {
                complete_begun_sample(history, on);
                history = 0;
            }
            n -= room;
            // Whole samples of one bit: k equal sub-samples average to that value.
            if (n >= k)
                put_samples(n >> shift, amplitude);
            sub = static_cast<int32_t>(n & (k - 1));
            on = heard * sub;
        }
    };

    for (int64_t from = now_;;) {
        // The steps after `from` up to the next advance hear `bit`.
        const int64_t end = std::min(next, stop);
        if (end - 1 > from)
            span(end - 1 - from);
        if (end == stop)
            break;
        // The advance at step t, as fire() takes it; its bit is heard from
        // step t on.
        const int64_t t = next;
        countdown += period - (t - at) * unit;
        index = (index + 1) & (kNoiseTableSize - 1);
        at = t;
        next = t + counters::steps_to_run_out(countdown, unit) + lag;
        bit = table[index];
        from = t - 1;
    }
    if constexpr (!Oversampled)
        batch_count_ = gathered;
    flush_samples();

    countdown_state = countdown;
    c_.noise_divider = reload;
    c_.noise_index = index;
    noise_at_ = at;
    noise_next_ = next;
    r.output_countdown = output;
    if constexpr (Oversampled) {
        // The sample being collected goes on in the channel sums.
        const int32_t m = sub - history;
        for (int ch = 0; ch < 3; ++ch) {
            const int32_t a = noisy_[ch] ? run_free_[ch] * on : amplitude_[ch] * m;
            r.channel_sum[ch] += a - m * offset_[ch];
        }
        r.subsample_counter = sub;
    }
}

// ---- Output ----------------------------------------------------------------------

// The channel's amplitude through the tone and effect gates, before the noise.
template <bool Exact>
inline int32_t EventRenderer<Exact>::noise_free_amplitude(int ch) const
{
    uint32_t a = static_cast<uint32_t>(volume_table[c_.level_index[ch] & 31]);
    a &= (c_.tone_out[ch] | drum_[ch]) & sid_gate_[ch];
    return static_cast<int32_t>(a) & chip_.output_mask[ch];
}

template <bool Exact>
inline void EventRenderer<Exact>::channel_amplitude(int ch)
{
    // As Chip::effect_channel_value, with the offset left to the output.
    uint32_t a = static_cast<uint32_t>(volume_table[c_.level_index[ch] & 31]);
    a &= (c_.tone_out[ch] | drum_[ch]) & sid_gate_[ch];
    if (noisy_[ch])
        a &= c_.noise_table[c_.noise_index];
    amplitude_[ch] = static_cast<int32_t>(a) & chip_.output_mask[ch];
}

template <bool Exact>
void EventRenderer<Exact>::channel_values()
{
    for (int ch = 0; ch < 3; ++ch)
        channel_amplitude(ch);
    channel_offsets();
    amplitude_sum_ = amplitude_[0] + amplitude_[1] + amplitude_[2];
}

template <bool Exact>
inline void EventRenderer<Exact>::channel_offsets()
{
    offset_sum_ = 0;
    for (int ch = 0; ch < 3; ++ch) {
        offset_[ch] = static_cast<int32_t>((c_.dc_offset[ch] >> offset_shift_[ch]) & offset_mask_[ch]);
        offset_sum_ += offset_[ch];
    }
}

template <bool Exact>
int32_t EventRenderer<Exact>::channel_value(int ch) const
{
    return amplitude_[ch] - offset_[ch];
}

// The ramp from the present offsets and targets: the samples until every
// offset is on its target, and the first run of samples in which the same
// offsets move the same way.
template <bool Exact>
void EventRenderer<Exact>::start_ramp()
{
    uint32_t left = 0;
    uint32_t run = UINT32_MAX;
    ramp_rise_ = 0;
    ramp_halved_ = 0;
    ramp_moving_ = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const uint32_t o = c_.dc_offset[ch];
        const uint32_t target = c_.dc_target[ch];
        ramp_move_[ch] = o < target ? 1 : o > target ? -1 : 0;
        if (o == target)
            continue;
        ramp_moving_ |= 1u << ch;
        const uint32_t distance = o < target ? target - o : o - target;
        left = std::max(left, distance);
        run = std::min(run, distance);
        // An envelope channel subtracts no offset, a noise channel half.
        if (offset_mask_[ch] != 0) {
            if (offset_shift_[ch] != 0)
                ramp_halved_ |= 1u << ch;
            else
                ramp_rise_ += ramp_move_[ch];
        }
    }
    ramp_left_ = left;
    ramp_run_ = left == 0 ? 0 : static_cast<int32_t>(run);
}

// Moves the DC offsets on by `samples` (at most the rest of the run).
template <bool Exact>
inline void EventRenderer<Exact>::ramp_by(int32_t samples)
{
    for (unsigned moving = ramp_moving_; moving != 0; moving &= moving - 1) {
        const int ch = __builtin_ctz(moving);
        const uint32_t o = static_cast<uint32_t>(static_cast<int32_t>(c_.dc_offset[ch]) + ramp_move_[ch] * samples);
        c_.dc_offset[ch] = o;
        const int32_t offset = static_cast<int32_t>((o >> offset_shift_[ch]) & offset_mask_[ch]);
        offset_sum_ += offset - offset_[ch];
        offset_[ch] = offset;
    }
    ramp_run_ -= samples;
    ramp_left_ -= static_cast<uint32_t>(samples);
}

template <bool Exact>
inline void EventRenderer<Exact>::emit(int64_t n)
{
    if (factor_ == 1) {
        if (n > 0)
            write_samples(n);
        return;
    }
    RenderState& r = chip_.render;
    const int32_t mask = factor_ - 1;
    const int64_t missing = factor_ - (r.subsample_counter & mask);
    if (n >= missing) {
        complete_samples(n, missing);
        return;
    }
    // The sample being collected takes them all.
    for (int ch = 0; ch < 3; ++ch)
        r.channel_sum[ch] += static_cast<int32_t>(n) * channel_value(ch);
    r.subsample_counter = (r.subsample_counter + static_cast<int32_t>(n)) & mask;
}

template <bool Exact>
void EventRenderer<Exact>::complete_samples(int64_t n, int64_t missing)
{
    // The sample being collected takes its missing sub-samples first.
    RenderState& r = chip_.render;
    const int32_t mask = factor_ - 1;
    for (int ch = 0; ch < 3; ++ch)
        r.channel_sum[ch] += static_cast<int32_t>(missing) * channel_value(ch);
    if (ramp_left_ > 0) {
        if (ramp_run_ == 0)
            start_ramp();
        ramp_by(1);
    }
    // Each channel is divided on its own, rounding towards minus infinity.
    const int32_t v = (r.channel_sum[0] >> factor_shift_) + (r.channel_sum[1] >> factor_shift_) +
                      (r.channel_sum[2] >> factor_shift_);
    *r.write_position++ = static_cast<int16_t>(static_cast<uint16_t>(-v));
    ++r.sample_count;
    n -= missing;
    // Whole samples of one value: k equal sub-samples average to that value.
    if (n > mask)
        write_samples(n >> factor_shift_);
    const int32_t rest = static_cast<int32_t>(n & mask);
    for (int ch = 0; ch < 3; ++ch)
        r.channel_sum[ch] = rest * channel_value(ch);
    r.subsample_counter = rest;
}

// One sample written at once: the present offsets, then one step of the
// ramp.
template <bool Exact>
inline void EventRenderer<Exact>::write_one()
{
    RenderState& r = chip_.render;
    *r.write_position++ = static_cast<int16_t>(static_cast<uint16_t>(offset_sum_ - amplitude_sum_));
    ++r.sample_count;
    if (ramp_left_ > 0) {
        if (ramp_run_ == 0)
            start_ramp();
        ramp_by(1);
    }
}

template <bool Exact>
inline void EventRenderer<Exact>::write_samples(int64_t n)
{
    if (n == 1) {
        write_one();
        return;
    }
    if (ramp_left_ > 0)
        n -= ramp_samples<false>(n, nullptr);
    if (n > 0) {
        RenderState& r = chip_.render;
        const int16_t sample = static_cast<int16_t>(static_cast<uint16_t>(offset_sum_ - amplitude_sum_));
        r.write_position = std::fill_n(r.write_position, n, sample);
        r.sample_count += static_cast<int32_t>(n);
    }
}

// The first of `n` samples while the DC offsets walk towards their
// targets; returns how many it wrote. Sample i's amplitude (the channels'
// sum before their offsets) is amplitudes[i] when Varying, else
// amplitude_sum_.
template <bool Exact>
template <bool Varying>
int64_t EventRenderer<Exact>::ramp_samples(int64_t n, const int32_t* amplitudes)
{
    RenderState& r = chip_.render;
    const int32_t amplitude = Varying ? 0 : amplitude_sum_;
    int64_t i = 0;
    while (i < n && ramp_left_ > 0) {
        if (ramp_run_ == 0)
            start_ramp();
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(n - i, ramp_run_));
        int16_t* out = r.write_position;
        const int32_t* a = Varying ? amplitudes + i : nullptr;
        // Every offset moves by one a sample; a halved one (a noise
        // channel's) every other sample, by one in each two. So the sum of
        // the offsets rises by the same amount from sample k to k + 2.
        int32_t even = offset_sum_ - amplitude;   // sample 0, 2, 4, ...
        int32_t odd = even + ramp_rise_;          // sample 1, 3, 5, ...
        int32_t pair = 2 * ramp_rise_;
        for (unsigned bits = ramp_halved_; bits != 0; bits &= bits - 1) {
            const int ch = __builtin_ctz(bits);
            const int32_t o = static_cast<int32_t>(c_.dc_offset[ch]);
            odd += ((o + ramp_move_[ch]) >> 1) - (o >> 1);
            pair += ramp_move_[ch];
        }
        int32_t k = 0;
        for (; k + 1 < count; k += 2, even += pair, odd += pair) {
            out[k] = static_cast<int16_t>(static_cast<uint16_t>(Varying ? even - a[k] : even));
            out[k + 1] = static_cast<int16_t>(static_cast<uint16_t>(Varying ? odd - a[k + 1] : odd));
        }
        if (k < count)
            out[k] = static_cast<int16_t>(static_cast<uint16_t>(Varying ? even - a[k] : even));
        ramp_by(count);
        r.write_position += count;
        r.sample_count += count;
        i += count;
    }
    return i;
}

// The noise's loop gathers its samples as their amplitudes and writes them
// together, the ramp walked over all of them at once: `n` samples of
// amplitude `amplitude`.
template <bool Exact>
inline void EventRenderer<Exact>::put_samples(int64_t n, int32_t amplitude)
{
    if (n <= kBatch - batch_count_) {
        for (; n > 0; --n)
            batch_[batch_count_++] = amplitude;
        return;
    }
    flush_samples();
    const int32_t present = amplitude_sum_;
    amplitude_sum_ = amplitude;
    write_samples(n);
    amplitude_sum_ = present;
}

template <bool Exact>
void EventRenderer<Exact>::flush_samples()
{
    if (batch_count_ == 0)
        return;
    const int32_t* batch = batch_;
    const int64_t done = ramp_left_ > 0 ? ramp_samples<true>(batch_count_, batch) : 0;
    RenderState& r = chip_.render;
    const int32_t offsets = offset_sum_;
    for (int32_t i = static_cast<int32_t>(done); i < batch_count_; ++i)
        *r.write_position++ = static_cast<int16_t>(static_cast<uint16_t>(offsets - batch[i]));
    r.sample_count += batch_count_ - static_cast<int32_t>(done);
    batch_count_ = 0;
}

// Writes the first sample the noise's loop completes when it began before
// the loop: k - history of its sub-samples came in the loop, `on` of them
// heard the noise.
template <bool Exact>
void EventRenderer<Exact>::complete_begun_sample(int32_t history, int32_t on)
{
    flush_samples();
    RenderState& r = chip_.render;
    const int32_t m = factor_ - history;
    int32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t a = noisy_[ch] ? run_free_[ch] * on : amplitude_[ch] * m;
        v += (r.channel_sum[ch] + a - m * offset_[ch]) >> factor_shift_;
        r.channel_sum[ch] = 0;
    }
    *r.write_position++ = static_cast<int16_t>(static_cast<uint16_t>(-v));
    ++r.sample_count;
    if (ramp_left_ > 0) {
        if (ramp_run_ == 0)
            start_ramp();
        ramp_by(1);
    }
}

template class EventRenderer<false>;
template class EventRenderer<true>;

}  // namespace korvel
