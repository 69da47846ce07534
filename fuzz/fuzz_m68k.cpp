// SPDX-License-Identifier: GPL-3.0-or-later
// The 68000 core on random programs: the input is the registers and a
// 64 KiB memory image (vectors, code and data; nothing answers above it).
// Each run steps until a cycle budget is spent or the processor halts,
// raising interrupt levels from the input as it goes, and checks that every
// step takes a sane time, keeps sr to its implemented bits and that the
// opcode about to run disassembles to one line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "m68k/cpu.h"
#include "m68k/decode.h"

namespace {

struct BoundedBus final : m68k::Bus {
  uint8_t ram[0x10000] = {};
  int vector = autovector;

  bool read_byte(uint32_t a, m68k::FunctionCode, uint8_t& v) override {
    if (a >= sizeof ram) return false;
    v = ram[a];
    return true;
  }
  bool read_word(uint32_t a, m68k::FunctionCode, uint16_t& v) override {
    if (a & 1) std::abort();  // the processor never puts an odd word access on the bus
    if (a + 1 >= sizeof ram) return false;
    v = uint16_t(ram[a] << 8 | ram[a + 1]);
    return true;
  }
  bool write_byte(uint32_t a, m68k::FunctionCode, uint8_t v) override {
    if (a >= sizeof ram) return false;
    ram[a] = v;
    return true;
  }
  bool write_word(uint32_t a, m68k::FunctionCode, uint16_t v) override {
    if (a & 1) std::abort();
    if (a + 1 >= sizeof ram) return false;
    ram[a] = uint8_t(v >> 8);
    ram[a + 1] = uint8_t(v);
    return true;
  }
  int acknowledge_interrupt(int level) override { return level == 3 ? vector : autovector; }
};

uint32_t take32(const uint8_t*& p, const uint8_t* end) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | (p < end ? *p++ : 0);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BoundedBus* bus = new BoundedBus;
  static m68k::Cpu* cpu = new m68k::Cpu(*bus);
  const uint8_t* p = data;
  const uint8_t* end = data + size;

  m68k::Registers r;
  for (auto& d : r.d) d = take32(p, end);
  for (auto& a : r.a) a = take32(p, end);
  r.usp = take32(p, end);
  r.ssp = take32(p, end);
  uint32_t sr_pc = take32(p, end);
  r.sr = uint16_t(sr_pc >> 16);
  r.pc = (sr_pc & 0xfff8) + 4;
  uint32_t irq = take32(p, end);  // level and the step it rises at, twice
  bus->vector = int(irq & 0xff);

  std::memset(bus->ram, 0, sizeof bus->ram);
  std::size_t image = std::min<std::size_t>(std::size_t(end - p), sizeof bus->ram);
  std::memcpy(bus->ram, p, image);
  r.prefetch[0] = uint16_t(bus->ram[r.pc - 4] << 8 | bus->ram[r.pc - 3]);
  r.prefetch[1] = uint16_t(bus->ram[r.pc - 2] << 8 | bus->ram[r.pc - 1]);
  cpu->set_registers(r);
  cpu->set_interrupt_level(0);

  uint64_t start = cpu->clock();
  for (int i = 0; i < 4000 && cpu->clock() - start < 200000; ++i) {
    if (i == int((irq >> 8) & 0xff)) cpu->set_interrupt_level(int(irq >> 16) & 7);
    if (i == int((irq >> 20) & 0x3ff)) cpu->set_interrupt_level(int(irq >> 30) & 3);
    m68k::Registers now = cpu->registers();
    uint16_t words[5] = {now.prefetch[0], now.prefetch[1], 0, 0, 0};
    int length = 0;
    std::string line = m68k::disassemble(words, 5, now.pc - 4, &length);
    if (line.empty() || length < 2 || length > 10) std::abort();

    uint64_t before = cpu->clock();
    int cycles = cpu->step();
    if (cycles <= 0 || cycles > 400 || cpu->clock() - before != uint64_t(cycles)) std::abort();
    if (cpu->registers().sr & ~m68k::sr::implemented) std::abort();
    if (cpu->state() == m68k::RunState::halted) break;
  }
  return 0;
}
