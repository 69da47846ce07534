// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the instruction handlers share: operand fields, sizes and the flag
// arithmetic. Each group of instructions (ops_*.cpp) is a struct on top of
// this with its handlers and its rows of the decode table.

#include <cstdint>

#include "m68k/cpu.h"
#include "m68k/ops.h"

namespace m68k {

// Gives the instruction groups their common vocabulary: it cuts operand fields out of the opcode
// and computes results together with the condition codes. Everything is static and works on the
// Cpu passed in. The alu template routes ADD, SUB and CMP to add and sub, which set all the flags
// themselves, and sends the logic operations to the Cpu's logic flags.
struct OpsBase {
  using Size = Cpu::Size;
  using Ea = Cpu::Ea;

  // The field value 3 also yields long, so instructions that use it for something else must find
  // their size another way.
  static Size size_field(uint16_t op) {
    unsigned s = (op >> 6) & 3;
    return s == 0 ? Size::byte : s == 1 ? Size::word : Size::lng;
  }
  static unsigned ea_mode(uint16_t op) { return (op >> 3) & 7; }
  static unsigned ea_reg(uint16_t op) { return op & 7; }
  static unsigned reg9(uint16_t op) { return (op >> 9) & 7; }
  static uint32_t mask(Size s) { return Cpu::mask_of(s); }
  static uint32_t msb(Size s) { return Cpu::msb_of(s); }
  static uint32_t sign_extend(uint32_t v, Size s) {
    return s == Size::byte ? uint32_t(int8_t(v)) : s == Size::word ? uint32_t(int16_t(v)) : v;
  }
  // True for Dn, An and #imm (mode 7, register 4), the sources that need no operand access in
  // memory; handlers use it to choose idle time.
  static bool register_source(const Ea& ea) { return ea.mode < 2 || (ea.mode == 7 && ea.reg == 4); }

  // ---- flag arithmetic ----------------------------------------------------

  static uint32_t add(Cpu& c, uint32_t s, uint32_t d, uint32_t x, Size sz, bool sticky_z) {
    uint32_t m = mask(sz), h = msb(sz);
    s &= m;
    d &= m;
    uint32_t r = (d + s + x) & m;
    // Looks at the top bit of the operand size. Byte 0xf0 + 0x20 gives 0x10 with carry; 0x70 +
    // 0x20 gives 0x90 with overflow instead, as two positives made a negative.
    bool carry = ((s & d) | (~r & (s | d))) & h;
    bool overflow = ((s ^ r) & (d ^ r)) & h;
    c.set_flag(sr::C, carry);
    c.set_flag(sr::X, carry);
    c.set_flag(sr::V, overflow);
    c.set_flag(sr::N, r & h);
    // In sticky mode a zero result leaves Z alone, which lets ADDX chains accumulate it.
    if (sticky_z) {
      if (r) c.set_flag(sr::Z, false);
    } else {
      c.set_flag(sr::Z, r == 0);
    }
    return r;
  }

  // Computes d - s - x, in that order. Compares pass set_x as false, since they must not disturb
  // X.
  static uint32_t sub(Cpu& c, uint32_t s, uint32_t d, uint32_t x, Size sz, bool sticky_z,
                      bool set_x = true) {
    uint32_t m = mask(sz), h = msb(sz);
    s &= m;
    d &= m;
    uint32_t r = (d - s - x) & m;
    bool borrow = ((s & ~d) | (r & ~d) | (s & r)) & h;
    bool overflow = ((s ^ d) & (r ^ d)) & h;
    c.set_flag(sr::C, borrow);
    if (set_x) c.set_flag(sr::X, borrow);
    c.set_flag(sr::V, overflow);
    c.set_flag(sr::N, r & h);
    if (sticky_z) {
      if (r) c.set_flag(sr::Z, false);
    } else {
      c.set_flag(sr::Z, r == 0);
    }
    return r;
  }

  enum class Alu { add, sub, and_, or_, eor, cmp };

  // For cmp this still returns the difference, so the caller has to refrain from storing it.
  template <Alu A>
  static uint32_t alu(Cpu& c, uint32_t s, uint32_t d, Size sz) {
    switch (A) {
      case Alu::add: return add(c, s, d, 0, sz, false);
      case Alu::sub: return sub(c, s, d, 0, sz, false);
      case Alu::cmp: return sub(c, s, d, 0, sz, false, false);
      case Alu::and_: d &= s; break;
      case Alu::or_: d |= s; break;
      case Alu::eor: d ^= s; break;
    }
    c.set_logic_flags(d, sz);
    return d;
  }


  enum class Unary { neg, negx, not_, clr };
  enum class Shift { as, ls, rox, ro };
  enum class Bit { tst, chg, clr, set };
};

// Short names of the mode sets for the row tables.
namespace mode_sets {
// Abbreviations that keep the pattern tables to one line per row.
inline constexpr uint16_t m_all = modes::all, m_data = modes::data, m_alt = modes::alterable,
                          m_da = modes::data_alterable, m_ma = modes::memory_alterable,
                          m_ctl = modes::control, none = modes::none;
}

// The rows of each group, for the decode table.
RowTable arithmetic_rows();
RowTable move_rows();
RowTable bit_rows();
RowTable flow_rows();
Handler illegal_handler();

}  // namespace m68k
