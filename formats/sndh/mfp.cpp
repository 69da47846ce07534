// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sndh/mfp.h"

namespace korvel::sndh {

namespace {
// Keeps four timers and an interrupt controller in step with a clock that callers pass in as
// `now`. A timer in delay mode stores the moment it next reaches zero; read() and write() first
// call run_to(), which expires what has fallen due, and schedule() keeps the earliest such moment
// so that run_to() can return at once before it. Expiries and input edges meet in the pending
// bits, which requesting() weighs against the mask and in-service bits and acknowledge() turns
// into a vector.
constexpr uint32_t kPrescale[8] = {0, 4, 10, 16, 50, 64, 100, 200};
}

uint32_t Mfp::Timer::period() const { return kPrescale[control & 7] * (data ? data : 256u); }

int Mfp::channel_of(int t)
{
    static constexpr int kChannels[4] = {kTimerA, kTimerB, kTimerC, kTimerD};
    return kChannels[t & 3];
}

void Mfp::reset() { *this = Mfp(); }

// Reloads the counter even when the channel is disabled; the expiry then leaves no pending bit and
// is not made up for on a later enable.
void Mfp::expire(int t)
{
    Timer& tm = timers_[t];
    tm.counter = tm.data;
    const uint16_t bit = uint16_t(1u << channel_of(t));
    if (ier_ & bit)
        ipr_ |= bit;
}

// Works from the counter, not the reload value, so a stopped timer resumes where it was. Control 5
// with counter 192 falls due 64 * 192 = 12288 ticks on, 200 times a second.
void Mfp::start(int t, uint64_t now)
{
    Timer& tm = timers_[t];
    const unsigned c = tm.control & 15;
    if (c == 0 || c == 8) {
        tm.next = UINT64_MAX;
    } else {
        // Pulse-width modes count as delay mode: nothing drives their inputs.
        const uint32_t left = kPrescale[c & 7] * (tm.counter ? tm.counter : 256u);
        tm.next = now + left;
    }
}

void Mfp::schedule()
{
    next_event_ = UINT64_MAX;
    for (const Timer& t : timers_)
        if (t.next < next_event_)
            next_event_ = t.next;
}

void Mfp::run_to(uint64_t now)
{
    if (now < next_event_)
        return;
    for (int t = 0; t < 4; ++t) {
        Timer& tm = timers_[t];
        while (tm.next <= now) {
            expire(t);
            // Steps from the old due time, not from `now`, so late calls cause no drift: due at
            // 100 with period 40, a call at 190 expires at 100, 140 and 180 and leaves 220.
            tm.next += tm.period();
        }
    }
    schedule();
}

void Mfp::event(int timer)
{
    Timer& tm = timers_[timer & 1];
    if ((tm.control & 15) != 8)
        return;
    // A counter of 0 wraps to 255 here and so counts 256 pulses.
    if (--tm.counter == 0)
        expire(timer & 1);
}

void Mfp::input(int bit, bool level)
{
    static constexpr int kChannels[8] = {0, 1, 2, 3, 6, 7, 14, 15};
    const uint8_t m = uint8_t(1u << (bit & 7));
    if (bool(inputs_ & m) == level)
        return;
    inputs_ ^= m;
    // Active-edge bit set: the rising edge, else the falling one.
    if (level == bool(aer_ & m)) {
        const uint16_t channel = uint16_t(1u << kChannels[bit & 7]);
        if (ier_ & channel)
            ipr_ |= channel;
    }
}

bool Mfp::requesting() const
{
    const uint16_t want = ipr_ & imr_;
    if (!want)
        return false;
    // In software end-of-interrupt mode an in-service channel holds off
    // itself and those below it.
    int top = 15;
    while (!(want & (1u << top)))
        --top;
    // With channel 5 in service, a pending 13 still requests (0x20 >> 13 is 0), a pending 4 waits
    // (0x20 >> 4 is 2).
    return (isr_ >> top) == 0;
}

// Does not look at the in-service bits, so requesting() has to be asked first. With the vector
// register at 0x48, channel 5 gives vector 0x45 and, bit 3 being set, goes in service.
int Mfp::acknowledge()
{
    const uint16_t want = ipr_ & imr_;
    if (!want)
        return -1;
    int top = 15;
    while (!(want & (1u << top)))
        --top;
    ipr_ &= uint16_t(~(1u << top));
    if (vr_ & 8)
        isr_ |= uint16_t(1u << top);
    return (vr_ & 0xf0) | top;
}

void Mfp::enable_channel(int n, bool on)
{
    const uint16_t bit = uint16_t(1u << (n & 15));
    if (on) {
        ier_ |= bit;
        imr_ |= bit;
    } else {
        ier_ &= uint16_t(~bit);
        imr_ &= uint16_t(~bit);
        ipr_ &= uint16_t(~bit);
        isr_ &= uint16_t(~bit);
    }
}

void Mfp::set_timer(int t, uint8_t control, uint8_t data, uint64_t now)
{
    t &= 3;
    // Stopping A or B first makes the data write below load the counter at once.
    if (t < 2)
        write(12 + t, 0, now);
    const int data_reg = 15 + t;
    write(data_reg, data, now);
    if (t < 2) {
        write(12 + t, control, now);
    } else {
        const uint8_t old = read(14, now);
        // C and D share register 14, so the other timer's half is written back: control 5 for C
        // turns 0x23 into 0x53.
        write(14, t == 2 ? uint8_t((old & 0x0f) | (control & 7) << 4) : uint8_t((old & 0xf0) | (control & 7)), now);
    }
    enable_channel(channel_of(t), true);
}

uint8_t Mfp::read(int index, uint64_t now)
{
    run_to(now);
    switch (index) {
    case 0: return uint8_t((gpip_ & ddr_) | (inputs_ & ~ddr_));
    case 1: return aer_;
    case 2: return ddr_;
    case 3: return uint8_t(ier_ >> 8);
    case 4: return uint8_t(ier_);
    case 5: return uint8_t(ipr_ >> 8);
    case 6: return uint8_t(ipr_);
    case 7: return uint8_t(isr_ >> 8);
    case 8: return uint8_t(isr_);
    case 9: return uint8_t(imr_ >> 8);
    case 10: return uint8_t(imr_);
    case 11: return vr_;
    case 12: return timers_[0].control;
    case 13: return timers_[1].control;
    case 14: return uint8_t((timers_[2].control & 7) << 4 | (timers_[3].control & 7));
    case 15: case 16: case 17: case 18: {
        const Timer& tm = timers_[index - 15];
        if (tm.next == UINT64_MAX)
            return tm.counter;
        // Counts down once a prescaler period.
        const uint64_t left = tm.next - now;
        const uint32_t p = kPrescale[tm.control & 7];
        // Rounded up: 129 ticks left at prescaler 64 read as 3. A full count of 256 reads as 0, as
        // the chip's registers express it.
        return uint8_t((left + p - 1) / p);
    }
    default: return index < 24 ? other_[index - 16] : 0xff;
    }
}

void Mfp::write(int index, uint8_t value, uint64_t now)
{
    // What fell due before the write must expire under the old settings.
    run_to(now);
    switch (index) {
    case 0: gpip_ = uint8_t((gpip_ & ~ddr_) | (value & ddr_)); break;
    case 1: aer_ = value; break;
    case 2: ddr_ = value; break;
    // Disabling a channel also drops its pending interrupt.
    case 3: ier_ = uint16_t((ier_ & 0x00ff) | value << 8); ipr_ &= ier_; break;
    case 4: ier_ = uint16_t((ier_ & 0xff00) | value); ipr_ &= ier_; break;
    // Pending and in-service bits are cleared by writing 0 to them.
    case 5: ipr_ &= uint16_t(value << 8 | 0xff); break;
    case 6: ipr_ &= uint16_t(0xff00 | value); break;
    case 7: isr_ &= uint16_t(value << 8 | 0xff); break;
    case 8: isr_ &= uint16_t(0xff00 | value); break;
    case 9: imr_ = uint16_t((imr_ & 0x00ff) | value << 8); break;
    case 10: imr_ = uint16_t((imr_ & 0xff00) | value); break;
    case 11:
        vr_ = value;
        if (!(vr_ & 8))
            isr_ = 0;
        break;
    case 12: case 13: {
        Timer& tm = timers_[index - 12];
        const uint8_t c = value & 15;
        if (c != tm.control) {
            // The count must be taken before the control changes, since read() divides by the old
            // prescaler. Writing the same control again leaves a running timer undisturbed.
            if (tm.next != UINT64_MAX)
                tm.counter = read(15 + index - 12, now);
            tm.control = c;
            start(index - 12, now);
        }
        break;
    }
    case 14: {
        const uint8_t cc = (value >> 4) & 7, dc = value & 7;
        for (int t = 2; t < 4; ++t) {
            Timer& tm = timers_[t];
            const uint8_t c = t == 2 ? cc : dc;
            if (c != tm.control) {
                if (tm.next != UINT64_MAX)
                    tm.counter = read(15 + t, now);
                tm.control = c;
                start(t, now);
            }
        }
        break;
    }
    case 15: case 16: case 17: case 18: {
        Timer& tm = timers_[index - 15];
        tm.data = value;
        // A stopped timer takes the value at once, a running one at its next zero.
        if ((tm.control & 15) == 0)
            tm.counter = value;
        break;
    }
    default:
        if (index >= 19 && index < 24)
            other_[index - 16] = value;
        break;
    }
    // Any due time may have moved, and a stale earliest one would make run_to() return too soon.
    schedule();
}

}  // namespace korvel::sndh
