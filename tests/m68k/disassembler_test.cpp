// SPDX-License-Identifier: GPL-3.0-or-later
// The disassembler: one line per instruction, from the decode table.

#include <gtest/gtest.h>

#include <vector>

#include "m68k/decode.h"

namespace {

// Each row pairs the words of one instruction with the text and length it must give, and the first
// test runs every row through m68k::disassemble. The second drives all 65536 opcodes through the
// same call and checks only that a line comes back with a plausible length.
struct Line {
  std::vector<uint16_t> words;
  // Where the opcode word sits. Relative targets count from address + 2: BNE.s with displacement 4
  // at 0x1000 gives 0x1002 + 4 = $1006.
  uint32_t address;
  const char* text;
  // In bytes, extension words included.
  int length;
};

const Line lines[] = {
    {{0x4e71}, 0, "NOP", 2},
    {{0xd72a, 0x7082}, 0, "ADD.b D3,(28802,A2)", 4},
    {{0x3010}, 0, "MOVE.w (A0),D0", 2},
    {{0x23fc, 0x1234, 0x5678, 0x0000, 0x4000}, 0, "MOVE.l #$12345678,($4000).l", 10},
    {{0x0c40, 0x00ff}, 0, "CMPI.w #$ff,D0", 4},
    {{0x48e7, 0xc0c0}, 0, "MOVEM.l D0/D1/A0/A1,-(A7)", 4},
    {{0x4cdf, 0x0303}, 0, "MOVEM.l (A7)+,D0/D1/A0/A1", 4},
    {{0x6604}, 0x1000, "BNE.s $1006", 2},
    {{0x6100, 0xfffe}, 0x1000, "BSR.w $1000", 4},
    {{0x51c8, 0xfffe}, 0x1000, "DBF D0,$1000", 4},
    {{0xe348}, 0, "LSL.w #1,D0", 2},
    {{0xe2a1}, 0, "ASR.l D1,D1", 2},
    {{0x4e75}, 0, "RTS", 2},
    {{0x41fa, 0x0010}, 0x1000, "LEA ($1012,PC),A0", 4},
    {{0x3030, 0x1804}, 0, "MOVE.w (4,A0,D1.l),D0", 4},
    {{0x0800, 0x0003}, 0, "BTST #3,D0", 4},
    {{0xc342}, 0, "EXG D1,D2", 2},
    {{0x4e40}, 0, "TRAP #0", 2},
    {{0x46fc, 0x2700}, 0, "MOVE #$2700,SR", 4},
    {{0x4afc}, 0, "ILLEGAL", 2},
    {{0xa000}, 0, "DC.W $a000", 2},
    {{0x4ac0}, 0, "TAS D0", 2},
    {{0x00c0}, 0, "DC.W $c0", 2},
    {{0xc109}, 0, "ABCD -(A1),-(A0)", 2},
    {{0xd581}, 0, "ADDX.l D1,D2", 2},
};

TEST(Disassembler, OneLinePerInstruction) {
  for (const Line& l : lines) {
    int length = 0;
    std::string text = m68k::disassemble(l.words.data(), int(l.words.size()), l.address, &length);
    EXPECT_EQ(text, l.text);
    EXPECT_EQ(length, l.length) << l.text;
  }
}

TEST(Disassembler, EveryOpcodeGivesALine) {
  // Four extension words after the opcode, since the longest 68000 instruction takes 10 bytes.
  uint16_t words[5] = {0, 0x1234, 0x5678, 0x9abc, 0xdef0};
  // A 16-bit counter would wrap to 0 and never end the loop.
  for (uint32_t op = 0; op < 65536; ++op) {
    words[0] = uint16_t(op);
    int length = 0;
    std::string text = m68k::disassemble(words, 5, 0x1000, &length);
    ASSERT_FALSE(text.empty()) << op;
    ASSERT_GE(length, 2);
    ASSERT_LE(length, 10);
  }
}

}  // namespace
