// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine an AY song runs on: a Spectrum 128 (Z80 at 3546900 Hz, the
// chip at 1773400 Hz on ports $FFFD and $BFFD, the beeper on bit 4 of port
// $FE, an interrupt every 70908 T-states), or an Amstrad CPC when the song
// drives the chip through the PPI ports (the chip at 1000000 Hz, the Z80 at
// 4 MHz, an interrupt every 80000 T-states).
//
// The 64 KiB are laid out as AY players expect: $0000-$00FF hold RET,
// $0100-$3FFF hold $FF, the rest 0, $0038 holds EI; the song's blocks are
// loaded over that, and a start-up routine at $0000 calls init and then
// waits for interrupts, calling the song's interrupt routine after each
// (IM 1), or leaves them to the song's own handler (IM 2) when it names
// none. All registers start as the song says, I = 3, SP the song's stack.
//
// The sandbox: nothing leaves the machine but the chip and beeper events of
// each frame; a frame runs a fixed number of T-states; init and the
// interrupt routine each have a budget of silent running time, past which
// the song is stopped with the reason.
//
// No allocation in run_frame: the events go to the caller's AyFrame.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/ay/ay_file.h"
#include "formats/ay/z80.h"

namespace korvel::ay {

inline constexpr uint32_t kSpectrumCpuClock = 3546900;
inline constexpr uint32_t kSpectrumFrameTstates = 70908;   // 228 x 311
inline constexpr uint32_t kCpcCpuClock = 4000000;
inline constexpr uint32_t kCpcFrameTstates = 80000;
// How long the interrupt line stays active at a frame's start.
inline constexpr uint32_t kInterruptTstates = 32;
// The silent running time after which a routine that has not returned is
// stopped: init, and the interrupt routine (in T-states at 3546900 Hz).
inline constexpr uint64_t kInitBudgetTstates = uint64_t{kSpectrumCpuClock} * 10;
inline constexpr uint64_t kInterruptBudgetTstates = uint64_t{kSpectrumCpuClock} * 2;
// A frame cannot hold more: one OUT takes at least 11 T-states.
inline constexpr int kMaxFrameEvents = 8192;
inline constexpr uint8_t kBeeper = 16;

enum class AyHardware : uint8_t { Spectrum, Cpc };

// One chip register write (target 0..13) or beeper level (target kBeeper,
// value 0 or 1), at T-state `tstate` of its frame.
struct AyEvent {
    uint32_t tstate;
    uint8_t target;
    uint8_t value;
};

struct AyFrame {
    uint32_t tstates = 0;   // length of this frame
    int count = 0;
    uint8_t beeper_at_start = 0;
    std::array<AyEvent, kMaxFrameEvents> events;
};

enum class AyStop : uint8_t {
    None,
    InitSilent,        // init did not return and played nothing within its budget
    InterruptSilent,   // the interrupt routine likewise
    Halted,            // halted with interrupts off: nothing can ever run again
};

// Everything needed to resume the machine at a frame's start.
struct AySnapshot {
    Memory memory{};
    Z80Registers cpu;
    uint8_t latch = 0, beeper = 0, ppi_a = 0, ppi_c = 0;
    bool ppi_a_seen = false;
    uint8_t registers[16] = {};
    AyHardware hardware = AyHardware::Spectrum;
    uint8_t phase = 0;
    uint32_t carry = 0;
    uint64_t silent = 0;
    uint64_t frame = 0;
    AyStop stop = AyStop::None;
    // False when taken inside an instruction or right after EI (only a
    // program of endless prefixes or EIs stops there): then resuming may
    // differ by a few T-states.
    bool exact = true;
};

class AyMachine : private Z80Ports {
public:
    AyMachine();
    ~AyMachine() override;

    // Lays out memory for `song` of `file` and sets the CPU to run the
    // start-up routine. `file` must outlive nothing: the blocks are copied.
    void start(const AyFile& file, int song);
    // Runs one interrupt period and lists what reached the chip and the
    // beeper. A stopped machine runs nothing and lists nothing.
    void run_frame(AyFrame& frame);

    AyHardware hardware() const { return hardware_; }
    uint32_t chip_clock() const;
    uint32_t frame_tstates() const
    {
        return hardware_ == AyHardware::Cpc ? kCpcFrameTstates : kSpectrumFrameTstates;
    }
    AyStop stopped() const { return stop_; }
    // Where the stop happened: the routine's address.
    uint16_t stop_address() const { return stop_address_; }
    // The reason in words, for a message.
    std::string stop_text() const;
    uint64_t frames_run() const { return frame_; }
    // The register values the song wrote last (as the chip holds them).
    const uint8_t* registers() const { return registers_; }

    void save(AySnapshot& out) const;
    void restore(const AySnapshot& in);

private:
    enum Phase : uint8_t { Init, Waiting, Interrupt };

    void out(uint16_t port, uint8_t value, int tstate) override;
    uint8_t in(uint16_t port) override;
    void emit(uint8_t target, uint8_t value, int tstate);
    void write_chip(uint8_t value, int tstate);
    void ppi_function(int tstate);
    static constexpr int kMaxTailOpcodes = 256;
    bool at_clean_boundary() const { return !after_ei_ && !cpu_.inside_instruction(); }
    // The CPU's PC and whether it is inside an instruction, kept between
    // steps of a frame.
    uint16_t pc_ = 0;
    bool inside_ = false;
    // Runs one opcode starting at T-state t of the frame; its T-states.
    uint32_t step(uint32_t t);
    void track_phase();
    void stop(AyStop why, uint16_t address);

    std::unique_ptr<Memory> memory_;
    Z80 cpu_;
    AyFrame* frame_out_ = nullptr;
    uint32_t now_ = 0;   // T-state of the opcode running, in the frame
    bool after_ei_ = false;   // the last opcode run was EI
    uint8_t latch_ = 0;
    uint8_t registers_[16] = {};
    uint8_t beeper_ = 0;
    uint8_t ppi_a_ = 0, ppi_c_ = 0;
    bool ppi_a_seen_ = false;
    AyHardware hardware_ = AyHardware::Spectrum;
    Phase phase_ = Init;
    uint32_t carry_ = 0;     // T-states the last frame's last instruction ran into this one
    uint64_t silent_ = 0;    // silent T-states of the routine running
    uint64_t frame_ = 0;
    uint16_t init_ = 0, interrupt_ = 0;
    AyStop stop_ = AyStop::None;
    uint16_t stop_address_ = 0;
};

// The start-up routine's addresses: where init returns to, where the
// interrupt routine is called, and where it returns to.
inline constexpr uint16_t kAfterInit = 0x0004;
inline constexpr uint16_t kCallInterrupt = 0x0008;
inline constexpr uint16_t kAfterInterrupt = 0x000B;

}  // namespace korvel::ay
