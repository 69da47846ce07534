// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The generators' counters advanced over many steps at once, exactly as that
// many single steps would leave them. The event-driven rendering uses these
// to jump from one event to the next; each function states the single step
// it stands for. Integer arithmetic only; no allocation.

#include <cstdint>

namespace korvel::counters {

// ---- Countdowns ------------------------------------------------------------
// One step: countdown -= unit; it runs out at 0 or below.

// Steps until it runs out, at least 1.
constexpr int64_t steps_to_run_out(int64_t countdown, int64_t unit)
{
    return countdown <= unit ? 1 : (countdown + unit - 1) / unit;
}

// ---- Tone and envelope counters --------------------------------------------
// One step: value += unit; the counter fires when value >= period.

// Steps until the counter fires, at least 1.
constexpr uint64_t steps_to_fire(uint64_t value, uint64_t period, uint64_t unit)
{
    if (value + unit >= period)
        return 1;
    return (period - value + unit - 1) / unit;
}

// The classic counter restarts from 0 when it fires (the excess is dropped).
// Advances it by `steps`; returns how often it fired.
constexpr uint64_t advance_restarting(uint64_t& value, uint64_t period, uint64_t unit, uint64_t steps)
{
    if (steps == 0)
        return 0;
    const uint64_t first = steps_to_fire(value, period, unit);
    if (steps < first) {
        value += steps * unit;
        return 0;
    }
    const uint64_t every = steps_to_fire(0, period, unit);
    const uint64_t after = steps - first;
    value = after % every * unit;
    return 1 + after / every;
}

// The exact counter keeps its excess (value -= period), but drops to 0 when
// that still leaves it at or above the period. Advances it by `steps`;
// returns how often it fired.
constexpr uint64_t advance_keeping(uint64_t& value, uint64_t period, uint64_t unit, uint64_t steps)
{
    if (steps == 0)
        return 0;
    const uint64_t first = steps_to_fire(value, period, unit);
    if (steps < first) {
        value += steps * unit;
        return 0;
    }
    uint64_t v = value + first * unit - period;
    if (v >= period)
        v = 0;
    const uint64_t after = steps - first;
    if (unit < period) {
        // From below the period a step can overshoot it by less than a unit,
        // so the drop to 0 never happens again: plain remainders.
        const uint64_t total = v + after * unit;
        value = total % period;
        return 1 + total / period;
    }
    // A counter at least as fast as the step fires at every step and moves
    // by gain = unit - period, dropping to 0 once that reaches the period.
    const uint64_t gain = unit - period;
    if (after == 0 || gain == 0) {
        value = v;
    } else if (gain >= period) {
        value = 0;
    } else {
        const uint64_t to_zero = (period - v + gain - 1) / gain;   // v < period
        const uint64_t cycle = (period + gain - 1) / gain;         // 0, gain, 2 gain, ...
        value = after < to_zero ? v + after * gain : (after - to_zero) % cycle * gain;
    }
    return 1 + after;
}

// ---- Noise -------------------------------------------------------------------
// One step: countdown -= unit; once it is 0 or below, divider -= 1, and when
// the divider goes below 0: divider := reload, countdown += period, and the
// noise advances.

struct Noise {
    int64_t countdown;
    int32_t divider;
    uint32_t advances;   // counted here; the caller moves its index on
};

// Steps until the next advance, at least 1.
constexpr int64_t steps_to_advance(int64_t countdown, int32_t divider, int64_t unit)
{
    return steps_to_run_out(countdown, unit) + (divider > 0 ? divider : 0);
}

// Advances the noise by `steps`. Once its timing has settled into one of
// two regimes the rest is a formula: a noise faster than the divider allows
// advances every reload + 1 steps; a slower one advances whenever the
// countdown, counted as if each advance came at expiry, runs out.
constexpr void advance_noise(Noise& n, int64_t period, int32_t reload, int64_t unit, int64_t steps)
{
    const int64_t lag = reload > 0 ? reload : 0;
    const int64_t gap = lag + 1;   // fewest steps between two advances
    while (steps > 0) {
        const int64_t expire = steps_to_run_out(n.countdown, unit);
        const int64_t next = expire + (n.divider > 0 ? n.divider : 0);
        if (steps < next) {
            n.countdown -= steps * unit;
            if (steps >= expire)
                n.divider -= static_cast<int32_t>(steps - expire + 1);
            return;
        }
        n.countdown += period - next * unit;
        n.divider = reload;
        ++n.advances;
        steps -= next;

        if (period <= gap * unit && n.countdown <= unit) {
            // Expired again at the next step: an advance every `gap` steps,
            // the countdown falling by gap * unit - period each time.
            const int64_t m = steps / gap;
            const int64_t rest = steps % gap;
            n.countdown -= m * (gap * unit - period) + rest * unit;
            n.advances += static_cast<uint32_t>(m);
            n.divider = reload - static_cast<int32_t>(rest);
            return;
        }
        if (period > gap * unit && n.countdown > 0) {
            // Expiries `lag` steps before their advances form the plain
            // countdown w; each expiry comes at least `gap` steps after the
            // last, so at most one advance is pending.
            const int64_t w0 = n.countdown + lag * unit;
            const int64_t used = steps * unit;
            const int64_t m = used >= w0 ? (used - w0) / period + 1 : 0;
            const int64_t w = w0 - used + m * period;   // > 0
            n.countdown = w - lag * unit;
            n.advances += static_cast<uint32_t>(m);
            const int64_t to_expiry = (w + unit - 1) / unit;
            n.divider = to_expiry <= lag ? static_cast<int32_t>(to_expiry - 1) : reload;
            return;
        }
        // Still settling: take the next advance on its own.
    }
}

// ---- The period re-derivation countdown ------------------------------------
// One step: countdown -= unit; when it runs out it is set to `interval`.

constexpr void advance_refresh(int32_t& countdown, int32_t interval, int32_t unit, int64_t steps)
{
    if (steps == 0)
        return;
    const int64_t first = steps_to_run_out(countdown, unit);
    if (steps < first) {
        countdown -= static_cast<int32_t>(steps * unit);
        return;
    }
    const int64_t every = steps_to_run_out(interval, unit);
    countdown = interval - static_cast<int32_t>((steps - first) % every * unit);
}

// ---- The output countdown ------------------------------------------------------
// One step: countdown -= step_units (k x clock skip); at 0 or below,
// countdown += units (per sample) and a sub-sample is taken. Valid while
// step_units <= units, so that a step takes at most one sub-sample.

// Sub-samples taken in `steps`; advances the countdown.
constexpr int64_t take_subsamples(int32_t& countdown, int64_t steps, int32_t step_units, int32_t units)
{
    int64_t taken = 0;
    int64_t c = countdown;
    if (c <= 0) {
        // Overdue: every step takes one, gaining units - step_units, until
        // the countdown is positive again (never, when the two are equal).
        if (step_units == units)
            return steps;
        const int64_t overdue = -c / (units - step_units) + 1;
        if (steps <= overdue) {
            countdown = static_cast<int32_t>(c + steps * (units - step_units));
            return steps;
        }
        c += overdue * (units - step_units);
        steps -= overdue;
        taken = overdue;
    }
    const int64_t used = steps * step_units;
    if (used >= c) {
        const int64_t n = (used - c) / units + 1;
        c += n * units;
        taken += n;
    }
    countdown = static_cast<int32_t>(c - used);
    return taken;
}

// Steps until the `n`-th sub-sample from now (n >= 1) is taken.
constexpr int64_t steps_to_subsample(int32_t countdown, int64_t n, int32_t step_units, int32_t units)
{
    int64_t c = countdown;
    int64_t base = 0;
    if (c <= 0) {
        if (step_units == units)
            return n;
        const int64_t overdue = -c / (units - step_units) + 1;
        if (n <= overdue)
            return n;
        c += overdue * (units - step_units);
        n -= overdue;
        base = overdue;
    }
    return base + (c + (n - 1) * units + step_units - 1) / step_units;
}

}  // namespace korvel::counters
