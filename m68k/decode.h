// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instruction table: one row per instruction form, expanded once into a
// handler and a row number for each of the 65536 opcodes. The processor
// runs the handler; the disassembler reads the row.

#include <cstdint>
#include <string>

namespace m68k {

class Cpu;
using Handler = void (*)(Cpu&, uint16_t opcode);

// How the disassembler writes a row's operands.
enum class Form : uint8_t {
  none,         // NOP
  ea,           // TST.w <ea>
  size_ea,      // CLR.l <ea> (size in bits 7-6)
  imm_ea,       // ADDI.w #imm,<ea>
  imm_ccr,      // ANDI #imm,CCR
  imm_sr,       // ANDI #imm,SR
  ea_dn,        // ADD.w <ea>,Dn
  dn_ea,        // ADD.w Dn,<ea>
  ea_an,        // ADDA.w <ea>,An (size in bit 8)
  quick_ea,     // ADDQ.w #q,<ea>
  move,         // MOVE.w <ea>,<ea>
  moveq,        // MOVEQ #d,Dn
  bit_dn,       // BTST Dn,<ea>
  bit_imm,      // BTST #n,<ea>
  movep,        // MOVEP.w d16(Ay),Dx / Dx,d16(Ay)
  x_reg,        // ADDX.w Dy,Dx / -(Ay),-(Ax)
  bcd_reg,      // ABCD Dy,Dx / -(Ay),-(Ax)
  cmpm,         // CMPM.w (Ay)+,(Ax)+
  shift_reg,    // ASL.w #n,Dy / Dx,Dy
  shift_mem,    // ASL <ea>
  branch,       // Bcc <label>
  dbcc,         // DBcc Dn,<label>
  scc,          // Scc <ea>
  ea_word_dn,   // MULU <ea>,Dn; CHK <ea>,Dn
  ea_control_an,  // LEA <ea>,An
  movem,        // MOVEM.w <list>,<ea> / <ea>,<list>
  exg,          // EXG
  dn,           // SWAP Dn; EXT.w Dn
  an,           // UNLK An
  link,         // LINK An,#d
  usp,          // MOVE An,USP / USP,An
  trap,         // TRAP #n
  imm16,        // STOP #imm
  sr_ea,        // MOVE SR,<ea>
  ea_ccr,       // MOVE <ea>,CCR
  ea_sr,        // MOVE <ea>,SR
  word,         // DC.W (illegal, line A, line F)
};

struct Row {
  const char* name;  // mnemonic; a size suffix is added after the opcode's size field
  Form form;
  Handler handler;
};

struct DecodeTable {
  Handler handler[65536];
  uint16_t row[65536];
};

// The table, built on first use (thread-safe), then read only.
const DecodeTable& decode_table();
const Row& decode_row(uint16_t opcode);

// One line for the instruction whose words start at `words` (up to five are
// read; `count` says how many are there) at `address`. Sets `length` to the
// instruction's size in bytes when given.
std::string disassemble(const uint16_t* words, int count, uint32_t address, int* length = nullptr);

}  // namespace m68k
