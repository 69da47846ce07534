// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hi-fi output stage: the generators counted against the chip's own
// clock, every change of a channel's level put into the output as a
// band-limited step at its exact time, and a DC blocker in place of the DC
// ramp.
//
// Time runs in fine units from the frame's start. Each generator that can
// be heard keeps the time of its next change (its "due" time); the loop
// goes from the earliest to the next, and in between nothing is done at
// all. A change of level adds a windowed-sinc step, tabled at 256 phases
// of a sample, into the difference buffer; at the frame's end the buffer is
// summed up into samples and passed through the DC blocker.
//
// What the output cannot carry is averaged instead of sampled: a tone whose
// half period is a sample or less contributes half its level; a noise that
// changes more often than once a sample, or an envelope more often than
// every two, is integrated over each sample (box mode). No tone above half
// the sample rate folds back as a tone.
//
// The hooks (tracker ticks, the player's records, the timer effects, the
// synth-wave players) run at their exact times; before a tracker tick or a
// record the counters are written back into the chip's state and read
// again after it, so that register writes act as they do in the classic
// stage. Integer arithmetic only; no allocation, no lock.

#include <cstdint>

#include "chip/chip.h"

namespace korvel {

class HifiRenderer {
public:
    explicit HifiRenderer(Chip& chip) : chip_(chip), c_(chip.state), h_(chip.hifi) {}
    // Renders the frame set up in chip.render.
    void run();

private:
    enum class Mode : uint8_t { Free, Events, Box };

    void load();
    void sync(int64_t t);
    void take_up_registers();
    // Whether the channel can be heard before the next reload: a level
    // above 0, or one that a synth wave or a timer effect may raise.
    bool may_sound(int ch) const;
    void derive_tone(int ch, int64_t t);
    void derive_envelope(int64_t t);
    void derive_noise(int64_t t);
    void derive_hooks(int64_t t);
    void derive_waves(int64_t t);
    void derive_effects(int64_t t);
    void find_next();
    void find_generators();
    void find_hooks();
    void reload(int64_t t);
    void integrate(int64_t t);
    void enter_box(int64_t t);
    int64_t sample_start(int64_t t) const;
    void advance_free_envelope(int64_t t);

    // The tones', envelope's and noise's events at t.
    void generator_events(int64_t t);
    void tone_event(int ch);
    void envelope_event();
    void noise_event();
    void box_event(int64_t t);
    void wave_event(int64_t t);
    // Whether it reloaded (the last effect ended).
    bool effect_event(int64_t t);
    // The tick of a drum that plays alone, if it is not its last.
    bool solo_drum_tick(int64_t t);
    void tracker_event(int64_t t);
    void record_event(int64_t t);

    int32_t envelope_amplitude() const;
    [[gnu::always_inline]] int32_t channel_level(int ch) const;
    // The same with the given noise mask in place of the present one.
    [[gnu::always_inline]] int32_t channel_level(int ch, uint32_t noise) const;
    // The steps up to `stop` in which only the envelope moves; false if a
    // listener's level is not the envelope's under a fixed mask.
    bool envelope_run(int64_t stop);
    // The steps up to `stop` in which only the heard noise advances.
    void noise_run(int64_t stop);
    // Box mode for the noise alone, up to `stop`.
    void noise_box_run(int64_t stop);
    [[gnu::always_inline]] void update(int ch, int64_t t);
    // The channel's new level, less the one the buffer has, which it becomes.
    [[gnu::always_inline]] int32_t take_level(int ch);
    void update_all(int64_t t);
    [[gnu::always_inline]] void add_step(int64_t t, int32_t delta);
    void add_box(int64_t sample, int32_t delta);
    void write_output();

    Chip& chip_;
    ChipState& c_;
    HifiState& h_;

    int64_t sample_ = 1;       // fine units per output sample
    uint64_t reciprocal_ = 0;  // 2^64 / sample_, rounded up
    uint64_t box_scale_ = 0;   // 2^47 / sample_: a box integral to a 15-bit fraction
    int32_t samples_ = 0;
    int64_t end_ = 0;

    int64_t tone_due_[3] = {};
    int64_t tone_from_[3] = {};   // Free: the time the counter was last brought up
    Mode tone_mode_[3] = {};
    int64_t envelope_due_ = 0;
    int64_t envelope_from_ = 0;
    Mode envelope_mode_ = Mode::Free;
    // One bit per channel that follows the envelope or hears the noise, as
    // the last derivation found them (a synth wave may since have taken a
    // channel off the envelope: its level then just does not move).
    unsigned envelope_listeners_ = 0;
    unsigned noise_listeners_ = 0;
    int64_t noise_due_ = 0;
    int64_t noise_from_ = 0;
    Mode noise_mode_ = Mode::Free;
    // Box mode: the next sample's end, and the integrals so far in it.
    int64_t box_due_ = 0;
    int64_t box_from_ = 0;
    int64_t box_sample_ = 0;   // the sample box_due_ ends
    int64_t envelope_area_ = 0;
    int64_t noise_area_ = 0;
    bool tracker_ = false;
    int64_t sequencer_due_ = 0;
    int64_t engine_due_ = 0;
    int64_t wave_due_[3] = {};
    int64_t effect_due_ = 0;
    int64_t effect_from_ = 0;
    bool buzzer_ = false;   // a sync-buzzer runs
    int solo_drum_ = -1;    // the voice of the one drum that runs with no other effect
    int64_t record_due_ = 0;
    int64_t generators_next_ = 0;
    int64_t tones_next_ = 0;
    int64_t tones_envelope_next_ = 0;   // the generators' next but the noise's
    int64_t hooks_next_ = 0;
    int64_t hooks_other_ = 0;   // the hooks' next but the effect timers'
};

}  // namespace korvel
