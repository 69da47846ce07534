// SPDX-License-Identifier: GPL-3.0-or-later
// Moves: MOVE and its kin, MOVEM, MOVEP, LEA, PEA, EXG, the status register.

#include "m68k/ops_base.h"

namespace m68k {

// Carries out the 68000's data-movement instructions on a Cpu and lists, in a table, the opcode
// pattern that leads to each handler. A handler takes its fields from the opcode word, gets
// operands through the Cpu's address decoding and refills the instruction queue with prefetch.
// Where the prefetch falls among the other bus accesses differs by instruction and addressing
// mode, so that order is part of the result. Handlers test faulted() after bus work and return
// early, which keeps later register and flag changes from happening. MOVE also prepares the fault
// address, undo record and partial flags before it writes, because a fault exposes them.
struct Moves : OpsBase {
  template <Size S>
  static void move(Cpu& c, uint16_t op) {
    Ea src = c.decode_ea(ea_mode(op), ea_reg(op), S);
    uint32_t v = c.read_ea(src, S);
    if (c.faulted()) return;
    // The destination has its mode in bits 6 to 8 and its register above that, the reverse of the
    // source field. For 0x2040, 0x2040 >> 6 is 0x81, and & 7 gives mode 1, an address register.
    unsigned mode = (op >> 6) & 7, reg = reg9(op);
    if (mode == 1) {  // MOVEA
      c.prefetch();
      if (c.faulted()) return;
      // A word replaces the whole address register, so 0x8000 becomes 0xffff8000. This path leaves
      // the flags alone.
      c.a(reg) = sign_extend(v, S);
      return;
    }
    if (mode == 0) {
      c.prefetch();
      if (c.faulted()) return;
      // Flags and register change only after the prefetch has succeeded, so a fault there leaves
      // both as they were.
      c.set_logic_flags(v, S);
      c.write_ea(Ea{0, uint8_t(reg), 0, false}, S, v);
      return;
    }
    if (mode == 4) {
      // Predecrement: the prefetch comes before the write (for a long,
      // between its two words), without the usual two extra periods.
      uint32_t address = c.a(reg) - ((reg == 7 && S == Size::byte) ? 2 : unsigned(S));
      uint16_t opcode = c.ird_;
      c.prefetch();
      if (c.faulted()) return;
      uint16_t next = c.ird_;
      // A long's first word is written before the decoder takes the next
      // opcode: a fault on it shows this one.
      if (S == Size::lng) c.ird_ = opcode;
      // The register is lowered before the write. For a long the change, -4, is recorded for
      // undoing, with 8 + reg as the number of the address register, the same numbering movem uses
      // for c.r_.
      c.a(reg) = address;
      if (S == Size::lng) c.undo_register_ = int(8 + reg), c.undo_amount_ = -4;
      c.set_fault_pc(c.pc_ - 2);
      if (S == Size::lng) move_long_fault_flags(c, src, mode, v);
      else c.set_logic_flags(v, S);
      c.descending_long_ = true;
      c.write(address, S, v);
      if (c.faulted()) return;
      // Puts the prefetched opcode back once the long is written. Without this, the decoder would
      // see the current opcode again.
      c.ird_ = next;
      c.set_logic_flags(v, S);
      return;
    }
    // An absolute long destination is written before the queue takes its
    // second word.
    bool absolute_long = mode == 7 && reg == 1;
    Ea dst{};
    if (absolute_long) {
      uint32_t hi = c.fetch_extension();
      // irc_ already holds the low word, so it is only looked at here and taken from the queue
      // after the write. A high word of 0x0012 with 0x3456 in irc_ gives 0x00123456.
      dst = Ea{7, 1, hi << 16 | c.irc_, false};
    } else {
      dst = c.decode_ea(mode, reg, S);
    }
    if (c.faulted()) return;
    // Modes 5 and up have consumed extension words for the destination, and for them the reported
    // address lies two bytes lower.
    c.set_fault_pc(mode < 5 ? c.pc_ : c.pc_ - 2);
    // The destination's increment comes after the write.
    c.undo_register_ = mode == 3 ? int(8 + reg) : -1;
    // A byte step on a7 is 2, which keeps the stack pointer even.
    c.undo_amount_ = (reg == 7 && S == Size::byte) ? 2 : int(S);
    if (S == Size::lng) move_long_fault_flags(c, src, mode, v);
    else c.set_logic_flags(v, S);
    c.write_ea(dst, S, v);
    if (c.faulted()) return;
    // The write went through, so the increment stands and must not be undone by a later fault in
    // the prefetch.
    c.undo_register_ = -1;
    // Replaces any partial flags from move_long_fault_flags with those of the full value.
    c.set_logic_flags(v, S);
    if (absolute_long) c.fetch_extension();
    if (c.faulted()) return;
    c.prefetch();
  }

  // The flags a long MOVE has set when its first write faults: a memory
  // source has passed its low word through the ALU, and a destination that
  // needs an address calculation has tested the high word since.
  static void move_long_fault_flags(Cpu& c, const Ea& src, unsigned dest_mode, uint32_t v) {
    // With v = 0x80000000 from memory, the low word 0 first gives Z. A destination mode of 5 or
    // more then tests 0x8000 and gives N instead. With a source outside memory and a lower mode,
    // neither line applies and the old flags remain.
    if (src.memory()) c.set_logic_flags(v & 0xffff, Size::word);
    if (dest_mode >= 5) c.set_nz(v >> 16, Size::word);
  }

  static void moveq(Cpu& c, uint16_t op) {
    c.prefetch();
    if (c.faulted()) return;
    // The low opcode byte is sign-extended to 32 bits: 0x70ff loads 0xffffffff into d0.
    uint32_t v = uint32_t(int8_t(op & 0xff));
    c.d(reg9(op)) = v;
    c.set_logic_flags(v, Size::lng);
  }

  static void exg(Cpu& c, uint16_t op) {
    c.prefetch();
    if (c.faulted()) return;
    c.idle(2);
    unsigned x = reg9(op), y = ea_reg(op);
    // Bits 3 to 7 choose the pairing: 0xc140 gives 0x08 (two data registers), 0xc148 gives 0x09
    // (two address registers) and 0xc188 gives 0x11 (data register x with address register y).
    unsigned kind = (op >> 3) & 0x1f;
    uint32_t* rx = kind == 0x09 ? &c.a(x) : &c.d(x);
    uint32_t* ry = kind == 0x08 ? &c.d(y) : &c.a(y);
    uint32_t t = *rx;
    *rx = *ry;
    *ry = t;
  }

  static void swap(Cpu& c, uint16_t op) {
    c.prefetch();
    if (c.faulted()) return;
    uint32_t& r = c.d(ea_reg(op));
    // Exchanges the halves, so 0x12345678 becomes 0x56781234. The flags then describe all 32 bits.
    r = r << 16 | r >> 16;
    c.set_logic_flags(r, Size::lng);
  }

  static void ext(Cpu& c, uint16_t op) {
    c.prefetch();
    if (c.faulted()) return;
    uint32_t& r = c.d(ea_reg(op));
    // Bit 6 set means word to long; clear means byte to word.
    if (op & 0x40) {
      r = uint32_t(int16_t(r));
      c.set_logic_flags(r, Size::lng);
    } else {
      // The upper half is kept: 0x12340080 becomes 0x1234ff80, and the flags look at 0xff80 alone.
      r = (r & 0xffff0000) | (uint32_t(int8_t(r)) & 0xffff);
      c.set_logic_flags(r, Size::word);
    }
  }

  static void movep(Cpu& c, uint16_t op) {
    uint32_t address = c.a(ea_reg(op)) + uint32_t(int16_t(c.fetch_extension()));
    if (c.faulted()) return;
    int bytes = (op & 0x40) ? 4 : 2;
    uint32_t& dn = c.d(reg9(op));
    if (op & 0x80) {  // register to memory
      // The highest byte goes first, to every second address. A long 0x11223344 at 0x1001 puts
      // 0x11 at 0x1001, 0x22 at 0x1003, 0x33 at 0x1005 and 0x44 at 0x1007.
      for (int i = bytes - 1; i >= 0; --i) {
        c.write(address, Size::byte, dn >> (8 * i));
        address += 2;
      }
    } else {
      uint32_t v = 0;
      for (int i = 0; i < bytes; ++i) {
        v = v << 8 | c.read(address, Size::byte);
        address += 2;
      }
      // The bytes were gathered in v, so dn keeps its old value when a read faults.
      if (c.faulted()) return;
      if (bytes == 2) dn = (dn & 0xffff0000) | v;
      else dn = v;
    }
    if (c.faulted()) return;
    c.prefetch();
  }

  static void movem(Cpu& c, uint16_t op) {
    Size sz = (op & 0x40) ? Size::lng : Size::word;
    unsigned step = unsigned(sz);
    uint16_t list = c.fetch_extension();
    if (c.faulted()) return;
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    bool to_registers = op & 0x400;
    c.set_fault_pc(c.pc_);
    if (!to_registers && mode == 4) {
      uint32_t address = c.a(reg);
      c.descending_long_ = true;
      for (int i = 15; i >= 0; --i) {
        // In predecrement mode the list is reversed: bit 0 stands for a7 (i = 15) and bit 15 for
        // d0. Registers are stored from a7 down, so d0 ends at the lowest address.
        if (!(list & (1u << (15 - i)))) continue;
        address -= step;
        c.write(address, sz, c.r_[i]);
        if (c.faulted()) return;
      }
      // The base register is updated only after the loop. If it is in the list, its starting value
      // is stored, and a fault leaves it unchanged.
      c.a(reg) = address;
      c.prefetch();
      return;
    }
    uint32_t address = mode == 3 ? c.a(reg) : c.control_address(mode, reg, true);
    if (c.faulted()) return;
    c.set_fault_pc(c.pc_);
    if (mode == 6 || (mode == 7 && reg == 3)) c.idle(2);
    if (to_registers) {
      for (int i = 0; i < 16; ++i) {
        if (!(list & (1u << i))) continue;
        // Operands relative to the program counter (mode 7, registers 2 and 3) are read from
        // program space, so the flag is set before each read.
        c.program_space_ = mode == 7 && reg >= 2;
        uint32_t v = c.read(address, sz);
        if (c.faulted()) return;
        // Word loads fill the whole register, data registers included: 0x8000 arrives as
        // 0xffff8000.
        c.r_[i] = sign_extend(v, sz);
        address += step;
      }
      // The processor reads one word past the last register.
      c.program_space_ = mode == 7 && reg >= 2;
      c.read(address, Size::word);
      c.program_space_ = false;
      if (c.faulted()) return;
      // The final address is stored last and overrides a value loaded into the same register. Two
      // longs from 0x1000 leave 0x1008; the extra word read is not counted.
      if (mode == 3) c.a(reg) = address;
    } else {
      for (int i = 0; i < 16; ++i) {
        if (!(list & (1u << i))) continue;
        c.write(address, sz, c.r_[i]);
        if (c.faulted()) return;
        address += step;
      }
    }
    c.prefetch();
  }

  static void lea(Cpu& c, uint16_t op) {
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    uint32_t address = c.control_address(mode, reg, true);
    if (c.faulted()) return;
    if (mode == 6 || (mode == 7 && reg == 3)) c.idle(4);
    c.prefetch();
    if (c.faulted()) return;
    // Only the address is computed; its operand is not read and the flags stay unchanged.
    c.a(reg9(op)) = address;
  }

  static void pea(Cpu& c, uint16_t op) {
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    uint32_t address = c.control_address(mode, reg, true);
    if (c.faulted()) return;
    if (mode == 6 || (mode == 7 && reg == 3)) c.idle(4);
    if (mode == 2) {
      c.push_long(address);
      if (c.faulted()) return;
      c.prefetch();
      return;
    }
    c.prefetch();
    if (c.faulted()) return;
    c.push_long(address);
  }

  static void move_from_sr(Cpu& c, uint16_t op) {
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      c.idle(2);
      c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, Size::word, c.sr_);
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    // A memory destination is read before it is written, and the value is dropped. The read stays
    // because it is a bus access that takes time and can fault.
    c.read_ea(ea, Size::word);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.write_ea(ea, Size::word, c.sr_);
  }

  template <bool WholeSr>
  static void move_to_sr(Cpu& c, uint16_t op) {
    // The privilege test comes before the operand is decoded, so a refused instruction has no side
    // effects from its addressing mode.
    if (WholeSr && !c.supervisor()) return c.privilege_violation();
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    uint32_t v = c.read_ea(ea, Size::word);
    if (c.faulted()) return;
    c.idle(4);
    // The queue is filled again after a change of the status register.
    c.irc_ = c.read_program(c.pc_ - 2);
    if (c.faulted()) return;
    // The refill read above ran under the old status; the prefetch below runs under the new one.
    if (WholeSr) c.set_sr(uint16_t(v));
    else c.set_ccr(uint16_t(v));
    c.prefetch();
  }

  static void move_usp(Cpu& c, uint16_t op) {
    if (!c.supervisor()) return c.privilege_violation();
    c.prefetch();
    if (c.faulted()) return;
    // Past the supervisor test, the inactive stack pointer is the user's. Bit 3 set copies it to
    // the address register, clear copies the other way.
    if (op & 8) c.a(ea_reg(op)) = c.other_sp_;
    else c.other_sp_ = c.a(ea_reg(op));
  }

  // ANDI, ORI, EORI to CCR and SR
  template <Alu A, bool WholeSr>
  static void logic_sr(Cpu& c, uint16_t) {
    if (WholeSr && !c.supervisor()) return c.privilege_violation();
    uint16_t v = c.fetch_extension();
    if (c.faulted()) return;
    // The CCR forms work on the low byte alone. With sr_ at 0x2715, ANDI of 0x00fe computes 0x15 &
    // 0xfe = 0x14, and the upper byte takes no part.
    uint16_t mask16 = WholeSr ? 0xffff : 0x00ff;
    uint16_t cur = c.sr_ & mask16;
    uint16_t r = A == Alu::and_ ? (cur & v) : A == Alu::or_ ? (cur | v) : (cur ^ v);
    c.idle(8);
    c.irc_ = c.read_program(c.pc_ - 2);
    if (c.faulted()) return;
    if (WholeSr) c.set_sr(r);
    else c.set_ccr(r);
    c.prefetch();
  }

};

namespace {

using namespace mode_sets;
using A = OpsBase::Alu;

// A row holds mask, value, allowed source and destination modes, then name, operand form and
// handler. Some rows share opcode bits and differ by mode: SWAP and PEA both have 0x4840. MOVEA
// uses the MOVE handler of its size, which branches on destination mode 1.
const Pattern rows[] = {
    {0xffff, 0x003c, none, none, {"ORI", Form::imm_ccr, &Moves::logic_sr<A::or_, false>}},
    {0xffff, 0x007c, none, none, {"ORI", Form::imm_sr, &Moves::logic_sr<A::or_, true>}},
    {0xffff, 0x023c, none, none, {"ANDI", Form::imm_ccr, &Moves::logic_sr<A::and_, false>}},
    {0xffff, 0x027c, none, none, {"ANDI", Form::imm_sr, &Moves::logic_sr<A::and_, true>}},
    {0xffff, 0x0a3c, none, none, {"EORI", Form::imm_ccr, &Moves::logic_sr<A::eor, false>}},
    {0xffff, 0x0a7c, none, none, {"EORI", Form::imm_sr, &Moves::logic_sr<A::eor, true>}},
    {0xf138, 0x0108, none, none, {"MOVEP", Form::movep, &Moves::movep}},
    {0xf000, 0x1000, m_data, m_da, {"MOVE.b", Form::move, &Moves::move<OpsBase::Size::byte>}},
    {0xf1c0, 0x2040, m_all, none, {"MOVEA.l", Form::ea_control_an, &Moves::move<OpsBase::Size::lng>}},
    {0xf000, 0x2000, m_all, m_da, {"MOVE.l", Form::move, &Moves::move<OpsBase::Size::lng>}},
    {0xf1c0, 0x3040, m_all, none, {"MOVEA.w", Form::ea_control_an, &Moves::move<OpsBase::Size::word>}},
    {0xf000, 0x3000, m_all, m_da, {"MOVE.w", Form::move, &Moves::move<OpsBase::Size::word>}},
    {0xffc0, 0x40c0, m_da, none, {"MOVE", Form::sr_ea, &Moves::move_from_sr}},
    {0xffc0, 0x44c0, m_data, none, {"MOVE", Form::ea_ccr, &Moves::move_to_sr<false>}},
    {0xffc0, 0x46c0, m_data, none, {"MOVE", Form::ea_sr, &Moves::move_to_sr<true>}},
    {0xfff8, 0x4880, none, none, {"EXT.w", Form::dn, &Moves::ext}},
    {0xfff8, 0x48c0, none, none, {"EXT.l", Form::dn, &Moves::ext}},
    {0xfff8, 0x4840, none, none, {"SWAP", Form::dn, &Moves::swap}},
    {0xffc0, 0x4840, m_ctl, none, {"PEA", Form::ea, &Moves::pea}},
    {0xff80, 0x4880, modes::movem_to_memory, none, {"MOVEM", Form::movem, &Moves::movem}},
    {0xff80, 0x4c80, modes::movem_to_registers, none, {"MOVEM", Form::movem, &Moves::movem}},
    {0xfff0, 0x4e60, none, none, {"MOVE", Form::usp, &Moves::move_usp}},
    {0xf1c0, 0x41c0, m_ctl, none, {"LEA", Form::ea_control_an, &Moves::lea}},
    {0xf100, 0x7000, none, none, {"MOVEQ", Form::moveq, &Moves::moveq}},
    {0xf1f8, 0xc140, none, none, {"EXG", Form::exg, &Moves::exg}},
    {0xf1f8, 0xc148, none, none, {"EXG", Form::exg, &Moves::exg}},
    {0xf1f8, 0xc188, none, none, {"EXG", Form::exg, &Moves::exg}},
};

}  // namespace

// The count is computed from the array, so a row added above is included without another edit.
RowTable move_rows() { return {rows, sizeof rows / sizeof rows[0]}; }

}  // namespace m68k
