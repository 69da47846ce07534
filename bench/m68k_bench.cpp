// SPDX-License-Identifier: GPL-3.0-or-later
// The 68000 core on a tight loop of mixed instructions (moves, ALU, shift,
// multiply, branches, a DBF loop) in 64 KiB of memory: 68000 instructions
// and clock periods per host second.
//
// Host instructions per 68000 instruction, with callgrind:
//   valgrind --tool=callgrind --toggle-collect='m68k::Cpu::run*'
//       build/bench/korvel_m68k_bench --benchmark_filter=fixed
// and the Ir of Cpu::run divided by the benchmark's "instructions" total
// (the fixed form runs its 100 iterations once).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "m68k/cpu.h"

namespace {

struct Ram final : m68k::Bus {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x10000);
  bool read_byte(uint32_t a, m68k::FunctionCode, uint8_t& v) override {
    if (a >= bytes.size()) return false;
    v = bytes[a];
    return true;
  }
  bool read_word(uint32_t a, m68k::FunctionCode, uint16_t& v) override {
    if (a >= bytes.size()) return false;
    v = uint16_t(bytes[a] << 8 | bytes[a + 1]);
    return true;
  }
  bool write_byte(uint32_t a, m68k::FunctionCode, uint8_t v) override {
    if (a >= bytes.size()) return false;
    bytes[a] = v;
    return true;
  }
  bool write_word(uint32_t a, m68k::FunctionCode, uint16_t v) override {
    if (a >= bytes.size()) return false;
    bytes[a] = uint8_t(v >> 8);
    bytes[a + 1] = uint8_t(v);
    return true;
  }
};

const uint16_t loop_program[] = {
    0x41f8, 0x2000,  // 1000  LEA ($2000).w,A0
    0x43f8, 0x3000,  // 1004  LEA ($3000).w,A1
    0x7e13,          // 1008  MOVEQ #19,D7
    0x2018,          // 100a  MOVE.l (A0)+,D0
    0xd280,          // 100c  ADD.l D0,D1
    0x32c1,          // 100e  MOVE.w D1,(A1)+
    0xe789,          // 1010  LSL.l #3,D1
    0x0241, 0x00ff,  // 1012  ANDI.w #$ff,D1
    0xb282,          // 1016  CMP.l D2,D1
    0x6702,          // 1018  BEQ.s $101c
    0x5243,          // 101a  ADDQ.w #1,D3
    0xc8c3,          // 101c  MULU D3,D4
    0x4a84,          // 101e  TST.l D4
    0x51cf, 0xffe8,  // 1020  DBF D7,$100a
    0x60da,          // 1024  BRA.s $1000
};

void BM_M68kMixedLoop(benchmark::State& state) {
  Ram ram;
  uint32_t a = 0x1000;
  for (uint16_t w : loop_program) {
    ram.bytes[a] = uint8_t(w >> 8);
    ram.bytes[a + 1] = uint8_t(w);
    a += 2;
  }
  for (uint32_t i = 0x2000; i < 0x2100; ++i) ram.bytes[i] = uint8_t(i * 37);
  m68k::Cpu cpu(ram);
  m68k::Registers r;
  r.ssp = 0x8000;
  r.pc = 0x1004;
  r.prefetch[0] = loop_program[0];
  r.prefetch[1] = loop_program[1];
  cpu.set_registers(r);
  uint64_t first = cpu.instructions(), clock = cpu.clock();
  for (auto _ : state) cpu.run(80000);  // 10 ms of an 8 MHz processor
  double instructions = double(cpu.instructions() - first);
  state.counters["instructions/s"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
  state.counters["periods/s"] = benchmark::Counter(double(cpu.clock() - clock), benchmark::Counter::kIsRate);
  state.counters["instructions"] = instructions;
}
BENCHMARK(BM_M68kMixedLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M68kMixedLoop)->Name("BM_M68kMixedLoop/fixed")->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
