// SPDX-License-Identifier: GPL-3.0-or-later
// The hi-fi output stage (see chip/hifi.h).
#include "chip/hifi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvel {

// The furthest write of a frame is a step at its very end, which starts at entry samples_ and
// covers kHifiTaps entries. write_output carries kHifiTaps + 2 entries from there into the next
// frame, so the buffer must hold that tail behind the longest frame.
static_assert(kHifiBufferLength >= kMaxSamplesPerFrame + kHifiTaps + 2);

namespace {

// Time times reciprocal_ needs 128 bits: the upper half of the product is the sample number, the
// lower half the position within that sample as a 64-bit fraction.
__extension__ using Wide = unsigned __int128;

// Stands for "not due" in every due time. It lies beyond any frame's end, so plain minima pass
// over it, and a quarter of the range leaves room to add a period or subtract a time without
// overflow.
constexpr int64_t kNever = INT64_MAX / 4;
// Fine units in one clock unit. Countdowns kept in clock units are multiplied by it to become due
// times, and shifted right by kFineShift on the way back.
constexpr int64_t kFine = int64_t{1} << kFineShift;
// A noise or envelope that changes more often than once in this many
// samples is integrated over each sample (box mode): cheaper than a step
// per change, and what it loses lies above the output's band.
constexpr int64_t kNoiseBoxBelow = 1;
constexpr int64_t kEnvelopeBoxBelow = 2;
// The shortest synth-wave sample the stage plays, in clock units.
constexpr uint32_t kShortestWaveStep = 16;
// The DC blocker's corner: a first-order high-pass at 5 Hz, as the output
// capacitor makes it. Its coefficient is 1 - 2 pi fc / fs, 30 fraction bits.
constexpr double kDcCorner = 5.0;
// 2 pi fc with 30 fraction bits, about 3.37e10 and so too large for 32 bits. write_output divides
// it by the sample rate: at 44100 Hz that gives about 764911, a decay of 0.00071 per sample.
constexpr int64_t kDcNumerator = static_cast<int64_t>(2 * 3.14159265358979323846 * kDcCorner * (1 << 30) + 0.5);

// A band-limited step, as the differences of its samples: a Kaiser-windowed
// sinc, one row of taps for each sub-sample phase at which the step falls.
// Each row sums to exactly 1 << kHifiScaleBits, so that a step always
// settles on its full height.
struct StepTable {
    int16_t taps[kHifiPhases][kHifiTaps];
};

// The same taps, each zero-extended to 32 bits: a pair of 16-bit lanes
// (tap, 0) that one multiply-add by (delta, delta) turns into tap x delta,
// four taps to an instruction.
struct WideStepTable {
    // A row is kHifiTaps 32-bit entries, 64 bytes at 16 taps, so aligning the array aligns every
    // row. The aligned loads in add_step depend on that.
    alignas(16) uint32_t taps[kHifiPhases][kHifiTaps];
};

// Sums the power series of the modified Bessel function I0, whose k-th term is ((x/2)^k / k!)^2.
// Each term comes from the one before by a factor (x / 2k)^2, so no factorial is formed. For
// arguments up to beta = 8 the terms shrink from k = 4 on, and 49 of them are ample.
double bessel_i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// Builds each row in floating point, scales it by its own sum and rounds it to 16 bits, then
// repairs the rounding so that the integer sum is exact.
StepTable make_step_table()
{
    // Cut off at 0.45 of the sample rate (-6 dB there, flat to 0.35 of it);
    // what lies above 0.6 of the rate, and would fold back into the band
    // below 0.4, is 63 dB down, above 0.65 more than 80 dB.
    constexpr double cutoff = 0.45;
    constexpr double beta = 8.0;
    constexpr double half = kHifiTaps / 2.0;
    constexpr double pi = 3.14159265358979323846;
    StepTable t{};
    for (int p = 0; p < kHifiPhases; ++p) {
        const double f = double(p) / kHifiPhases;
        double row[kHifiTaps];
        double sum = 0;
        for (int i = 0; i < kHifiTaps; ++i) {
            // Distance of tap i from the step's centre, in samples. With 16 taps and phase 0 the
            // centre is tap 7; as the phase nears 1 it moves towards tap 8, so a step later in its
            // sample also comes out later.
            const double x = i - (half - 1) - f;
            const double r = x / half;
            // At the window's edge r is 1, as for tap 15 at phase 0 where x = 8; the test gives
            // such a tap the weight 0 and keeps the square root's argument positive.
            const double w = r * r < 1 ? bessel_i0(beta * std::sqrt(1 - r * r)) / bessel_i0(beta) : 0;
            const double a = 2 * pi * cutoff * x;
            // The centre tap at phase 0 has a = 0, where sin(a) / a would be 0 / 0; its limit is
            // 1.
            row[i] = (a == 0 ? 1 : std::sin(a) / a) * w;
            sum += row[i];
        }
        int total = 0, largest = 0;
        for (int i = 0; i < kHifiTaps; ++i) {
            t.taps[p][i] = static_cast<int16_t>(std::lround(row[i] / sum * (1 << kHifiScaleBits)));
            total += t.taps[p][i];
            if (t.taps[p][i] > t.taps[p][largest])
                largest = i;
        }
        // Rounding leaves the row's total a few units off. The difference goes to the largest tap,
        // where it matters least in proportion. Without it every step would leave a small error
        // behind, and those errors would add up in the running level.
        t.taps[p][largest] = static_cast<int16_t>(t.taps[p][largest] + (1 << kHifiScaleBits) - total);
    }
    return t;
}

WideStepTable widen(const StepTable& t)
{
    WideStepTable w{};
    for (int p = 0; p < kHifiPhases; ++p)
        for (int i = 0; i < kHifiTaps; ++i)
            w.taps[p][i] = static_cast<uint16_t>(t.taps[p][i]);
    // The cast to 16 bits unsigned comes first so that a negative tap does not spread its sign
    // into the upper lane: -3 becomes 0x0000FFFD, which the multiply-add reads as the pair (-3,
    // 0).
    return w;
}

// Both tables are filled at program start. They must stay in this order, since the second is made
// from the first.
const StepTable kSteps = make_step_table();
const WideStepTable kWideSteps = widen(kSteps);

}  // namespace

// Renders one frame. load() turns the chip's counters into due times, the loop takes the earliest
// due event until none is left at or before end_, and sync() turns the due times back into
// counters before write_output() filters the samples. An event exactly at end_ still belongs to
// this frame, and its step reaches into the carried tail.
void HifiRenderer::run()
{
    load();
    for (;;) {
        // The generators' events before anything else falls due, in a loop
        // of their own; a heard noise that advances before the tones and
        // the envelope do takes its own loop in turn.
        const int64_t limit = std::min(std::min(hooks_next_, box_due_), end_ + 1);
        // The comparison is strict: a generator event that coincides with a box end or a hook is
        // left to the general part below, which fixes their order.
        while (generators_next_ < limit) {
            const int64_t t = generators_next_;
            if (noise_mode_ == Mode::Events && noise_due_ == t) {
                const int64_t stop = std::min(tones_envelope_next_, limit);
                if (t < stop) {
                    // noise_run needs the noise alone up to `stop`. When a tone or the envelope is
                    // due at the same time, t equals stop and generator_events takes them
                    // together.
                    noise_run(stop);
                    find_generators();
                    continue;
                }
            } else if (envelope_mode_ == Mode::Events && envelope_due_ == t) {
                int64_t stop = std::min(tones_next_, limit);
                if (noise_mode_ == Mode::Events)
                    stop = std::min(stop, noise_due_);
                // envelope_run returns false before it has changed anything, so falling through to
                // generator_events takes the same event the general way.
                if (t < stop && envelope_run(stop)) {
                    find_generators();
                    continue;
                }
            }
            generator_events(t);
        }
        // A noise or envelope in box mode takes its samples in a loop of
        // their own up to the next other event.
        const int64_t others = std::min(generators_next_, hooks_next_);
        if (box_due_ < others && box_due_ <= end_) {
            // With the envelope out of box mode, noise_box_run takes all samples ending before the
            // next other event, and the loop below finds none left. With it in box mode, that loop
            // takes them one at a time.
            if (envelope_mode_ != Mode::Box)
                noise_box_run(others);
            while (box_due_ < others && box_due_ <= end_)
                box_event(box_due_);
        }
        const int64_t t = std::min(others, box_due_);
        if (t > end_)
            break;
        // The order at one instant matters. The box sample ending at t is closed first, with the
        // levels that held up to t; then the generators move; the hooks come last and see the chip
        // after its own events.
        if (t == box_due_)
            box_event(t);
        if (t == generators_next_)
            generator_events(t);
        if (t == hooks_next_) {
            if (hooks_other_ > t) {
                // An effect tick alone: the other hooks stay where they are
                // unless it reloads.
                if (!effect_event(t)) {
                    find_generators();
                    hooks_next_ = std::min(hooks_other_, effect_due_);
                    continue;
                }
            } else {
                // One wave_event call serves every channel due at t and moves their due times on,
                // so a second channel due at the same time is not stepped twice.
                for (int ch = 0; ch < 3; ++ch)
                    if (wave_due_[ch] == t)
                        wave_event(t);
                if (effect_due_ == t)
                    effect_event(t);
                if (sequencer_due_ == t || engine_due_ == t)
                    tracker_event(t);
                if (record_due_ == t)
                    record_event(t);
            }
        }
        find_next();
    }
    sync(end_);
    TrackerHook& k = chip_.hook;
    if (tracker_) {
        // Events up to end_ have been taken, so what remains is positive. The frame's end and both
        // due times are whole clock units, which makes the shift exact. If the tracker let go
        // during the frame, tracker_event has already stored the countdowns.
        k.sequencer_countdown = static_cast<int32_t>((sequencer_due_ - end_) >> kFineShift);
        k.engine_countdown = static_cast<int32_t>((engine_due_ - end_) >> kFineShift);
    }
    write_output();
}

// Takes every generator due at t. Each handler adds the difference from the last recorded level,
// so the steps of generators that coincide sum to the right total whatever their order.
void HifiRenderer::generator_events(int64_t t)
{
    for (int ch = 0; ch < 3; ++ch)
        if (tone_due_[ch] == t)
            tone_event(ch);
    if (envelope_mode_ == Mode::Events && envelope_due_ == t)
        envelope_event();
    if (noise_mode_ == Mode::Events && noise_due_ == t)
        noise_event();
    find_generators();
}

// Sets up the frame's time scale with the frame's start as time 0, resumes a box mode left running
// by the last frame, and derives all due times from the chip's counters.
void HifiRenderer::load()
{
    const RenderSettings& rs = chip_.render_settings;
    samples_ = std::clamp(rs.samples_per_frame, 0, kMaxSamplesPerFrame);
    const int64_t units = std::max(rs.units_per_sample, 1);
    sample_ = units << kFineShift;
    // This is 2^64 / sample_ rounded up, so that a time on a sample boundary does not fall just
    // short of it. For a divisor of 3 it is 0x5555555555555556; times 3 that is 2^64 + 2, giving
    // sample 1 and a fraction of practically 0.
    reciprocal_ = ~uint64_t{0} / uint64_t(sample_) + 1;
    // Turns an area over a sample into an average without a division: area x box_scale_ >> 47.
    // Amplitudes below 2^15 keep the product below 2^62.
    box_scale_ = (uint64_t{1} << 47) / uint64_t(sample_);
    end_ = samples_ * sample_;
    // The modes are restored before reload() below, because derive_envelope and derive_noise
    // compare with the former mode. A box that simply goes on then keeps its average from the last
    // frame instead of starting over.
    envelope_mode_ = h_.envelope_box ? Mode::Box : Mode::Free;
    noise_mode_ = h_.noise_box ? Mode::Box : Mode::Free;
    box_due_ = kNever;
    if (h_.envelope_box || h_.noise_box) {
        box_due_ = sample_;
        box_sample_ = 0;
        box_from_ = 0;
        envelope_area_ = noise_area_ = 0;
    }

    const TrackerHook& k = chip_.hook;
    tracker_ = k.tracker_mode != 0;
    sequencer_due_ = engine_due_ = kNever;
    if (tracker_) {
        // A countdown already at or below 0 becomes due at time 0, the first event of the frame.
        sequencer_due_ = std::max<int64_t>(k.sequencer_countdown, 0) * kFine;
        engine_due_ = std::max<int64_t>(k.engine_countdown, 0) * kFine;
    }
    effect_from_ = 0;
    reload(0);
    record_due_ = kNever;
    const RecordHook& rec = chip_.records;
    // Sample 0 is excluded, and the hook falls on a sample boundary, so that record_event can
    // divide the time back into an exact sample number.
    if (rec.ticks && rec.record_sample >= 1 && rec.record_sample <= samples_)
        record_due_ = rec.record_sample * sample_;
    find_next();
}

// ---- Bringing the chip's state up to date, and reading it again ------------

int64_t HifiRenderer::sample_start(int64_t t) const
{
    // Rounds t down to its sample's start; a time on a boundary is returned unchanged.
    const auto x = static_cast<Wide>(uint64_t(t)) * reciprocal_;
    return static_cast<int64_t>(uint64_t(x >> 64)) * sample_;
}

// Writes the chip's counters and levels as they stand at time t, the inverse of the derive
// functions. Hooks read and change this state, so it has to run before them, and reload() after
// them. It adds nothing to the output.
void HifiRenderer::sync(int64_t t)
{
    if (box_due_ != kNever)
        integrate(t);
    for (int ch = 0; ch < 3; ++ch) {
        uint64_t& n = c_.exact_tone_counter[ch];
        const uint64_t half = std::max<uint64_t>(c_.exact_half_period[ch], 1);
        if (tone_mode_[ch] == Mode::Events) {
            // The counter is the half period less the time left: with a half period of 100 and 30
            // to go it is 70. An event due at t gives the full half period, which derive_tone
            // turns back into "due now". The minimum keeps the unsigned difference from wrapping.
            n = half - uint64_t(std::min<int64_t>(tone_due_[ch] - t, int64_t(half)));
        } else {
            n += uint64_t(t - tone_from_[ch]);
            // Tones without events are caught up in bulk, and only an odd number of toggles
            // changes the output. With a half period of 100, a counter at 90 and 120 units passed,
            // n is 210: two toggles cancel and 10 remain.
            if (n >= half) {
                if ((n / half) & 1)
                    c_.tone_out[ch] ^= c_.tone_toggle[ch];
                n %= half;
            }
            tone_from_[ch] = t;
        }
    }
    const uint64_t period = std::max<uint64_t>(c_.exact_envelope_period, 1);
    // A held envelope has no due time to count back from, even in box mode, where integrate may
    // just have set it to kNever; it takes the other branch, which leaves its counter alone.
    if (envelope_mode_ != Mode::Free && !c_.envelope_held)
        c_.exact_envelope_counter = period - uint64_t(std::min<int64_t>(envelope_due_ - t, int64_t(period)));
    else
        advance_free_envelope(t);
    for (int ch = 0; ch < 3; ++ch)
        if (c_.envelope_mode[ch])
            c_.level_index[ch] = c_.envelope_level;
    if (noise_mode_ != Mode::Free) {
        c_.exact_noise_countdown = noise_due_ - t;
    } else {
        int64_t& cd = c_.exact_noise_countdown;
        const int64_t np = std::max<int64_t>(int64_t(c_.exact_noise_period), 1);
        cd -= t - noise_from_;
        if (cd <= 0) {
            // Advances that fell due since the last update, with one falling exactly on 0
            // included. With a period of 100 and a countdown of -250 there are 3, and the
            // countdown ends at 50, above 0 again.
            const int64_t advances = -cd / np + 1;
            c_.noise_index = uint32_t(c_.noise_index + uint64_t(advances)) & (kNoiseTableSize - 1);
            cd += advances * np;
        }
        noise_from_ = t;
    }
    for (int ch = 0; ch < 3; ++ch) {
        SynthWavePlayer& p = chip_.synth[ch];
        if (wave_due_[ch] != kNever) {
            const uint32_t step = std::max(p.step_length, kShortestWaveStep);
            // The time left is rounded down to whole clock units and capped at the step length, so
            // that the accumulator does not fall below 0.
            p.accumulator = step - uint32_t(std::min<int64_t>((wave_due_[ch] - t) >> kFineShift, step));
        }
    }
    if (chip_.effects.running) {
        // Effect time is only added up here; the timers themselves move in run_effect_timers.
        // Moving effect_from_ to t keeps the same stretch from being counted twice.
        chip_.effects.elapsed += t - effect_from_;
        effect_from_ = t;
    }
}

// Catches up an envelope that produced no events, from envelope_from_ to t, by taking all values
// it passed at once. A held envelope only has its start time moved.
void HifiRenderer::advance_free_envelope(int64_t t)
{
    const int64_t from = envelope_from_;
    envelope_from_ = t;
    if (c_.envelope_held)
        return;
    const uint64_t period = std::max<uint64_t>(c_.exact_envelope_period, 1);
    uint64_t& n = c_.exact_envelope_counter;
    if (n > period)
        n = period;   // a restart still pending: its first value falls due at once
    n += uint64_t(t - from);
    if (n < period)
        return;
    uint64_t steps = n / period;
    n %= period;
    // A looping shape repeats every loop length values; one that holds is
    // over after a pass.
    const uint32_t loop = envelope_loop_length(c_.envelope_restart);
    // Drops whole loops beyond the first, which bounds the work on a long silent stretch. With a
    // loop of 64, 1000 steps become 64 + 40 = 104, the same place in the loop.
    if (loop > 0 && steps > loop)
        steps = loop + steps % loop;
    for (uint64_t i = 0; i < steps && !c_.envelope_held; ++i)
        take_envelope_value(c_);
}

// Applies the register values to the derived state: tone periods are looked up only when the
// register pair changed, and a running effect's volume override takes precedence over the volume
// register. derive_waves writes volume registers and therefore has to come first.
void HifiRenderer::take_up_registers()
{
    const EffectState& e = chip_.effects;
    for (int ch = 0; ch < 3; ++ch) {
        const uint16_t p = static_cast<uint16_t>(c_.registers[2 * ch] | (c_.registers[2 * ch + 1] << 8));
        if (p != c_.last_period[ch]) {
            c_.last_period[ch] = p;
            c_.half_period[ch] = c_.tone_table[p & 0xFFF];
            c_.exact_half_period[ch] = c_.exact_tone_table[p & 0xFFF];
        }
        const uint16_t o = e.running ? e.volume_override[ch] : kNoVolumeOverride;
        take_up_volume(c_, ch, o == kNoVolumeOverride ? c_.registers[8 + ch] : static_cast<uint8_t>(o));
    }
}

// Tells whether the channel could be heard at any time before the next reload, not just now. It
// has to err towards true: a tone or noise judged silent gets no events, and its changes would be
// missing from the output if the channel became audible meanwhile.
bool HifiRenderer::may_sound(int ch) const
{
    if (c_.envelope_mode[ch] || volume_table[c_.level_index[ch] & 31] != 0 || chip_.synth[ch].active == 1)
        return chip_.output_mask[ch] != 0;
    // A timer effect may raise the level between two reloads.
    const EffectState& e = chip_.effects;
    return e.running && (e.modulator[ch].kind != EffectKind::None || e.drum[ch].levels) && chip_.output_mask[ch] != 0;
}

// Chooses how the tone is followed until the next reload: without events when it cannot flip or be
// heard, as an average when its half period fits within one sample, otherwise by an event per
// flip.
void HifiRenderer::derive_tone(int ch, int64_t t)
{
    tone_due_[ch] = kNever;
    tone_from_[ch] = t;
    const uint64_t half = std::max<uint64_t>(c_.exact_half_period[ch], 1);
    if (c_.tone_toggle[ch] == 0 || !may_sound(ch)) {
        tone_mode_[ch] = Mode::Free;
    } else if (int64_t(half) <= sample_) {
        tone_mode_[ch] = Mode::Box;   // too fast to carry: its average
    } else {
        tone_mode_[ch] = Mode::Events;
        const uint64_t n = c_.exact_tone_counter[ch];
        // A counter already at or past the half period, as after a shortened period, flips at
        // once.
        tone_due_[ch] = t + (n >= half ? 0 : int64_t(half - n));
    }
}

// Starts the envelope's timing from the chip's counter, which must be in step with t. Only an
// envelope that moves and has a listener gets a due time.
void HifiRenderer::derive_envelope(int64_t t)
{
    const uint64_t period = std::max<uint64_t>(c_.exact_envelope_period, 1);
    envelope_from_ = t;
    envelope_due_ = kNever;
    envelope_listeners_ = 0;
    for (int ch = 0; ch < 3; ++ch)
        envelope_listeners_ |= c_.envelope_mode[ch] ? 1u << ch : 0;
    const bool heard = envelope_listeners_ != 0;
    const Mode was = envelope_mode_;
    if (c_.envelope_held || !heard) {
        envelope_mode_ = Mode::Free;
    } else {
        const uint64_t n = std::min(c_.exact_envelope_counter, period);
        envelope_due_ = t + int64_t(period - n);
        envelope_mode_ = int64_t(period) < kEnvelopeBoxBelow * sample_ ? Mode::Box : Mode::Events;
    }
    if (envelope_mode_ == Mode::Box && was != Mode::Box) {
        h_.envelope_average = volume_table[c_.envelope_level & 31];
        enter_box(t);
        // enter_box may clear both areas, so this one is set afterwards. It fills in the part of
        // the sample already past as if the present amplitude had held since the sample's start;
        // otherwise the first average would come out too low.
        envelope_area_ = int64_t{h_.envelope_average} * (t - sample_start(t));
    }
    h_.envelope_box = envelope_mode_ == Mode::Box;
}

// Any audible channel with noise makes the noise worth following, but the listener mask holds
// every channel with noise enabled; those that stay silent contribute a difference of 0.
void HifiRenderer::derive_noise(int64_t t)
{
    const int64_t period = std::max<int64_t>(int64_t(c_.exact_noise_period), 1);
    noise_from_ = t;
    bool heard = false;
    noise_listeners_ = 0;
    for (int ch = 0; ch < 3; ++ch) {
        noise_listeners_ |= c_.noise_enabled[ch] ? 1u << ch : 0;
        heard |= c_.noise_enabled[ch] && may_sound(ch);
    }
    const Mode was = noise_mode_;
    if (!heard) {
        noise_mode_ = Mode::Free;
        noise_due_ = kNever;
    } else {
        noise_due_ = t + std::max<int64_t>(c_.exact_noise_countdown, 0);
        noise_mode_ = period < kNoiseBoxBelow * sample_ ? Mode::Box : Mode::Events;
    }
    if (noise_mode_ == Mode::Box && was != Mode::Box) {
        h_.noise_average = (c_.noise_table[c_.noise_index] & 1) << 15;
        enter_box(t);
        noise_area_ = int64_t(c_.noise_table[c_.noise_index] & 1) * (t - sample_start(t));
    }
    h_.noise_box = noise_mode_ == Mode::Box;
}

// Joins the sample grid in the middle of a sample. If the other generator is already in box mode
// the grid is running, and its areas must not be cleared.
void HifiRenderer::enter_box(int64_t t)
{
    if (box_due_ != kNever)
        return;
    box_from_ = t;
    box_due_ = sample_start(t) + sample_;
    box_sample_ = box_due_ / sample_ - 1;
    envelope_area_ = noise_area_ = 0;
}

// Writes each active wave's present value into its volume register and sets when the next one
// falls due. A muted wave gets volume 0 and no due time, so its position stands still.
void HifiRenderer::derive_waves(int64_t t)
{
    for (int ch = 0; ch < 3; ++ch) {
        SynthWavePlayer& p = chip_.synth[ch];
        wave_due_[ch] = kNever;
        if (p.active != 1)
            continue;
        if (chip_.channel_mute[ch]) {
            c_.registers[8 + ch] = 0;
            continue;
        }
        const uint32_t step = std::max(p.step_length, kShortestWaveStep);
        wave_due_[ch] = t + int64_t(step - std::min(p.accumulator, step)) * kFine;
        const unsigned w = p.wave[p.position & 15] & 15;
        c_.registers[8 + ch] = chip_.tracker_volume_list[w][chip_.wave_volume[ch] & 15];
    }
}

// Schedules the earliest effect timer and notes two cases for effect_event: a sync-buzzer, which
// needs the envelope brought up to date first, and a single drum with no modulator, which has a
// shortcut.
void HifiRenderer::derive_effects(int64_t t)
{
    const EffectState& e = chip_.effects;
    effect_from_ = t;
    effect_due_ = e.running ? t + std::max<int64_t>(e.next_tick - e.elapsed, 0) : kNever;
    buzzer_ = false;
    solo_drum_ = -1;
    if (!e.running)
        return;
    int drums = 0;
    bool modulated = false;
    for (int ch = 0; ch < 3; ++ch) {
        buzzer_ |= e.modulator[ch].kind == EffectKind::SyncBuzzer;
        modulated |= e.modulator[ch].kind != EffectKind::None;
        if (e.drum[ch].levels) {
            ++drums;
            solo_drum_ = ch;
        }
    }
    if (modulated || drums != 1)
        solo_drum_ = -1;
}

bool HifiRenderer::solo_drum_tick(int64_t t)
{
    // The one timer running is a drum's, and it moves on by one sample that
    // is not its last: only the channel's fixed level changes (a drum keeps
    // the tone and the noise out and the gate open).
    EffectState& e = chip_.effects;
    const int ch = solo_drum_;
    DrumVoice& d = e.drum[ch];
    // Declines anything but exactly one tick that leaves the drum playing: no tick due, two or
    // more due, or the last sample reached. Nothing has been written by then, so run_effect_timers
    // can do the full work.
    const int64_t countdown = d.countdown - e.elapsed;
    if (!d.levels || countdown > 0 || countdown <= -d.period || d.position + 1 >= d.length)
        return false;
    d.countdown = countdown + d.period;
    ++d.position;
    e.elapsed = 0;
    e.next_tick = d.countdown;
    const auto level = static_cast<uint8_t>(d.levels[d.position] & 15);
    e.volume_override[ch] = level;
    effect_due_ = t + d.countdown;
    take_up_volume(c_, ch, level);
    const int32_t v = volume_table[c_.level_index[ch] & 31] & chip_.output_mask[ch];
    const int32_t delta = v - h_.value[ch];
    if (delta != 0) {
        add_step(t, delta);
        h_.value[ch] = v;
    }
    return true;
}

// Derives all modes and due times again from the chip's state, which must be in step with t. The
// order counts: waves write volume registers, the registers set periods and levels, and those
// decide whether tones and noise can be heard. Last, the combined change of level becomes one step
// at t.
void HifiRenderer::reload(int64_t t)
{
    derive_waves(t);
    take_up_registers();
    for (int ch = 0; ch < 3; ++ch)
        derive_tone(ch, t);
    derive_envelope(t);
    derive_noise(t);
    derive_effects(t);
    if (envelope_mode_ != Mode::Box && noise_mode_ != Mode::Box)
        box_due_ = kNever;
    update_all(t);
}

void HifiRenderer::find_next()
{
    find_generators();
    find_hooks();
}

// The minimum is built up in stages because the special loops need the partial ones: envelope_run
// stops at the next tone, noise_run at the next tone or envelope value. A generator in box mode is
// left out, since integrate moves it.
void HifiRenderer::find_generators()
{
    int64_t g = std::min(std::min(tone_due_[0], tone_due_[1]), tone_due_[2]);
    tones_next_ = g;
    if (envelope_mode_ == Mode::Events)
        g = std::min(g, envelope_due_);
    tones_envelope_next_ = g;
    if (noise_mode_ == Mode::Events)
        g = std::min(g, noise_due_);
    generators_next_ = g;
}

void HifiRenderer::find_hooks()
{
    const int64_t h = std::min(std::min(wave_due_[0], wave_due_[1]), wave_due_[2]);
    hooks_other_ = std::min(std::min(h, record_due_), std::min(sequencer_due_, engine_due_));
    hooks_next_ = std::min(hooks_other_, effect_due_);
}

// ---- Events ------------------------------------------------------------------

void HifiRenderer::tone_event(int ch)
{
    const int64_t t = tone_due_[ch];
    c_.tone_out[ch] ^= c_.tone_toggle[ch];
    // No lower limit is needed on the half period here: only tones with one longer than a sample
    // have events.
    tone_due_[ch] = t + int64_t(c_.exact_half_period[ch]);
    update(ch, t);
}

void HifiRenderer::envelope_event()
{
    const int64_t t = envelope_due_;
    take_envelope_value(c_);
    if (c_.envelope_held) {
        envelope_mode_ = Mode::Free;
        envelope_due_ = kNever;
        envelope_from_ = t;
        // From here on the held flag stops the envelope, so the counter is left at 0 as the start
        // for a later restart.
        c_.exact_envelope_counter = 0;
    } else {
        envelope_due_ = t + int64_t(std::max<uint64_t>(c_.exact_envelope_period, 1));
    }
    int32_t delta = 0;
    // Walks the set bits, lowest first. The listeners' differences are summed so that one envelope
    // change costs one step in the buffer, not up to three.
    for (unsigned bits = envelope_listeners_; bits != 0; bits &= bits - 1)
        delta += take_level(__builtin_ctz(bits));
    if (delta != 0)
        add_step(t, delta);
}

void HifiRenderer::noise_event()
{
    const int64_t t = noise_due_;
    c_.noise_index = (c_.noise_index + 1) & (kNoiseTableSize - 1);
    noise_due_ = t + std::max<int64_t>(int64_t(c_.exact_noise_period), 1);
    int32_t delta = 0;
    for (unsigned bits = noise_listeners_; bits != 0; bits &= bits - 1)
        delta += take_level(__builtin_ctz(bits));
    if (delta != 0)
        add_step(t, delta);
}

// Adds level x time since box_from_ to the areas and moves the generators through all changes up
// to and including t. Both areas start anew at each sample, so a call in mid-sample from sync only
// splits the sum.
void HifiRenderer::integrate(int64_t t)
{
    if (envelope_mode_ == Mode::Box) {
        int64_t from = box_from_;
        const int64_t period = int64_t(std::max<uint64_t>(c_.exact_envelope_period, 1));
        while (envelope_due_ <= t) {
            envelope_area_ += volume_table[c_.envelope_level & 31] * (envelope_due_ - from);
            from = envelope_due_;
            take_envelope_value(c_);
            envelope_due_ = c_.envelope_held ? kNever : envelope_due_ + period;
        }
        envelope_area_ += volume_table[c_.envelope_level & 31] * (t - from);
    }
    if (noise_mode_ == Mode::Box) {
        int64_t from = box_from_;
        const int64_t period = std::max<int64_t>(int64_t(c_.exact_noise_period), 1);
        const uint32_t* table = c_.noise_table;
        uint32_t index = c_.noise_index;
        int64_t due = noise_due_;
        int64_t area = noise_area_;
        if (due <= t) {
            // The part of the present value, whole periods, then the rest.
            area += (table[index] & 1) * (due - from);
            index = (index + 1) & (kNoiseTableSize - 1);
            int64_t ones = 0;
            // Whole periods are counted and multiplied once. From 0 to 21 with the first change at
            // 10 and a period of 4, the present value gets 10 units, two whole periods run to 18,
            // and the following value gets the last 3; the next change is due at 22.
            while (due + period <= t) {
                ones += table[index] & 1;
                index = (index + 1) & (kNoiseTableSize - 1);
                due += period;
            }
            area += ones * period;
            from = due;
            due += period;
        }
        noise_area_ = area + (table[index] & 1) * (t - from);
        noise_due_ = due;
        c_.noise_index = index;
    }
    box_from_ = t;
}

// Closes the sample ending at t: its areas become averages, and the channels that use them move to
// their new level for that sample. Tones slow enough for events still add their own steps inside
// the sample.
void HifiRenderer::box_event(int64_t t)
{
    integrate(t);
    const int64_t sample = box_sample_++;
    const bool envelope = envelope_mode_ == Mode::Box;
    const bool noise = noise_mode_ == Mode::Box;
    if (envelope)
        h_.envelope_average = static_cast<int32_t>((uint64_t(envelope_area_) * box_scale_) >> 47);
    // Shifting by 32 instead of 47 leaves 15 fraction bits, since the noise area counts time and
    // not amplitude: noise on for half the sample gives about 16384.
    if (noise)
        h_.noise_average = static_cast<int32_t>((uint64_t(noise_area_) * box_scale_) >> 32);
    envelope_area_ = noise_area_ = 0;
    for (int ch = 0; ch < 3; ++ch) {
        if (!((envelope && c_.envelope_mode[ch]) || (noise && c_.noise_enabled[ch])) || !may_sound(ch))
            continue;
        const int32_t v = channel_level(ch);
        add_box(sample, v - h_.value[ch]);
        h_.value[ch] = v;
    }
    if (envelope_mode_ == Mode::Box && c_.envelope_held) {
        // The shape is over: from the next sample on, its last level.
        envelope_mode_ = Mode::Free;
        envelope_from_ = t;
        c_.exact_envelope_counter = 0;
        h_.envelope_box = false;
        for (int ch = 0; ch < 3; ++ch) {
            const int32_t v = channel_level(ch);
            // The sample just closed keeps its average, and the settled level starts in the one
            // after it.
            add_box(sample + 1, v - h_.value[ch]);
            h_.value[ch] = v;
        }
    }
    box_due_ = envelope_mode_ == Mode::Box || noise_mode_ == Mode::Box ? t + sample_ : kNever;
}

void HifiRenderer::wave_event(int64_t t)
{
    for (int ch = 0; ch < 3; ++ch) {
        if (wave_due_[ch] != t)
            continue;
        SynthWavePlayer& p = chip_.synth[ch];
        p.accumulator = 0;
        ++p.position;
        const unsigned w = p.wave[p.position & 15] & 15;
        c_.registers[8 + ch] = chip_.tracker_volume_list[w][chip_.wave_volume[ch] & 15];
        wave_due_[ch] = t + int64_t(std::max(p.step_length, kShortestWaveStep)) * kFine;
        const EffectState& e = chip_.effects;
        // An override from a timer effect keeps precedence: the register is updated, but the
        // volume heard stays that of the effect.
        if (!e.running || e.volume_override[ch] == kNoVolumeOverride)
            take_up_volume(c_, ch, c_.registers[8 + ch]);
        update(ch, t);
    }
}

// Returns true when it has reloaded, so that run() must search all due times again. With false
// only the effect timer and perhaps the envelope have moved, and the other hooks keep their times.
bool HifiRenderer::effect_event(int64_t t)
{
    EffectState& e = chip_.effects;
    e.elapsed += t - effect_from_;
    effect_from_ = t;
    if (solo_drum_ >= 0 && solo_drum_tick(t))
        return false;
    // A sync-buzzer restarts the envelope: its counters must be up to date.
    const bool buzzer = buzzer_;
    if (buzzer)
        sync(t);
    const unsigned ticked = chip_.run_effect_timers();
    // The overrides are no longer applied, so the volume registers, audibility and modes all have
    // to be derived again.
    if (!e.running) {
        // The last effect ended: the volume registers are heard again.
        sync(t);
        effect_due_ = kNever;
        reload(t);
        return true;
    }
    effect_due_ = t + std::max<int64_t>(e.next_tick, 0);
    bool moved = buzzer;
    for (unsigned bits = ticked; bits != 0; bits &= bits - 1) {
        const int ch = __builtin_ctz(bits);
        const bool follows = c_.envelope_mode[ch];
        const uint16_t o = e.volume_override[ch];
        take_up_volume(c_, ch, o == kNoVolumeOverride ? c_.registers[8 + ch] : static_cast<uint8_t>(o));
        // Taking up a volume can switch the channel on or off the envelope, as when a drum
        // replaces an envelope volume. The listener mask would then be out of date.
        moved |= follows != c_.envelope_mode[ch];
    }
    if (moved) {
        // The envelope restarted, or gained or lost a listener.
        sync(t);
        derive_envelope(t);
        update_all(t);
        return false;
    }
    int32_t delta = 0;
    for (unsigned bits = ticked; bits != 0; bits &= bits - 1)
        delta += take_level(__builtin_ctz(bits));
    if (delta != 0)
        add_step(t, delta);
    return false;
}

void HifiRenderer::tracker_event(int64_t t)
{
    TrackerHook& k = chip_.hook;
    sync(t);
    const int64_t engine_period = int64_t(std::max(k.engine_tick_length, 1)) * kFine;
    if (sequencer_due_ == t) {
        sequencer_due_ = t + int64_t{kFrameTickLength} * kFine;
        if (k.ticks)
            k.ticks->sequencer_tick();
        // A sequencer tick brings an engine tick with it, in place of the next one planned. With
        // that one 300 units ahead and a period of 1000, the following tick comes 1300 units from
        // now; if both were due now, only one engine tick is made.
        engine_due_ = std::max(engine_due_, t) + engine_period;
        if (k.ticks)
            k.ticks->engine_tick();
    } else {
        engine_due_ = t + engine_period;
        if (k.ticks)
            k.ticks->engine_tick();
    }
    if (k.tracker_mode == 0) {
        // The tracker let go of the chip: its countdowns stop where they are.
        k.sequencer_countdown = static_cast<int32_t>((sequencer_due_ - t) >> kFineShift);
        k.engine_countdown = static_cast<int32_t>((engine_due_ - t) >> kFineShift);
        sequencer_due_ = engine_due_ = kNever;
        tracker_ = false;
    }
    // The ticks may have written any register, so nothing derived before them can be kept.
    reload(t);
}

void HifiRenderer::record_event(int64_t t)
{
    RenderState& r = chip_.render;
    sync(t);
    // The hook sees how many samples of the frame are complete. The division is exact because the
    // hook is due on a sample boundary.
    r.sample_count = static_cast<int32_t>(t / sample_);
    chip_.records.ticks->record_tick();
    reload(t);
    const RecordHook& rec = chip_.records;
    record_due_ = kNever;
    // A reset inside the hook may shorten the frame; it ends no earlier
    // than now.
    samples_ = std::clamp(chip_.render_settings.samples_per_frame, r.sample_count, kMaxSamplesPerFrame);
    end_ = samples_ * sample_;
    // Only a later sample is accepted: one at or before the present would make the hook fall due
    // again without time moving on.
    if (rec.ticks && rec.record_sample > r.sample_count && rec.record_sample <= samples_)
        record_due_ = rec.record_sample * sample_;
}

// ---- Levels and output ----------------------------------------------------------

void HifiRenderer::noise_box_run(int64_t stop)
{
    // The samples before `stop` in which only the noise moves, faster than
    // once a sample: each noisy channel is its full level times the part of
    // the sample the noise is on.
    int32_t on[3] = {};
    unsigned noisy = 0;
    const uint32_t* drum = chip_.effects.running ? chip_.effects.drum_mixer : nullptr;
    for (int ch = 0; ch < 3; ++ch) {
        if (c_.noise_enabled[ch] && !(drum && drum[ch]) && may_sound(ch)) {
            const int32_t average = h_.noise_average;
            // An average of 1 << 15 scales by exactly 1, so channel_level returns the level with
            // the noise fully on. The true average is put back at once.
            h_.noise_average = 1 << 15;
            on[ch] = channel_level(ch);
            h_.noise_average = average;
            noisy |= 1u << ch;
        }
    }
    const uint32_t* table = c_.noise_table;
    const int64_t period = std::max<int64_t>(int64_t(c_.exact_noise_period), 1);
    uint32_t index = c_.noise_index;
    int64_t due = noise_due_;
    int64_t from = box_from_;
    int64_t area = noise_area_;
    int64_t end = box_due_;
    int64_t sample = box_sample_;
    // Matches the condition in run(): samples ending before `stop` and not after the frame's end.
    const int64_t last = std::min(stop - 1, end_);
    int32_t* d = h_.differences + kHifiDelay + 1;
    int32_t average = h_.noise_average;
    while (end <= last) {
        if (due <= end) {
            // The part of the present value, whole periods, then the rest.
            area += (table[index] & 1) * (due - from);
            index = (index + 1) & (kNoiseTableSize - 1);
            int64_t ones = 0;
            while (due + period <= end) {
                ones += table[index] & 1;
                index = (index + 1) & (kNoiseTableSize - 1);
                due += period;
            }
            area += ones * period;
            from = due;
            due += period;
        }
        area += (table[index] & 1) * (end - from);
        from = end;
        average = static_cast<int32_t>((uint64_t(area) * box_scale_) >> 32);
        area = 0;
        int32_t delta = 0;
        for (unsigned bits = noisy; bits != 0; bits &= bits - 1) {
            const int ch = __builtin_ctz(bits);
            const int32_t v = (on[ch] * average) >> 15;
            delta += v - h_.value[ch];
            h_.value[ch] = v;
        }
        d[sample] += delta * (1 << kHifiScaleBits);
        ++sample;
        end += sample_;
    }
    // The loop worked on local copies. The last average goes back along with the position, so that
    // channel_level agrees with the levels recorded for the channels.
    h_.noise_average = average;
    c_.noise_index = index;
    noise_due_ = due;
    box_from_ = from;
    noise_area_ = area;
    box_due_ = end;
    box_sample_ = sample;
}

// Takes envelope values up to `stop` in one loop, with the tone, noise and gate states folded into
// one mask per listener. It returns false with nothing changed when a listener needs the general
// way; the caller guarantees that no other generator or hook falls before `stop`.
bool HifiRenderer::envelope_run(int64_t stop)
{
    // While only the envelope moves, each listener's level is its envelope
    // amplitude, halved for a tone too fast to carry, under a fixed mask.
    // A listener whose level is scaled by a noise average, replaced by a
    // drum or no longer on the envelope takes the general way.
    int shift[3] = {};
    int32_t mask[3] = {};
    const bool running = chip_.effects.running;
    const uint32_t noise = c_.noise_table[c_.noise_index];
    int32_t now = 0;
    for (unsigned bits = envelope_listeners_; bits != 0; bits &= bits - 1) {
        const int ch = __builtin_ctz(bits);
        if (!c_.envelope_mode[ch] || (running && chip_.effects.drum_mixer[ch]))
            return false;
        if (c_.noise_enabled[ch] && noise_mode_ == Mode::Box)
            return false;
        uint32_t m = static_cast<uint32_t>(chip_.output_mask[ch]);
        if (running)
            m &= chip_.effects.sid_gate[ch];
        if (tone_mode_[ch] == Mode::Box)
            shift[ch] = 1;
        else
            m &= c_.tone_out[ch];
        if (c_.noise_enabled[ch])
            m &= noise;
        mask[ch] = static_cast<int32_t>(m);
        now += h_.value[ch];
    }
    const int64_t period = int64_t(std::max<uint64_t>(c_.exact_envelope_period, 1));
    int64_t t = envelope_due_;
    while (t < stop) {
        take_envelope_value(c_);
        const int32_t a = volume_table[c_.envelope_level & 31];
        int32_t next = 0;
        for (unsigned bits = envelope_listeners_; bits != 0; bits &= bits - 1) {
            const int ch = __builtin_ctz(bits);
            next += (a >> shift[ch]) & mask[ch];
        }
        // Only the sum of the listeners is tracked inside the loop, since all their changes fall
        // at the same instant. Each channel's own level is written once, after the loop.
        if (next != now) {
            add_step(t, next - now);
            now = next;
        }
        if (c_.envelope_held) {
            envelope_mode_ = Mode::Free;
            envelope_from_ = t;
            c_.exact_envelope_counter = 0;
            t = kNever;
            break;
        }
        t += period;
    }
    envelope_due_ = t;
    const int32_t a = volume_table[c_.envelope_level & 31];
    for (unsigned bits = envelope_listeners_; bits != 0; bits &= bits - 1) {
        const int ch = __builtin_ctz(bits);
        h_.value[ch] = (a >> shift[ch]) & mask[ch];
    }
    return true;
}

void HifiRenderer::noise_run(int64_t stop)
{
    // Each advance switches the noisy channels between all of their level
    // and none; everything else stays as it is.
    int32_t on[3] = {};
    int32_t all_on = 0;
    unsigned noisy = 0;
    const uint32_t* drum = chip_.effects.running ? chip_.effects.drum_mixer : nullptr;
    for (int ch = 0; ch < 3; ++ch) {
        if (c_.noise_enabled[ch] && !(drum && drum[ch])) {
            // All bits set stands for the noise being on, whatever the table holds now. Tone,
            // amplitude and gate are fixed for the whole run, so this one value serves every
            // advance.
            on[ch] = channel_level(ch, ~0u);
            all_on += on[ch];
            noisy |= 1u << ch;
        }
    }
    const uint32_t* table = c_.noise_table;
    uint32_t index = c_.noise_index;
    int64_t due = noise_due_;
    const int64_t period = std::max<int64_t>(int64_t(c_.exact_noise_period), 1);
    int32_t now = 0;
    for (int ch = 0; ch < 3; ++ch)
        if (noisy & (1u << ch))
            now += h_.value[ch];
    while (due < stop) {
        index = (index + 1) & (kNoiseTableSize - 1);
        const int32_t next = (table[index] & 1) ? all_on : 0;
        // Two equal noise bits in a row leave the level alone, and no step is added.
        if (next != now) {
            add_step(due, next - now);
            now = next;
        }
        due += period;
    }
    c_.noise_index = index;
    noise_due_ = due;
    const bool bit = table[index] & 1;
    for (int ch = 0; ch < 3; ++ch)
        if (noisy & (1u << ch))
            h_.value[ch] = bit ? on[ch] : 0;
}

inline int32_t HifiRenderer::channel_level(int ch) const
{
    return channel_level(ch, c_.noise_table[c_.noise_index]);
}

// Combines a channel's amplitude with its tone, noise and gate. In event mode tone and noise are
// masks that pass or clear the amplitude; in box mode they scale it, a tone by a half and noise by
// its 15-bit average. An amplitude of 10000 with both averaged and the noise on half the time
// gives 10000 >> 1 = 5000, then 2500.
inline int32_t HifiRenderer::channel_level(int ch, uint32_t noise) const
{
    int32_t a;
    if (c_.envelope_mode[ch])
        a = envelope_mode_ == Mode::Box ? h_.envelope_average : volume_table[c_.envelope_level & 31];
    else
        a = volume_table[c_.level_index[ch] & 31];
    uint32_t drum = 0;
    uint32_t gate = static_cast<uint32_t>(chip_.output_mask[ch]);
    if (chip_.effects.running) {
        drum = chip_.effects.drum_mixer[ch];
        gate &= chip_.effects.sid_gate[ch];
    }
    if (!drum) {
        if (tone_mode_[ch] == Mode::Box)
            a >>= 1;
        else
            a &= static_cast<int32_t>(c_.tone_out[ch]);
        if (c_.noise_enabled[ch]) {
            if (noise_mode_ == Mode::Box)
                a = (a * h_.noise_average) >> 15;
            else
                a &= static_cast<int32_t>(noise);
        }
    }
    return a & static_cast<int32_t>(gate);
}

inline void HifiRenderer::update(int ch, int64_t t)
{
    const int32_t v = channel_level(ch);
    const int32_t d = v - h_.value[ch];
    if (d != 0) {
        add_step(t, d);
        h_.value[ch] = v;
    }
}

// Records the new level and returns the difference without adding it to the output. The caller
// must pass the sum on to add_step, or the change is lost.
inline int32_t HifiRenderer::take_level(int ch)
{
    const int32_t v = channel_level(ch);
    const int32_t d = v - h_.value[ch];
    h_.value[ch] = v;
    return d;
}

void HifiRenderer::update_all(int64_t t)
{
    // Changes at one instant add up to one step: the levels together stay
    // within 0..31743.
    const int32_t delta = take_level(0) + take_level(1) + take_level(2);
    if (delta != 0)
        add_step(t, delta);
}

// Adds a level change at time t, spread over kHifiTaps entries from its sample on. The upper half
// of the product is the sample, and the top kHifiPhaseBits bits of the fraction choose the row of
// taps, so the change keeps its place between two samples.
inline void HifiRenderer::add_step(int64_t t, int32_t delta)
{
    const auto x = static_cast<Wide>(uint64_t(t)) * reciprocal_;
    const auto at = static_cast<size_t>(uint64_t(x >> 64));
    const auto phase = static_cast<size_t>(uint64_t(x) >> (64 - kHifiPhaseBits));
    int32_t* __restrict d = h_.differences + at;
    // The levels together move by at most 31743: the products are 16 by
    // 16 bits.
    const auto step = static_cast<int16_t>(delta);
#if defined(__SSE2__)
    const __m128i* taps = reinterpret_cast<const __m128i*>(kWideSteps.taps[phase]);
    // The factor 0x10001 copies the 16-bit step into both lanes: -2 is 0xFFFE and becomes
    // 0xFFFEFFFE. The cast to unsigned 16 bits keeps the sign out of the upper lane.
    const __m128i pair = _mm_set1_epi32(int32_t(uint32_t(uint16_t(step)) * 0x10001u));
    auto* p = reinterpret_cast<__m128i*>(d);
    static_assert(kHifiTaps == 16);
    const __m128i a = _mm_madd_epi16(_mm_load_si128(taps), pair);
    const __m128i b = _mm_madd_epi16(_mm_load_si128(taps + 1), pair);
    const __m128i c = _mm_madd_epi16(_mm_load_si128(taps + 2), pair);
    const __m128i e = _mm_madd_epi16(_mm_load_si128(taps + 3), pair);
    _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), a));
    _mm_storeu_si128(p + 1, _mm_add_epi32(_mm_loadu_si128(p + 1), b));
    _mm_storeu_si128(p + 2, _mm_add_epi32(_mm_loadu_si128(p + 2), c));
    _mm_storeu_si128(p + 3, _mm_add_epi32(_mm_loadu_si128(p + 3), e));
#else
    // Gives the same sums as the vector form, from the narrow table.
    const int16_t* __restrict taps = kSteps.taps[phase];
    for (int i = 0; i < kHifiTaps; ++i)
        d[i] += int32_t{step} * int32_t{taps[i]};
#endif
}

void HifiRenderer::add_box(int64_t sample, int32_t delta)
{
    // The whole change goes into one entry, offset to match the delay of the steps and scaled by 1
    // << kHifiScaleBits, the sum of a row of taps. Both kinds of change thus settle on the same
    // height.
    h_.differences[sample + kHifiDelay + 1] += delta * (1 << kHifiScaleBits);
}

// Runs the frame's differences through the high-pass, writes 16-bit samples, and leaves the buffer
// holding only the tail that belongs to the next frame.
void HifiRenderer::write_output()
{
    RenderState& r = chip_.render;
    int16_t* out = r.write_position;
    const int32_t rate = kUnitsPerSecond / int32_t(sample_ >> kFineShift);
    const int64_t coefficient = (int64_t{1} << 30) - kDcNumerator / rate;
    int64_t output = h_.dc_output;
    int32_t* __restrict d = h_.differences;
    const int32_t n = samples_;
    // The high-pass y = x - x' + c y', where x - x' is the buffer's
    // difference itself: the level need not be summed up first. Each sample
    // goes back into the buffer, clamped to 16 bits on the way out.
#pragma GCC unroll 4
    for (int32_t i = 0; i < n; ++i) {
        // `output` keeps its fraction bits from sample to sample and, through dc_output, from
        // frame to frame; only the stored copy is shifted down. Starting from 0 each frame would
        // make a jump at the seam.
        output = d[i] + ((output * coefficient) >> 30);
        // Within +-2 x 31743 and the steps' overshoot: no clamp needed yet.
        d[i] = static_cast<int32_t>(output >> kHifiScaleBits);
    }
    h_.dc_output = output;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        auto* p = reinterpret_cast<__m128i*>(d + i);
        const __m128i a = _mm_loadu_si128(p);
        const __m128i b = _mm_loadu_si128(p + 1);
        // The pack saturates to -32768..32767, the same clamp as in the loop below, which takes
        // the last n % 8 samples. Entries are cleared as they are read, since steps are added to
        // whatever is there.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
        _mm_storeu_si128(p, zero);
        _mm_storeu_si128(p + 1, zero);
    }
#endif
    for (; i < n; ++i) {
        out[i] = static_cast<int16_t>(std::clamp(d[i], -32768, 32767));
        d[i] = 0;
    }
    // The steps that reach past the frame move to the next frame's start.
    constexpr int kCarried = kHifiTaps + 2;
    // The regions overlap when the frame is shorter than the tail, which is why this is memmove.
    std::memmove(d, d + samples_, kCarried * sizeof(int32_t));
    const int32_t from = std::max(samples_, kCarried);
    // Clears the tail's old place except where the moved copy now lies. With 882 samples and a
    // tail of 18, entries 882 to 899 are cleared; with 5 samples only 18 to 22, because entries 0
    // to 17 hold the carried steps.
    std::memset(d + from, 0, size_t(samples_ + kCarried - from) * sizeof(int32_t));
    r.write_position = out + samples_;
    r.sample_count = samples_;
}

}  // namespace korvel
