// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ay/z80.h"

#include <new>

#include <z80ex/z80ex.h>

namespace korvel::ay {

namespace {

// Connects the z80ex core to the caller's memory and ports. The constructor registers the
// callbacks with pointers to both objects, which therefore have to outlive the Z80; step and
// interrupt then reach them through these callbacks while an instruction runs. The remaining
// methods read or set the state of the core.
Z80EX_BYTE read_memory(Z80EX_CONTEXT*, Z80EX_WORD addr, int, void* user)
{
    // A 16-bit address cannot leave the 65536 bytes, so no bounds check is needed.
    return (*static_cast<Memory*>(user))[addr];
}

void write_memory(Z80EX_CONTEXT*, Z80EX_WORD addr, Z80EX_BYTE value, void* user)
{
    (*static_cast<Memory*>(user))[addr] = value;
}

Z80EX_BYTE read_port(Z80EX_CONTEXT*, Z80EX_WORD port, void* user)
{
    return static_cast<Z80Ports*>(user)->in(port);
}

void write_port(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* user)
{
    // The time is asked from the core during the access, since it is the position inside the
    // instruction still running.
    static_cast<Z80Ports*>(user)->out(port, value, z80ex_op_tstate(cpu));
}

// An empty data bus: IM 0 executes RST 38h, IM 2 reads the vector at I:FF.
Z80EX_BYTE read_interrupt_vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

}  // namespace

Z80::Z80(Memory& memory, Z80Ports& ports) : memory_(memory), ports_(ports)
{
    // The callbacks cast the void pointers back, so what is passed here must be exactly a Memory*
    // and a Z80Ports*, not a pointer to a derived class.
    cpu_ = z80ex_create(read_memory, &memory_, write_memory, &memory_, read_port, &ports_, write_port, &ports_,
                        read_interrupt_vector, nullptr);
    if (!cpu_)
        throw std::bad_alloc();
}

Z80::~Z80() { z80ex_destroy(cpu_); }

void Z80::reset() { z80ex_reset(cpu_); }
int Z80::step() { return z80ex_step(cpu_); }
// step may stop after a lone prefix, for which the core reports a non-zero type. Registers taken
// at that point would lose the prefix.
bool Z80::inside_instruction() const { return z80ex_last_op_type(cpu_) != 0; }
int Z80::interrupt() { return z80ex_int(cpu_); }
bool Z80::halted() const { return z80ex_doing_halt(cpu_) != 0; }
int Z80::op_tstate() const { return z80ex_op_tstate(cpu_); }
uint16_t Z80::pc() const { return z80ex_get_reg(cpu_, regPC); }
uint16_t Z80::sp() const { return z80ex_get_reg(cpu_, regSP); }

Z80Registers Z80::registers() const
{
    auto get = [this](Z80_REG_T r) { return z80ex_get_reg(cpu_, r); };
    Z80Registers r;
    r.af = get(regAF), r.bc = get(regBC), r.de = get(regDE), r.hl = get(regHL);
    r.af2 = get(regAF_), r.bc2 = get(regBC_), r.de2 = get(regDE_), r.hl2 = get(regHL_);
    r.ix = get(regIX), r.iy = get(regIY), r.pc = get(regPC), r.sp = get(regSP);
    r.i = static_cast<uint8_t>(get(regI)), r.r = static_cast<uint8_t>(get(regR));
    r.r7 = static_cast<uint8_t>(get(regR7)), r.im = static_cast<uint8_t>(get(regIM));
    r.iff1 = static_cast<uint8_t>(get(regIFF1)), r.iff2 = static_cast<uint8_t>(get(regIFF2));
    return r;
}

void Z80::set_registers(const Z80Registers& r)
{
    auto set = [this](Z80_REG_T reg, unsigned v) { z80ex_set_reg(cpu_, reg, static_cast<Z80EX_WORD>(v)); };
    // Has to come before the registers are set, as a reset overwrites some of them.
    z80ex_reset(cpu_);   // leaves a halt and any prefix behind
    set(regAF, r.af), set(regBC, r.bc), set(regDE, r.de), set(regHL, r.hl);
    set(regAF_, r.af2), set(regBC_, r.bc2), set(regDE_, r.de2), set(regHL_, r.hl2);
    set(regIX, r.ix), set(regIY, r.iy), set(regPC, r.pc), set(regSP, r.sp);
    set(regI, r.i), set(regR, r.r), set(regR7, r.r7), set(regIM, r.im);
    set(regIFF1, r.iff1), set(regIFF2, r.iff2);
}

void Z80::advance_refresh(uint32_t count)
{
    const unsigned r = z80ex_get_reg(cpu_, regR);
    // Only the low seven bits count and bit 7 is kept: 0xFE moved on by 3 becomes 0x81.
    z80ex_set_reg(cpu_, regR, static_cast<Z80EX_WORD>(((r + count) & 0x7F) | (r & 0x80)));
}

}  // namespace korvel::ay
