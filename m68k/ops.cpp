// The instructions: each handler runs one instruction's bus cycles in the
// processor's order (operand reads, the prefetch, writes) and adds the
// internal periods between them.

#include "m68k/cpu.h"
#include "m68k/ops.h"

namespace m68k {

// The usual path of a handler is to decode the operand address, read it, prefetch, compute and
// write back. Bus accesses are followed by a test of faulted() and a return, so that later
// register and flag changes do not happen after a fault. On entry pc_ is four bytes past the
// opcode's address and irc_ holds the word at pc_ - 2. Fetching an extension word or prefetching
// moves pc_ on by two, so exception and return addresses depend on how many fetches came before.
// Idle periods and bus accesses must keep their order for the timing to hold.
struct Ops {
  using Size = Cpu::Size;
  using Ea = Cpu::Ea;

  // Field 11 also yields long, but the decoder does not send such opcodes to handlers that take
  // their size from here.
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
  // True for Dn, An and immediates. Long arithmetic takes two more idle periods with these sources
  // than with memory.
  static bool register_source(const Ea& ea) { return ea.mode < 2 || (ea.mode == 7 && ea.reg == 4); }

  // ---- flag arithmetic ----------------------------------------------------

  static uint32_t add(Cpu& c, uint32_t s, uint32_t d, uint32_t x, Size sz, bool sticky_z) {
    uint32_t m = mask(sz), h = msb(sz);
    s &= m;
    d &= m;
    uint32_t r = (d + s + x) & m;
    // Bytes 0x7f + 0x01 give 0x80: no carry, but both operands differ from the result in the top
    // bit, so V is set. 0xff + 0x01 gives 0 with carry and no overflow.
    bool carry = ((s & d) | (~r & (s | d))) & h;
    bool overflow = ((s ^ r) & (d ^ r)) & h;
    c.set_flag(sr::C, carry);
    c.set_flag(sr::X, carry);
    c.set_flag(sr::V, overflow);
    c.set_flag(sr::N, r & h);
    if (sticky_z) {
      if (r) c.set_flag(sr::Z, false);
    } else {
      c.set_flag(sr::Z, r == 0);
    }
    return r;
  }

  // Computes d - s - x, so the source is what is taken away. `set_x` is false for the compares,
  // which must leave X alone; sticky_z works as in add().
  static uint32_t sub(Cpu& c, uint32_t s, uint32_t d, uint32_t x, Size sz, bool sticky_z,
                      bool set_x = true) {
    uint32_t m = mask(sz), h = msb(sz);
    s &= m;
    d &= m;
    uint32_t r = (d - s - x) & m;
    // Bytes 0x00 - 0x01 give 0xff with a borrow and no overflow. 0x80 - 0x01 gives 0x7f: no
    // borrow, but the operands' signs differ and the result's sign is not that of d, so V is set.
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

  // Add, sub and cmp set their flags in add() and sub() and return from the switch; the logic
  // operations fall out of it to share set_logic_flags(). For cmp the returned difference must not
  // be written back, which is left to the callers.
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

  // ---- arithmetic and logic -------------------------------------------------

  // ADD, SUB, AND, OR, CMP <ea>,Dn
  template <Alu A>
  static void alu_to_dn(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    uint32_t s = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    // ADD.l D0,D1 idles 4 periods, ADD.l (A0),D1 and CMP.l idle 2. Byte and word forms have no
    // idle time here.
    if (sz == Size::lng) c.idle(A == Alu::cmp || !register_source(ea) ? 2 : 4);
    uint32_t r = alu<A>(c, s, c.d(reg9(op)), sz);
    if (A != Alu::cmp) c.write_ea(Ea{0, uint8_t(reg9(op)), 0, false}, sz, r);
  }

  // ADD, SUB, AND, OR, EOR Dn,<ea>
  template <Alu A>
  static void alu_to_ea(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    if (ea_mode(op) == 0) {  // EOR Dn,Dn
      c.prefetch();
      if (c.faulted()) return;
      if (sz == Size::lng) c.idle(4);
      uint32_t r = alu<A>(c, c.d(reg9(op)), c.d(ea_reg(op)), sz);
      c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, sz, r);
      return;
    }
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
    Size sz = (op & 0x100) ? Size::lng : Size::word;
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    uint32_t s = sign_extend(c.read_ea(ea, sz), sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    // Taken after the operand was decoded, so that with ADDA.l (A0)+,A0 the sum starts from the
    // incremented A0.
    uint32_t& an = c.a(reg9(op));
    if (A == Alu::cmp) {
      c.idle(2);
      sub(c, s, an, 0, Size::lng, false, false);
    } else {
      c.idle(sz == Size::word || register_source(ea) ? 4 : 2);
      an = A == Alu::add ? an + s : an - s;
    }
  }

  // ORI, ANDI, SUBI, ADDI, EORI, CMPI #imm,<ea>
  template <Alu A>
  static void alu_immediate(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    uint32_t s = sz == Size::lng ? c.fetch_extension_long() : c.fetch_extension() & mask(sz);
    if (c.faulted()) return;
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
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
    // The 3-bit field cannot usefully hold 0, so 0 stands for 8.
    uint32_t q = reg9(op) ? reg9(op) : 8;
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    // An address register is changed as a whole 32-bit value, whatever the size field says, and
    // the flags stay as they are.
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
    uint32_t x = c.flag(sr::X) ? 1 : 0;
    if (!(op & 8)) {
      c.prefetch();
      if (c.faulted()) return;
      if (sz == Size::lng) c.idle(4);
      uint32_t s = c.d(ea_reg(op)), d = c.d(reg9(op));
      uint32_t r = A == Alu::add ? add(c, s, d, x, sz, true) : sub(c, s, d, x, sz, true);
      c.write_ea(Ea{0, uint8_t(reg9(op)), 0, false}, sz, r);
      return;
    }
    uint32_t s, d;
    Ea dst{};
    // A false return means that a read faulted, and then `s`, `d` and `dst` are not to be used.
    if (!memory_pair(c, op, sz, s, d, dst)) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t r = A == Alu::add ? add(c, s, d, x, sz, true) : sub(c, s, d, x, sz, true);
    c.descending_long_ = true;
    c.write_ea(dst, sz, r);
  }

  // -(Ay),-(Ax) operand pair of ADDX, SUBX, ABCD, SBCD.
  // A long operand's decrement is made after it is read: a fault leaves the
  // register as it was.
  static bool memory_pair(Cpu& c, uint16_t op, Size sz, uint32_t& s, uint32_t& d, Ea& dst) {
    Ea src = c.decode_ea(4, ea_reg(op), sz);
    // Sets the pc that a fault on the operand reads will report. It belongs before the first read.
    c.set_fault_pc(c.pc_);
    // Address registers have numbers 8 to 15 in the undo record. The amount is the change that a
    // fault takes back, so -4 undoes a decrement by 4.
    if (sz == Size::lng) c.undo_register_ = int(8 + ea_reg(op)), c.undo_amount_ = -4;
    c.descending_long_ = true;
    s = c.read_ea(src, sz);
    if (c.faulted()) return false;
    // A7 moves by 2 even for a byte, which keeps the stack pointer even. The Size values are byte
    // counts, so other steps come straight from the size.
    unsigned step = (reg9(op) == 7 && sz == Size::byte) ? 2 : unsigned(sz);
    c.a(reg9(op)) -= step;
    // The undo now concerns the second register. undo_amount_ still holds -4 from the first
    // operand, and for bytes and words -1 switches the undo off.
    c.undo_register_ = sz == Size::lng ? int(8 + reg9(op)) : -1;
    // Mode 2 with the address already lowered: the read here and the caller's later write use it
    // without a second decrement.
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
    Ea dst = c.decode_ea(3, reg9(op), sz);
    uint32_t d = c.read_ea(dst, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    sub(c, s, d, 0, sz, false, false);
  }

  // NEG, NEGX, NOT, CLR
  enum class Unary { neg, negx, not_, clr };
  template <Unary U>
  static uint32_t unary(Cpu& c, uint32_t d, Size sz) {
    switch (U) {
      case Unary::neg: return sub(c, d, 0, 0, sz, false);
      case Unary::negx: return sub(c, d, 0, c.flag(sr::X) ? 1 : 0, sz, true);
      case Unary::not_: d = ~d & mask(sz); c.set_logic_flags(d, sz); return d;
      default: c.set_logic_flags(0, sz); return 0;
    }
  }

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
    uint32_t d = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t r = unary<U>(c, d, sz);
    c.write_ea(ea, sz, r);
  }

  // The operand is read but nothing is written back; the flags change once the prefetch has
  // succeeded.
  static void tst(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), sz);
    uint32_t v = c.read_ea(ea, sz);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.set_logic_flags(v, sz);
  }

  // The flags show the byte as it was before bit 7 is set. In memory the write follows the read
  // directly, with two idle periods and no prefetch between them; the prefetch comes last, unlike
  // in the other read-modify-write handlers.
  static void tas(Cpu& c, uint16_t op) {
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      uint32_t v = c.d(ea_reg(op)) & 0xff;
      c.set_logic_flags(v, Size::byte);
      c.d(ea_reg(op)) |= 0x80;
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::byte);
    uint32_t v = c.read_ea(ea, Size::byte);
    if (c.faulted()) return;
    c.set_logic_flags(v, Size::byte);
    c.idle(2);
    c.write_ea(ea, Size::byte, v | 0x80);
    if (c.faulted()) return;
    c.prefetch();
  }

  // Writes 0xff or 0 as a byte, so the upper 24 bits of a data register are kept. In a register a
  // true condition costs two periods more. In memory the old byte is read and dropped, since the
  // read is part of the bus sequence.
  static void scc(Cpu& c, uint16_t op) {
    bool t = c.condition(op >> 8);
    uint32_t v = t ? 0xff : 0;
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      if (t) c.idle(2);
      c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, Size::byte, v);
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::byte);
    c.read_ea(ea, Size::byte);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.write_ea(ea, Size::byte, v);
  }

  // ---- decimal --------------------------------------------------------------

  static uint32_t bcd_add(Cpu& c, uint32_t s, uint32_t d) {
    uint32_t x = c.flag(sr::X) ? 1 : 0;
    uint32_t ss = s + d + x;
    uint32_t bc = ((s & d) | (~ss & s) | (~ss & d)) & 0x88;
    uint32_t dc = (((ss + 0x66) ^ ss) & 0x110) >> 1;
    // Turns a mark into a correction: 0x08 - 0x02 = 0x06 and 0x80 - 0x20 = 0x60. 0x99 + 0x01 gives
    // 0x9a, both digits are marked through `dc`, and 0x9a + 0x66 = 0x100 leaves 0x00 with C and X
    // set.
    uint32_t corf = (bc | dc) - ((bc | dc) >> 2);
    uint32_t rr = ss + corf;
    bool carry = (bc | (ss & ~rr)) & 0x80;
    c.set_flag(sr::C, carry);
    c.set_flag(sr::X, carry);
    c.set_flag(sr::V, (~ss & rr) & 0x80);
    c.set_flag(sr::N, rr & 0x80);
    // Z is cleared by a nonzero result and otherwise kept, as in ADDX.
    if (rr & 0xff) c.set_flag(sr::Z, false);
    return rr & 0xff;
  }

  // Subtracts in binary, then takes 6 off each digit that borrowed. 0x42 - 0x15 gives 0x2d with a
  // borrow in the low digit, so the result is 0x2d - 0x06 = 0x27. No test for digits above 9 is
  // needed as in bcd_add(): the borrow marks alone decide.
  static uint32_t bcd_sub(Cpu& c, uint32_t s, uint32_t d) {
    uint32_t x = c.flag(sr::X) ? 1 : 0;
    uint32_t dd = d - s - x;
    uint32_t bc = ((~d & s) | (dd & ~d) | (dd & s)) & 0x88;
    uint32_t corf = bc - (bc >> 2);
    uint32_t rr = dd - corf;
    bool carry = (bc | (~dd & rr)) & 0x80;
    c.set_flag(sr::C, carry);
    c.set_flag(sr::X, carry);
    c.set_flag(sr::V, (dd & ~rr) & 0x80);
    c.set_flag(sr::N, rr & 0x80);
    if (rr & 0xff) c.set_flag(sr::Z, false);
    return rr & 0xff;
  }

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

  // Computes 0 - operand - X in decimal: with X clear, 0x01 becomes 0x99 and sets C and X, so that
  // a longer number can be negated byte by byte.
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

  // ---- moves ----------------------------------------------------------------

  template <Size S>
  static void move(Cpu& c, uint16_t op) {
    Ea src = c.decode_ea(ea_mode(op), ea_reg(op), S);
    uint32_t v = c.read_ea(src, S);
    if (c.faulted()) return;
    unsigned mode = (op >> 6) & 7, reg = reg9(op);
    if (mode == 1) {  // MOVEA
      c.prefetch();
      if (c.faulted()) return;
      // MOVEA fills the whole register, so a word is sign-extended: 0x8000 becomes 0xffff8000. The
      // flags are not touched.
      c.a(reg) = sign_extend(v, S);
      return;
    }
    if (mode == 0) {
      c.prefetch();
      if (c.faulted()) return;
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
      // Kept so that the new opcode can be put back once the write has succeeded. If this were
      // left out, a long move would leave its own opcode in ird_.
      uint16_t next = c.ird_;
      // A long's first word is written before the decoder takes the next
      // opcode: a fault on it shows this one.
      if (S == Size::lng) c.ird_ = opcode;
      c.a(reg) = address;
      if (S == Size::lng) c.undo_register_ = int(8 + reg), c.undo_amount_ = -4;
      // The prefetch has moved pc_ on by two, which is taken back here for the address that a
      // fault reports.
      c.set_fault_pc(c.pc_ - 2);
      // The flags are set before the write because a fault saves them in this state. For a long
      // they may differ from the final ones, which is why they are set again after the write.
      if (S == Size::lng) move_long_fault_flags(c, src, mode, v);
      else c.set_logic_flags(v, S);
      c.descending_long_ = true;
      c.write(address, S, v);
      if (c.faulted()) return;
      c.ird_ = next;
      c.set_logic_flags(v, S);
      return;
    }
    Ea dst = c.decode_ea(mode, reg, S);
    if (c.faulted()) return;
    c.set_fault_pc(mode < 5 ? c.pc_ : c.pc_ - 2);
    // The destination's increment comes after the write.
    c.undo_register_ = mode == 3 ? int(8 + reg) : -1;
    c.undo_amount_ = (reg == 7 && S == Size::byte) ? 2 : int(S);
    if (S == Size::lng) move_long_fault_flags(c, src, mode, v);
    else c.set_logic_flags(v, S);
    c.write_ea(dst, S, v);
    if (c.faulted()) return;
    // The write is done, so the undo is switched off before the prefetch: a fault there must not
    // take the increment back.
    c.undo_register_ = -1;
    c.set_logic_flags(v, S);
    c.prefetch();
  }

  // The flags a long MOVE has set when its first write faults: a memory
  // source has passed its low word through the ALU, and a destination that
  // needs an address calculation has tested the high word since.
  static void move_long_fault_flags(Cpu& c, const Ea& src, unsigned dest_mode, uint32_t v) {
    // Moving 0x00018000 from memory first sets N from the low word 0x8000. With a destination mode
    // of 5 or above the high word 0x0001 then clears N again. With a register or immediate source
    // and a simpler destination mode the old flags stay.
    if (src.memory()) c.set_logic_flags(v & 0xffff, Size::word);
    if (dest_mode >= 5) c.set_nz(v >> 16, Size::word);
  }

  // The 8-bit value is sign-extended to fill all 32 bits: 0xff loads 0xffffffff and sets N.
  static void moveq(Cpu& c, uint16_t op) {
    c.prefetch();
    if (c.faulted()) return;
    uint32_t v = uint32_t(int8_t(op & 0xff));
    c.d(reg9(op)) = v;
    c.set_logic_flags(v, Size::lng);
  }

  static void exg(Cpu& c, uint16_t op) {
    c.prefetch();
    if (c.faulted()) return;
    c.idle(2);
    unsigned x = reg9(op), y = ea_reg(op);
    // 0x08 is a pair of data registers and 0x09 a pair of address registers; in the third form
    // bits 11-9 name a data register and bits 2-0 an address register. The flags stay as they are.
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
    r = r << 16 | r >> 16;
    // The flags describe all 32 bits after the swap, so N comes from the old bit 15.
    c.set_logic_flags(r, Size::lng);
  }

  static void ext(Cpu& c, uint16_t op) {
    c.prefetch();
    if (c.faulted()) return;
    uint32_t& r = c.d(ea_reg(op));
    // Bit 6 chooses word to long; otherwise a byte is extended to a word, the upper half of the
    // register is kept and the flags cover the word alone.
    if (op & 0x40) {
      r = uint32_t(int16_t(r));
      c.set_logic_flags(r, Size::lng);
    } else {
      r = (r & 0xffff0000) | (uint32_t(int8_t(r)) & 0xffff);
      c.set_logic_flags(r, Size::word);
    }
  }

  // Transfers the register through every second byte address, high byte first. A long 0x12345678
  // goes out as 0x12, 0x34, 0x56, 0x78 at address, +2, +4 and +6. The flags are not changed.
  static void movep(Cpu& c, uint16_t op) {
    uint32_t address = c.a(ea_reg(op)) + uint32_t(int16_t(c.fetch_extension()));
    if (c.faulted()) return;
    int bytes = (op & 0x40) ? 4 : 2;
    uint32_t& dn = c.d(reg9(op));
    if (op & 0x80) {  // register to memory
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
      // The loaded value is collected in `v` and stored after this test, so a fault does not leave
      // a half-filled register. The word form keeps the upper half of Dn.
      if (c.faulted()) return;
      if (bytes == 2) dn = (dn & 0xffff0000) | v;
      else dn = v;
    }
    if (c.faulted()) return;
    c.prefetch();
  }

  // The list word comes first, then the extension words of the address. r_ holds D0-D7 at 0-7 and
  // A0-A7 at 8-15, so one index runs over the whole list. An empty list moves no register, but a
  // load still does its extra read.
  static void movem(Cpu& c, uint16_t op) {
    Size sz = (op & 0x40) ? Size::lng : Size::word;
    unsigned step = unsigned(sz);
    uint16_t list = c.fetch_extension();
    if (c.faulted()) return;
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    bool to_registers = op & 0x400;
    c.set_fault_pc(c.pc_);
    if (!to_registers && mode == 4) {
      // Works on a copy of the address register. If that register is in the list, the value stored
      // is the one from before the instruction, and a fault on the way leaves it unchanged.
      uint32_t address = c.a(reg);
      c.descending_long_ = true;
      for (int i = 15; i >= 0; --i) {
        // The list is mirrored for predecrement: bit 0 is A7 (i = 15) and bit 15 is D0 (i = 0).
        // Going down from A7 puts D0 at the lowest address, the same layout that the upward loops
        // use.
        if (!(list & (1u << (15 - i)))) continue;
        address -= step;
        c.write(address, sz, c.r_[i]);
        if (c.faulted()) return;
      }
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
        // Modes 7/2 and 7/3 are PC-relative, and their operands count as program accesses, not
        // data.
        c.program_space_ = mode == 7 && reg >= 2;
        uint32_t v = c.read(address, sz);
        if (c.faulted()) return;
        // A word load fills the whole register with its sign extension, for data registers as well
        // as address registers. Registers loaded before a fault keep their new values.
        c.r_[i] = sign_extend(v, sz);
        address += step;
      }
      // The processor reads one word past the last register.
      c.program_space_ = mode == 7 && reg >= 2;
      c.read(address, Size::word);
      c.program_space_ = false;
      if (c.faulted()) return;
      // Comes after the loads, so if the base register is itself in the list, the final address
      // replaces the value loaded into it. The address does not include the extra word read above.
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

  // Computes the address without reading the operand there. The indexed modes idle 4 periods, and
  // the flags are not changed.
  static void lea(Cpu& c, uint16_t op) {
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    uint32_t address = c.control_address(mode, reg, true);
    if (c.faulted()) return;
    if (mode == 6 || (mode == 7 && reg == 3)) c.idle(4);
    c.prefetch();
    if (c.faulted()) return;
    c.a(reg9(op)) = address;
  }

  static void pea(Cpu& c, uint16_t op) {
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    // The address is worked out before the push moves the stack pointer, so PEA (A7) pushes the
    // old value of A7.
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

  // There is no privilege test: user programs may read SR through this. The memory form reads the
  // operand first and drops it, as CLR does.
  static void move_from_sr(Cpu& c, uint16_t op) {
    if (ea_mode(op) == 0) {
      c.prefetch();
      if (c.faulted()) return;
      c.idle(2);
      c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, Size::word, c.sr_);
      return;
    }
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    c.read_ea(ea, Size::word);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.write_ea(ea, Size::word, c.sr_);
  }

  template <bool WholeSr>
  static void move_to_sr(Cpu& c, uint16_t op) {
    // Tested before the operand is decoded, so a refused instruction makes no operand access and
    // no register steps.
    if (WholeSr && !c.supervisor()) return c.privilege_violation();
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    uint32_t v = c.read_ea(ea, Size::word);
    if (c.faulted()) return;
    c.idle(4);
    // The queue is filled again after a change of the status register.
    c.irc_ = c.read_program(c.pc_ - 2);
    if (c.faulted()) return;
    if (WholeSr) c.set_sr(uint16_t(v));
    else c.set_ccr(uint16_t(v));
    // Comes after the new status is in place, so this fetch is made under it, while the read of
    // irc_ above was made under the old one.
    c.prefetch();
  }

  static void move_usp(Cpu& c, uint16_t op) {
    if (!c.supervisor()) return c.privilege_violation();
    c.prefetch();
    if (c.faulted()) return;
    // The handler runs in supervisor mode alone, where r_[15] is the supervisor stack pointer and
    // other_sp_ therefore the user one. Bit 3 set means USP to An.
    if (op & 8) c.a(ea_reg(op)) = c.other_sp_;
    else c.other_sp_ = c.a(ea_reg(op));
  }

  // ANDI, ORI, EORI to CCR and SR
  template <Alu A, bool WholeSr>
  static void logic_sr(Cpu& c, uint16_t) {
    if (WholeSr && !c.supervisor()) return c.privilege_violation();
    uint16_t v = c.fetch_extension();
    if (c.faulted()) return;
    // The CCR form works on the low byte alone, and set_ccr() receives a value with a zero high
    // byte. The SR form can clear the supervisor bit, so set_sr() must come before the final
    // prefetch.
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

  // ---- shifts and rotates ---------------------------------------------------

  enum class Shift { as, ls, rox, ro };

  template <Shift K>
  static uint32_t shift(Cpu& c, uint32_t v, unsigned count, bool left, Size sz) {
    uint32_t m = mask(sz), h = msb(sz);
    unsigned bits = unsigned(sz) * 8;
    v &= m;
    bool carry = false, overflow = false;
    bool x = c.flag(sr::X);
    // A count of zero, which a register count can give, still sets N and Z and clears V. C is
    // cleared, but ROXL and ROXR copy X into it. X itself is not changed.
    if (count == 0) {
      c.set_flag(sr::C, K == Shift::rox ? x : false);
      c.set_flag(sr::V, false);
      c.set_nz(v, sz);
      return v;
    }
    for (unsigned i = 0; i < count; ++i) {
      if (left) {
        carry = v & h;
        uint32_t in = K == Shift::ro ? (carry ? 1 : 0) : K == Shift::rox ? (x ? 1 : 0) : 0;
        uint32_t nv = ((v << 1) | in) & m;
        // V records a change of sign at any step, not just between start and end. Byte 0x40
        // shifted left once gives 0x80 and sets V; shifted twice it gives 0, and V stays set.
        if (K == Shift::as && ((nv ^ v) & h)) overflow = true;
        v = nv;
      } else {
        carry = v & 1;
        // The bit that enters at the top is the one that fell out for RO, the old X for ROX, the
        // sign for AS and 0 for LS. ROXR of byte 0x01 with X set gives 0x80 and sets X again.
        uint32_t in = K == Shift::ro ? (carry ? h : 0)
                      : K == Shift::rox ? (x ? h : 0)
                      : K == Shift::as ? (v & h) : 0;
        v = (v >> 1) | in;
      }
      // X is part of the ring that ROX turns, so the bit just shifted out is what enters at the
      // next step.
      if (K == Shift::rox) x = carry;
    }
    (void)bits;
    c.set_flag(sr::C, carry);
    // The plain rotates set C but must leave X as it was.
    if (K != Shift::ro) c.set_flag(sr::X, carry);
    c.set_flag(sr::V, overflow);
    c.set_nz(v, sz);
    return v;
  }

  template <Shift K>
  static void shift_register(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    // A count from a register is taken modulo 64, so 64 counts as 0. In the immediate form 0
    // stands for 8, and a count of zero is not possible there.
    unsigned count = (op & 0x20) ? (c.d(reg9(op)) & 63) : (reg9(op) ? reg9(op) : 8);
    c.prefetch();
    if (c.faulted()) return;
    // Each bit costs two periods: a word shift by 3 idles 2 + 6 = 8, a long one 4 + 6 = 10.
    c.idle((sz == Size::lng ? 4 : 2) + 2 * int(count));
    uint32_t r = shift<K>(c, c.d(ea_reg(op)), count, op & 0x100, sz);
    c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, sz, r);
  }

  template <Shift K>
  static void shift_memory(Cpu& c, uint16_t op) {
    // Memory shifts work on a word and move it by exactly one bit.
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    uint32_t v = c.read_ea(ea, Size::word);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.write_ea(ea, Size::word, shift<K>(c, v, 1, op & 0x100, Size::word));
  }

  // ---- bits -----------------------------------------------------------------

  enum class Bit { tst, chg, clr, set };

  template <Bit B, bool Immediate>
  static void bit(Cpu& c, uint16_t op) {
    // The immediate bit number comes before the extension words of the operand, so it is fetched
    // before decode_ea().
    unsigned number = Immediate ? c.fetch_extension() : c.d(reg9(op));
    if (c.faulted()) return;
    if (ea_mode(op) == 0) {
      // The number counts modulo 32 in a register and modulo 8 in memory: bit 9 means bit 9 of Dn
      // but bit 1 of a memory byte.
      number &= 31;
      c.prefetch();
      if (c.faulted()) return;
      // Changing a bit in the upper half of a register costs two periods more, and BCLR two more
      // than BCHG and BSET. Testing costs the same for all bits.
      if (B == Bit::tst) c.idle(2);
      else if (B == Bit::clr) c.idle(number < 16 ? 4 : 6);
      else c.idle(number < 16 ? 2 : 4);
      uint32_t& r = c.d(ea_reg(op));
      // Z reports the bit as it was, so it must be set before the bit is changed. The other flags
      // are left alone.
      c.set_flag(sr::Z, !(r & (1u << number)));
      if (B == Bit::chg) r ^= 1u << number;
      if (B == Bit::clr) r &= ~(1u << number);
      if (B == Bit::set) r |= 1u << number;
      return;
    }
    number &= 7;
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::byte);
    uint32_t v = c.read_ea(ea, Size::byte);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    if (!ea.memory()) c.idle(2);  // BTST Dn,#imm
    c.set_flag(sr::Z, !(v & (1u << number)));
    if (B == Bit::tst) return;
    if (B == Bit::chg) v ^= 1u << number;
    if (B == Bit::clr) v &= ~(1u << number);
    if (B == Bit::set) v |= 1u << number;
    c.write_ea(ea, Size::byte, v);
  }

  // ---- multiply and divide --------------------------------------------------

  template <bool Signed>
  static void mul(Cpu& c, uint16_t op) {
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    uint32_t s = c.read_ea(ea, Size::word);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    uint32_t& dn = c.d(reg9(op));
    uint32_t r;
    int n = 0;
    if (Signed) {
      r = uint32_t(int32_t(int16_t(s)) * int32_t(int16_t(dn)));
      // Booth recoding: a step for each change between neighbouring bits.
      uint32_t pairs = (s << 1) ^ s;
      for (int i = 0; i < 16; ++i) n += (pairs >> i) & 1;
    } else {
      r = (s & 0xffff) * (dn & 0xffff);
      for (int i = 0; i < 16; ++i) n += (s >> i) & 1;
    }
    c.idle(34 + 2 * n);
    dn = r;
    c.set_logic_flags(r, Size::lng);
  }

  // Replays the processor's shift-and-subtract division to count its time, prefetch included. A
  // quotient that will not fit in 16 bits is seen at once and takes 10 periods. Otherwise each of
  // the 15 steps adds 0, 1 or 2 to the 38 base cycles, giving 76 to 136 periods. The divisor must
  // not be 0.
  static int divu_periods(uint32_t dividend, uint16_t divisor) {
    if ((dividend >> 16) >= divisor) return 10;
    int mcycles = 38;
    uint32_t hdivisor = uint32_t(divisor) << 16;
    for (int i = 0; i < 15; ++i) {
      uint32_t t = dividend;
      dividend <<= 1;
      // The bit shifted out at the top makes the partial remainder larger than the divisor, so the
      // subtraction is certain and costs nothing extra. The 32-bit wraparound gives the right
      // remainder.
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

  // Like divu_periods(), but for the signed form, which divides absolute values: the time depends
  // on the signs and on the zero bits of the quotient. The divisor must not be 0.
  static int divs_periods(int32_t dividend, int16_t divisor) {
    int mcycles = 6;
    if (dividend < 0) ++mcycles;
    // Negated as an unsigned number, because the most negative dividend has no positive int32_t.
    uint32_t adividend = dividend < 0 ? 0u - uint32_t(dividend) : uint32_t(dividend);
    uint32_t adivisor = divisor < 0 ? uint32_t(-int32_t(divisor)) : uint32_t(divisor);
    // Catches quotients of 65536 and more. One from 32768 to 65535 in absolute value runs the full
    // time, and div() finds the overflow at the end.
    if ((adividend >> 16) >= adivisor) return (mcycles + 2) * 2;
    uint32_t aquot = adividend / adivisor;
    mcycles += 55;
    if (divisor >= 0) {
      if (dividend >= 0) --mcycles;
      else ++mcycles;
    }
    for (int i = 0; i < 15; ++i) {
      // Counts the zeros in quotient bits 15 to 1. 100 / 7 gives 14, with three ones there and so
      // 12 zeros: 6 + 55 - 1 + 12 = 72 cycles, 144 periods.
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
    // Must come before the period count and the division, which both divide by `s`. Dn keeps its
    // value, but the flags are set before the exception saves them.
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
      // No prefetch has been made yet, so pc_ - 2 is the address of the next instruction.
      c.exception(vector::divide_by_zero, c.pc_ - 2);
      return;
    }
    int periods = Signed ? divs_periods(int32_t(dn), int16_t(s)) : divu_periods(dn, s);
    c.prefetch();
    if (c.faulted()) return;
    // The prefetch just made accounts for 4 of the periods, so just the rest is idle time.
    c.idle(periods - 4);
    c.set_flag(sr::C, false);
    if (Signed) {
      // Done in 64 bits because 0x80000000 / -1 overflows a 32-bit division. The quotient is cut
      // towards zero and the remainder has the dividend's sign: -7 / 2 gives -3 and -1, stored as
      // 0xfffffffd.
      int64_t q = int64_t(int32_t(dn)) / int16_t(s);
      int64_t rem = int64_t(int32_t(dn)) % int16_t(s);
      // On overflow Dn stays as it was and the flags alone tell of it. The unsigned form below
      // does the same.
      if (q > 32767 || q < -32768) {
        c.set_flag(sr::V, true);
        c.set_flag(sr::N, true);
        c.set_flag(sr::Z, false);
        return;
      }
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
    // N and Z describe the quotient, which is the low word; the remainder has no part in them.
    c.set_nz(dn, Size::word);
  }

  // Traps when the low word of Dn, taken as signed, is below 0 or above the bound; a value equal
  // to the bound passes. N tells the two traps apart: set for a negative value, clear for one that
  // is too large.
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
    if (v < 0 || v > bound) {
      c.set_flag(sr::N, v < 0);
      // The bound is compared first, by the sign of bound - Dn alone; a
      // negative Dn found after that costs two periods more.
      if (v < 0 && int16_t(uint16_t(bound) - uint16_t(v)) >= 0) c.idle(2);
      // The prefetch has already been made, so the next instruction is at pc_ - 4 and not at pc_ -
      // 2 as in div().
      c.exception(vector::chk, c.pc_ - 4);
      return;
    }
    c.idle(6);
    c.set_flag(sr::N, false);
  }

  // ---- program flow ---------------------------------------------------------

  static void bcc(Cpu& c, uint16_t op) {
    // Displacements count from the word after the opcode, which is still in irc_. A word
    // displacement is read from there without being consumed, since a taken branch refills the
    // queue.
    uint32_t base = c.pc_ - 2;
    int32_t disp = int8_t(op & 0xff);
    bool word = disp == 0;
    if (word) disp = int16_t(c.irc_);
    unsigned cc = (op >> 8) & 15;
    if (cc == 1) {  // BSR
      // A word displacement lies between the opcode and the next instruction, so the return
      // address must step over it.
      uint32_t ret = word ? base + 2 : base;
      c.idle(2);
      c.push_long(ret);
      if (c.faulted()) return;
      // The return address is pushed before the target is fetched, so a fault at the target leaves
      // it on the stack, and the pc reported is the target.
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
    // A branch not taken must still consume its displacement word, or it would run as the next
    // instruction.
    if (word) c.fetch_extension();
    if (c.faulted()) return;
    c.prefetch();
  }

  // Ends the loop if the condition holds; otherwise counts down the low word of Dn and branches
  // until it passes 0. A starting count of 2 branches twice and falls through on the third time,
  // leaving 0xffff. The upper half of Dn is kept.
  static void dbcc(Cpu& c, uint16_t op) {
    uint32_t base = c.pc_ - 2;
    int16_t disp = int16_t(c.irc_);
    if (c.condition(op >> 8)) {
      c.idle(4);
      c.fetch_extension();
      if (c.faulted()) return;
      c.prefetch();
      return;
    }
    uint32_t& dn = c.d(ea_reg(op));
    uint16_t count = uint16_t(dn - 1);
    c.idle(2);
    if (count != 0xffff) {
      c.set_fault_pc(c.pc_);
      c.jump(base + uint32_t(int32_t(disp)));
      // The counter is stored after the jump has succeeded, so a faulting target leaves Dn as it
      // was.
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

  // Jumps without a prefetch of its own: jump() refills the queue from the target. The fault pc is
  // set before the address is worked out.
  static void jmp(Cpu& c, uint16_t op) {
    unsigned mode = ea_mode(op), reg = ea_reg(op);
    c.set_fault_pc(c.pc_ - 2);
    uint32_t target = c.control_address(mode, reg, false);
    if (c.faulted()) return;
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
    // jump() is called here for its fault, and the stack is left untouched. BSR differs: it pushes
    // first.
    if (target & 1) return c.jump(target);
    c.push_long(ret);
    if (c.faulted()) return;
    c.jump(target);
  }

  // The stack pointer moves after the read has succeeded, so a fault leaves it in place. r_[15] is
  // A7.
  static void rts(Cpu& c, uint16_t) {
    uint32_t target = c.read(c.r_[15], Size::lng);
    if (c.faulted()) return;
    c.r_[15] += 4;
    c.jump(target);
  }

  // The frame is a status word followed by a long address, 6 bytes in all. Both are read before
  // the stack pointer or the flags change. Only the condition codes are taken from the status
  // word.
  static void rtr(Cpu& c, uint16_t) {
    uint32_t ccr = c.read(c.r_[15], Size::word);
    if (c.faulted()) return;
    uint32_t target = c.read(c.r_[15] + 2, Size::lng);
    if (c.faulted()) return;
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
    // The stack pointer is advanced before set_sr(), because the new status may select the other
    // stack, and r_[15] would then no longer be the one the frame was read from.
    c.r_[15] += 6;
    c.set_sr(uint16_t(sr));
    c.jump(target);
  }

  // Saves An on the stack, points An at the saved value and adds the signed displacement to the
  // stack pointer; a negative one reserves space. A fault in the push leaves An unchanged.
  static void link(Cpu& c, uint16_t op) {
    unsigned reg = ea_reg(op);
    int16_t disp = int16_t(c.fetch_extension());
    if (c.faulted()) return;
    uint32_t value = c.a(reg);
    c.push_long(value);
    if (c.faulted()) return;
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
    // The stack pointer is set first and the register second, so with A7 as the register the value
    // read from memory is what remains.
    c.r_[15] = address + 4;
    c.a(reg) = v;
    c.prefetch();
  }

  // The low four bits select one of 16 consecutive vectors. The saved address is that of the next
  // instruction, so a return does not run the TRAP again.
  static void trap(Cpu& c, uint16_t op) {
    c.exception(vector::trap + (op & 15), c.pc_ - 2);
  }

  // Without overflow this is a NOP; with it, the exception is taken with the address of the next
  // instruction.
  static void trapv(Cpu& c, uint16_t) {
    if (!c.flag(sr::V)) {
      c.prefetch();
      return;
    }
    c.exception(vector::trapv, c.pc_ - 2);
  }

  static void nop(Cpu& c, uint16_t) { c.prefetch(); }

  // Resets the devices on the bus, not the processor: registers and pc_ are kept, and execution
  // goes on with the next instruction.
  static void reset(Cpu& c, uint16_t) {
    if (!c.supervisor()) return c.privilege_violation();
    c.idle(128);
    c.bus_.reset_devices();
    c.prefetch();
  }

  // The operand is taken from irc_ without a fetch and loaded into the whole status register.
  // There is no prefetch either; the processor is left in the stopped state.
  static void stop(Cpu& c, uint16_t) {
    if (!c.supervisor()) return c.privilege_violation();
    c.idle(4);
    // The queue stays as it is: pc is already past the operand.
    c.set_sr(c.irc_);
    c.state_ = RunState::stopped;
  }

  // Serves three vectors, chosen by the top four bits: 0xa and 0xf have their own, and the rest,
  // 0x4afc among them, share the illegal vector.
  static void illegal(Cpu& c, uint16_t op) {
    int v = (op >> 12) == 0xa ? vector::line_a : (op >> 12) == 0xf ? vector::line_f : vector::illegal;
    c.illegal_instruction(v);
  }
};

namespace {

// Short names for the mode sets in the third and fourth columns below, which limit the source and
// destination fields. `none` switches the check off, for rows whose mask already fixes those bits
// or uses them otherwise. The MOVE rows alone give a destination set.
constexpr uint16_t m_all = modes::all, m_data = modes::data,
                   m_alt = modes::alterable, m_da = modes::data_alterable,
                   m_ma = modes::memory_alterable, m_ctl = modes::control, none = modes::none;
using A = Ops::Alu;
using U = Ops::Unary;
using K = Ops::Shift;
using B = Ops::Bit;

// More specific rows first: the first row that matches an opcode wins.
const Pattern patterns[] = {
    // Immediate forms on CCR and SR before the general immediate forms.
    {0xffff, 0x003c, none, none, {"ORI", Form::imm_ccr, &Ops::logic_sr<A::or_, false>}},
    {0xffff, 0x007c, none, none, {"ORI", Form::imm_sr, &Ops::logic_sr<A::or_, true>}},
    {0xffff, 0x023c, none, none, {"ANDI", Form::imm_ccr, &Ops::logic_sr<A::and_, false>}},
    {0xffff, 0x027c, none, none, {"ANDI", Form::imm_sr, &Ops::logic_sr<A::and_, true>}},
    {0xffff, 0x0a3c, none, none, {"EORI", Form::imm_ccr, &Ops::logic_sr<A::eor, false>}},
    {0xffff, 0x0a7c, none, none, {"EORI", Form::imm_sr, &Ops::logic_sr<A::eor, true>}},
    {0xff00, 0x0000, m_da, none, {"ORI", Form::imm_ea, &Ops::alu_immediate<A::or_>}},
    {0xff00, 0x0200, m_da, none, {"ANDI", Form::imm_ea, &Ops::alu_immediate<A::and_>}},
    {0xff00, 0x0400, m_da, none, {"SUBI", Form::imm_ea, &Ops::alu_immediate<A::sub>}},
    {0xff00, 0x0600, m_da, none, {"ADDI", Form::imm_ea, &Ops::alu_immediate<A::add>}},
    {0xff00, 0x0a00, m_da, none, {"EORI", Form::imm_ea, &Ops::alu_immediate<A::eor>}},
    {0xff00, 0x0c00, m_da, none, {"CMPI", Form::imm_ea, &Ops::alu_immediate<A::cmp>}},
    {0xf138, 0x0108, none, none, {"MOVEP", Form::movep, &Ops::movep}},
    {0xf1c0, 0x0100, m_data, none, {"BTST", Form::bit_dn, &Ops::bit<B::tst, false>}},
    {0xf1c0, 0x0140, m_da, none, {"BCHG", Form::bit_dn, &Ops::bit<B::chg, false>}},
    {0xf1c0, 0x0180, m_da, none, {"BCLR", Form::bit_dn, &Ops::bit<B::clr, false>}},
    {0xf1c0, 0x01c0, m_da, none, {"BSET", Form::bit_dn, &Ops::bit<B::set, false>}},
    {0xffc0, 0x0800, m_data & 0x7ff, none, {"BTST", Form::bit_imm, &Ops::bit<B::tst, true>}},
    {0xffc0, 0x0840, m_da, none, {"BCHG", Form::bit_imm, &Ops::bit<B::chg, true>}},
    {0xffc0, 0x0880, m_da, none, {"BCLR", Form::bit_imm, &Ops::bit<B::clr, true>}},
    {0xffc0, 0x08c0, m_da, none, {"BSET", Form::bit_imm, &Ops::bit<B::set, true>}},

    {0xf000, 0x1000, m_data, m_da, {"MOVE.b", Form::move, &Ops::move<Ops::Size::byte>}},
    {0xf1c0, 0x2040, m_all, none, {"MOVEA.l", Form::ea_control_an, &Ops::move<Ops::Size::lng>}},
    {0xf000, 0x2000, m_all, m_da, {"MOVE.l", Form::move, &Ops::move<Ops::Size::lng>}},
    {0xf1c0, 0x3040, m_all, none, {"MOVEA.w", Form::ea_control_an, &Ops::move<Ops::Size::word>}},
    {0xf000, 0x3000, m_all, m_da, {"MOVE.w", Form::move, &Ops::move<Ops::Size::word>}},

    {0xffc0, 0x40c0, m_da, none, {"MOVE", Form::sr_ea, &Ops::move_from_sr}},
    {0xffc0, 0x44c0, m_data, none, {"MOVE", Form::ea_ccr, &Ops::move_to_sr<false>}},
    {0xffc0, 0x46c0, m_data, none, {"MOVE", Form::ea_sr, &Ops::move_to_sr<true>}},
    {0xff00, 0x4000, m_da, none, {"NEGX", Form::size_ea, &Ops::unary_op<U::negx>}},
    {0xff00, 0x4200, m_da, none, {"CLR", Form::size_ea, &Ops::unary_op<U::clr>}},
    {0xff00, 0x4400, m_da, none, {"NEG", Form::size_ea, &Ops::unary_op<U::neg>}},
    {0xff00, 0x4600, m_da, none, {"NOT", Form::size_ea, &Ops::unary_op<U::not_>}},
    {0xfff8, 0x4880, none, none, {"EXT.w", Form::dn, &Ops::ext}},
    {0xfff8, 0x48c0, none, none, {"EXT.l", Form::dn, &Ops::ext}},
    {0xfff8, 0x4840, none, none, {"SWAP", Form::dn, &Ops::swap}},
    {0xffc0, 0x4800, m_da, none, {"NBCD", Form::ea, &Ops::nbcd}},
    {0xffc0, 0x4840, m_ctl, none, {"PEA", Form::ea, &Ops::pea}},
    {0xff80, 0x4880, modes::movem_to_memory, none, {"MOVEM", Form::movem, &Ops::movem}},
    {0xff80, 0x4c80, modes::movem_to_registers, none, {"MOVEM", Form::movem, &Ops::movem}},
    {0xffff, 0x4afc, none, none, {"ILLEGAL", Form::none, &Ops::illegal}},
    {0xffc0, 0x4ac0, m_da, none, {"TAS", Form::ea, &Ops::tas}},
    {0xff00, 0x4a00, m_da, none, {"TST", Form::size_ea, &Ops::tst}},
    {0xfff0, 0x4e40, none, none, {"TRAP", Form::trap, &Ops::trap}},
    {0xfff8, 0x4e50, none, none, {"LINK", Form::link, &Ops::link}},
    {0xfff8, 0x4e58, none, none, {"UNLK", Form::an, &Ops::unlk}},
    {0xfff0, 0x4e60, none, none, {"MOVE", Form::usp, &Ops::move_usp}},
    {0xffff, 0x4e70, none, none, {"RESET", Form::none, &Ops::reset}},
    {0xffff, 0x4e71, none, none, {"NOP", Form::none, &Ops::nop}},
    {0xffff, 0x4e72, none, none, {"STOP", Form::imm16, &Ops::stop}},
    {0xffff, 0x4e73, none, none, {"RTE", Form::none, &Ops::rte}},
    {0xffff, 0x4e75, none, none, {"RTS", Form::none, &Ops::rts}},
    {0xffff, 0x4e76, none, none, {"TRAPV", Form::none, &Ops::trapv}},
    {0xffff, 0x4e77, none, none, {"RTR", Form::none, &Ops::rtr}},
    {0xffc0, 0x4e80, m_ctl, none, {"JSR", Form::ea, &Ops::jsr}},
    {0xffc0, 0x4ec0, m_ctl, none, {"JMP", Form::ea, &Ops::jmp}},
    {0xf1c0, 0x4180, m_data, none, {"CHK", Form::ea_word_dn, &Ops::chk}},
    {0xf1c0, 0x41c0, m_ctl, none, {"LEA", Form::ea_control_an, &Ops::lea}},

    {0xf0f8, 0x50c8, none, none, {"DB", Form::dbcc, &Ops::dbcc}},
    {0xf0c0, 0x50c0, m_da, none, {"S", Form::scc, &Ops::scc}},
    {0xf100, 0x5000, m_alt, none, {"ADDQ", Form::quick_ea, &Ops::quick<A::add>}},
    {0xf100, 0x5100, m_alt, none, {"SUBQ", Form::quick_ea, &Ops::quick<A::sub>}},
    {0xf000, 0x6000, none, none, {"B", Form::branch, &Ops::bcc}},
    {0xf100, 0x7000, none, none, {"MOVEQ", Form::moveq, &Ops::moveq}},

    {0xf1c0, 0x80c0, m_data, none, {"DIVU", Form::ea_word_dn, &Ops::div<false>}},
    {0xf1c0, 0x81c0, m_data, none, {"DIVS", Form::ea_word_dn, &Ops::div<true>}},
    {0xf1f0, 0x8100, none, none, {"SBCD", Form::x_reg, &Ops::bcd<false>}},
    {0xf100, 0x8000, m_data, none, {"OR", Form::ea_dn, &Ops::alu_to_dn<A::or_>}},
    {0xf100, 0x8100, m_ma, none, {"OR", Form::dn_ea, &Ops::alu_to_ea<A::or_>}},

    {0xf0c0, 0x90c0, m_all, none, {"SUBA", Form::ea_an, &Ops::alu_address<A::sub>}},
    {0xf130, 0x9100, none, none, {"SUBX", Form::x_reg, &Ops::extended<A::sub>}},
    {0xf100, 0x9000, m_all, none, {"SUB", Form::ea_dn, &Ops::alu_to_dn<A::sub>}},
    {0xf100, 0x9100, m_ma, none, {"SUB", Form::dn_ea, &Ops::alu_to_ea<A::sub>}},

    {0xf0c0, 0xb0c0, m_all, none, {"CMPA", Form::ea_an, &Ops::alu_address<A::cmp>}},
    {0xf138, 0xb108, none, none, {"CMPM", Form::cmpm, &Ops::cmpm}},
    {0xf100, 0xb000, m_all, none, {"CMP", Form::ea_dn, &Ops::alu_to_dn<A::cmp>}},
    {0xf100, 0xb100, m_da, none, {"EOR", Form::dn_ea, &Ops::alu_to_ea<A::eor>}},

    {0xf1c0, 0xc0c0, m_data, none, {"MULU", Form::ea_word_dn, &Ops::mul<false>}},
    {0xf1c0, 0xc1c0, m_data, none, {"MULS", Form::ea_word_dn, &Ops::mul<true>}},
    {0xf1f0, 0xc100, none, none, {"ABCD", Form::x_reg, &Ops::bcd<true>}},
    {0xf1f8, 0xc140, none, none, {"EXG", Form::exg, &Ops::exg}},
    {0xf1f8, 0xc148, none, none, {"EXG", Form::exg, &Ops::exg}},
    {0xf1f8, 0xc188, none, none, {"EXG", Form::exg, &Ops::exg}},
    {0xf100, 0xc000, m_data, none, {"AND", Form::ea_dn, &Ops::alu_to_dn<A::and_>}},
    {0xf100, 0xc100, m_ma, none, {"AND", Form::dn_ea, &Ops::alu_to_ea<A::and_>}},

    {0xf0c0, 0xd0c0, m_all, none, {"ADDA", Form::ea_an, &Ops::alu_address<A::add>}},
    {0xf130, 0xd100, none, none, {"ADDX", Form::x_reg, &Ops::extended<A::add>}},
    {0xf100, 0xd000, m_all, none, {"ADD", Form::ea_dn, &Ops::alu_to_dn<A::add>}},
    {0xf100, 0xd100, m_ma, none, {"ADD", Form::dn_ea, &Ops::alu_to_ea<A::add>}},

    {0xfec0, 0xe0c0, m_ma, none, {"AS", Form::shift_mem, &Ops::shift_memory<K::as>}},
    {0xfec0, 0xe2c0, m_ma, none, {"LS", Form::shift_mem, &Ops::shift_memory<K::ls>}},
    {0xfec0, 0xe4c0, m_ma, none, {"ROX", Form::shift_mem, &Ops::shift_memory<K::rox>}},
    {0xfec0, 0xe6c0, m_ma, none, {"RO", Form::shift_mem, &Ops::shift_memory<K::ro>}},
    {0xf018, 0xe000, none, none, {"AS", Form::shift_reg, &Ops::shift_register<K::as>}},
    {0xf018, 0xe008, none, none, {"LS", Form::shift_reg, &Ops::shift_register<K::ls>}},
    {0xf018, 0xe010, none, none, {"ROX", Form::shift_reg, &Ops::shift_register<K::rox>}},
    {0xf018, 0xe018, none, none, {"RO", Form::shift_reg, &Ops::shift_register<K::ro>}},

    {0xf000, 0xa000, none, none, {"LINEA", Form::word, &Ops::illegal}},
    {0xf000, 0xf000, none, none, {"LINEF", Form::word, &Ops::illegal}},
};

}  // namespace

// Returns a pointer to the static table and stores its length in `count`. Nothing is copied, so
// the caller must not free it.
const Pattern* instruction_patterns(std::size_t& count) {
  count = sizeof patterns / sizeof patterns[0];
  return patterns;
}

// Opcodes no row takes.
Handler illegal_handler() { return &Ops::illegal; }

}  // namespace m68k
