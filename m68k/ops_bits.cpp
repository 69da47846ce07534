// SPDX-License-Identifier: GPL-3.0-or-later
// Shifts, rotates and single-bit instructions.

#include "m68k/ops_base.h"

namespace m68k {

// Shifts, rotates and tests or changes single bits, in registers and in memory. Both shift
// handlers rely on one routine that works on a value and sets the flags, and differ in where count
// and operand come from. The bit handler is instantiated per operation and per source of the bit
// number. As elsewhere, prefetch and fault checks precede any change to flags or operand.
struct BitsAndShifts : OpsBase {

  // Moves one bit per pass, so counts above the operand width, up to 63 from a register, need no
  // special case and each rotate carries its state along.
  template <Shift K>
  static uint32_t shift(Cpu& c, uint32_t v, unsigned count, bool left, Size sz) {
    uint32_t m = mask(sz), h = msb(sz);
    unsigned bits = unsigned(sz) * 8;
    v &= m;
    bool carry = false, overflow = false;
    bool x = c.flag(sr::X);
    if (count == 0) {
      // With a count of 0 the operand is unchanged and X is kept. C is cleared, except that ROX
      // copies X into it.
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
        // ASL sets V if the sign changes at any step, not just between start and end: 0x40 as a
        // byte, shifted by 2, passes through 0x80 and ends at 0 with V set.
        if (K == Shift::as && ((nv ^ v) & h)) overflow = true;
        v = nv;
      } else {
        carry = v & 1;
        uint32_t in = K == Shift::ro ? (carry ? h : 0)
                      : K == Shift::rox ? (x ? h : 0)
                      : K == Shift::as ? (v & h) : 0;
        v = (v >> 1) | in;
      }
      // ROX rotates through X, so the bit pushed out now enters on the next pass.
      if (K == Shift::rox) x = carry;
    }
    (void)bits;
    c.set_flag(sr::C, carry);
    // Plain rotates leave X untouched.
    if (K != Shift::ro) c.set_flag(sr::X, carry);
    c.set_flag(sr::V, overflow);
    c.set_nz(v, sz);
    return v;
  }

  template <Shift K>
  static void shift_register(Cpu& c, uint16_t op) {
    Size sz = size_field(op);
    // Bit 5 selects a register count, taken modulo 64. Otherwise the field is the count itself,
    // with 0 meaning 8.
    unsigned count = (op & 0x20) ? (c.d(reg9(op)) & 63) : (reg9(op) ? reg9(op) : 8);
    c.prefetch();
    if (c.faulted()) return;
    // Time grows with the count even beyond the operand width; a long shift by 8 idles 4 + 16 = 20
    // periods.
    c.idle((sz == Size::lng ? 4 : 2) + 2 * int(count));
    uint32_t r = shift<K>(c, c.d(ea_reg(op)), count, op & 0x100, sz);
    c.write_ea(Ea{0, uint8_t(ea_reg(op)), 0, false}, sz, r);
  }

  // Memory operands are words and move by a single bit; bit 8 gives the direction, as in the
  // register form.
  template <Shift K>
  static void shift_memory(Cpu& c, uint16_t op) {
    Ea ea = c.decode_ea(ea_mode(op), ea_reg(op), Size::word);
    uint32_t v = c.read_ea(ea, Size::word);
    if (c.faulted()) return;
    c.prefetch();
    if (c.faulted()) return;
    c.write_ea(ea, Size::word, shift<K>(c, v, 1, op & 0x100, Size::word));
  }

  // ---- bits -----------------------------------------------------------------


  template <Bit B, bool Immediate>
  static void bit(Cpu& c, uint16_t op) {
    // An immediate bit number precedes the operand's extension words, so it is fetched first.
    unsigned number = Immediate ? c.fetch_extension() : c.d(reg9(op));
    if (c.faulted()) return;
    if (ea_mode(op) == 0) {
      // Register operands are 32 bits wide and take the number modulo 32; memory operands are
      // bytes and take it modulo 8, so number 9 means bit 1 there.
      number &= 31;
      c.prefetch();
      if (c.faulted()) return;
      // Bits 16 to 31 cost 2 more periods when changed, and BCLR is 2 slower than BCHG and BSET.
      if (B == Bit::tst) c.idle(2);
      else if (B == Bit::clr) c.idle(number < 16 ? 4 : 6);
      else c.idle(number < 16 ? 2 : 4);
      uint32_t& r = c.d(ea_reg(op));
      // Z reflects the bit before it is modified, so this must come ahead of the updates.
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

};

namespace {

using namespace mode_sets;
using K = OpsBase::Shift;
using B = OpsBase::Bit;

// Memory shifts come before register shifts because their opcodes also fit the looser register
// masks: 0xe0d0 matches both AS in memory and ROX in a register. The 0x7ff on immediate BTST
// removes #imm from the allowed modes.
const Pattern rows[] = {
    {0xf1c0, 0x0100, m_data, none, {"BTST", Form::bit_dn, &BitsAndShifts::bit<B::tst, false>}},
    {0xf1c0, 0x0140, m_da, none, {"BCHG", Form::bit_dn, &BitsAndShifts::bit<B::chg, false>}},
    {0xf1c0, 0x0180, m_da, none, {"BCLR", Form::bit_dn, &BitsAndShifts::bit<B::clr, false>}},
    {0xf1c0, 0x01c0, m_da, none, {"BSET", Form::bit_dn, &BitsAndShifts::bit<B::set, false>}},
    {0xffc0, 0x0800, m_data & 0x7ff, none, {"BTST", Form::bit_imm, &BitsAndShifts::bit<B::tst, true>}},
    {0xffc0, 0x0840, m_da, none, {"BCHG", Form::bit_imm, &BitsAndShifts::bit<B::chg, true>}},
    {0xffc0, 0x0880, m_da, none, {"BCLR", Form::bit_imm, &BitsAndShifts::bit<B::clr, true>}},
    {0xffc0, 0x08c0, m_da, none, {"BSET", Form::bit_imm, &BitsAndShifts::bit<B::set, true>}},
    {0xfec0, 0xe0c0, m_ma, none, {"AS", Form::shift_mem, &BitsAndShifts::shift_memory<K::as>}},
    {0xfec0, 0xe2c0, m_ma, none, {"LS", Form::shift_mem, &BitsAndShifts::shift_memory<K::ls>}},
    {0xfec0, 0xe4c0, m_ma, none, {"ROX", Form::shift_mem, &BitsAndShifts::shift_memory<K::rox>}},
    {0xfec0, 0xe6c0, m_ma, none, {"RO", Form::shift_mem, &BitsAndShifts::shift_memory<K::ro>}},
    {0xf018, 0xe000, none, none, {"AS", Form::shift_reg, &BitsAndShifts::shift_register<K::as>}},
    {0xf018, 0xe008, none, none, {"LS", Form::shift_reg, &BitsAndShifts::shift_register<K::ls>}},
    {0xf018, 0xe010, none, none, {"ROX", Form::shift_reg, &BitsAndShifts::shift_register<K::rox>}},
    {0xf018, 0xe018, none, none, {"RO", Form::shift_reg, &BitsAndShifts::shift_register<K::ro>}},
};

}  // namespace

RowTable bit_rows() { return {rows, sizeof rows / sizeof rows[0]}; }

}  // namespace m68k
