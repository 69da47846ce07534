// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 68000 on 64 KiB of memory (nothing answers above it), with vector n
// pointing at 0x4000 + 4n (NOPs there) and programs placed at 0x1000.

#include <cstdint>
#include <vector>

#include "m68k/cpu.h"

namespace m68k_test {

constexpr uint32_t program_start = 0x1000;
constexpr uint32_t stack_top = 0x8000;
constexpr uint32_t user_stack_top = 0x6000;
constexpr uint32_t handler(int vector) { return 0x4000 + 4 * uint32_t(vector); }

struct TestMachine : m68k::Bus {
  std::vector<uint8_t> ram = std::vector<uint8_t>(0x10000);
  int device_vector = autovector;
  int acknowledged_level = 0;
  int device_resets = 0;
  m68k::Cpu cpu{*this};

  TestMachine() {
    for (int v = 0; v < 256; ++v) put_long(uint32_t(4 * v), handler(v));
    for (uint32_t a = handler(0); a < handler(256); a += 2) put_word(a, 0x4e71);  // NOPs
  }

  bool read_byte(uint32_t a, m68k::FunctionCode, uint8_t& v) override {
    if (a >= ram.size()) return false;
    v = ram[a];
    return true;
  }
  bool read_word(uint32_t a, m68k::FunctionCode, uint16_t& v) override {
    if (a + 1 >= ram.size()) return false;
    v = uint16_t(ram[a] << 8 | ram[a + 1]);
    return true;
  }
  bool write_byte(uint32_t a, m68k::FunctionCode, uint8_t v) override {
    if (a >= ram.size()) return false;
    ram[a] = v;
    return true;
  }
  bool write_word(uint32_t a, m68k::FunctionCode, uint16_t v) override {
    if (a + 1 >= ram.size()) return false;
    ram[a] = uint8_t(v >> 8);
    ram[a + 1] = uint8_t(v);
    return true;
  }
  int acknowledge_interrupt(int level) override {
    acknowledged_level = level;
    return device_vector;
  }
  void reset_devices() override { ++device_resets; }

  void put_word(uint32_t a, uint16_t v) {
    ram[a] = uint8_t(v >> 8);
    ram[a + 1] = uint8_t(v);
  }
  void put_long(uint32_t a, uint32_t v) {
    put_word(a, uint16_t(v >> 16));
    put_word(a + 2, uint16_t(v));
  }
  uint16_t word(uint32_t a) const { return uint16_t(ram[a] << 8 | ram[a + 1]); }
  uint32_t lng(uint32_t a) const { return uint32_t(word(a)) << 16 | word(a + 2); }

  // Places `program` at 0x1000 (NOPs after it) and makes its first
  // instruction the next to run, with the queue filled as after a jump.
  m68k::Registers start(uint16_t sr, const std::vector<uint16_t>& program) {
    uint32_t a = program_start;
    for (uint16_t w : program) put_word(a, w), a += 2;
    for (int i = 0; i < 8; ++i) put_word(a, 0x4e71), a += 2;
    m68k::Registers r;
    r.sr = sr;
    r.ssp = stack_top;
    r.usp = user_stack_top;
    r.pc = program_start + 4;
    r.prefetch[0] = word(program_start);
    r.prefetch[1] = word(program_start + 2);
    cpu.set_registers(r);
    return r;
  }

  // The address of the instruction that runs next.
  uint32_t next_instruction() const { return cpu.registers().pc - 4; }
  uint32_t ssp() const { return cpu.registers().ssp; }
};

}  // namespace m68k_test
