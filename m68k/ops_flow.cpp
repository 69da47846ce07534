// SPDX-License-Identifier: GPL-3.0-or-later
// Program flow: branches, jumps, returns, LINK, traps, STOP, RESET and the
// illegal instructions.

#include "m68k/ops_base.h"

namespace m68k {

// Changes where execution continues: branches, calls, returns, stack frames, traps and the
// processor states around them. Handlers work out the target from pc_ and the queued word irc_, do
// their stack accesses, and end in jump, exception or an ordinary prefetch. Stack pointer and
// registers are mostly updated after the accesses that can fault, so the order of lines matters.
// set_fault_pc is called ahead of some accesses to fix the address that a fault reports.
struct ProgramFlow : OpsBase {
  static void bcc(Cpu& c, uint16_t op) {
    // The address just after the opcode word, from which displacements count.
    uint32_t base = c.pc_ - 2;
    int32_t disp = int8_t(op & 0xff);
    // A zero byte displacement means that a word displacement follows. It is already in the queue,
    // so it is read here without being consumed.
    bool word = disp == 0;
    if (word) disp = int16_t(c.irc_);
    unsigned cc = (op >> 8) & 15;
    if (cc == 1) {  // BSR
      // The word form returns past its displacement, the byte form directly after the opcode.
      uint32_t ret = word ? base + 2 : base;
      c.idle(2);
      c.push_long(ret);
      if (c.faulted()) return;
      c.set_fault_pc(base + uint32_t(disp));
      c.jump(base + uint32_t(disp));
      return;
    }
    if (c.condition(cc)) {
      c.idle(2);
      c.jump(base + uint32_t(disp));
      return;
    }
    c.idle(4);
    // On a branch not taken, the displacement word still has to be passed over before the next
    // opcode can be prefetched.
    if (word) c.fetch_extension();
    if (c.faulted()) return;
    c.prefetch();
  }

  static void dbcc(Cpu& c, uint16_t op) {
    uint32_t base = c.pc_ - 2;
    int16_t disp = int16_t(c.irc_);
    // A true condition ends the loop at once, without touching the counter.
    if (c.condition(op >> 8)) {
      c.idle(4);
      c.fetch_extension();
      if (c.faulted()) return;
      c.prefetch();
      return;
    }
    uint32_t& dn = c.d(ea_reg(op));
    // Only the low word counts. A counter of 0 wraps to 0xffff and ends the loop, so a start value
    // of 3 runs the body 4 times if the condition stays false.
    uint16_t count = uint16_t(dn - 1);
    c.idle(2);
    if (count != 0xffff) {
      c.set_fault_pc(c.pc_);
      c.jump(base + uint32_t(int32_t(disp)));
      // Stored after the jump, so a faulting jump leaves the counter as it was.
      if (!c.faulted()) dn = (dn & 0xffff0000) | count;
      return;
    }
    dn = (dn & 0xffff0000) | count;
    // Counter expired: the branch target was fetched for nothing.
    c.read_program(base + uint32_t(int32_t(disp)));
    if (c.faulted()) return;
    c.fetch_extension();
    if (c.faulted()) return;
    c.prefetch();
  }

  static void jmp(Cpu& c, uint16_t op) {
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    c.set_fault_pc(c.pc_ - 2);
    uint32_t target = c.control_address(mode, reg, false);
    if (c.faulted()) return;
    // The idle time depends on how the target was formed: 6 periods for indexed modes, 2 for a
    // 16-bit displacement or short absolute address, none for (An) and long absolute.
    c.idle(jump_periods(mode, reg));
    c.jump(target);
  }

  // Internal periods of JMP and JSR before the target is fetched.
  static int jump_periods(unsigned mode, unsigned reg) {
    if (mode == 5 || (mode == 7 && (reg == 0 || reg == 2))) return 2;
    if (mode == 6 || (mode == 7 && reg == 3)) return 6;
    return 0;
  }

  static void jsr(Cpu& c, uint16_t op) {
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    uint32_t target = c.control_address(mode, reg, false);
    if (c.faulted()) return;
    c.idle(jump_periods(mode, reg));
    // The return address: past the extension words.
    uint32_t ret = mode == 2 ? c.pc_ - 2 : c.pc_;
    // An odd target faults before anything is pushed.
    c.set_fault_pc(ret);
    // Leaves through jump to raise that fault, with the stack pointer still unmoved.
    if (target & 1) return c.jump(target);
    c.push_long(ret);
    if (c.faulted()) return;
    c.jump(target);
  }

  static void rts(Cpu& c, uint16_t) {
    uint32_t target = c.read(c.r_[15], Size::lng);
    if (c.faulted()) return;
    // The stack pointer moves once the read has succeeded.
    c.r_[15] += 4;
    c.jump(target);
  }

  static void rtr(Cpu& c, uint16_t) {
    uint32_t ccr = c.read(c.r_[15], Size::word);
    if (c.faulted()) return;
    uint32_t target = c.read(c.r_[15] + 2, Size::lng);
    if (c.faulted()) return;
    // The word and the long above it are popped together, after both reads, so a fault in the
    // second leaves the stack pointer alone. Only the condition codes are restored from the word.
    c.r_[15] += 6;
    c.set_ccr(uint16_t(ccr));
    c.jump(target);
  }

  static void rte(Cpu& c, uint16_t) {
    if (!c.supervisor()) return c.privilege_violation();
    uint32_t sr = c.read(c.r_[15], Size::word);
    if (c.faulted()) return;
    uint32_t target = c.read(c.r_[15] + 2, Size::lng);
    if (c.faulted()) return;
    // The pop has to precede set_sr: the restored value may leave supervisor mode, after which A7
    // stands for the user stack.
    c.r_[15] += 6;
    c.set_sr(uint16_t(sr));
    c.jump(target);
  }

  static void link(Cpu& c, uint16_t op) {
    unsigned reg = ea_reg(op);
    int16_t disp = int16_t(c.fetch_extension());
    if (c.faulted()) return;
    uint32_t value = c.a(reg);
    c.push_long(value);
    if (c.faulted()) return;
    // An points at its own saved value, and then the displacement, usually negative, reserves
    // space. From SP 0x2000 with -8, An becomes 0x1ffc and SP 0x1ff4.
    c.a(reg) = c.r_[15];
    c.r_[15] += uint32_t(int32_t(disp));
    c.prefetch();
  }

  static void unlk(Cpu& c, uint16_t op) {
    unsigned reg = ea_reg(op);
    uint32_t address = c.a(reg);
    c.set_fault_pc(c.pc_);
    uint32_t v = c.read(address, Size::lng);
    if (c.faulted()) return;
    // SP is set before An, so for UNLK A7 the loaded value is the one that remains.
    c.r_[15] = address + 4;
    c.a(reg) = v;
    c.prefetch();
  }

  static void trap(Cpu& c, uint16_t op) {
    // The low four bits select one of 16 consecutive vectors; the address passed is that of the
    // next instruction.
    c.exception(vector::trap + (op & 15), c.pc_ - 2);
  }

  static void trapv(Cpu& c, uint16_t) {
    // With V clear this amounts to a NOP.
    if (!c.flag(sr::V)) {
      c.prefetch();
      return;
    }
    c.exception(vector::trapv, c.pc_ - 2);
  }

  static void nop(Cpu& c, uint16_t) { c.prefetch(); }

  static void reset(Cpu& c, uint16_t) {
    if (!c.supervisor()) return c.privilege_violation();
    c.idle(128);
    // Resets the devices on the bus, while the processor's registers keep their contents and
    // execution goes on.
    c.bus_.reset_devices();
    c.prefetch();
  }

  static void stop(Cpu& c, uint16_t) {
    if (!c.supervisor()) return c.privilege_violation();
    c.idle(4);
    // The queue stays as it is: pc is already past the operand.
    c.set_sr(c.irc_);
    // There is no prefetch on this path; the new status register is in place before the state
    // changes.
    c.state_ = RunState::stopped;
  }

  static void illegal(Cpu& c, uint16_t op) {
    // Opcodes starting with 0xa or 0xf have vectors of their own; the rest use the general
    // illegal-instruction vector.
    int v = (op >> 12) == 0xa ? vector::line_a : (op >> 12) == 0xf ? vector::line_f : vector::illegal;
    c.illegal_instruction(v);
  }
};

namespace {

using namespace mode_sets;


// Each mask fixes the bits that are not operands. DB takes mode 1 of the 0x50c0 group, which Scc
// does not allow, and the single B row covers BRA and BSR as well as the conditional branches.
const Pattern rows[] = {
    {0xffff, 0x4afc, none, none, {"ILLEGAL", Form::none, &ProgramFlow::illegal}},
    {0xfff0, 0x4e40, none, none, {"TRAP", Form::trap, &ProgramFlow::trap}},
    {0xfff8, 0x4e50, none, none, {"LINK", Form::link, &ProgramFlow::link}},
    {0xfff8, 0x4e58, none, none, {"UNLK", Form::an, &ProgramFlow::unlk}},
    {0xffff, 0x4e70, none, none, {"RESET", Form::none, &ProgramFlow::reset}},
    {0xffff, 0x4e71, none, none, {"NOP", Form::none, &ProgramFlow::nop}},
    {0xffff, 0x4e72, none, none, {"STOP", Form::imm16, &ProgramFlow::stop}},
    {0xffff, 0x4e73, none, none, {"RTE", Form::none, &ProgramFlow::rte}},
    {0xffff, 0x4e75, none, none, {"RTS", Form::none, &ProgramFlow::rts}},
    {0xffff, 0x4e76, none, none, {"TRAPV", Form::none, &ProgramFlow::trapv}},
    {0xffff, 0x4e77, none, none, {"RTR", Form::none, &ProgramFlow::rtr}},
    {0xffc0, 0x4e80, m_ctl, none, {"JSR", Form::ea, &ProgramFlow::jsr}},
    {0xffc0, 0x4ec0, m_ctl, none, {"JMP", Form::ea, &ProgramFlow::jmp}},
    {0xf0f8, 0x50c8, none, none, {"DB", Form::dbcc, &ProgramFlow::dbcc}},
    {0xf000, 0x6000, none, none, {"B", Form::branch, &ProgramFlow::bcc}},
    {0xf000, 0xa000, none, none, {"LINEA", Form::word, &ProgramFlow::illegal}},
    {0xf000, 0xf000, none, none, {"LINEF", Form::word, &ProgramFlow::illegal}},
};

}  // namespace

RowTable flow_rows() { return {rows, sizeof rows / sizeof rows[0]}; }

// Makes the handler available by itself, without a pattern row.
Handler illegal_handler() { return &ProgramFlow::illegal; }

}  // namespace m68k
