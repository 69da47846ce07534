// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The event-driven frame loop: the same samples as the plain step loop, with
// the steps between two events taken in one go.
//
// Between two events nothing that reaches the output changes; the counters
// only move on. An event is a step at which something does change, or at
// which the step has work that only the plain loop does. schedule() finds,
// from the chip's state, the step of the next event of each kind; the loop
// jumps to the earliest, writes the samples that fall due on the way from
// the unchanged channel values, and advances each counter over the span by
// a formula (chip/counters.h). The kinds:
//
// - generators (fire): a heard tone flip-flop toggles, the envelope takes a
//   value, the heard noise advances;
// - light events: a synth-wave player takes its next sample, an effect timer
//   tick moves digidrums on, turns a SID voice's gate or takes a Sinus-SID's
//   step. Each changes only the level (and gate) of its own channels;
// - output: the sample after which the player's next record falls, or the
//   frame's last;
// - whole steps (Chip::full_step, after which the events are found again):
//   tracker ticks, a volume or period written and not yet taken up, a
//   sync-buzzer tick, a drum tick that may end the drum, a synth-wave sample
//   while timer effects run.
//
// Where the heard noise advances many times before any other event (a noise
// period shorter than a sample), noise_run takes those steps in a loop of
// its own that only switches the noisy channels on and off.
//
// A counter whose toggles cannot be heard (a tone switched off or silent,
// noise on no audible channel, a looping envelope no channel follows) makes
// no events: it is brought up to date, toggles and all, only when the whole
// state is needed (a whole step, a record of the player, the frame's end).
//
// Integer arithmetic only; no allocation, no lock.

#include <cstdint>

#include "chip/chip.h"

namespace korvel {

template <bool Exact>
class EventRenderer {
public:
    explicit EventRenderer(Chip& chip) : chip_(chip), c_(chip.state) {}
    // Renders the frame set up in chip.render.
    void run();

private:
    // The output settings, read afresh after anything that may change them.
    // False when the counters cannot jump: a step longer than a sub-sample.
    bool load_settings();
    // Finds the next event of each kind from the state at now_, which must
    // be up to date. False when only the plain loop can go on.
    bool schedule();
    bool level_moves(int ch) const;
    int64_t steps_to_whole_step() const;
    void find_wave_samples();
    void find_effect_ticks();
    void next_effect_tick();
    int64_t steps_to_output_event() const;
    uint64_t tone_steps(int ch) const;
    uint64_t envelope_steps() const;
    int64_t noise_steps() const;
    void find_generators_next();

    // Brings every counter up to step `to`, toggles and all (not past the
    // next event of a counter that makes events).
    void settle(int64_t to);
    void settle_tone(int ch, int64_t to);
    void settle_envelope(int64_t to);
    void settle_noise(int64_t to);
    void settle_others(int64_t to);
    void settle_effects(int64_t to);
    // The events of the generators that fall at step t.
    void fire(int64_t t);
    // Light events at step t.
    void wave_samples(int64_t t);
    void effect_tick(int64_t t);
    // The steps up to `stop` in which only the heard noise advances.
    void noise_run(int64_t stop);
    template <bool Oversampled>
    void noise_loop(int64_t stop);
    void complete_begun_sample(int32_t history, int32_t on);
    void take_envelope_values(uint64_t count);
    void envelope_levels();

    // Output.
    int32_t noise_free_amplitude(int ch) const;
    void channel_amplitude(int ch);
    void channel_values();
    // `n` sub-samples of the present channel values.
    void emit(int64_t n);
    // emit(n) that reaches the end of the sample being collected, `missing`
    // sub-samples on.
    void complete_samples(int64_t n, int64_t missing);
    void write_samples(int64_t n);
    template <bool Varying>
    int64_t ramp_samples(int64_t n, const int32_t* amplitudes);
    void put_samples(int64_t n, int32_t amplitude);
    void flush_samples();
    void write_one();
    // The DC offsets as the channels subtract them, and their sum.
    void channel_offsets();
    int32_t channel_value(int ch) const;
    void start_ramp();
    void ramp_by(int32_t samples);

    Chip& chip_;
    ChipState& c_;

    // Settings.
    int32_t skip_ = 1;             // clock units per step
    uint64_t unit_ = 1;            // counter units per step: clock or fine units
    int32_t factor_ = 1;           // oversampling factor k
    int32_t factor_shift_ = 0;     // log2 k
    int32_t step_units_ = 1;       // output countdown per step: k x skip
    int32_t units_per_sample_ = 1;

    // Steps taken in this frame, and the step of the next event of each kind
    // (kNever when there is none). The counters of each generator hold their
    // values at the step in its *_at_ field.
    int64_t now_ = 0;
    int64_t tone_next_[3] = {};
    int64_t tone_at_[3] = {};
    uint64_t tone_every_[3] = {};  // classic timing: steps from one toggle to the next
    int64_t envelope_next_ = 0;
    int64_t envelope_at_ = 0;
    int64_t noise_next_ = 0;
    int64_t noise_gap_ = 1;        // the fewest steps from one noise advance to the next, about
    int64_t tones_next_ = 0;       // the earliest of the three tones'
    int64_t generators_next_ = 0;  // the earliest of the tones', the envelope's and the noise's
    int64_t noise_at_ = 0;
    int64_t others_at_ = 0;        // re-derivation, synth waves, tracker hook
    int64_t effects_at_ = 0;       // effect timers
    int64_t whole_step_next_ = 0;
    int64_t wave_next_ = 0;        // a synth-wave sample as a light event
    int64_t effect_next_ = 0;      // an effect timer tick as a light event
    int64_t light_next_ = 0;       // the earlier of the two
    unsigned heavy_effects_ = 0;   // one bit per voice whose effect ticks run as whole steps
    uint32_t drum_heavy_from_[3] = {};  // the drum position from which a tick may end the drum
    int64_t output_next_ = 0;      // writes the sample the frame ends or the record hook runs after

    // Channel c's value is amplitude_[c] - ((dc_offset[c] >> offset_shift_[c]) & offset_mask_[c]):
    // the amplitude through the tone, noise and effect gates, less the DC offset.
    int32_t amplitude_[3] = {};
    uint32_t offset_shift_[3] = {};  // 1 on a noise channel: half the offset
    uint32_t offset_mask_[3] = {};   // 0 on an envelope channel (no offset) or one left out of the output
    uint32_t drum_[3] = {};          // all ones while a digidrum plays: tone gate open, noise out
    uint32_t sid_gate_[3] = {};
    bool noisy_[3] = {};
    unsigned noise_channels_ = 0;     // one bit per channel that hears the noise
    unsigned envelope_channels_ = 0;  // one bit per channel that follows the envelope
    int32_t offset_[3] = {};          // (dc_offset >> offset_shift_) & offset_mask_
    int32_t amplitude_sum_ = 0;
    int32_t offset_sum_ = 0;

    // The DC ramp: samples until every offset is on its target, and the
    // present run of samples in which the same offsets move (ramp_move_).
    uint32_t ramp_left_ = 0;
    int32_t ramp_run_ = 0;
    int32_t ramp_move_[3] = {};
    unsigned ramp_moving_ = 0;       // one bit per channel whose offset moves
    int32_t ramp_rise_ = 0;          // how much offset_sum_ rises a sample, without halved offsets
    unsigned ramp_halved_ = 0;       // one bit per channel whose halved offset moves: no steady rise

    // The noise's own loop: the amplitudes without the noise bit of the
    // channels that do not hear the noise (quiet), of those that do (loud),
    // and of each one that does.
    int32_t run_quiet_ = 0;
    int32_t run_loud_ = 0;
    int32_t run_free_[3] = {};
    // Samples the loop has found and not yet written: their amplitudes.
    static constexpr int32_t kBatch = 64;
    int32_t batch_[kBatch] = {};
    int32_t batch_count_ = 0;
};

}  // namespace korvel
