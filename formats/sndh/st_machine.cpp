// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sndh/st_machine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace korvel::sndh {

namespace {

using m68k::FunctionCode;

// The machine's own code, from $600.
constexpr uint32_t kIdle = 0x600;          // stop #$2300; bra.s kIdle
constexpr uint32_t kCallStub = 0x606;      // jsr target.l; bra.s kIdle
constexpr uint32_t kVblHandler = 0x610;    // addq.l #1,$466.w; addq.l #1,$462.w; rte
constexpr uint32_t kReturn = 0x620;        // rte
constexpr uint32_t kGemdos = 0x622, kBios = 0x624, kXbios = 0x626;
constexpr uint32_t kSupexecReturn = 0x628; // rte: back from the trap after the function's rts
// A handler's address encodes its vector number: vector 4 points at $708, and fault_stub() turns
// ($708 - $700) / 2 back into 4.
constexpr uint32_t kFaults = 0x700;        // a word per vector 0..127: nobody's handler
constexpr uint32_t kOsHeader = 0x800;
constexpr uint32_t kCookies = 0x900;
constexpr uint32_t kSystemEnd = 0x1000;
constexpr uint32_t kUserStack = 0xc000;

// Copied word by word to $600, so each routine's place in this table must agree with the addresses
// above: word 8 lands at $610, the vertical blank handler. The zero words are padding that keeps
// them there.
constexpr uint16_t kStubCode[] = {
    0x4e72, 0x2300, 0x60fa,                  // $600 idle
    0x4eb9, 0x0000, 0x0000, 0x60f2,          // $606 call stub
    0x0000,                                  // $60e
    0x52b8, 0x0466, 0x52b8, 0x0462, 0x4e73,  // $610 vertical blank
    0x0000, 0x0000, 0x0000,                  // $61a
    0x4e73, 0x4e73, 0x4e73, 0x4e73, 0x4e73,  // $620 rte, the three system entries, the Supexec return
};

// The bits each register keeps, by register number: writing $ff to register 1 reads back as $0f.
constexpr uint8_t kYmMask[16] = {0xff, 0x0f, 0xff, 0x0f, 0xff, 0x0f, 0x1f, 0xff,
                                 0x1f, 0x1f, 0x1f, 0xff, 0xff, 0x0f, 0xff, 0xff};

const char* vector_name(uint32_t v)
{
    switch (v) {
    case 2: return "a bus error";
    case 3: return "an address error";
    case 4: return "an illegal instruction";
    case 5: return "a division by zero";
    case 6: return "a CHK exception";
    case 7: return "a TRAPV exception";
    case 8: return "a privilege violation";
    case 9: return "a trace exception";
    case 10: return "a line-A instruction";
    case 11: return "a line-F instruction";
    default: return v >= 32 && v < 48 ? "a TRAP the system does not answer" : "an exception nobody handles";
    }
}

bool user(FunctionCode fc) { return fc == FunctionCode::user_data || fc == FunctionCode::user_program; }

}  // namespace

std::unique_ptr<StMachine::Snapshot> StMachine::save(const Snapshot* base) const
{
    static_assert(std::is_trivially_copyable_v<State>, "the machine's state is a plain value, copied whole");
    // In the idle loop, its STOP reached or not: the processor's registers
    // and run state are all it holds between two instructions.
    if (s_.dead_ || !s_.in_idle_ || s_.in_call_ || s_.play_due_)
        return nullptr;
    // A base that itself has a base is turned down, so load() never has to follow more than one
    // link. A base with a higher write mark than this machine cannot be an earlier moment of the
    // same run, since the mark only rises until the next start().
    if (base && (base->base_ || base->ram_size_ != ram_size_ || base->state_.high_water_ > s_.high_water_))
        base = nullptr;   // not a whole one of this run: keep this one whole
    auto into = std::make_unique<Snapshot>();
    into->base_ = base;
    into->ram_size_ = ram_size_;
    if (!base) {
        into->ram_.assign(ram_.begin(), ram_.begin() + s_.high_water_);
    } else {
        // The pages that differ from the base, whose memory beyond its own
        // end is zero as this machine's is beyond its highest write.
        constexpr uint32_t P = Snapshot::kPageBytes;
        const uint32_t known = uint32_t(base->ram_.size());
        for (uint32_t at = 0; at < s_.high_water_; at += P) {
            const uint32_t n = std::min(P, ram_size_ - at);
            const uint8_t* mine = ram_.data() + at;
            // How much of this page the base really holds. With a base of 66000 bytes, the page at
            // 65536 has 464 bytes to compare, and its other 560 must be zero to count as
            // unchanged.
            const uint32_t shared = at < known ? std::min(n, known - at) : 0;
            const bool same = std::memcmp(mine, base->ram_.data() + at, shared) == 0 &&
                              std::all_of(mine + shared, mine + n, [](uint8_t b) { return b == 0; });
            if (!same) {
                into->pages_.push_back(at / P);
                into->ram_.insert(into->ram_.end(), mine, mine + n);
            }
        }
    }
    into->registers_ = cpu_.registers();
    into->run_state_ = cpu_.state();
    into->now_ = now();
    into->state_ = s_;
    return into;
}

// Rebuilds memory in place in three layers: the whole image, zeros above it, then the changed
// pages. The order matters, as the pages may lie in the part that was just cleared.
void StMachine::load(const Snapshot& from)
{
    if (from.ram_size_ != ram_size_) {
        stop("a snapshot of a machine with other memory was offered to resume from");
        return;
    }
    const Snapshot& whole = from.base_ ? *from.base_ : from;
    const uint32_t known = uint32_t(whole.ram_.size());
    // The larger of the two marks, so that bytes this machine wrote above the snapshot's own end
    // are cleared too. Both marks must be read before the state is replaced below.
    const uint32_t used = std::max(s_.high_water_, from.state_.high_water_);
    std::copy(whole.ram_.begin(), whole.ram_.end(), ram_.begin());
    if (used > known)
        std::fill(ram_.begin() + known, ram_.begin() + used, 0);
    constexpr uint32_t P = Snapshot::kPageBytes;
    size_t offset = 0;
    for (const uint32_t page : from.pages_) {
        const uint32_t at = page * P;
        const uint32_t n = std::min(P, ram_size_ - at);
        std::memcpy(ram_.data() + at, from.ram_.data() + offset, n);
        offset += n;
    }
    s_ = from.state_;
    cpu_.set_registers(from.registers_, from.run_state_);
    // The processor's own clock is not rewound, so the offset takes up the difference and now()
    // continues from the snapshot's time. With a saved time of 1000 and a clock of 5000 it wraps
    // to minus 4000, and the unsigned sum is 1000 again. It has to follow the state copy, which
    // overwrites this field.
    s_.skipped_ = from.now_ - cpu_.clock();
    update_interrupts();
}

// The size is held between 512 KB and kMaxRam, and ram_size_ is read back from the vector, so it
// is the clamped value that the bounds checks use.
StMachine::StMachine(uint32_t ram_bytes)
    : ram_(std::clamp<uint32_t>(ram_bytes, 0x80000, kMaxRam)), ram_size_(uint32_t(ram_.size())), cpu_(*this)
{
}

// For the machine's own use: the address is cut to 24 bits and made even, and a read outside RAM
// gives zero instead of a bus error.
uint16_t StMachine::rd16(uint32_t a) const
{
    a &= 0xfffffe;
    return a + 1 < ram_size_ ? uint16_t(ram_[a] << 8 | ram_[a + 1]) : 0;
}
uint32_t StMachine::rd32(uint32_t a) const { return uint32_t(rd16(a)) << 16 | rd16(a + 2); }
// A write outside RAM is dropped. Each write inside it must raise the high-water mark, since
// clearing memory and taking snapshots look no further than that mark.
void StMachine::wr16(uint32_t a, uint16_t v)
{
    a &= 0xfffffe;
    if (a + 1 < ram_size_) {
        ram_[a] = uint8_t(v >> 8);
        ram_[a + 1] = uint8_t(v);
        s_.high_water_ = std::max(s_.high_water_, a + 2);
    }
}
void StMachine::wr32(uint32_t a, uint32_t v)
{
    wr16(a, uint16_t(v >> 16));
    wr16(a + 2, uint16_t(v));
}

void StMachine::reset_memory()
{
    // Nothing above the highest address written has left zero.
    std::fill(ram_.begin(), ram_.begin() + std::max(s_.high_water_, kSystemEnd), 0);
    // A default for all 256 vectors first: those below 64 lead to the fault words, the rest to a
    // bare rte. The lines below then replace single entries, so they must come after this loop.
    for (uint32_t v = 0; v < 256; ++v)
        wr32(v * 4, v < 64 ? kFaults + 2 * v : kReturn);
    // The processor's reset reads its supervisor stack pointer from address 0 and its pc from
    // address 4, so it comes up in the idle loop.
    wr32(0, kLoadAddress);
    wr32(4, kIdle);
    wr32(24 * 4, kReturn);       // spurious interrupt
    for (uint32_t level = 1; level <= 7; ++level)
        wr32((24 + level) * 4, kReturn);
    wr32(28 * 4, kVblHandler);   // level 4: the vertical blank
    wr32(33 * 4, kGemdos);
    wr32(34 * 4, kReturn);       // trap #2 (the desktop's graphics): nothing happens
    wr32(45 * 4, kBios);
    wr32(46 * 4, kXbios);
    for (size_t i = 0; i < std::size(kStubCode); ++i)
        wr16(kIdle + uint32_t(2 * i), kStubCode[i]);
    // System variables: memory bounds, the screen, the OS header, the cookie jar.
    const uint32_t screen = ram_size_ - 0x8000;
    wr32(0x42e, ram_size_);         // phystop
    wr32(0x432, kSystemEnd);        // _membot
    wr32(0x436, screen);            // _memtop
    wr32(0x44e, screen);            // _v_bas_ad
    wr32(0x4f2, kOsHeader);         // _sysbase
    wr32(0x5a0, kCookies);          // _p_cookies
    wr16(kOsHeader, 0x602e);
    wr16(kOsHeader + 2, 0x0162);    // an STe's system
    wr32(kOsHeader + 8, kOsHeader);
    // Pairs of a name and a value; the pair whose name is zero ends the list.
    const uint32_t cookies[] = {0x5f4d4348, 0x00010000,   // _MCH: STe
                                0x5f534e44, 0x00000003,   // _SND: the chip and DMA sound
                                0, 8};
    for (size_t i = 0; i < std::size(cookies); ++i)
        wr32(kCookies + uint32_t(4 * i), cookies[i]);
}

// Returns only once init has come back or been stopped. Memory and vectors have to be set up
// before the processor's reset reads them, and the program is copied in after memory is cleared.
bool StMachine::start(std::span<const uint8_t> image, int subtune, uint32_t rate)
{
    s_.dead_ = false;
    s_.problem_[0] = 0;
    reset_memory();
    s_.mfp_.reset();
    s_.mfp_.set_vector_base(0x48);  // vectors from $100, software end of interrupt
    std::fill(std::begin(s_.ym_), std::end(s_.ym_), 0);
    // A set bit in the mixer register turns a tone or noise off, so the chip starts with every
    // channel disconnected.
    s_.ym_[7] = 0xff;
    s_.latch_ = 0;
    std::fill(std::begin(s_.dma_regs_), std::end(s_.dma_regs_), 0);
    std::fill(std::begin(s_.video_regs_), std::end(s_.video_regs_), 0);
    s_.dma_started_ = false;
    s_.dma_ = State::Dma{};
    s_.dma_next_ = UINT64_MAX;
    s_.microwire_until_ = 0;
    s_.lmc_ = Lmc1992{};
    s_.next_line_ = UINT64_MAX;
    s_.refused_calls_ = 0;
    s_.last_refused_ = 0;
    s_.steps_ = 0;
    s_.rate_ = std::clamp<uint32_t>(rate, 1, 1000);
    sink_ = nullptr;
    s_.service_address_ = 0;
    s_.in_call_ = false;
    s_.play_due_ = false;
    s_.vbl_pending_ = false;

    // The top $8000 bytes are kept for the screen set up in reset_memory(). The lower bound makes
    // sure the entry points at the program's start, the play entry at offset 8 among them, are
    // really there.
    if (image.size() < 16 || kLoadAddress + image.size() > ram_size_ - 0x8000) {
        stop("the program (%zu bytes) does not fit the machine's memory", image.size());
        return false;
    }
    std::memcpy(ram_.data() + kLoadAddress, image.data(), image.size());
    s_.high_water_ = kLoadAddress + uint32_t(image.size());
    s_.play_address_ = kLoadAddress + 8;

    cpu_.reset();
    s_.skipped_ = 0;
    s_.skipped_ = 0 - cpu_.clock();  // machine time starts at 0 after the reset sequence
    s_.next_vbl_ = kFrameCycles;
    s_.step_start_ = 0;
    update_interrupts();
    s_.calling_init_ = true;
    call(kLoadAddress, uint32_t(subtune), init_budget_);
    // Init runs until it returns to the idle loop (or is stopped).
    while (!s_.dead_ && s_.in_call_)
        run_until(now() + kFrameCycles);
    s_.calling_init_ = false;
    // Play calls count from here.
    s_.step_start_ = now();
    return !s_.dead_;
}

// Does not run anything itself: it patches the target into the jsr of the call stub and points the
// processor there. When the routine returns, the stub branches to the idle loop, and run_until()
// sees from in_idle_ that the call is over. Status $2300 is supervisor mode with mask 3, so
// interrupts of levels 4 and 6 still get in.
void StMachine::call(uint32_t address, uint32_t d0, uint64_t budget)
{
    m68k::Registers r = cpu_.registers();
    wr32(kCallStub + 2, address);
    r.sr = 0x2300;
    r.ssp = kLoadAddress;
    r.usp = kUserStack;
    r.d[0] = d0;
    jump(r, kCallStub);
    cpu_.set_registers(r);
    s_.in_idle_ = false;
    s_.in_call_ = true;
    s_.call_start_ = now();
    s_.call_budget_ = budget;
}

// The processor holds two prefetched words and a pc four bytes past the instruction about to run,
// so all three must be set together. That is also why the messages elsewhere subtract 4 from the
// pc.
void StMachine::jump(m68k::Registers& r, uint32_t target)
{
    target &= 0xffffff;
    r.pc = target + 4;
    r.prefetch[0] = rd16(target);
    r.prefetch[1] = rd16(target + 2);
    if ((target & 1) || target + 4 > ram_size_)
        stop("the driver returned to $%06x, outside its memory", target);
}

void StMachine::stop(const char* format, ...)
{
    // The first cause is kept: what follows a stop is often only its consequence.
    if (s_.dead_)
        return;
    s_.dead_ = true;
    char what[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    std::snprintf(s_.problem_, sizeof s_.problem_, "%s %s", s_.calling_init_ ? "init:" : "play:", what);
    sink_ = nullptr;
}

void StMachine::run_step(TimedWrites* out)
{
    if (s_.dead_)
        return;
    sink_ = out;
    s_.sounded_ = false;
    // Step n starts at n periods, to the cycle, whatever the rate.
    const uint64_t begin = s_.step_start_;
    // Taking the difference of two rounded-down totals keeps the error from adding up. With a
    // clock of 10 and a rate of 3, the steps last 3, 3 and 4 cycles, exactly 10 together.
    const uint64_t end = s_.step_start_ + (uint64_t(s_.steps_ + 1) * kCpuClock / s_.rate_ - uint64_t(s_.steps_) * kCpuClock / s_.rate_);
    if (s_.in_call_) {
        // The last call is still running: this period's call is skipped.
    } else {
        // Only a request: run_until() makes the call when the processor is in the idle loop, so an
        // interrupt handler still at work is finished first.
        s_.play_due_ = true;
    }
    run_until(end);
    // DMA sound to the step's end, so that the log holds all of it.
    dma_run(end);
    ++s_.steps_;
    s_.step_start_ = end;
    (void)begin;
    // Audible: a channel's volume (or its envelope) on at the end, or a
    // volume written during the step.
    const bool on = (s_.ym_[8] & 0x1f) || (s_.ym_[9] & 0x1f) || (s_.ym_[10] & 0x1f);
    // The DMA play bit counts as sound as well, so a song that plays only samples is not taken for
    // silence.
    s_.audible_ = on || s_.sounded_ || (s_.dma_regs_[1] & 1);
    sink_ = nullptr;
}

// Derives the interrupt level and the time of the next event from the device state. It has to run
// after any change to the timer chip, the pending vertical blank or DMA sound, or run_until()
// would wait for an outdated time.
void StMachine::update_interrupts()
{
    dma_schedule();
    // Lines are followed only while the timer chip counts them; otherwise this time is pushed to
    // the far end so it causes no wake-ups.
    if (!s_.mfp_.counts_events(1))
        s_.next_line_ = UINT64_MAX;
    else if (s_.next_line_ == UINT64_MAX)
        s_.next_line_ = line_after(now());
    const int level = s_.mfp_.requesting() ? 6 : s_.vbl_pending_ ? 4 : 0;
    cpu_.set_interrupt_level(level);
    const uint64_t m = s_.mfp_.next_event();
    // Rounded up, to the first processor cycle at which mfp_time() has reached the event. With
    // clocks of 10 and 3, tick 1 becomes cycle 4, and 4 * 3 / 10 gives 1; cycle 3 would still give
    // 0 and the event would not have come yet.
    const uint64_t mfp_cycle = m == UINT64_MAX ? UINT64_MAX : (m * kCpuClock + Mfp::kClock - 1) / Mfp::kClock;
    s_.next_event_ = std::min({mfp_cycle, s_.next_vbl_, s_.dma_next_, s_.next_line_});
}

void StMachine::events(uint64_t t)
{
    if (t >= s_.next_vbl_) {
        s_.vbl_pending_ = true;
        s_.next_vbl_ += kFrameCycles;
    }
    // The end of a DMA frame comes with the sample fetched then.
    if (t >= s_.dma_next_)
        dma_run(t + 1);
    // A long instruction can pass more than one line end, so each is counted. This comes before
    // the timer chip is brought up to the present.
    while (t >= s_.next_line_) {
        s_.mfp_.event(1);
        s_.next_line_ = line_after(s_.next_line_);
    }
    s_.mfp_.run_to(mfp_time(t));
    update_interrupts();
}

// Each round handles events that are due, begins a waiting play call, runs one instruction and
// then looks at what it did. The last instruction may overrun the target slightly; run_step()
// computes its bounds from the step count, so the overrun does not add up.
void StMachine::run_until(uint64_t target)
{
    while (!s_.dead_ && now() < target) {
        const uint64_t t = now();
        if (t >= s_.next_event_)
            events(t);
        if (s_.play_due_ && s_.in_idle_ && !s_.in_call_) {
            s_.play_due_ = false;
            call(s_.play_address_, 0, play_budget_);
        }
        cpu_.step();
        // The request was noted while the entry's instruction was being fetched, and is answered
        // here, between two instructions, where the registers can be replaced.
        if (s_.service_address_)
            service();
        if (s_.in_idle_ && s_.in_call_) {
            s_.in_call_ = false;
            if (s_.calling_init_)
                return;
        }
        // Nothing happens while the processor waits, so time jumps to the next event or the
        // target. It does not jump when a play call is due in the idle loop, as that call must
        // start at once.
        if (cpu_.state() == m68k::RunState::stopped && !s_.service_address_) {
            const uint64_t to = std::min(s_.next_event_, target);
            if (to > now() && !(s_.in_idle_ && (s_.play_due_ || s_.in_call_)))
                s_.skipped_ += to - now();
        } else if (cpu_.state() == m68k::RunState::halted) {
            stop("the processor halted: a fault while it was handling a fault (at $%06x)", s_.fault_address_);
        }
        // Measured from the call's start on the machine's clock, so interrupt handlers that run in
        // between use up the same budget.
        if (s_.in_call_ && !s_.in_idle_ && now() - s_.call_start_ > s_.call_budget_) {
            const m68k::Registers r = cpu_.registers();
            stop("the driver did not return within %.3g s of processor time (running at $%06x)",
                 double(s_.call_budget_) / kCpuClock, (r.pc - 4) & 0xffffff);
        }
    }
}

void StMachine::service()
{
    const uint32_t a = s_.service_address_;
    s_.service_address_ = 0;
    if (a >= kFaults && a < kOsHeader) {
        fault_stub(a);
        return;
    }
    // The system entries are told apart by address and passed on as their trap numbers: 1, 13 or
    // 14.
    system_call(a == kGemdos ? 1 : a == kBios ? 13 : 14);
}

void StMachine::fault_stub(uint32_t address)
{
    const uint32_t v = (address - kFaults) / 2;
    const m68k::Registers r = cpu_.registers();
    if (v == 2 || v == 3) {
        // The group 0 frame: status word, access address, instruction, sr, pc.
        stop("%s %s $%06x (pc near $%06x)", vector_name(v), s_.fault_write_ ? "writing" : "reading",
             rd32(r.ssp + 2) & 0xffffff, rd32(r.ssp + 10) & 0xffffff);
    } else {
        stop("%s (vector %u) at $%06x", vector_name(v), v, rd32(r.ssp + 2) & 0xffffff);
    }
}

// Answers the trap by hand: it reads the status and return address from the trap's frame, works
// out the result and sets the registers as if the system had returned, so the rte at the entry is
// not executed.
void StMachine::system_call(int which)
{
    m68k::Registers r = cpu_.registers();
    const uint32_t frame = r.ssp;
    uint16_t sr = rd16(frame);
    const uint32_t back = rd32(frame + 2);
    // A caller in supervisor mode pushed its arguments on the same stack, just above the six-byte
    // frame; a user mode caller has them on its own stack.
    const uint32_t args = (sr & m68k::sr::S) ? frame + 6 : r.usp;
    const uint16_t fn = rd16(args);
    int32_t result = -32;  // invalid function
    uint32_t ssp = frame + 6;
    const uint64_t t = now();
    bool refused = false;
    if (which == 1) {
        if (fn == 0x20) {  // Super
            const uint32_t stack = rd32(args + 2);
            if (stack == 1) {
                // Argument 1 only asks for the mode: -1 for supervisor, 0 for user.
                result = (sr & m68k::sr::S) ? -1 : 0;
            } else if (!(sr & m68k::sr::S)) {
                // Entering supervisor mode returns the old supervisor stack, which the driver
                // passes back later to leave it. A zero argument means carrying on with the user
                // stack.
                result = int32_t(ssp);
                ssp = stack ? stack : r.usp;
                sr |= m68k::sr::S;
            } else {
                r.usp = ssp;
                ssp = stack;
                sr &= uint16_t(~m68k::sr::S);
                result = 0;
            }
        } else if (fn == 0 || fn == 0x4c || fn == 0x31) {
            stop("the driver ended the program (system call %u)", fn);
            return;
        } else {
            refused = true;
        }
    } else if (which == 13) {
        if (fn == 5) {  // Setexc
            const uint16_t v = rd16(args + 2);
            const uint32_t to = rd32(args + 4);
            // The old handler is returned in every case, and -1 as the new one only asks for it.
            result = int32_t(rd32(uint32_t(v & 0xff) * 4));
            if (to != 0xffffffff)
                wr32(uint32_t(v & 0xff) * 4, to);
        } else {
            refused = true;
        }
    } else {
        switch (fn) {
        case 2: case 3: result = int32_t(rd32(0x44e)); break;  // Physbase, Logbase
        case 4: result = 0; break;                             // Getrez
        case 26: s_.mfp_.enable_channel(rd16(args + 2) & 15, false); result = 0; break;  // Jdisint
        case 27: s_.mfp_.enable_channel(rd16(args + 2) & 15, true); result = 0; break;   // Jenabint
        case 28: {  // Giaccess
            const uint16_t data = rd16(args + 2), reg = rd16(args + 4);
            // Selecting a register here would otherwise redirect the driver's next write to the
            // data port, so its own choice is put back afterwards.
            const uint8_t keep = s_.latch_;
            ym_select(uint8_t(reg & 15));
            if (reg & 0x80)
                ym_write(uint8_t(data));
            result = s_.ym_[reg & 15];
            s_.latch_ = keep;
            break;
        }
        case 29: case 30: {  // Offgibit, Ongibit
            const uint8_t mask = uint8_t(rd16(args + 2));
            const uint8_t keep = s_.latch_;
            ym_select(14);
            // The mask names the bits to keep in the first case and those to set in the second:
            // with register 14 at $07, call 29 with $fe gives $06.
            ym_write(fn == 29 ? uint8_t(s_.ym_[14] & mask) : uint8_t(s_.ym_[14] | mask));
            s_.latch_ = keep;
            result = 0;
            break;
        }
        case 31: {  // Xbtimer
            const uint16_t timer = rd16(args + 2) & 3;
            const uint8_t control = uint8_t(rd16(args + 4)), data = uint8_t(rd16(args + 6));
            const uint32_t vector = rd32(args + 8);
            static constexpr int kChannel[4] = {Mfp::kTimerA, Mfp::kTimerB, Mfp::kTimerC, Mfp::kTimerD};
            // Installed before the timer is set, so its first interrupt finds the handler. With
            // vector base $48 and channel 13 this is vector $4d, at address $134.
            if (vector != 0 && vector != 0xffffffff)
                wr32(uint32_t((s_.mfp_.vector_base() & 0xf0) + kChannel[timer]) * 4, vector);
            s_.mfp_.set_timer(timer, control, data, mfp_time(t));
            result = 0;
            break;
        }
        case 38: {  // Supexec: the function runs, its rts comes back to the trap's rte
            const uint32_t fnaddr = rd32(args + 2);
            // The return address goes below the trap's frame, so the function's rts leads to an
            // rte that finds the frame intact. Leaving early also lets d0 keep what the function
            // returns.
            r.ssp = frame - 4;
            wr32(r.ssp, kSupexecReturn);
            jump(r, fnaddr);
            cpu_.set_registers(r);
            update_interrupts();
            return;
        }
        default: refused = true;
        }
    }
    if (refused) {
        ++s_.refused_calls_;
        // Trap number in the upper half, function in the lower: function 32 of trap 14 is recorded
        // as $000e0020.
        s_.last_refused_ = uint32_t(which) << 16 | fn;
    }
    r.d[0] = uint32_t(result);
    r.sr = sr;
    if (sr & m68k::sr::S)
        r.ssp = ssp;
    else {
        r.usp = r.usp;
        r.ssp = ssp;
    }
    jump(r, back);
    cpu_.set_registers(r);
    update_interrupts();
}

void StMachine::ym_write(uint8_t v)
{
    const uint8_t r = s_.latch_;
    // The stored copy has its unused bits removed, as a read would show it, while the sink below
    // gets the value as written.
    s_.ym_[r] = v & kYmMask[r];
    if (r >= 8 && r <= 10 && (v & 0x1f))
        s_.sounded_ = true;
    if (sink_) {
        const uint64_t since = device_now() - s_.step_start_;
        // Turns cycles since the step's start into a position counted at 1984500 a second. The
        // multiplication comes first to keep the fraction.
        sink_->at(int64_t(since * 1984500 / kCpuClock));
        sink_->select_register(r);
        sink_->write_register(v);
    }
}

// The accessors below rely on this check: their last case indexes video_regs_ with whatever
// address is left, and $ff8000 to $ff82ff fits its $300 bytes exactly.
bool StMachine::io_mapped(uint32_t a) const
{
    return (a >= 0xff8800 && a < 0xff8900) || (a >= 0xfffa00 && a < 0xfffa40) || (a >= 0xff8900 && a < 0xff8940) ||
           (a >= 0xff8000 && a < 0xff8300) || (a >= 0xfffc00 && a < 0xfffc08);
}

uint8_t StMachine::io_read(uint32_t a)
{
    if (a >= 0xff8800 && a < 0xff8900)
        return (a & 1) ? 0xff : s_.ym_[s_.latch_];
    if (a >= 0xfffa00 && a < 0xfffa40) {
        if (!(a & 1))
            return 0xff;
        // The timer chip answers on odd addresses only, so $fffa07 is register 3.
        const int index = int(a - 0xfffa01) / 2;
        return s_.mfp_.read(index, mfp_time(device_now()));
    }
    if (a >= 0xff8900 && a < 0xff8940)
        return sound_read(a - 0xff8900);
    if (a >= 0xfffc00 && a < 0xfffc08)
        return (a & 7) == 0 ? 0x02 : 0;  // keyboard and MIDI: ready to send, nothing received
    return s_.video_regs_[a - 0xff8000];
}

bool StMachine::io_write(uint32_t a, uint8_t v)
{
    if (a >= 0xff8800 && a < 0xff8900) {
        if (!(a & 1)) {
            // Bit 1 decides between data and register select, so the pair repeats through the
            // whole range; odd addresses are ignored.
            if (a & 2)
                ym_write(v);
            else
                ym_select(v);
        }
        return true;
    }
    if (a >= 0xfffa00 && a < 0xfffa40) {
        if (a & 1) {
            s_.mfp_.write(int(a - 0xfffa01) / 2, v, mfp_time(device_now()));
            // Timer B's mode or its input's edge may have changed: its next line anew.
            s_.next_line_ = UINT64_MAX;
            update_interrupts();
        }
        return true;
    }
    if (a >= 0xff8900 && a < 0xff8940) {
        sound_write(a - 0xff8900, v);
        return true;
    }
    if (a >= 0xfffc00 && a < 0xfffc08)
        return true;
    s_.video_regs_[a - 0xff8000] = v;
    return true;
}

bool StMachine::read_byte(uint32_t a, FunctionCode fc, uint8_t& v)
{
    if (a < ram_size_) {
        // User mode may not touch the low 2 KB. The address and direction are recorded for the
        // message fault_stub() makes when the bus error is taken.
        if (user(fc) && a < 0x800)
            return s_.fault_address_ = a, s_.fault_write_ = false, false;
        v = ram_[a];
        return true;
    }
    if (!user(fc) && io_mapped(a)) {
        v = io_read(a);
        return true;
    }
    s_.fault_address_ = a;
    s_.fault_write_ = false;
    return false;
}

// Words in RAM take the short way; anything else goes byte by byte, so devices and faults are
// handled in one place. Program fetches are also watched here to learn where the processor is.
bool StMachine::read_word(uint32_t a, FunctionCode fc, uint16_t& v)
{
    if (a + 1 < ram_size_ && !(user(fc) && a < 0x800)) {
        v = uint16_t(ram_[a] << 8 | ram_[a + 1]);
        if (fc == FunctionCode::supervisor_program || fc == FunctionCode::user_program) {
            // The window reaches past the loop's last instruction to $606, because prefetching
            // reads one word ahead. From $608 on, a fetch means the call stub or a handler is
            // running.
            if (a >= kIdle && a < kCallStub + 2)
                s_.in_idle_ = true;
            else if (a < kSystemEnd) {
                // An earlier request that is not yet served is kept, and later fetches do not
                // replace it.
                if ((a == kGemdos || a == kBios || a == kXbios || (a >= kFaults && a < kOsHeader)) &&
                    !s_.service_address_)
                    s_.service_address_ = a;
                if (a >= kCallStub + 2)
                    s_.in_idle_ = false;
            } else {
                s_.in_idle_ = false;
            }
        }
        return true;
    }
    uint8_t hi = 0, lo = 0;
    if (!read_byte(a, fc, hi) || !read_byte(a + 1, fc, lo))
        return false;
    v = uint16_t(hi << 8 | lo);
    return true;
}

bool StMachine::write_byte(uint32_t a, FunctionCode fc, uint8_t v)
{
    if (a < ram_size_) {
        // The first eight bytes, the reset vectors, refuse writes even in supervisor mode.
        if (a < 8 || (user(fc) && a < 0x800))
            return s_.fault_address_ = a, s_.fault_write_ = true, false;
        // Samples due up to now are fetched before this byte changes, but only if it lies in the
        // part of the frame still to be played.
        if (s_.dma_.playing && a < s_.dma_.end && a >= s_.dma_.position)
            dma_run(device_now());
        ram_[a] = v;
        s_.high_water_ = std::max(s_.high_water_, a + 1);
        return true;
    }
    if (!user(fc) && io_mapped(a))
        return io_write(a, v);
    s_.fault_address_ = a;
    s_.fault_write_ = true;
    return false;
}

bool StMachine::write_word(uint32_t a, FunctionCode fc, uint16_t v)
{
    if (a + 1 < ram_size_ && a >= 8 && !(user(fc) && a < 0x800)) {
        // What DMA sound plays up to now is read before the driver overwrites it.
        if (s_.dma_.playing && a < s_.dma_.end && a + 1 >= s_.dma_.position)
            dma_run(device_now());
        ram_[a] = uint8_t(v >> 8);
        ram_[a + 1] = uint8_t(v);
        s_.high_water_ = std::max(s_.high_water_, a + 2);
        return true;
    }
    // If the high byte faults, the low one is not written, and the recorded address stays that of
    // the first failure.
    return write_byte(a, fc, uint8_t(v >> 8)) && write_byte(a + 1, fc, uint8_t(v));
}

// Level 6 gets its vector from the timer chip, or the spurious one if it has none to give. Level 4
// clears its request so that each vertical blank is taken once, and the level is then worked out
// again to drop what was just accepted.
int StMachine::acknowledge_interrupt(int level)
{
    int v = m68k::Bus::autovector;
    if (level == 6) {
        const int mv = s_.mfp_.acknowledge();
        v = mv < 0 ? m68k::Bus::spurious : mv;
    } else if (level == 4) {
        s_.vbl_pending_ = false;
    }
    update_interrupts();
    return v;
}

}  // namespace korvel::sndh
