// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 68901 multi-function peripheral as the ST wires it: four timers, the
// interrupt controller (enable, pending, in-service, mask, vector register
// with its end-of-interrupt mode) and the general-purpose port, at the odd
// bytes of $FFFA01..$FFFA2F. Time is counted in the timer chip's own clock
// (2457600 Hz); the machine converts from processor cycles.

#include <cstdint>

namespace korvel::sndh {

class Mfp {
public:
    static constexpr uint32_t kClock = 2457600;
    // The interrupt channels of the timers.
    static constexpr int kTimerA = 13, kTimerB = 8, kTimerC = 5, kTimerD = 4, kGpip7 = 15;

    void reset();

    // Register `index` (0..23: the byte at $FFFA01 + 2 * index) at `now`.
    uint8_t read(int index, uint64_t now);
    void write(int index, uint8_t value, uint64_t now);

    // Counts the timers on to `now`, setting what falls due pending.
    void run_to(uint64_t now);
    // The first moment a timer in delay mode falls due (UINT64_MAX for none).
    uint64_t next_event() const { return next_event_; }
    // One pulse on timer A's or B's event input (A: the DMA sound's frame
    // end, B: a displayed line).
    void event(int timer);
    // Whether timer t (0, 1 = A, B) counts its event input.
    bool counts_events(int timer) const { return (timers_[timer & 1].control & 15) == 8; }
    // General-purpose input `bit` at `level`: on the edge the active-edge
    // register selects, its interrupt channel is set pending (if enabled).
    void input(int bit, bool level);
    uint8_t active_edges() const { return aer_; }

    // Whether an interrupt is requested, and its acknowledge: the vector.
    bool requesting() const;
    int acknowledge();

    // Channel `n` enabled and unmasked, or not (the system's Jenabint/Jdisint).
    void enable_channel(int n, bool on);
    void set_vector_base(uint8_t vr) { vr_ = vr; }
    uint8_t vector_base() const { return vr_; }
    // Starts timer t (0..3 = A..D) as the system's Xbtimer does.
    void set_timer(int t, uint8_t control, uint8_t data, uint64_t now);

private:
    struct Timer {
        uint8_t control = 0;  // 0 stopped, 1..7 delay with a prescaler, 8 event count (A, B)
        uint8_t data = 0;     // reload value, 0 meaning 256
        uint8_t counter = 0;
        uint64_t next = UINT64_MAX;  // when it next reaches zero, in delay mode
        uint32_t period() const;
    };
    static int channel_of(int t);
    void start(int t, uint64_t now);
    void expire(int t);
    void schedule();

    Timer timers_[4];
    uint16_t ier_ = 0, ipr_ = 0, isr_ = 0, imr_ = 0;
    uint8_t gpip_ = 0xff, aer_ = 0, ddr_ = 0, vr_ = 0;
    // The port's input lines: all high at rest (bit 7 high: a colour
    // monitor, DMA sound idle).
    uint8_t inputs_ = 0xff;
    uint8_t other_[8] = {};  // the serial port's registers, kept as written
    uint64_t next_event_ = UINT64_MAX;
};

}  // namespace korvel::sndh
