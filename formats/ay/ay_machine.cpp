// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ay/ay_machine.h"

#include <algorithm>
#include <cstring>

#include "chip/chip.h"

namespace korvel::ay {

namespace {

// The bits each register of the chip holds.
constexpr uint8_t kRegisterMask[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                       0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
constexpr int kHeardRegisters = 14;   // 14 and 15 are the chip's I/O ports

// Fills the digits from the lowest nibble, right to left, so 0x1F gives "$001F"; bits above the
// low 16 are dropped.
std::string hex4(unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "$0000";
    for (int i = 0; i < 4; ++i)
        s[4 - i] = digits[(v >> (4 * i)) & 15];
    return s;
}

}  // namespace

// memory_ is declared before cpu_, so it exists when the CPU is given a reference to it. start and
// restore overwrite its contents in place and never replace the object.
AyMachine::AyMachine() : memory_(std::make_unique<Memory>()), cpu_(*memory_, *this) {}
AyMachine::~AyMachine() = default;

uint32_t AyMachine::chip_clock() const { return hardware_ == AyHardware::Cpc ? kAmstradClock : kSpectrumClock; }

// Builds memory in layers: fill bytes, the start-up routine, then the song's blocks, which may
// overwrite either. An index outside the song list throws from at(), and a song with init 0 must
// have at least one block.
void AyMachine::start(const AyFile& file, int song_index)
{
    const AySong& song = file.songs.at(static_cast<size_t>(song_index));
    Memory& m = *memory_;
    std::fill(m.begin(), m.begin() + 0x100, uint8_t{0xC9});
    std::fill(m.begin() + 0x100, m.begin() + 0x4000, uint8_t{0xFF});
    std::fill(m.begin() + 0x4000, m.end(), uint8_t{0x00});
    m[0x38] = 0xFB;   // EI, then the RET at $0039

    init_ = song.init ? song.init : song.blocks.front().address;
    interrupt_ = song.interrupt;
    const uint8_t lo = static_cast<uint8_t>(init_), hi = static_cast<uint8_t>(init_ >> 8);
    if (interrupt_ == 0) {
        // DI; CALL init; loop: IM 2; EI; HALT; JR loop
        const uint8_t code[] = {0xF3, 0xCD, lo, hi, 0xED, 0x5E, 0xFB, 0x76, 0x18, 0xFA};
        // The loop starts at $0004. The JR at $0008 ends at $000A, and its 0xFA is -6, which leads
        // back there.
        std::copy(std::begin(code), std::end(code), m.begin());
    } else {
        // DI; CALL init; loop: IM 1; EI; HALT; CALL interrupt; JR loop
        const uint8_t code[] = {0xF3, 0xCD, lo, hi, 0xED, 0x56, 0xFB, 0x76, 0xCD,
                                static_cast<uint8_t>(interrupt_), static_cast<uint8_t>(interrupt_ >> 8), 0x18, 0xF7};
        // Here the JR ends at $000D and 0xF7 is -9, again $0004. Moving any byte means changing
        // kAfterInit, kCallInterrupt and kAfterInterrupt too, since track_phase compares the PC
        // with them.
        std::copy(std::begin(code), std::end(code), m.begin());
    }
    for (const AyBlock& b : song.blocks) {
        if (b.file_offset > file.bytes.size())
            continue;
        // Cut twice: to what the file holds, then to the top of memory. A block of 0x200 bytes at
        // $FF00 loads 0x100 and does not wrap round to $0000.
        const size_t n = std::min<size_t>(b.length, file.bytes.size() - b.file_offset);
        std::copy_n(file.bytes.begin() + b.file_offset, std::min<size_t>(n, 0x10000u - b.address),
                    m.begin() + b.address);
    }

    Z80Registers r;
    const uint16_t pair = static_cast<uint16_t>(song.hi_reg << 8 | song.lo_reg);
    r.af = r.bc = r.de = r.hl = r.af2 = r.bc2 = r.de2 = r.hl2 = r.ix = r.iy = pair;
    r.i = 3;
    r.sp = song.stack;
    r.pc = 0;
    r.im = 0;
    cpu_.set_registers(r);

    latch_ = 0;
    std::fill(std::begin(registers_), std::end(registers_), uint8_t{0});
    beeper_ = 0;
    ppi_a_ = ppi_c_ = 0;
    ppi_a_seen_ = false;
    // Each song starts as a Spectrum, and out switches to the CPC when the song shows itself to be
    // one.
    hardware_ = AyHardware::Spectrum;
    phase_ = Init;
    after_ei_ = false;
    carry_ = 0;
    silent_ = 0;
    frame_ = 0;
    stop_ = AyStop::None;
    stop_address_ = 0;
}

// Runs opcodes from carry_ up to the frame's length, offering the interrupt at the start. A
// stopped machine still gets a valid empty frame, but frame_ does not advance.
void AyMachine::run_frame(AyFrame& frame)
{
    const uint32_t length = frame_tstates();
    frame.tstates = length;
    frame.count = 0;
    frame.beeper_at_start = beeper_;
    if (stop_ != AyStop::None)
        return;
    frame_out_ = &frame;
    // Read afresh because start or restore may have changed the CPU since the last frame.
    pc_ = cpu_.pc();
    inside_ = cpu_.inside_instruction();
    uint32_t t = carry_;
    bool interrupt_line = true;
    while (t < length && stop_ == AyStop::None) {
        if (interrupt_line) {
            // A refused interrupt is offered again after each opcode until T-state 32. A frame
            // entered with a carry of 32 or more gets none.
            if (t >= kInterruptTstates) {
                interrupt_line = false;
            } else if (const int n = cpu_.interrupt(); n > 0) {
                interrupt_line = false;
                t += static_cast<uint32_t>(n);
                pc_ = cpu_.pc();
                continue;
            }
        }
        if (cpu_.halted()) {
            // The rest of the frame passes in one go as 4 T-state NOPs, rounded up: from t = 101
            // in a frame of 70908 that is 17702 NOPs, ending at 70909 with a carry of 1.
            const uint32_t nops = (length - t + 3) / 4;
            const Z80Registers r = cpu_.registers();
            // With interrupts off nothing can wake the CPU from HALT, so the song ends here
            // instead of idling for good.
            if (!r.iff1) {
                stop(AyStop::Halted, r.pc);
                break;
            }
            cpu_.advance_refresh(nops);
            t += 4 * nops;
            if (phase_ != Waiting)
                silent_ += 4 * nops;
            break;
        }
        t += step(t);
    }
    // A snapshot resumes between whole instructions, and not in the one
    // instruction after EI during which no interrupt is taken.
    // A program of nothing but prefixes or EIs gives up after a while.
    for (int extra = 0; extra < kMaxTailOpcodes && stop_ == AyStop::None && !at_clean_boundary(); ++extra)
        t += step(t);
    frame_out_ = nullptr;
    // Ending at 70915 in a frame of 70908 starts the next one at 7. A stop can leave t short of
    // the length, where the bare subtraction would wrap.
    carry_ = t > length ? t - length : 0;
    // A CPC found during this frame runs at its own rate from the next on.
    carry_ = std::min(carry_, frame_tstates() - 1);
    ++frame_;
}

uint32_t AyMachine::step(uint32_t t)
{
    // Set before the CPU runs, because out is called from inside the step and emit adds its offset
    // to this time.
    now_ = t;
    const bool prefixed = inside_;
    // Read before the step, since the instruction may overwrite its own byte.
    const uint8_t opcode = (*memory_)[pc_];
    const uint32_t n = static_cast<uint32_t>(cpu_.step());
    pc_ = cpu_.pc();
    inside_ = cpu_.inside_instruction();
    // 0xFB is EI only as the first byte of an instruction; after the prefix CB, for one, it means
    // SET 7,E.
    after_ei_ = opcode == 0xFB && !prefixed;
    if (phase_ != Waiting)
        silent_ += n;
    track_phase();
    return n;
}

// Follows the start-up routine by comparing the PC after every opcode with its fixed addresses.
// Time counts against a budget only in Init and Interrupt, and each chip write or beeper change
// sets the count back.
void AyMachine::track_phase()
{
    const uint16_t pc = pc_;
    switch (phase_) {
    case Init:
        if (pc == kAfterInit) {
            phase_ = Waiting;
            silent_ = 0;
        } else if (silent_ > kInitBudgetTstates) {
            stop(AyStop::InitSilent, init_);
        }
        break;
    case Waiting:
        // Without an interrupt routine, $0008 holds the JR of the other loop, so the address alone
        // would not tell a call. Such a song stays in Waiting and has no budget.
        if (interrupt_ != 0 && pc == kCallInterrupt) {
            phase_ = Interrupt;
            silent_ = 0;
        }
        break;
    case Interrupt:
        if (pc == kAfterInterrupt)
            phase_ = Waiting;
        else if (silent_ > kInterruptBudgetTstates)
            stop(AyStop::InterruptSilent, interrupt_);
        break;
    }
}

void AyMachine::stop(AyStop why, uint16_t address)
{
    stop_ = why;
    stop_address_ = address;
}

std::string AyMachine::stop_text() const
{
    switch (stop_) {
    case AyStop::None:
        return {};
    case AyStop::InitSilent:
        // Budget over clock gives 10 here and 2 below: seconds at the Spectrum's rate, for a CPC
        // song as well.
        return "the init routine at " + hex4(stop_address_) + " did not return and played nothing for " +
               std::to_string(kInitBudgetTstates / kSpectrumCpuClock) + " s of Z80 time; stopped";
    case AyStop::InterruptSilent:
        return "the interrupt routine at " + hex4(stop_address_) + " did not return and played nothing for " +
               std::to_string(kInterruptBudgetTstates / kSpectrumCpuClock) + " s of Z80 time; stopped";
    case AyStop::Halted:
        return "the program halted at " + hex4(stop_address_) + " with interrupts off";
    }
    return {};
}

void AyMachine::emit(uint8_t target, uint8_t value, int tstate)
{
    // Comes before the early return, so an event that finds the frame full still counts as
    // playing.
    silent_ = 0;
    if (!frame_out_ || frame_out_->count >= kMaxFrameEvents)
        return;
    // Opcodes finishing past the frame's end have their events held at its last T-state: 70900 +
    // 11 becomes 70907.
    const uint32_t at = std::min(now_ + static_cast<uint32_t>(tstate), frame_out_->tstates - 1);
    frame_out_->events[static_cast<size_t>(frame_out_->count++)] = AyEvent{at, target, value};
}

// Keeps the value as the chip would hold it: 0xFF to register 1 is stored as 0x0F. Registers 14
// and 15 are stored for reading back but make no event, and a latch of 16 or more selects nothing.
void AyMachine::write_chip(uint8_t value, int tstate)
{
    if (latch_ >= 16)
        return;
    const uint8_t v = value & kRegisterMask[latch_];
    registers_[latch_] = v;
    if (latch_ < kHeardRegisters)
        emit(latch_, v, tstate);
}

// Bits 7-6 of port C choose what happens to the value on port A. With A = 7, C = 0xC0 selects
// register 7; then A = 0x38 with C = 0x80 writes it. It runs after a write to either port, so the
// order of the two does not matter.
void AyMachine::ppi_function(int tstate)
{
    switch (ppi_c_ >> 6) {
    case 3:
        latch_ = ppi_a_;
        break;
    case 2:
        write_chip(ppi_a_, tstate);
        break;
    default:
        break;
    }
}

void AyMachine::out(uint16_t port, uint8_t value, int tstate)
{
    const unsigned high = port >> 8;
    if (hardware_ == AyHardware::Spectrum) {
        // Kept while still a Spectrum, so that the port C write which reveals the CPC finds its
        // value. That write then goes on into the CPC branch below and takes effect itself.
        if (high == 0xF4)
            ppi_a_ = value, ppi_a_seen_ = true;
        // The PSG functions of a CPC (select, write) through port C, after a
        // value on port A; a Spectrum beeper write puts its value on the
        // high byte, so a value that differs from it is no beeper write.
        if (high == 0xF6 && ppi_a_seen_ && (value & 0x80) && value != high)
            hardware_ = AyHardware::Cpc;
    }
    if (hardware_ == AyHardware::Cpc) {
        // The PPI answers when address bit 11 is low, and bits 9-8 pick its port: $F4xx is A and
        // $F6xx is C.
        if ((port & 0x0800) != 0)
            return;
        switch ((port >> 8) & 3) {
        case 0:
            ppi_a_ = value;
            ppi_function(tstate);
            break;
        case 2:
            ppi_c_ = value;
            ppi_function(tstate);
            break;
        default:
            break;
        }
        return;
    }
    // Only address bits 15, 14 and 1 are decoded, so $FFFD selects and $BFFD writes. These tests
    // come before the beeper's, so an even port such as $FFFC goes to the chip.
    if ((port & 0xC002) == 0xC000) {
        latch_ = value;
    } else if ((port & 0xC002) == 0x8000) {
        write_chip(value, tstate);
    } else if ((port & 1) == 0) {
        const uint8_t level = (value >> 4) & 1;
        // Only a change makes an event, so a loop that keeps writing the same level still counts
        // as silent.
        if (level != beeper_) {
            beeper_ = level;
            emit(kBeeper, level, tstate);
        }
    }
}

uint8_t AyMachine::in(uint16_t port)
{
    if (hardware_ == AyHardware::Cpc) {
        // A CPC reads the selected register through port A, and only while port C holds the read
        // function (bits 7-6 = 01).
        if ((port & 0x0B00) == 0 && (ppi_c_ >> 6) == 1)
            return latch_ < 16 ? registers_[latch_] : 0xFF;
        return 0xFF;
    }
    if ((port & 0xC002) == 0xC000)
        return latch_ < 16 ? registers_[latch_] : 0xFF;
    return 0xFF;   // no key pressed, nothing on the bus
}

void AyMachine::save(AySnapshot& s) const
{
    s.memory = *memory_;
    s.cpu = cpu_.registers();
    // Resumed past the HALT, where the frame's interrupt returns to.
    if (cpu_.halted())
        ++s.cpu.pc;
    s.latch = latch_, s.beeper = beeper_, s.ppi_a = ppi_a_, s.ppi_c = ppi_c_, s.ppi_a_seen = ppi_a_seen_;
    std::copy(std::begin(registers_), std::end(registers_), s.registers);
    s.hardware = hardware_;
    s.phase = phase_;
    s.carry = carry_, s.silent = silent_, s.frame = frame_;
    s.stop = stop_;
    s.exact = at_clean_boundary();
}

// init_ and interrupt_ are not part of a snapshot, so start must already have run for the same
// song. pc_ and inside_ are read back from the CPU by run_frame.
void AyMachine::restore(const AySnapshot& s)
{
    *memory_ = s.memory;
    cpu_.set_registers(s.cpu);
    latch_ = s.latch, beeper_ = s.beeper, ppi_a_ = s.ppi_a, ppi_c_ = s.ppi_c, ppi_a_seen_ = s.ppi_a_seen;
    std::copy(std::begin(s.registers), std::end(s.registers), registers_);
    hardware_ = s.hardware;
    phase_ = static_cast<Phase>(s.phase);
    after_ei_ = false;
    carry_ = s.carry, silent_ = s.silent, frame_ = s.frame;
    stop_ = s.stop;
}

}  // namespace korvel::ay
