// SPDX-License-Identifier: GPL-3.0-or-later
// The STe's sound devices in the ST machine: DMA sound's frames on the
// 50066 Hz grid with their ends on timer A's event input and the monitor
// line, the microwire and its LMC1992, and the displayed lines timer B
// counts in event mode.
#include <algorithm>

#include "formats/sndh/st_machine.h"

namespace korvel::sndh {

namespace {

constexpr uint64_t kGrid = SteSoundLog::kGridCycles;
// The microwire shifts a bit a microsecond: 16 bits in 128 cycles.
constexpr uint64_t kMicrowireBitCycles = 8;
constexpr uint64_t kMicrowireCycles = 16 * kMicrowireBitCycles;
// Lines of 512 cycles; at 50 Hz on a colour monitor lines 63..262 are
// displayed, display enable from cycle 56 to cycle 376 of each.
constexpr uint64_t kLineCycles = 512;
constexpr uint64_t kFirstLine = 63, kLastLine = 262;
constexpr uint64_t kDisplayStart = 56, kDisplayEnd = 376;

uint16_t rotate_left(uint16_t v, unsigned n)
{
    n &= 15;
    return n ? uint16_t(v << n | v >> (16 - n)) : v;
}

}  // namespace

void StMachine::dma_latch()
{
    const uint8_t* d = s_.dma_regs_;
    State::Dma& dma = s_.dma_;
    dma.from = dma.position = uint32_t(d[3] & 0x3f) << 16 | uint32_t(d[5]) << 8 | (d[7] & 0xfe);
    dma.end = uint32_t(d[0xf] & 0x3f) << 16 | uint32_t(d[0x11]) << 8 | (d[0x13] & 0xfe);
}

bool StMachine::dma_fetch()
{
    State::Dma& d = s_.dma_;
    const auto sample = [this](uint32_t a) { return a < ram_size_ ? int8_t(ram_[a]) : int8_t(0); };
    if (s_.dma_regs_[0x21] & 0x80) {
        d.out.left = d.out.right = sample(d.position);
        d.position += 1;
    } else {
        d.out.left = sample(d.position);
        d.out.right = sample(d.position + 1);
        d.position += 2;
    }
    if (d.position < d.end)
        return false;
    // The frame's end: timer A counts it; "sound active" drops, seen on the
    // monitor line (GPIP7, XORed with it) as a pulse when the frame loops and
    // a rising edge when the sound stops.
    s_.mfp_.event(0);
    s_.mfp_.input(7, true);
    if (s_.dma_regs_[1] & 2) {
        dma_latch();
        s_.mfp_.input(7, false);
    } else {
        d.playing = false;
        s_.dma_regs_[1] &= uint8_t(~1);
    }
    return true;
}

void StMachine::dma_run(uint64_t to)
{
    State::Dma& d = s_.dma_;
    SteSoundLog* const log = sink_ ? log_ : nullptr;
    bool ended = false;
    while (d.clock < to) {
        if (d.hold == 0) {
            if (!d.playing || d.position >= d.end) {
                // Silent until a register is written (which catches up first).
                d.out = {};
                const uint64_t n = (to - d.clock + kGrid - 1) / kGrid;
                if (log)
                    log->put(d.out, uint32_t(std::min<uint64_t>(n, UINT32_MAX)));
                d.clock += n * kGrid;
                break;
            }
            ended |= dma_fetch();
            d.hold = dma_hold();
        }
        const uint64_t n = std::min<uint64_t>(d.hold, (to - d.clock + kGrid - 1) / kGrid);
        if (log)
            log->put(d.out, uint32_t(n));
        d.clock += n * kGrid;
        d.hold -= uint32_t(n);
    }
    if (ended)
        update_interrupts();
}

void StMachine::dma_schedule()
{
    const State::Dma& d = s_.dma_;
    if (!d.playing || d.position >= d.end) {
        s_.dma_next_ = UINT64_MAX;
        return;
    }
    // The frame ends with the fetch of its last sample.
    const uint32_t step = (s_.dma_regs_[0x21] & 0x80) ? 1 : 2;
    const uint64_t fetches = (d.end - d.position + step - 1) / step;
    s_.dma_next_ = d.clock + d.hold * kGrid + (fetches - 1) * dma_hold() * kGrid;
}

StMachine::DmaFrame StMachine::dma_frame() const
{
    static constexpr uint32_t kRates[4] = {6258, 12517, 25033, 50066};
    DmaFrame f;
    f.stereo = !(s_.dma_regs_[0x21] & 0x80);
    f.rate = kRates[s_.dma_regs_[0x21] & 3];
    const uint32_t from = s_.dma_.from, to = s_.dma_.end;
    if (s_.dma_started_ && from < to && to <= ram_size_)
        f.samples = std::span<const uint8_t>(ram_.data() + from, to - from);
    return f;
}

uint16_t StMachine::microwire_read(uint32_t i) const
{
    // While it shifts, data and mask turn a bit left each microsecond, round
    // to where they were at the end.
    const uint16_t v = uint16_t(s_.dma_regs_[i & ~1u] << 8 | s_.dma_regs_[i | 1]);
    const uint64_t t = device_now();
    if (t >= s_.microwire_until_)
        return v;
    const uint64_t done = kMicrowireCycles - (s_.microwire_until_ - t);
    return rotate_left(v, unsigned(1 + done / kMicrowireBitCycles));
}

void StMachine::microwire_send(uint64_t t)
{
    const uint16_t data = uint16_t(s_.dma_regs_[0x22] << 8 | s_.dma_regs_[0x23]);
    const uint16_t mask = uint16_t(s_.dma_regs_[0x24] << 8 | s_.dma_regs_[0x25]);
    s_.microwire_until_ = t + kMicrowireCycles;
    // The device takes the data bits under the mask, first the highest; the
    // LMC1992 keeps the last 11.
    uint16_t bits = 0;
    for (int b = 15; b >= 0; --b)
        if (mask & (1u << b))
            bits = uint16_t(bits << 1 | ((data >> b) & 1));
    Lmc1992 next = s_.lmc_;
    if (!next.command(bits & 0x7ff) || next == s_.lmc_)
        return;
    s_.lmc_ = next;
    if (sink_ && log_) {
        dma_run(t);
        log_->set_levels(next);
    }
}

uint8_t StMachine::sound_read(uint32_t i)
{
    const uint64_t t = device_now();
    if (i >= 0x22 && i <= 0x25)
        return uint8_t(microwire_read(i) >> ((i & 1) ? 0 : 8));
    if (i == 1 || (i >= 9 && i <= 0xd)) {
        dma_run(t);
        if (i == 1)
            return s_.dma_regs_[1];
        // The frame address counter: where the sound has got to.
        if (!(i & 1))
            return 0;
        const uint32_t pos = s_.dma_.position;
        return uint8_t(pos >> (i == 9 ? 16 : i == 0xb ? 8 : 0));
    }
    return s_.dma_regs_[i];
}

void StMachine::sound_write(uint32_t i, uint8_t v)
{
    const uint64_t t = device_now();
    if (i >= 0x22 && i <= 0x23 && t < s_.microwire_until_)
        return;  // lost, as on the machine: the last one still shifts
    if (i == 1 || i == 0x21)
        dma_run(t);
    s_.dma_regs_[i] = v;
    State::Dma& d = s_.dma_;
    if (i == 1) {
        s_.dma_regs_[1] = v & 3;
        if ((v & 1) && !d.playing) {
            dma_latch();
            d.playing = true;
            d.hold = 0;
            s_.dma_started_ = true;
            s_.mfp_.input(7, false);
        } else if (!(v & 1) && d.playing) {
            d.playing = false;
            d.out = {};
            d.hold = 0;
            s_.mfp_.input(7, true);
        }
        update_interrupts();
    } else if (i == 0x21) {
        update_interrupts();
    } else if (i == 0x23) {
        microwire_send(t);
    }
}

uint64_t StMachine::line_after(uint64_t t) const
{
    const uint64_t edge = (s_.mfp_.active_edges() & 8) ? kDisplayStart : kDisplayEnd;
    uint64_t frame = t - t % kFrameCycles;
    const uint64_t within = t - frame;
    // The first displayed line whose edge falls after t.
    uint64_t line = within < edge ? 0 : (within - edge) / kLineCycles + 1;
    line = std::max(line, kFirstLine);
    if (line > kLastLine) {
        frame += kFrameCycles;
        line = kFirstLine;
    }
    return frame + line * kLineCycles + edge;
}

}  // namespace korvel::sndh
