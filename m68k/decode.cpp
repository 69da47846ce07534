// SPDX-License-Identifier: GPL-3.0-or-later
#include "m68k/decode.h"

#include <cstdio>

#include "m68k/ops_base.h"

namespace m68k {

namespace {

// Row number of opcodes that no pattern takes.
constexpr uint16_t no_row = 0xffff;

// Handed out for opcodes marked no_row. Its handler is null because the row serves the
// disassembler; the table holds illegal_handler() for such an opcode, so do not call through this
// row.
const Row illegal_row{"ILLEGAL", Form::word, nullptr};

// Forms whose bits 7-6 are a size field (11 is no size there).
bool sized(Form f) {
  // The result makes matches() turn down size 11 for these forms. Without that, 0xe0c0 would pass
  // for a register shift: the memory shift row refuses a data register operand, and the register
  // shift mask does not cover bits 7-6.
  switch (f) {
    case Form::size_ea:
    case Form::imm_ea:
    case Form::ea_dn:
    case Form::dn_ea:
    case Form::quick_ea:
    case Form::x_reg:
    case Form::cmpm:
    case Form::shift_reg:
      return true;
    default:
      return false;
  }
}

// Bit i of `allowed` stands for the addressing mode that mode_index() numbers i. A negative index
// is refused before the shift, which would be undefined for it.
bool mode_allowed(uint16_t allowed, unsigned mode, unsigned reg) {
  int i = mode_index(mode, reg);
  return i >= 0 && (allowed >> i) & 1;
}

// Checks the fixed bits, then the size field, then the addressing modes. A mode set of modes::none
// means that the field is not checked, not that it must be empty.
bool matches(const Pattern& p, uint16_t op) {
  if ((op & p.mask) != p.match) return false;
  if (sized(p.row.form) && ((op >> 6) & 3) == 3) return false;
  if (p.source_modes != modes::none && !mode_allowed(p.source_modes, (op >> 3) & 7, op & 7))
    return false;
  // The destination field of a MOVE is laid out the other way round from the source: mode in bits
  // 8-6, register in bits 11-9.
  if (p.dest_modes != modes::none && !mode_allowed(p.dest_modes, (op >> 6) & 7, (op >> 9) & 7))
    return false;
  // Bits 7-6 are a size just for some forms, so `byte` counts only together with the form test
  // below. 0xd008 (ADD.b A0,D0) is refused there, while 0xd048 (ADD.w A0,D0) passes.
  bool byte = ((op >> 6) & 3) == 0;
  bool an_source = ((op >> 3) & 7) == 1;
  // Address registers take no byte operands.
  if (byte && an_source &&
      (p.row.form == Form::ea_dn || p.row.form == Form::quick_ea || p.row.form == Form::size_ea))
    return false;
  return true;
}

// Holds pointers into the group tables, not copies, so those tables must stay in place while the
// program runs. The index here is the row number kept in DecodeTable::row. The four groups
// together must fit in 256 entries.
struct AllRows {
  const Pattern* row[256];
  std::size_t count = 0;
};

// Built on the first call. The order of the groups fixes the row numbers and also settles ties in
// build(), so build() and decode_row() must both go through this function.
const AllRows& all_rows() {
  static const AllRows rows = [] {
    AllRows r;
    for (RowTable t : {arithmetic_rows(), move_rows(), bit_rows(), flow_rows()})
      for (std::size_t i = 0; i < t.count; ++i) r.row[r.count++] = &t.rows[i];
    return r;
  }();
  return rows;
}

int mask_bits(uint16_t mask) { return __builtin_popcount(mask); }

// Of the rows that take an opcode, the one with the most fixed bits wins
// (ORI to CCR over ORI, EXT over MOVEM, DBcc over Scc).
DecodeTable* build() {
  // With eight-byte pointers the table takes 640 KB, so it has static storage rather than a place
  // on the stack.
  static DecodeTable table;
  const AllRows& rows = all_rows();
  for (uint32_t op = 0; op < 65536; ++op) {
    table.handler[op] = illegal_handler();
    table.row[op] = no_row;
    int best = -1;
    for (std::size_t i = 0; i < rows.count; ++i) {
      const Pattern& p = *rows.row[i];
      // The rank is compared first, which spares most calls of matches(). The comparison is
      // strict, so between two matching rows with equally many fixed bits the earlier one stays.
      // ORI to CCR fixes 16 bits and ORI 8, so their order does not matter.
      if (mask_bits(p.mask) > best && matches(p, uint16_t(op))) {
        best = mask_bits(p.mask);
        table.handler[op] = p.row.handler;
        table.row[op] = uint16_t(i);
      }
    }
  }
  return &table;
}

// ---------------------------------------------------------------------------
// Disassembly

const char* const conditions[16] = {"T",  "F",  "HI", "LS", "CC", "CS", "NE", "EQ",
                                    "VC", "VS", "PL", "MI", "GE", "LT", "GT", "LE"};

// Walks the instruction's words while it collects the text. `used` starts at 1 because word 0 is
// the opcode. next() just moves forward, so operands must be written in the order in which their
// extension words are stored.
struct Writer {
  const uint16_t* words;
  int count;
  int used = 1;
  uint32_t address;
  std::string out;

  // Past `count` the word reads as 0 but is still counted, so the reported length is right even
  // when the caller supplies too few words.
  uint16_t next() {
    uint16_t w = used < count ? words[used] : 0;
    ++used;
    return w;
  }
  void put(const char* s) { out += s; }
  void hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "$%x", v);
    out += b;
  }
  void num(int v) { out += std::to_string(v); }

  // `size` affects immediates alone. Mode 7 has no register: there `reg` chooses between absolute,
  // PC-relative and immediate operands.
  void ea(unsigned mode, unsigned reg, int size) {
    char b[48];
    switch (mode) {
      case 0: std::snprintf(b, sizeof b, "D%u", reg); break;
      case 1: std::snprintf(b, sizeof b, "A%u", reg); break;
      case 2: std::snprintf(b, sizeof b, "(A%u)", reg); break;
      case 3: std::snprintf(b, sizeof b, "(A%u)+", reg); break;
      case 4: std::snprintf(b, sizeof b, "-(A%u)", reg); break;
      case 5: std::snprintf(b, sizeof b, "(%d,A%u)", int16_t(next()), reg); break;
      case 6: {
        // Bit 15 picks A or D, bits 14-12 the index register, bit 11 its long or word use, and the
        // low byte is a signed displacement. 0x98fe with A0 gives (-2,A0,A1.l).
        uint16_t e = next();
        std::snprintf(b, sizeof b, "(%d,A%u,%c%u.%c)", int8_t(e & 0xff), reg, e & 0x8000 ? 'A' : 'D',
                      (e >> 12) & 7, e & 0x800 ? 'l' : 'w');
        break;
      }
      default:
        switch (reg) {
          // A short absolute address is sign-extended and then cut to 24 bits: 0x8000 becomes
          // $ff8000.
          case 0: std::snprintf(b, sizeof b, "($%x).w", uint32_t(int16_t(next())) & 0xffffff); break;
          case 1: {
            uint32_t hi = next();
            std::snprintf(b, sizeof b, "($%x).l", hi << 16 | next());
            break;
          }
          case 2: {
            // The base is the address of the extension word itself, so it is taken before next()
            // moves `used`. For an instruction at $1000 with this as its first extension word, a
            // displacement of 4 gives $1002 + 4 = $1006.
            uint32_t base = address + 2 * uint32_t(used);
            std::snprintf(b, sizeof b, "($%x,PC)", (base + uint32_t(int16_t(next()))) & 0xffffff);
            break;
          }
          case 3: {
            uint32_t base = address + 2 * uint32_t(used);
            uint16_t e = next();
            std::snprintf(b, sizeof b, "($%x,PC,%c%u.%c)", (base + uint32_t(int8_t(e & 0xff))) & 0xffffff,
                          e & 0x8000 ? 'A' : 'D', (e >> 12) & 7, e & 0x800 ? 'l' : 'w');
            break;
          }
          case 4: {
            uint32_t v = next();
            // A long immediate is two words, high word first. A byte immediate still takes a whole
            // word, of which the low half counts.
            if (size == 4) v = v << 16 | next();
            if (size == 1) v &= 0xff;
            std::snprintf(b, sizeof b, "#$%x", v);
            break;
          }
          default: std::snprintf(b, sizeof b, "?"); break;
        }
    }
    out += b;
  }

  // The predecrement form of MOVEM stores its list mirrored: bit 0 is A7 there and D0 otherwise.
  // Names come out from D0 to A7 in both cases, and an empty list is written as 0.
  void reg_list(uint16_t list, bool reversed) {
    bool first = true;
    for (int i = 0; i < 16; ++i) {
      int bit = reversed ? 15 - i : i;
      if (!(list & (1u << bit))) continue;
      if (!first) out += '/';
      first = false;
      out += i < 8 ? 'D' : 'A';
      out += char('0' + (i & 7));
    }
    if (first) out += "0";
  }
};

// Size fields 10 and 11 both give 4. disassemble() calls this for every opcode and ignores the
// result for forms without this size field.
int size_of(uint16_t op) {
  unsigned s = (op >> 6) & 3;
  return s == 0 ? 1 : s == 1 ? 2 : 4;
}

const char* suffix(int size) { return size == 1 ? ".b" : size == 2 ? ".w" : ".l"; }

}  // namespace

const DecodeTable& decode_table() {
  static const DecodeTable* table = build();
  return *table;
}

const Row& decode_row(uint16_t opcode) {
  uint16_t i = decode_table().row[opcode];
  if (i == no_row) return illegal_row;
  return all_rows().row[i]->row;
}

// Decodes words[0], or 0 when `count` is 0, and writes the operands by form. The calls on `w`
// follow the order of the extension words, so reordering them changes the operands and not just
// the text.
std::string disassemble(const uint16_t* words, int count, uint32_t address, int* length) {
  Writer w{words, count, 1, address, {}};
  uint16_t op = count > 0 ? words[0] : 0;
  const Row& row = decode_row(op);
  unsigned mode = (op >> 3) & 7, reg = op & 7, reg9 = (op >> 9) & 7;
  int size = size_of(op);
  switch (row.form) {
    case Form::none: w.put(row.name); break;
    case Form::ea: w.put(row.name); w.put(" "); w.ea(mode, reg, 1); break;
    case Form::size_ea:
      w.put(row.name); w.put(suffix(size)); w.put(" "); w.ea(mode, reg, size);
      break;
    case Form::imm_ea:
      // Mode 7, register 4 is the immediate. Its words come before the extension words of the
      // destination.
      w.put(row.name); w.put(suffix(size)); w.put(" "); w.ea(7, 4, size); w.put(",");
      w.ea(mode, reg, size);
      break;
    case Form::imm_ccr: w.put(row.name); w.put(" "); w.ea(7, 4, 1); w.put(",CCR"); break;
    case Form::imm_sr: w.put(row.name); w.put(" "); w.ea(7, 4, 2); w.put(",SR"); break;
    case Form::ea_dn:
      w.put(row.name); w.put(suffix(size)); w.put(" "); w.ea(mode, reg, size); w.put(",D");
      w.num(int(reg9));
      break;
    case Form::dn_ea:
      w.put(row.name); w.put(suffix(size)); w.put(" D"); w.num(int(reg9)); w.put(",");
      w.ea(mode, reg, size);
      break;
    case Form::ea_an: {
      int s = (op & 0x100) ? 4 : 2;
      w.put(row.name); w.put(suffix(s)); w.put(" "); w.ea(mode, reg, s); w.put(",A");
      w.num(int(reg9));
      break;
    }
    case Form::quick_ea:
      w.put(row.name); w.put(suffix(size)); w.put(" #"); w.num(reg9 ? int(reg9) : 8); w.put(",");
      w.ea(mode, reg, size);
      break;
    case Form::move: {
      // MOVE codes its size in bits 13-12 in its own way: 01 is byte, 11 word, 10 long. size_of()
      // does not apply.
      int s = (op >> 12) == 1 ? 1 : (op >> 12) == 3 ? 2 : 4;
      w.put(row.name); w.put(" "); w.ea(mode, reg, s); w.put(","); w.ea((op >> 6) & 7, reg9, s);
      break;
    }
    case Form::moveq:
      w.put("MOVEQ #"); w.num(int8_t(op & 0xff)); w.put(",D"); w.num(int(reg9));
      break;
    case Form::bit_dn:
      w.put(row.name); w.put(" D"); w.num(int(reg9)); w.put(","); w.ea(mode, reg, 1);
      break;
    case Form::bit_imm:
      w.put(row.name); w.put(" #"); w.num(w.next() & 0xff); w.put(","); w.ea(mode, reg, 1);
      break;
    case Form::movep: {
      w.put(row.name); w.put(op & 0x40 ? ".l " : ".w ");
      int16_t d = int16_t(w.next());
      std::string m = "(" + std::to_string(d) + ",A" + std::to_string(reg) + ")";
      std::string r = "D" + std::to_string(reg9);
      w.put(((op & 0x80) ? r + "," + m : m + "," + r).c_str());
      break;
    }
    case Form::x_reg:
    case Form::bcd_reg:
      w.put(row.name);
      if (row.form == Form::x_reg) w.put(suffix(size));
      if (op & 8) {
        w.put(" -(A"); w.num(int(reg)); w.put("),-(A"); w.num(int(reg9)); w.put(")");
      } else {
        w.put(" D"); w.num(int(reg)); w.put(",D"); w.num(int(reg9));
      }
      break;
    case Form::cmpm:
      w.put(row.name); w.put(suffix(size)); w.put(" (A"); w.num(int(reg)); w.put(")+,(A");
      w.num(int(reg9)); w.put(")+");
      break;
    case Form::shift_reg: {
      static const char* const names[4] = {"AS", "LS", "ROX", "RO"};
      w.put(names[(op >> 3) & 3]); w.put(op & 0x100 ? "L" : "R"); w.put(suffix(size));
      if (op & 0x20) { w.put(" D"); w.num(int(reg9)); }
      else { w.put(" #"); w.num(reg9 ? int(reg9) : 8); }
      w.put(",D"); w.num(int(reg));
      break;
    }
    case Form::shift_mem:
      w.put(row.name); w.put(op & 0x100 ? "L" : "R"); w.put(" "); w.ea(mode, reg, 2);
      break;
    case Form::branch: {
      unsigned cc = (op >> 8) & 15;
      w.put(cc == 0 ? "BRA" : cc == 1 ? "BSR" : "B");
      if (cc > 1) w.put(conditions[cc]);
      int32_t disp = int8_t(op & 0xff);
      // A zero byte displacement means that a word displacement follows. Both count from the
      // address after the opcode: 0x60fe at $1000 branches to $1000 + 2 - 2 = $1000.
      if (disp == 0) { disp = int16_t(w.next()); w.put(".w "); }
      else w.put(".s ");
      w.hex((address + 2 + uint32_t(disp)) & 0xffffff);
      break;
    }
    case Form::dbcc: {
      w.put("DB"); w.put(conditions[(op >> 8) & 15]); w.put(" D"); w.num(int(reg)); w.put(",");
      int16_t disp = int16_t(w.next());
      w.hex((address + 2 + uint32_t(int32_t(disp))) & 0xffffff);
      break;
    }
    case Form::scc: w.put("S"); w.put(conditions[(op >> 8) & 15]); w.put(" "); w.ea(mode, reg, 1); break;
    case Form::ea_word_dn:
      w.put(row.name); w.put(" "); w.ea(mode, reg, 2); w.put(",D"); w.num(int(reg9));
      break;
    case Form::ea_control_an: {
      int s = (op >> 12) == 2 ? 4 : 2;
      w.put(row.name); w.put(" "); w.ea(mode, reg, s); w.put(",A"); w.num(int(reg9));
      break;
    }
    case Form::movem: {
      w.put(row.name); w.put(op & 0x40 ? ".l " : ".w ");
      // The register list is the first extension word in both directions, so it is taken before
      // ea() reads its own words, even where the list is printed last.
      uint16_t list = w.next();
      if (op & 0x400) {
        w.ea(mode, reg, 2); w.put(","); w.reg_list(list, false);
      } else {
        w.reg_list(list, mode == 4); w.put(","); w.ea(mode, reg, 2);
      }
      break;
    }
    case Form::exg: {
      // 0x08 exchanges two data registers, 0x09 two address registers; the remaining kind has a
      // data register in bits 11-9 and an address register in bits 2-0.
      unsigned kind = (op >> 3) & 0x1f;
      w.put("EXG "); w.put(kind == 0x09 ? "A" : "D"); w.num(int(reg9));
      w.put(kind == 0x08 ? ",D" : ",A"); w.num(int(reg));
      break;
    }
    case Form::dn: w.put(row.name); w.put(" D"); w.num(int(reg)); break;
    case Form::an: w.put(row.name); w.put(" A"); w.num(int(reg)); break;
    case Form::link:
      w.put("LINK A"); w.num(int(reg)); w.put(",#"); w.num(int16_t(w.next()));
      break;
    case Form::usp:
      if (op & 8) { w.put("MOVE USP,A"); w.num(int(reg)); }
      else { w.put("MOVE A"); w.num(int(reg)); w.put(",USP"); }
      break;
    case Form::trap: w.put("TRAP #"); w.num(op & 15); break;
    case Form::imm16: w.put(row.name); w.put(" "); w.ea(7, 4, 2); break;
    case Form::sr_ea: w.put("MOVE SR,"); w.ea(mode, reg, 2); break;
    case Form::ea_ccr: w.put("MOVE "); w.ea(mode, reg, 2); w.put(",CCR"); break;
    case Form::ea_sr: w.put("MOVE "); w.ea(mode, reg, 2); w.put(",SR"); break;
    case Form::word: w.put("DC.W "); w.hex(op); break;
  }
  if (length) *length = 2 * w.used;
  return w.out;
}

}  // namespace m68k
