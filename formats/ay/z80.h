// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Z80 of the AY machine: a thin wrapper of the z80ex library, the only
// file that sees it. Memory is the caller's 64 KiB; ports go to Z80Ports
// with the T-state within the instruction at which the access happens.

#include <array>
#include <cstdint>

struct _z80_cpu_context;

namespace korvel::ay {

using Memory = std::array<uint8_t, 65536>;

class Z80Ports {
public:
    virtual ~Z80Ports() = default;
    // `tstate`: T-states into the instruction (prefix excluded) at the access.
    virtual void out(uint16_t port, uint8_t value, int tstate) = 0;
    virtual uint8_t in(uint16_t port) = 0;
};

// Everything a snapshot needs to resume the CPU between two instructions.
// A halted CPU has its PC on the HALT, which halts it again when resumed.
struct Z80Registers {
    uint16_t af = 0, bc = 0, de = 0, hl = 0;
    uint16_t af2 = 0, bc2 = 0, de2 = 0, hl2 = 0;
    uint16_t ix = 0, iy = 0, pc = 0, sp = 0;
    uint8_t i = 0, r = 0, r7 = 0, im = 0, iff1 = 0, iff2 = 0;
};

class Z80 {
public:
    Z80(Memory& memory, Z80Ports& ports);
    ~Z80();
    Z80(const Z80&) = delete;
    Z80& operator=(const Z80&) = delete;

    void reset();
    // Runs one opcode (an instruction, or a prefix on its own); its T-states.
    int step();
    // True after a prefix, before the rest of its instruction has run.
    bool inside_instruction() const;
    // Raises the maskable interrupt (data bus 0xFF); the T-states it took
    // when accepted, else 0.
    int interrupt();
    bool halted() const;
    // T-states into the instruction running now (from a port callback).
    int op_tstate() const;

    Z80Registers registers() const;
    void set_registers(const Z80Registers& r);
    uint16_t pc() const;
    uint16_t sp() const;
    // Moves the refresh register on by `count` instruction fetches, as a
    // halted CPU does while the machine skips over its NOPs.
    void advance_refresh(uint32_t count);

    Memory& memory() { return memory_; }

private:
    Memory& memory_;
    Z80Ports& ports_;
    _z80_cpu_context* cpu_ = nullptr;
};

}  // namespace korvel::ay
