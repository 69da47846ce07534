// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>

#include "base/random.h"
#include "chip/chip.h"

namespace korvel {

namespace {

// A silent waveform, so an idle player never points nowhere.
constexpr uint8_t kSilentWave[16] = {};

// Used as an AND mask on a channel's amplitude: all ones lets it through, 0 silences it.
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// A pending envelope restart under exact timing: at least any period, so the
// new shape's first value is taken at the next step.
constexpr uint64_t kExactRestartPending = uint64_t{1} << 62;

// `cycles` chip cycles in fine units, rounded to nearest.
uint64_t exact_period(uint64_t cycles, uint32_t chip_clock)
{
    // The product is formed and shifted in 64 bits before the division, and adding half the
    // divisor turns truncation into rounding: 7 / 4 gives (7 + 2) / 4 = 2. The clock must not be
    // 0.
    return ((cycles * uint64_t(kUnitsPerSecond) << kFineShift) + chip_clock / 2) / chip_clock;
}

}  // namespace

Chip::Chip()
{
    for (auto& p : synth)
        p.wave = kSilentWave;
    state.envelope_position = state.envelope_restart = envelope_shape_start(0);
}

// The output settings must be stored before reset(), which picks the frame length from their
// sample rate.
Chip::Chip(const ChipSettings& output, uint64_t noise_seed) : Chip()
{
    set_output(output);
    make_tracker_volume_list(tracker_volume_list);
    build_noise_table(noise_seed);
    build_tone_table();
    reset();
}

void Chip::set_output(const ChipSettings& output)
{
    settings = output;
    if (output.sample_rate > 0)
        render_settings.units_per_sample = kUnitsPerSecond / output.sample_rate;
}

// Stores into the latched register. Volumes and tone periods only land in the register array here;
// the renderer notices them by comparing with last_volume and last_period.
void Chip::write_register(uint8_t v)
{
    ChipState& c = state;
    const unsigned r = c.latch;
    c.registers[r] = v;
    switch (r) {
    case 6: {
        uint32_t n = v & 0x1F;
        if (n == 0)
            n = 1;
        // The + 4 keeps the divisor above zero. Setting the countdown to -1 drops what was left of
        // the old period. Both timings are kept up to date, because set_exact_timing() converts
        // counters but not periods.
        c.noise_period = (16 * kReferenceClock) / (c.chip_clock / n + 4);
        c.noise_countdown = -1;
        c.exact_noise_period = exact_period(16 * n, c.chip_clock);
        c.exact_noise_countdown = -1;
        break;
    }
    case 7:
        for (int ch = 0; ch < 3; ++ch) {
            const ToneEnable want = (v >> ch) & 1 ? ToneEnable::Disabled : ToneEnable::Enabled;
            // Rewriting an unchanged bit must not disturb the flip-flop's phase.
            if (want == c.tone_enable_state[ch])
                continue;
            c.tone_enable_state[ch] = want;
            // A disabled tone gets a toggle of 0 and an output stuck at all ones, so its level
            // passes steadily. For v = 0x3E only channel 0's tone is enabled, and no noise.
            c.tone_toggle[ch] = want == ToneEnable::Enabled ? kAllOnes : 0;
            c.tone_out[ch] = kAllOnes;
        }
        for (int ch = 0; ch < 3; ++ch)
            c.noise_enabled[ch] = ((v >> (3 + ch)) & 1) == 0;
        break;
    case 11:
    case 12: {
        uint32_t period = c.registers[11] | (uint32_t(c.registers[12]) << 8);
        if (period == 0)
            period = 1;
        // Long periods truncate to 0 here and would divide by zero below: a 2000000 Hz clock gives
        // 7812, and 7812 / 10000 is 0, raised to 1. The exact period skips this quotient.
        uint32_t q = (c.chip_clock / 256) / period;
        if (q == 0)
            q = 1;
        c.envelope_period = (kReferenceClock / q) >> 5;
        c.exact_envelope_period = exact_period(8 * uint64_t{period}, c.chip_clock);
        break;
    }
    case 13:
        // Every write restarts the envelope, even one repeating the same shape.
        restart_envelope(v & 15);
        break;
    default:
        break;
    }
}

void Chip::restart_envelope(unsigned shape)
{
    ChipState& c = state;
    c.envelope_restart = c.envelope_position = envelope_shape_start(shape);
    c.envelope_counter = 0xFFFFF;   // at least any period: the next step takes the first value
    c.exact_envelope_counter = kExactRestartPending;
    c.envelope_held = false;
}

void Chip::reset()
{
    ChipState& c = state;
    // These are fiftieths of a second, 220.5 cut to 220 at 11025. Other rates keep the present
    // frame length.
    switch (settings.sample_rate) {
    case 44100: render_settings.samples_per_frame = 882; break;
    case 22050: render_settings.samples_per_frame = 441; break;
    case 11025: render_settings.samples_per_frame = 220; break;
    default: break;
    }
    c.period_refresh_countdown = -1;
    for (int ch = 0; ch < 3; ++ch) {
        c.tone_out[ch] = 0;
        c.tone_counter[ch] = 0;
        c.exact_tone_counter[ch] = 0;
        // Values that differ from the zeroed registers, so the first volumes and periods count as
        // changes. ToneEnable::None likewise matches neither mixer setting.
        c.last_volume[ch] = 0xFF;
        c.last_period[ch] = 0xFFFF;
        c.tone_enable_state[ch] = ToneEnable::None;
        c.envelope_mode[ch] = false;
        c.half_period[ch] = 16;
        c.exact_half_period[ch] = uint64_t{16} << kFineShift;
    }
    c.noise_countdown = -1;
    c.envelope_counter = 0;
    c.exact_envelope_counter = 0;
    stop_effects();
    c.envelope_restart = c.envelope_position = envelope_shape_start(0);
    c.envelope_level = 31;
    c.envelope_held = false;
    for (unsigned r = 0; r <= 14; ++r)
        write(r, 0);
    // Comes after the loop, whose 0 in this register means everything enabled; set bits switch all
    // tones and noises off.
    write(7, 0xFF);
}

bool Chip::build_tone_table()
{
    ChipState& c = state;
    // The loop divides by chip_clock / n with n up to 4095, so a slower clock could make that 0.
    // On failure the tables stay untouched.
    if (c.chip_clock < kMinChipClock)
        return false;
    for (uint32_t n = 1; n < 4096; ++n) {
        c.tone_table[n] = (8 * kReferenceClock) / (c.chip_clock / n);
        c.exact_tone_table[n] = exact_period(8 * n, c.chip_clock);
    }
    // Period 0 sounds like period 1, so this copy has to follow the loop.
    c.tone_table[0] = c.tone_table[1];
    c.exact_tone_table[0] = c.exact_tone_table[1];
    return true;
}

void Chip::set_exact_timing(bool on)
{
    // The inactive timing's counters are stale, so converting again without a change would
    // overwrite the live ones.
    if (on == options.exact_timing)
        return;
    ChipState& c = state;
    // The counters carry their elapsed time over into the other units; a
    // pending envelope restart stays pending.
    if (on) {
        for (int ch = 0; ch < 3; ++ch)
            c.exact_tone_counter[ch] = uint64_t{c.tone_counter[ch]} << kFineShift;
        c.exact_envelope_counter = c.envelope_counter >= c.envelope_period
                                       ? kExactRestartPending
                                       : uint64_t{c.envelope_counter} << kFineShift;
        // Multiplied rather than shifted, since the countdown may be negative.
        c.exact_noise_countdown = c.noise_countdown * (int64_t{1} << kFineShift);
    } else {
        auto units = [](uint64_t fine) { return static_cast<uint32_t>(std::min<uint64_t>(fine >> kFineShift, 0xFFFFF)); };
        for (int ch = 0; ch < 3; ++ch)
            c.tone_counter[ch] = units(c.exact_tone_counter[ch]);
        // A counter at or past its period becomes 0xFFFFF, the same pending mark
        // restart_envelope() sets.
        c.envelope_counter =
            c.exact_envelope_counter >= c.exact_envelope_period ? 0xFFFFF : units(c.exact_envelope_counter);
        c.noise_countdown = c.exact_noise_countdown >> kFineShift;
    }
    options.exact_timing = on;
}

void Chip::build_noise_table(uint64_t seed)
{
    // A fixed seed draws the same noise bit for bit on every platform.
    SeededRandom random(seed);
    for (uint32_t& entry : state.noise_table) {
        const uint64_t draw = random.below(1000);   // 0..999, bias below 1e-16
        // An even split, 0..499 against 500..999, with one draw per entry in table order; changing
        // either alters the noise for a given seed.
        entry = draw < 500 ? 0 : kAllOnes;
    }
}

}  // namespace korvel
