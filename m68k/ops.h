// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instruction patterns the decode table is built from (ops_*.cpp).

#include <cstddef>
#include <cstdint>

#include "m68k/decode.h"

namespace m68k {

// Effective address modes as bits: Dn, An, (An), (An)+, -(An), d16(An),
// d8(An,Xn), abs.w, abs.l, d16(PC), d8(PC,Xn), #imm.
namespace modes {
constexpr uint16_t all = 0xfff, data = 0xffd, memory = 0xffc, alterable = 0x1ff,
                   data_alterable = 0x1fd, memory_alterable = 0x1fc, control = 0x7e4,
                   movem_to_memory = 0x1f4, movem_to_registers = 0x7ec, none = 0;
}

struct Pattern {
  uint16_t mask;
  uint16_t match;
  uint16_t source_modes;  // allowed modes of bits 5-0; none: not checked
  uint16_t dest_modes;    // allowed modes of bits 11-6 (MOVE); none: not checked
  Row row;
};

struct RowTable {
  const Pattern* rows;
  std::size_t count;
};

// The mode bit of an effective address field (mode, register).
constexpr int mode_index(unsigned mode, unsigned reg) {
  return mode < 7 ? int(mode) : reg < 5 ? int(7 + reg) : -1;
}

}  // namespace m68k
