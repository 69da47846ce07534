// SPDX-License-Identifier: GPL-3.0-or-later
// Exceptions with their stack frames, interrupts, STOP and RESET, on a
// small machine: each case runs its instructions and checks where the
// processor went, what it stacked and how long it took.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/m68k/test_machine.h"

namespace {

using m68k::Registers;
using namespace m68k_test;

// Group 1 and 2 exceptions: a frame of sr and pc.
struct TrapCase {
  const char* name;
  uint16_t sr;
  std::vector<uint16_t> program;
  // Null when the case needs no register beyond those that start() sets.
  std::function<void(Registers&)> setup;
  int vector;
  uint16_t pushed_sr;
  // Illegal, line A, line F and privilege cases stack the address of the instruction itself,
  // 0x1000. The others stack the one after it, so DIVU #0,D0 with its two words gives 0x1004.
  uint32_t pushed_pc;
  int cycles;
};

// CHK compares the low word as signed: 0xffff is -1, below zero, so N is set and 0x2708 is
// stacked. DIVS reads its zero divisor from 0x3000, which the machine leaves cleared.
const TrapCase trap_cases[] = {
    {"TRAP #5 from user mode", 0x0000, {0x4e45}, nullptr, 37, 0x0000, 0x1002, 34},
    {"ILLEGAL", 0x2700, {0x4afc}, nullptr, 4, 0x2700, 0x1000, 34},
    {"line A", 0x2700, {0xa123}, nullptr, 10, 0x2700, 0x1000, 34},
    {"line F", 0x2704, {0xf123}, nullptr, 11, 0x2704, 0x1000, 34},
    {"MOVE #$2700,SR in user mode", 0x0000, {0x46fc, 0x2700}, nullptr, 8, 0x0000, 0x1000, 34},
    {"RTE in user mode", 0x0011, {0x4e73}, nullptr, 8, 0x0011, 0x1000, 34},
    {"TRAPV with V set", 0x2702, {0x4e76}, nullptr, 7, 0x2702, 0x1002, 34},
    {"CHK D1,D0 below zero", 0x2700, {0x4181}, [](Registers& r) { r.d[0] = 0xffff; r.d[1] = 10; },
     6, 0x2708, 0x1002, 40},
    {"CHK D1,D0 above the bound", 0x2700, {0x4181}, [](Registers& r) { r.d[0] = 11; r.d[1] = 10; },
     6, 0x2700, 0x1002, 38},
    {"DIVU #0,D0", 0x2700, {0x80fc, 0x0000}, [](Registers& r) { r.d[0] = 1234; }, 5, 0x2704, 0x1004,
     42},
    {"DIVS (A0),D0 by zero", 0x2700, {0x81d0}, [](Registers& r) { r.a[0] = 0x3000; }, 5, 0x2704,
     0x1002, 42},
};

TEST(Exceptions, GroupOneAndTwoFrames) {
  for (const TrapCase& t : trap_cases) {
    SCOPED_TRACE(t.name);
    TestMachine m;
    // start() returns a copy of the registers, so a change made by setup reaches the processor
    // only through set_registers.
    Registers r = m.start(t.sr, t.program);
    if (t.setup) {
      t.setup(r);
      m.cpu.set_registers(r);
    }
    int cycles = m.cpu.step();
    Registers after = m.cpu.registers();
    EXPECT_EQ(m.next_instruction(), handler(t.vector));
    // Six bytes go down from 0x8000: sr at 0x7ffa, then the long pc at 0x7ffc.
    EXPECT_EQ(after.ssp, stack_top - 6);
    // The frame goes on the supervisor stack even when the program ran in user mode.
    EXPECT_EQ(after.usp, user_stack_top);
    EXPECT_EQ(m.word(stack_top - 6), t.pushed_sr);
    EXPECT_EQ(m.lng(stack_top - 4), t.pushed_pc);
    // The low byte is left out because it holds the condition codes. From user mode with sr 0 the
    // expected value is 0x2000.
    EXPECT_EQ(after.sr & 0xff00, (t.sr | 0x2000) & 0x2700) << "supervisor, trace off, mask kept";
    EXPECT_EQ(cycles, t.cycles);
  }
}

// Group 0: the frame of the access (status word, address, opcode) and of
// the processor (sr, pc).
struct FaultCase {
  const char* name;
  uint16_t sr;
  std::vector<uint16_t> program;
  uint32_t a0;
  int vector;
  // The low five bits of the opcode give way to the access: 0x10 marks a read, and the function
  // code is 1 for user data, 5 for supervisor data and 6 for supervisor program. For opcode 0x3010
  // read as supervisor data this gives 0x3000 + 0x10 + 5 = 0x3015.
  uint16_t status_word;  // opcode bits, read/write, instruction/not, function code
  // The address of the word that failed, which need not be a0. The long write at 0xfffe stores its
  // first word in the last two bytes of memory and fails on the second, at 0x10000.
  uint32_t address;
  uint16_t pushed_sr;
  // Not the start of the instruction: the processor has already moved on, to 0x1002 in the read
  // and jump cases and to 0x1004 in the writes.
  uint32_t pushed_pc;
  int cycles;
};

// The long write takes 62 cycles instead of 58 because its first word completes a bus access of 4
// cycles before the second one fails.
const FaultCase fault_cases[] = {
    {"address error: MOVE.w (A0),D0 at an odd address", 0x2700, {0x3010}, 0x3001, 3,
     0x3000 | 0x10 | 5, 0x3001, 0x2700, 0x1002, 58},
    // The flags of the moved word are set before the write.
    {"address error in user mode: a write", 0x0000, {0x3080}, 0x3001, 3, 0x3080 | 0x00 | 1, 0x3001,
     0x0004, 0x1004, 58},
    {"address error: JMP (A0) to an odd target", 0x2700, {0x4ed0}, 0x3001, 3, 0x4ec0 | 0x10 | 6,
     0x3001, 0x2700, 0x1002, 58},
    {"bus error: MOVE.w (A0),D0 where nothing answers", 0x2700, {0x3010}, 0x20000, 2,
     0x3000 | 0x10 | 5, 0x20000, 0x2700, 0x1002, 58},
    // A long from a register is written before its flags are set.
    {"bus error: the second word of a long write", 0x2700, {0x2080}, 0xfffe, 2, 0x2080 | 0x00 | 5,
     0x10000, 0x2700, 0x1004, 62},
};

TEST(Exceptions, GroupZeroFrames) {
  for (const FaultCase& f : fault_cases) {
    SCOPED_TRACE(f.name);
    TestMachine m;
    Registers r = m.start(f.sr, f.program);
    r.a[0] = f.a0;
    m.cpu.set_registers(r);
    int cycles = m.cpu.step();
    // Seven words: status word, address (two), opcode, sr and pc (two), so the frame starts at
    // 0x7ff2.
    uint32_t sp = stack_top - 14;
    EXPECT_EQ(m.next_instruction(), handler(f.vector));
    EXPECT_EQ(m.ssp(), sp);
    EXPECT_EQ(m.word(sp), f.status_word);
    EXPECT_EQ(m.lng(sp + 2), f.address);
    EXPECT_EQ(m.word(sp + 6), f.program[0]);
    EXPECT_EQ(m.word(sp + 8), f.pushed_sr);
    EXPECT_EQ(m.lng(sp + 10), f.pushed_pc);
    EXPECT_EQ(cycles, f.cycles);
  }
}

TEST(Exceptions, FaultWhileStackingAFaultHalts) {
  TestMachine m;
  Registers r = m.start(0x2700, {0x3010});
  r.a[0] = 0x3001;
  // With an odd supervisor stack pointer, pushing the address error frame is itself an address
  // error.
  r.ssp = 0x7fff;
  m.cpu.set_registers(r);
  m.cpu.step();
  EXPECT_EQ(m.cpu.state(), m68k::RunState::halted);
  // A halted processor still lets time pass, so a caller that counts cycles keeps moving.
  EXPECT_EQ(m.cpu.step(), 4);
  // Level 7 gets past any mask, which makes it the strongest test that interrupts cannot end the
  // halt.
  m.cpu.set_interrupt_level(7);
  m.cpu.step();
  EXPECT_EQ(m.cpu.state(), m68k::RunState::halted) << "only a reset leaves the halt";
  // Reset reads the stack pointer from address 0 and the pc from address 4. The machine filled
  // both with handler addresses, so they must be replaced first.
  m.put_long(0, stack_top);
  m.put_long(4, program_start);
  m.cpu.set_interrupt_level(0);
  m.cpu.reset();
  EXPECT_EQ(m.cpu.state(), m68k::RunState::running);
  EXPECT_EQ(m.next_instruction(), program_start);
  EXPECT_EQ(m.ssp(), stack_top);
}

TEST(Exceptions, TraceAfterEachInstruction) {
  TestMachine m;
  // 0xa700 is the trace bit 0x8000, the supervisor bit 0x2000 and mask 7.
  m.start(0xa700, {0x7005, 0x7006});  // MOVEQ #5,D0; MOVEQ #6,D0
  EXPECT_EQ(m.cpu.step(), 4);
  EXPECT_EQ(m.cpu.registers().d[0], 5u);
  EXPECT_EQ(m.next_instruction(), 0x1002u) << "the trace is taken at the next step";
  EXPECT_EQ(m.cpu.step(), 34);
  EXPECT_EQ(m.next_instruction(), handler(9));
  // The stacked sr keeps the trace bit, so returning from the handler would resume tracing.
  EXPECT_EQ(m.word(stack_top - 6), 0xa700);
  EXPECT_EQ(m.lng(stack_top - 4), 0x1002u);
  EXPECT_EQ(m.cpu.registers().sr, 0x2700) << "the handler runs untraced";
}

TEST(Exceptions, TraceOfATrapFollowsItsExceptionProcessing) {
  TestMachine m;
  m.start(0x8700, {0x4e41});  // TRAP #1 in user mode, traced
  m.cpu.step();
  EXPECT_EQ(m.next_instruction(), handler(33));
  m.cpu.step();
  EXPECT_EQ(m.next_instruction(), handler(9));
  // The trap frame takes 0x7ffa to 0x7fff and the trace frame the six bytes below it, so the
  // second pc lies at 0x7ff4 + 2 = stack_top - 10.
  EXPECT_EQ(m.lng(stack_top - 10), handler(33)) << "the trace frame points at the trap handler";
}

TEST(Exceptions, IllegalInstructionIsNotTraced) {
  TestMachine m;
  m.start(0xa700, {0x4afc});
  m.cpu.step();
  EXPECT_EQ(m.next_instruction(), handler(4));
  // A pending trace would go to handler(9) here; instead a NOP of the illegal instruction handler
  // runs.
  m.cpu.step();
  EXPECT_EQ(m.next_instruction(), handler(4) + 2) << "the handler's first instruction ran";
}

// ---------------------------------------------------------------------------
// Interrupts

TEST(Interrupts, TakenAboveTheMaskWithTheAutovector) {
  TestMachine m;
  m.start(0x2300, {0x7001});
  m.cpu.set_interrupt_level(4);
  // This step does the exception processing alone, and MOVEQ stays next in the interrupted
  // program.
  EXPECT_EQ(m.cpu.step(), 44);
  EXPECT_EQ(m.acknowledged_level, 4);
  // Autovectors start at 24 plus the level, so level 4 uses vector 28.
  EXPECT_EQ(m.next_instruction(), handler(24 + 4));
  EXPECT_EQ(m.cpu.registers().sr, 0x2400) << "the mask rises to the level";
  EXPECT_EQ(m.word(stack_top - 6), 0x2300);
  EXPECT_EQ(m.lng(stack_top - 4), program_start) << "the interrupted instruction has not run";
  EXPECT_EQ(m.cpu.registers().d[0], 0u);
}

TEST(Interrupts, DeviceVectorAndSpurious) {
  TestMachine m;
  // The machine returns this number from acknowledge_interrupt, and it replaces the autovector.
  m.device_vector = 0x40;
  m.start(0x2000, {0x4e71});
  m.cpu.set_interrupt_level(2);
  m.cpu.step();
  EXPECT_EQ(m.next_instruction(), handler(0x40));

  // A fresh machine, because the first now runs with its mask raised to 2 and would hold off
  // another level 2.
  TestMachine s;
  s.device_vector = m68k::Bus::spurious;
  s.start(0x2000, {0x4e71});
  s.cpu.set_interrupt_level(2);
  s.cpu.step();
  EXPECT_EQ(s.next_instruction(), handler(24));
}

TEST(Interrupts, MaskedAtOrBelowTheMask) {
  TestMachine m;
  m.start(0x2300, {0x7001, 0x7002, 0x46fc, 0x2200, 0x7003});  // MOVEQs; MOVE #$2200,SR
  m.cpu.set_interrupt_level(3);
  EXPECT_EQ(m.cpu.step(), 4);
  EXPECT_EQ(m.cpu.step(), 4);
  EXPECT_EQ(m.cpu.registers().d[0], 2u) << "level 3 waits while the mask is 3";
  m.cpu.step();  // lowers the mask to 2
  EXPECT_EQ(m.cpu.step(), 44);
  EXPECT_EQ(m.next_instruction(), handler(24 + 3));
  // The two MOVEQs take 0x1000 to 0x1003 and the MOVE to SR 0x1004 to 0x1007, so the interrupt
  // arrives before MOVEQ #3.
  EXPECT_EQ(m.lng(stack_top - 4), 0x1008u);
}

TEST(Interrupts, LevelSevenOnItsRiseOnly) {
  TestMachine m;
  m.start(0x2700, {0x7001});
  // The mask is already 7, yet level 7 is taken, since its rise counts and not a comparison with
  // the mask.
  m.cpu.set_interrupt_level(7);
  EXPECT_EQ(m.cpu.step(), 44);
  EXPECT_EQ(m.next_instruction(), handler(31));
  EXPECT_EQ(m.cpu.step(), 4) << "the line held at 7 is not taken again";
  // Dropping the line and raising it again makes a new edge, even with no step between.
  m.cpu.set_interrupt_level(0);
  m.cpu.set_interrupt_level(7);
  EXPECT_EQ(m.cpu.step(), 44);
}

TEST(Interrupts, StopWaitsForAnInterrupt) {
  TestMachine m;
  m.start(0x2700, {0x4e72, 0x2100, 0x7001});  // STOP #$2100; MOVEQ #1,D0
  EXPECT_EQ(m.cpu.step(), 4);
  EXPECT_EQ(m.cpu.state(), m68k::RunState::stopped);
  EXPECT_EQ(m.cpu.registers().sr, 0x2100);
  m.cpu.set_interrupt_level(1);
  // STOP loaded mask 1, and a level must be above the mask to wake the processor. Each waiting
  // step still counts 4 cycles.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.cpu.step(), 4) << "level 1 is masked";
  EXPECT_EQ(m.cpu.state(), m68k::RunState::stopped);
  m.cpu.set_interrupt_level(5);
  EXPECT_EQ(m.cpu.step(), 44);
  EXPECT_EQ(m.cpu.state(), m68k::RunState::running);
  EXPECT_EQ(m.next_instruction(), handler(29));
  EXPECT_EQ(m.lng(stack_top - 4), 0x1004u) << "returns past the STOP";
  EXPECT_EQ(m.word(stack_top - 6), 0x2100);
}

TEST(Interrupts, RteReturnsToTheInterruptedProgram) {
  TestMachine m;
  // Vector 26 is the autovector of level 2. The RTE replaces the first NOP of its handler.
  m.put_word(handler(26), 0x4e73);  // RTE
  m.start(0x2000, {0x7001, 0x7002});
  m.cpu.set_interrupt_level(2);
  m.cpu.step();
  // RTE brings back mask 0, so a line still at level 2 would interrupt again before the program
  // moved on.
  m.cpu.set_interrupt_level(0);
  EXPECT_EQ(m.cpu.step(), 20);
  EXPECT_EQ(m.next_instruction(), program_start);
  EXPECT_EQ(m.cpu.registers().sr, 0x2000);
  EXPECT_EQ(m.ssp(), stack_top);
  m.cpu.step();
  m.cpu.step();
  EXPECT_EQ(m.cpu.registers().d[0], 2u);
}

TEST(Reset, InstructionPulsesTheDevices) {
  TestMachine m;
  m.start(0x2700, {0x4e70});
  EXPECT_EQ(m.cpu.step(), 132);
  EXPECT_EQ(m.device_resets, 1);
  EXPECT_EQ(m.next_instruction(), 0x1002u);
}

TEST(Reset, ExceptionLoadsStackAndProgramCounter) {
  TestMachine m;
  // 0x7000 differs from the stack_top that start() loads, and start() uses user mode, so the
  // checks below can only pass on values the reset set.
  m.put_long(0, 0x7000);
  m.put_long(4, 0x1000);
  m.start(0x0000, {0x7001});
  m.cpu.reset();
  EXPECT_EQ(m.cpu.registers().sr, 0x2700);
  EXPECT_EQ(m.ssp(), 0x7000u);
  EXPECT_EQ(m.next_instruction(), 0x1000u);
  EXPECT_EQ(m.cpu.registers().prefetch[0], 0x7001);
}

TEST(Reset, OddStartAddressHalts) {
  TestMachine m;
  m.put_long(0, 0x7000);
  // The first fetch from an odd pc fails during the reset itself, which ends in a halt and not in
  // an address error handler.
  m.put_long(4, 0x1001);
  m.cpu.reset();
  EXPECT_EQ(m.cpu.state(), m68k::RunState::halted);
}

TEST(Cycles, RunCountsWholeInstructions) {
  TestMachine m;
  // loop: ADDQ.l #1,D0; BRA loop
  m.start(0x2700, {0x5280, 0x60fc});
  uint64_t ran = m.cpu.run(1000);
  EXPECT_GE(ran, 1000u);
  // The run ends with the instruction that reaches the limit, and the longest here takes 10
  // cycles, so it overshoots by at most 9.
  EXPECT_LT(ran, 1010u);
  EXPECT_EQ(m.cpu.clock(), ran);
  // Each pass is 8 + 10 periods.
  EXPECT_EQ(m.cpu.registers().d[0], uint32_t((ran + 17) / 18));
}

}  // namespace

namespace {

// Opcodes of later processors of the family, and gaps of the opcode map:
// on the 68000 each is an illegal instruction.
TEST(Exceptions, LaterFamilyOpcodesAreIllegal) {
  const struct {
    uint16_t opcode;
    const char* what;
  } opcodes[] = {
      {0x4e7a, "MOVEC"},        {0x4e74, "RTD"},          {0x4848, "BKPT"},
      {0x49c0, "EXTB.l"},       {0x4a3c, "TST.b #imm"},   {0x0e50, "MOVES"},
      {0x00fc, "CHK2/CMP2"},    {0x4c00, "MULU.l"},       {0x4c40, "DIVU.l"},
      {0x4808, "LINK.l"},       {0x06c0, "RTM"},          {0x4e7b, "MOVEC"},
      {0x5208, "ADDQ.b to An"}, {0x1008, "MOVE.b An,D0"},
  };
  for (const auto& o : opcodes) {
    SCOPED_TRACE(o.what);
    TestMachine m;
    // The zero words stand where later processors would look for extension words.
    m.start(0x2700, {o.opcode, 0x0000, 0x0000});
    m.cpu.step();
    EXPECT_EQ(m.next_instruction(), handler(4));
    EXPECT_EQ(m.lng(stack_top - 4), program_start);
  }
}

}  // namespace
