// SPDX-License-Identifier: GPL-3.0-or-later
// Arithmetic and logic, decimal, multiply, divide and CHK.

#include <bit>

#include "m68k/ops_base.h"

namespace m68k {

// Carries out the 68k's integer, decimal, multiply, divide and bound-check instructions on a Cpu
// passed in by reference; the handlers keep no state of their own. The usual path is to decode the
// operand address, read the operand, prefetch, compute with flags, then write back. Faults are
// tested between these steps, so that an aborted instruction returns before it reaches the later
// ones. Register forms skip the operand access and spend idle periods instead. Template parameters
// select the operation, so one handler serves several mnemonics, and the table at the end ties
// opcode patterns to these instances.
struct Arithmetic : OpsBase {
  // ADD, SUB, AND, OR, CMP <ea>,Dn
  template <Alu A>
  static void alu_to_dn(Cpu& c, uint16_t op) {
    // The source is read before the prefetch, and both can fault. Returning on either keeps Dn and
    // the flags as they were, because alu sets flags as it computes.
    Size sz = size_field(op);
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    uint32_t s = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    // Long operations need extra internal time: 4 periods when the source is a register or an
    // immediate, 2 when it came from memory. CMP takes 2 in both cases, having no result to store.
    if (sz == Size::lng) c.idle(A == Alu::cmp || !register_source(ea) ? 2 : 4);
    uint32_t r = alu<A>(c, s, c.d(reg9(op)), sz);
    // Ea with mode 0 names a data register, so the result takes the same write path as memory
    // operands. CMP must skip this, since alu returns its difference as well.
    if (A != Alu::cmp) c.write_ea(Ea{0, uint8_t(reg9(op)), 0, false}, sz, r);
  }

  // ADD, SUB, AND, OR, EOR Dn,<ea>
  template <Alu A>
  static void alu_to_ea(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    // EOR is the one operation whose table row admits mode 0 here. For the others used with this
    // handler, the row demands a memory destination.
    if (ea_mode(op) == 0) {  // EOR Dn,Dn
      c.prefetch();
      if (c.faulted()) return;
      if (sz == Size::lng) c.idle(4);
      uint32_t r = alu<A>(c, c.d(reg9(op)), c.d(ea_reg(op)), sz);
      c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, sz, r);
      return;
    }
    // The same Ea serves the read and the write, so a postincrement or predecrement address is
    // decoded just once.
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    uint32_t d = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t r = alu<A>(c, c.d(reg9(op)), d, sz);
    c.write_ea(ea, sz, r);
  }

  // ADDA, SUBA, CMPA
  template <Alu A>
  static void alu_address(Cpu& c, uint16_t op) {
    // Bits 7-6 are 11 in these opcodes, which size_field would report as long, so the size has to
    // come from bit 8.
    Size sz = (op & 0x100) ? Size::lng : Size::word;
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    // A word source is widened before use: 0x8000 becomes 0xffff8000, and the operation then
    // covers all 32 bits of An.
    uint32_t s = sign_extend(c.read_ea(ea, sz), sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t& an = c.a(reg9(op));
    if (A == Alu::cmp) {
      c.idle(2);
      // The comparison is long even for CMPA.W, as the source is already extended. The last
      // argument keeps X unchanged.
      sub(c, s, an, 0, Size::lng, false, false);
    } else {
      // A word source costs 4 periods wherever it came from; a long one costs 4 from a register or
      // immediate and 2 from memory. The sum below is plain arithmetic because ADDA and SUBA leave
      // the flags alone.
      c.idle(sz == Size::word || register_source(ea) ? 4 : 2);
      an = A == Alu::add ? an + s : an - s;
    }
  }

  // ORI, ANDI, SUBI, ADDI, EORI, CMPI #imm,<ea>
  template <Alu A>
  static void alu_immediate(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    // The immediate stands in the instruction stream ahead of the destination's extension words,
    // so it must be fetched before decode_ea. The mask applies to the one-word case and keeps the
    // low byte for byte operations.
    uint32_t s = sz == Size::lng ? c.fetch_extension_long() : c.fetch_extension() & mask(sz);
    if (c.faulted()) return;
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      // CMPI.L to a register is 2 periods shorter than the forms that store a result.
      if (sz == Size::lng) c.idle(A == Alu::cmp ? 2 : 4);
      uint32_t r = alu<A>(c, s, c.d(ea_reg(op)), sz);
      if (A != Alu::cmp) c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, sz, r);
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    uint32_t d = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t r = alu<A>(c, s, d, sz);
    if (A != Alu::cmp) c.write_ea(ea, sz, r);
  }

  // ADDQ, SUBQ
  template <Alu A>
  static void quick(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    // The three-bit field holds 1 to 7 directly, and 0 stands for 8.
    uint32_t q = reg9(op) ? reg9(op) : 8;
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    // An address register is changed over its full 32 bits whatever the size field says, and no
    // flags are touched, hence the separate path that avoids alu.
    if (mode == 1) {
      c.prefetch();
      if (c.faulted()) return;
      c.idle(4);
      c.a(reg) = A == Alu::add ? c.a(reg) + q : c.a(reg) - q;
      return;
    }
    if (mode == 0) {
      c.prefetch();
      if (c.faulted()) return;
      if (sz == Size::lng) c.idle(4);
      c.write_ea(Ea{0, uint8_t(reg), 0, false}, sz, alu<A>(c, q, c.d(reg), sz));
      return;
    }
    Ea ea = c.decode_ea(mode, reg, sz);
    uint32_t d = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.write_ea(ea, sz, alu<A>(c, q, d, sz));
  }

  // ADDX, SUBX
  template <Alu A>
  static void extended(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    // X is taken as a number before add or sub overwrites the flag with the new carry.
    uint32_t x = c.flag(sr::X) ? 1 : 0;
    // Bit 3 selects between Dy,Dx and the -(Ay),-(Ax) form.
    if (!(op & 8)) {
      c.prefetch();
      if (c.faulted()) return;
      if (sz == Size::lng) c.idle(4);
      // The final true makes Z sticky: a nonzero result clears it and a zero result leaves it.
      // After a chain of these over a multiword number, Z tells whether the whole was zero,
      // provided it was set at the start.
      uint32_t s = c.d(ea_reg(op)), d = c.d(reg9(op));
      uint32_t r = A == Alu::add ? add(c, s, d, x, sz, true) : sub(c, s, d, x, sz, true);
      c.write_ea(Ea{0, uint8_t(reg9(op)), 0, false}, sz, r);
      return;
    }
    uint32_t s, d;
    Ea dst{};
    if (!memory_pair(c, op, sz, s, d, dst)) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t r = A == Alu::add ? add(c, s, d, x, sz, true) : sub(c, s, d, x, sz, true);
    // memory_pair cleared this flag on its way out, so it is raised again for the write of the
    // result.
    c.descending_long_ = true;
    c.write_ea(dst, sz, r);
  }

  // -(Ay),-(Ax) operand pair of ADDX, SUBX, ABCD, SBCD.
  // A long operand's decrement is made after it is read: a fault leaves the
  // register as it was.
  static bool memory_pair(Cpu& c, uint16_t op, Size sz, uint32_t& s, uint32_t& d, Ea& dst) {
    // Mode 4 is -(An). The source is read completely before the destination register is stepped,
    // so with the same register twice, say A0 = 0x1008 and long size, the operands come from
    // 0x1004 and then 0x1000.
    Ea src = c.decode_ea(4, ea_reg(op), sz);
    c.set_fault_pc(c.pc_);
    // The undo index counts address registers from 8, as r_ does, where 15 is A7. It is armed
    // before the read because the fault can happen inside it.
    if (sz == Size::lng) c.undo_register_ = int(8 + ea_reg(op)), c.undo_amount_ = -4;
    c.descending_long_ = true;
    s = c.read_ea(src, sz);
    if (c.faulted()) return false;
    // Size values are byte counts, so they serve as the step. A byte through A7 moves it by 2,
    // which keeps the stack pointer even.
    unsigned step = (reg9(op) == 7 && sz == Size::byte) ? 2 : unsigned(sz);
    c.a(reg9(op)) -= step;
    // Moves the undo from the source register to the destination for long operands, with the
    // amount still -4 from above; -1 disarms it for byte and word.
    c.undo_register_ = sz == Size::lng ? int(8 + reg9(op)) : -1;
    // Built as mode 2 with the address already reduced. The caller can therefore write the result
    // through it without a second decrement.
    dst = Ea{2, uint8_t(reg9(op)), c.a(reg9(op)), false};
    d = c.read_ea(dst, sz);
    c.undo_register_ = -1;
    c.descending_long_ = false;
    return !c.faulted();
  }

  // CMPM (Ay)+,(Ax)+
  static void cmpm(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    Ea src = c.decode_ea(3, ea_reg(op), sz);
    c.set_fault_pc(c.pc_);
    // Here a fault on a long operand leaves the register one word on.
    if (sz == Size::lng) c.undo_amount_ = 2;
    uint32_t s = c.read_ea(src, sz);
    if (c.faulted()) return;
    // Decoded after the source read, so that (A0)+,(A0)+ compares two neighbouring operands.
    Ea dst = c.decode_ea(3, reg9(op), sz);
    uint32_t d = c.read_ea(dst, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    // Like the other compares, this leaves X as it was, and nothing is stored.
    sub(c, s, d, 0, sz, false, false);
  }

  // NEG, NEGX, NOT, CLR
  template <Unary U>
  static uint32_t unary(Cpu& c, uint32_t d, Size sz) {
    switch (U) {
      // Negation is 0 - d, so d goes in as the source. NEG.B of 0x80 gives 0x80 again, with both V
      // and C set.
      case Unary::neg: return sub(c, d, 0, 0, sz, false);
      // NEGX also subtracts X and has the sticky Z that multiword negation needs.
      case Unary::negx: return sub(c, d, 0, c.flag(sr::X) ? 1 : 0, sz, true);
      case Unary::not_: d = ~d & mask(sz); c.set_logic_flags(d, sz); return d;
      default: c.set_logic_flags(0, sz); return 0;
    }
  }

  // One body for four instructions; unary computes the result and sets the flags after the last
  // point where a fault can return, except for the write itself.
  template <Unary U>
  static void unary_op(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      if (sz == Size::lng) c.idle(2);
      uint32_t r = unary<U>(c, c.d(ea_reg(op)), sz);
      c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, sz, r);
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    // CLR goes through this read too, although its result does not depend on the value: the access
    // still takes place on the bus and can fault.
    uint32_t d = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t r = unary<U>(c, d, sz);
    c.write_ea(ea, sz, r);
  }

  // Reads the operand and stores nothing, so the flags are the entire result; they change after
  // both fault checks have passed.
  static void tst(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    uint32_t v = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.set_logic_flags(v, sz);
  }

  static void tas(Cpu& c, uint16_t op) {
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      uint32_t v = c.d(ea_reg(op)) & 0xff;
      // The flags describe the byte before bit 7 is set, so a program can learn whether it was
      // already taken.
      c.set_logic_flags(v, Size::byte);
      // Changes bit 7 alone, leaving the upper 24 bits of the register intact.
      c.d(ea_reg(op)) |= 0x80;
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::byte);
    uint32_t v = c.read_ea(ea, Size::byte);
    if (c.faulted()) return;
    c.set_logic_flags(v, Size::byte);
    c.idle(2);
    // The write comes before the prefetch, the reverse of the other memory handlers here, so that
    // nothing comes between the read and the write except the idle time.
    c.write_ea(ea, Size::byte, v | 0x80);
    if (c.faulted()) return;
    c.prefetch();
  }

  // Stores 0xff when the condition holds and 0 when it does not. No flags are changed.
  static void scc(Cpu& c, uint16_t op) {
    bool t = c.condition(op >> 8);
    uint32_t v = t ? 0xff : 0;
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      // A register destination takes 2 periods longer when the condition is true.
      if (t) c.idle(2);
      c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, Size::byte, v);
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::byte);
    // The value is dropped, but the read before the write is part of the instruction's bus
    // activity and may fault.
    c.read_ea(ea, Size::byte);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.write_ea(ea, Size::byte, v);
  }

  // ---- decimal --------------------------------------------------------------

  static uint32_t bcd_add(Cpu& c, uint32_t s, uint32_t d) {
    uint32_t x = c.flag(sr::X) ? 1 : 0;
    // A plain binary sum, corrected afterwards digit by digit. For 0x27 + 0x35 it is 0x5c.
    uint32_t ss = s + d + x;
    // Binary carries out of bits 3 and 7, one marker for each digit.
    uint32_t bc = ((s & d) | (~ss & s) | (~ss & d)) & 0x88;
    // Digits above 9 that produced no binary carry: adding 0x66 makes them carry into bit 4 or 8,
    // and the shift lines these up with the markers in bc. For 0x5c this gives 0x08.
    uint32_t dc = (((ss + 0x66) ^ ss) & 0x110) >> 1;
    // Turns each marker into a 6 in its digit: 0x08 - 0x02 = 0x06 and 0x80 - 0x20 = 0x60. The
    // example ends as 0x5c + 0x06 = 0x62.
    uint32_t corf = (bc | dc) - ((bc | dc) >> 2);
    uint32_t rr = ss + corf;
    // A decimal carry is either a binary carry from bit 7 or bit 7 falling from 1 to 0 in the
    // correction. 0x99 + 0x01 sums to 0x9a, is corrected to 0x100, and so returns 0 with carry.
    bool carry = (bc | (ss & ~rr)) & 0x80;
    c.set_flag(sr::C, carry);
    c.set_flag(sr::X, carry);
    // V reports that the correction turned bit 7 from 0 to 1.
    c.set_flag(sr::V, (~ss & rr) & 0x80);
    c.set_flag(sr::N, rr & 0x80);
    // Z is cleared by a nonzero result and otherwise kept, so it can cover a string of digits.
    if (rr & 0xff) c.set_flag(sr::Z, false);
    return rr & 0xff;
  }

  // Computes d - s - X in decimal. Only digits that borrowed need correcting: 0x42 - 0x17 is 0x2b
  // in binary with a borrow from the low digit, and taking off 6 gives 0x25.
  static uint32_t bcd_sub(Cpu& c, uint32_t s, uint32_t d) {
    uint32_t x = c.flag(sr::X) ? 1 : 0;
    uint32_t dd = d - s - x;
    uint32_t bc = ((~d & s) | (dd & ~d) | (dd & s)) & 0x88;
    uint32_t corf = bc - (bc >> 2);
    uint32_t rr = dd - corf;
    // The borrow out is a binary borrow at bit 7, or bit 7 rising from 0 to 1 in the correction.
    bool carry = (bc | (~dd & rr)) & 0x80;
    c.set_flag(sr::C, carry);
    c.set_flag(sr::X, carry);
    c.set_flag(sr::V, (dd & ~rr) & 0x80);
    c.set_flag(sr::N, rr & 0x80);
    if (rr & 0xff) c.set_flag(sr::Z, false);
    return rr & 0xff;
  }

  // ABCD and SBCD have the same two forms as ADDX, chosen by bit 3, but are byte-sized.
  template <bool Add>
  static void bcd(Cpu& c, uint16_t op) {
    if (!(op & 8)) {
      c.prefetch();
      if (c.faulted()) return;
      c.idle(2);
      uint32_t s = c.d(ea_reg(op)) & 0xff, d = c.d(reg9(op)) & 0xff;
      uint32_t r = Add ? bcd_add(c, s, d) : bcd_sub(c, s, d);
      c.write_ea(Ea{0, uint8_t(reg9(op)), 0, false}, Size::byte, r);
      return;
    }
    uint32_t s, d;
    Ea dst{};
    if (!memory_pair(c, op, Size::byte, s, d, dst)) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t r = Add ? bcd_add(c, s, d) : bcd_sub(c, s, d);
    c.write_ea(dst, Size::byte, r);
  }

  // Subtracts the operand and X from 0, in decimal. With X clear, 0x01 becomes 0x99 and sets C and
  // X, the borrow for the next higher byte.
  static void nbcd(Cpu& c, uint16_t op) {
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      c.idle(2);
      uint32_t r = bcd_sub(c, c.d(ea_reg(op)) & 0xff, 0);
      c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, Size::byte, r);
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::byte);
    uint32_t v = c.read_ea(ea, Size::byte);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.write_ea(ea, Size::byte, bcd_sub(c, v, 0));
  }

  // ---- multiply and divide --------------------------------------------------

  template <bool Signed>
  static void mul(Cpu& c, uint16_t op) {
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    uint32_t s = c.read_ea(ea, Size::word);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    // A reference to the whole register: its low word is the multiplicand, and the 32-bit product
    // later replaces all of it.
    uint32_t& dn = c.d(reg9(op));
    uint32_t r;
    int n = 0;
    if (Signed) {
      r = uint32_t(int32_t(int16_t(s)) * int32_t(int16_t(dn)));
      // Booth recoding: a step for each change between neighbouring bits.
      n = std::popcount(((s << 1) ^ s) & 0xffff);
    } else {
      // Widening to uint32_t leaves room for the largest product, 0xffff * 0xffff = 0xfffe0001.
      r = (s & 0xffff) * (dn & 0xffff);
      n = std::popcount(s & 0xffff);
    }
    // Time depends on the source operand alone. A source of 0xffff idles 66 periods for MULU but
    // 36 for MULS.
    c.idle(34 + 2 * n);
    dn = r;
    c.set_logic_flags(r, Size::lng);
  }

  // Finds the DIVU time by replaying the shift-and-subtract division. When the high word of the
  // dividend reaches the divisor the quotient cannot fit in 16 bits, and the instruction stops
  // after 10 periods.
  static int divu_periods(uint32_t dividend, uint16_t divisor) {
    if ((dividend >> 16) >= divisor) return 10;
    int mcycles = 38;
    uint32_t hdivisor = uint32_t(divisor) << 16;
    for (int i = 0; i < 15; ++i) {
      uint32_t t = dividend;
      dividend <<= 1;
      // If the bit shifted out is 1, the subtraction is certain to succeed and adds no time.
      // Otherwise the step costs 2 units, or 1 if the trial subtraction succeeds. Dividing 0 by 1
      // fails in all 15 steps: (38 + 30) * 2 = 136 periods.
      if (t & 0x80000000u) {
        dividend -= hdivisor;
      } else {
        mcycles += 2;
        if (dividend >= hdivisor) {
          dividend -= hdivisor;
          --mcycles;
        }
      }
    }
    return mcycles * 2;
  }

  // DIVS time depends on the signs and on the zero bits of the absolute quotient. Negating as
  // unsigned lets 0x80000000 keep its magnitude.
  static int divs_periods(int32_t dividend, int16_t divisor) {
    int mcycles = 6;
    if (dividend < 0) ++mcycles;
    uint32_t adividend = dividend < 0 ? 0u - uint32_t(dividend) : uint32_t(dividend);
    uint32_t adivisor = divisor < 0 ? uint32_t(-int32_t(divisor)) : uint32_t(divisor);
    // Overflow seen in the magnitudes ends early, after 16 periods, or 18 for a negative dividend.
    if ((adividend >> 16) >= adivisor) return (mcycles + 2) * 2;
    uint32_t aquot = adividend / adivisor;
    mcycles += 55;
    if (divisor >= 0) {
      if (dividend >= 0) --mcycles;
      else ++mcycles;
    }
    // Charges one unit for each 0 among quotient bits 15 to 1; bit 0 does not count. For 100 / 7
    // the quotient 14 has 12 such zeros: (60 + 12) * 2 = 144 periods.
    for (int i = 0; i < 15; ++i) {
      if (!(aquot & 0x8000)) ++mcycles;
      aquot <<= 1;
    }
    return mcycles * 2;
  }

  template <bool Signed>
  static void div(Cpu& c, uint16_t op) {
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    uint16_t s = uint16_t(c.read_ea(ea, Size::word));
    if (c.faulted()) return;
    uint32_t& dn = c.d(reg9(op));
    // Handled before the prefetch and before any host division. Dn keeps its value, while the
    // flags are still defined: fixed for DIVS, taken from the dividend's high word for DIVU.
    if (s == 0) {
      c.set_flag(sr::C, false);
      c.set_flag(sr::V, false);
      if (Signed) {
        c.set_flag(sr::N, false);
        c.set_flag(sr::Z, true);
      } else {
        c.set_flag(sr::N, dn & 0x80000000u);
        c.set_flag(sr::Z, !(dn & 0xffff0000u));
      }
      c.idle(4);
      c.exception(vector::divide_by_zero, c.pc_ - 2);
      return;
    }
    // Must be worked out while dn still holds the dividend.
    int periods = Signed ? divs_periods(int32_t(dn), int16_t(s)) : divu_periods(dn, s);
    c.prefetch();
    if (c.faulted()) return;
    // The period count covers the whole division including the prefetch just made, so 4 are taken
    // off.
    c.idle(periods - 4);
    c.set_flag(sr::C, false);
    if (Signed) {
      // 64-bit operands keep 0x80000000 / -1 from overflowing on the host; the quotient 2147483648
      // is then rejected by the range test.
      int64_t q = int64_t(int32_t(dn)) / int16_t(s);
      int64_t rem = int64_t(int32_t(dn)) % int16_t(s);
      // Catches what the early test on magnitudes lets through, such as 32768 / 1, which takes the
      // full time first. On overflow Dn stays unchanged.
      if (q > 32767 || q < -32768) {
        c.set_flag(sr::V, true);
        c.set_flag(sr::N, true);
        c.set_flag(sr::Z, false);
        return;
      }
      // Remainder in the high word, quotient in the low. The remainder has the dividend's sign: -7
      // / 2 gives -3 and -1, stored as 0xfffffffd.
      dn = (uint32_t(rem) & 0xffff) << 16 | (uint32_t(q) & 0xffff);
    } else {
      uint32_t q = dn / s, rem = dn % s;
      if (q > 0xffff) {
        c.set_flag(sr::V, true);
        c.set_flag(sr::N, true);
        c.set_flag(sr::Z, false);
        return;
      }
      dn = rem << 16 | q;
    }
    c.set_flag(sr::V, false);
    // N and Z describe the 16-bit quotient; the remainder above it is ignored.
    c.set_nz(dn, Size::word);
  }

  static void chk(Cpu& c, uint16_t op) {
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    int16_t bound = int16_t(c.read_ea(ea, Size::word));
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    int16_t v = int16_t(c.d(reg9(op)));
    c.set_flag(sr::Z, v == 0);
    c.set_flag(sr::V, false);
    c.set_flag(sr::C, false);
    // Both values are signed words, and a Dn equal to the bound passes. With bound 5 and Dn -1,
    // the difference 6 is not negative, so the extra 2 periods below apply.
    if (v < 0 || v > bound) {
      c.set_flag(sr::N, v < 0);
      // The bound is compared first, by the sign of bound - Dn alone; a
      // negative Dn found after that costs two periods more.
      if (v < 0 && int16_t(uint16_t(bound) - uint16_t(v)) >= 0) c.idle(2);
      // pc_ - 4 rather than the pc_ - 2 used for a zero divisor, because here the prefetch has
      // already moved pc_ on by one word.
      c.exception(vector::chk, c.pc_ - 4);
      return;
    }
    c.idle(6);
    c.set_flag(sr::N, false);
  }

};

namespace {

using namespace mode_sets;
using A = OpsBase::Alu;
using U = OpsBase::Unary;

// Some patterns overlap, and the narrower one stands first: 0x4ac0 fits the masks of both TAS and
// TST, and 0xd0c0 those of ADDA and ADD. Keep that order when adding rows. Rows with none as
// source modes, such as SUBX and CMPM, already fix the mode bits through their mask.
const Pattern rows[] = {
    {0xff00, 0x0000, m_da, none, {"ORI", Form::imm_ea, &Arithmetic::alu_immediate<A::or_>}},
    {0xff00, 0x0200, m_da, none, {"ANDI", Form::imm_ea, &Arithmetic::alu_immediate<A::and_>}},
    {0xff00, 0x0400, m_da, none, {"SUBI", Form::imm_ea, &Arithmetic::alu_immediate<A::sub>}},
    {0xff00, 0x0600, m_da, none, {"ADDI", Form::imm_ea, &Arithmetic::alu_immediate<A::add>}},
    {0xff00, 0x0a00, m_da, none, {"EORI", Form::imm_ea, &Arithmetic::alu_immediate<A::eor>}},
    {0xff00, 0x0c00, m_da, none, {"CMPI", Form::imm_ea, &Arithmetic::alu_immediate<A::cmp>}},
    {0xff00, 0x4000, m_da, none, {"NEGX", Form::size_ea, &Arithmetic::unary_op<U::negx>}},
    {0xff00, 0x4200, m_da, none, {"CLR", Form::size_ea, &Arithmetic::unary_op<U::clr>}},
    {0xff00, 0x4400, m_da, none, {"NEG", Form::size_ea, &Arithmetic::unary_op<U::neg>}},
    {0xff00, 0x4600, m_da, none, {"NOT", Form::size_ea, &Arithmetic::unary_op<U::not_>}},
    {0xffc0, 0x4800, m_da, none, {"NBCD", Form::ea, &Arithmetic::nbcd}},
    {0xffc0, 0x4ac0, m_da, none, {"TAS", Form::ea, &Arithmetic::tas}},
    {0xff00, 0x4a00, m_da, none, {"TST", Form::size_ea, &Arithmetic::tst}},
    {0xf1c0, 0x4180, m_data, none, {"CHK", Form::ea_word_dn, &Arithmetic::chk}},
    {0xf0c0, 0x50c0, m_da, none, {"S", Form::scc, &Arithmetic::scc}},
    {0xf100, 0x5000, m_alt, none, {"ADDQ", Form::quick_ea, &Arithmetic::quick<A::add>}},
    {0xf100, 0x5100, m_alt, none, {"SUBQ", Form::quick_ea, &Arithmetic::quick<A::sub>}},
    {0xf1c0, 0x80c0, m_data, none, {"DIVU", Form::ea_word_dn, &Arithmetic::div<false>}},
    {0xf1c0, 0x81c0, m_data, none, {"DIVS", Form::ea_word_dn, &Arithmetic::div<true>}},
    {0xf1f0, 0x8100, none, none, {"SBCD", Form::bcd_reg, &Arithmetic::bcd<false>}},
    {0xf100, 0x8000, m_data, none, {"OR", Form::ea_dn, &Arithmetic::alu_to_dn<A::or_>}},
    {0xf100, 0x8100, m_ma, none, {"OR", Form::dn_ea, &Arithmetic::alu_to_ea<A::or_>}},
    {0xf0c0, 0x90c0, m_all, none, {"SUBA", Form::ea_an, &Arithmetic::alu_address<A::sub>}},
    {0xf130, 0x9100, none, none, {"SUBX", Form::x_reg, &Arithmetic::extended<A::sub>}},
    {0xf100, 0x9000, m_all, none, {"SUB", Form::ea_dn, &Arithmetic::alu_to_dn<A::sub>}},
    {0xf100, 0x9100, m_ma, none, {"SUB", Form::dn_ea, &Arithmetic::alu_to_ea<A::sub>}},
    {0xf0c0, 0xb0c0, m_all, none, {"CMPA", Form::ea_an, &Arithmetic::alu_address<A::cmp>}},
    {0xf138, 0xb108, none, none, {"CMPM", Form::cmpm, &Arithmetic::cmpm}},
    {0xf100, 0xb000, m_all, none, {"CMP", Form::ea_dn, &Arithmetic::alu_to_dn<A::cmp>}},
    {0xf100, 0xb100, m_da, none, {"EOR", Form::dn_ea, &Arithmetic::alu_to_ea<A::eor>}},
    {0xf1c0, 0xc0c0, m_data, none, {"MULU", Form::ea_word_dn, &Arithmetic::mul<false>}},
    {0xf1c0, 0xc1c0, m_data, none, {"MULS", Form::ea_word_dn, &Arithmetic::mul<true>}},
    {0xf1f0, 0xc100, none, none, {"ABCD", Form::bcd_reg, &Arithmetic::bcd<true>}},
    {0xf100, 0xc000, m_data, none, {"AND", Form::ea_dn, &Arithmetic::alu_to_dn<A::and_>}},
    {0xf100, 0xc100, m_ma, none, {"AND", Form::dn_ea, &Arithmetic::alu_to_ea<A::and_>}},
    {0xf0c0, 0xd0c0, m_all, none, {"ADDA", Form::ea_an, &Arithmetic::alu_address<A::add>}},
    {0xf130, 0xd100, none, none, {"ADDX", Form::x_reg, &Arithmetic::extended<A::add>}},
    {0xf100, 0xd000, m_all, none, {"ADD", Form::ea_dn, &Arithmetic::alu_to_dn<A::add>}},
    {0xf100, 0xd100, m_ma, none, {"ADD", Form::dn_ea, &Arithmetic::alu_to_ea<A::add>}},
};

}  // namespace

// The array has static storage, so the returned pointer stays valid.
RowTable arithmetic_rows() { return {rows, sizeof rows / sizeof rows[0]}; }

}  // namespace m68k
