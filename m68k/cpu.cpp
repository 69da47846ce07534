// SPDX-License-Identifier: GPL-3.0-or-later
#include "m68k/cpu.h"

#include "m68k/decode.h"

namespace m68k {

namespace {
// Runs 68000 code one step at a time: step() either takes a pending trace, interrupt or idle
// period, or calls the handler that the opcode in ird_ selects. Handlers reach memory through
// read, write and the prefetch queue (ird_, irc_ and pc_, the address of the next prefetch), and
// these advance clock_ and stamp the bus with it. A bus or address error goes to group0_fault,
// which stacks its frame and sets faulted_; further bus accesses then do nothing until the next
// step clears it.
constexpr uint32_t address_mask = 0x00ffffff;
}

Cpu::Cpu(Bus& bus) : bus_(bus), handlers_(decode_table().handler) {}

// ---------------------------------------------------------------------------
// Bus cycles

uint32_t Cpu::read(uint32_t address, Size size) {
  if (faulted_) return 0;
  if (size != Size::byte && (address & 1)) {
    clock_ += 4;
    // An odd address costs four periods without reaching the bus. The address reported is that of
    // the word that would have gone first: a descending long at 0x1001 reports 0x1003.
    group0_fault(size == Size::lng && descending_long_ ? address + 2 : address, true, false,
                 vector::address_error);
    return 0;
  }
  FunctionCode fc = program_space_ ? program_fc() : data_fc();
  bus_.clock = clock_;
  if (size == Size::lng && descending_long_) {
    // Reads towards lower addresses take the low word first.
    uint16_t lo = 0, hi = 0;
    bool ok = bus_.read_word((address + 2) & address_mask, fc, lo);
    clock_ += 4;
    if (!ok) {
      // The fault gets the full 32-bit address although the bus sees 24 bits: 0xff001000 is read
      // at 0x001000 but stacked as 0xff001000.
      group0_fault(address + 2, true, false, vector::bus_error);
      return 0;
    }
    // Stamped again for the second word: if the low word went out at clock 100, the high word goes
    // out at 104.
    bus_.clock = clock_;
    ok = bus_.read_word(address & address_mask, fc, hi);
    clock_ += 4;
    if (!ok) {
      group0_fault(address, true, false, vector::bus_error);
      return 0;
    }
    return uint32_t(hi) << 16 | lo;
  }
  if (size == Size::byte) {
    uint8_t v = 0;
    bool ok = bus_.read_byte(address & address_mask, fc, v);
    clock_ += 4;
    if (!ok) group0_fault(address, true, false, vector::bus_error);
    return ok ? v : 0;
  }
  uint16_t hi = 0;
  bool ok = bus_.read_word(address & address_mask, fc, hi);
  clock_ += 4;
  if (!ok) {
    group0_fault(address, true, false, vector::bus_error);
    return 0;
  }
  if (size == Size::word) return hi;
  uint16_t lo = 0;
  bus_.clock = clock_;
  ok = bus_.read_word((address + 2) & address_mask, fc, lo);
  clock_ += 4;
  if (!ok) {
    group0_fault(address + 2, true, false, vector::bus_error);
    return 0;
  }
  return uint32_t(hi) << 16 | lo;
}

void Cpu::write(uint32_t address, Size size, uint32_t value) {
  if (faulted_) return;
  if (size != Size::byte && (address & 1)) {
    clock_ += 4;
    group0_fault(size == Size::lng && descending_long_ ? address + 2 : address, false, false,
                 vector::address_error);
    return;
  }
  FunctionCode fc = data_fc();
  bus_.clock = clock_;
  bool ok;
  if (size == Size::byte) {
    ok = bus_.write_byte(address & address_mask, fc, uint8_t(value));
    clock_ += 4;
  } else if (size == Size::word) {
    ok = bus_.write_word(address & address_mask, fc, uint16_t(value));
    clock_ += 4;
  } else if (!descending_long_) {
    ok = bus_.write_word(address & address_mask, fc, uint16_t(value >> 16));
    clock_ += 4;
    if (!ok) {
      group0_fault(address, false, false, vector::bus_error);
      return;
    }
    bus_.clock = clock_;
    // Moved on to the second word so that the shared check at the end reports the word that
    // failed. In the descending branch the last word written is the one at address itself, so
    // nothing is moved there.
    address += 2;
    ok = bus_.write_word(address & address_mask, fc, uint16_t(value));
    clock_ += 4;
  } else {
    // Stores towards lower addresses put the low word first.
    ok = bus_.write_word((address + 2) & address_mask, fc, uint16_t(value));
    clock_ += 4;
    if (!ok) {
      group0_fault(address + 2, false, false, vector::bus_error);
      return;
    }
    bus_.clock = clock_;
    ok = bus_.write_word(address & address_mask, fc, uint16_t(value >> 16));
    clock_ += 4;
  }
  if (!ok) group0_fault(address, false, false, vector::bus_error);
}

uint32_t Cpu::fetch_extension_long() {
  // Fetched in a statement of its own: the operands of | have no fixed order of evaluation, and
  // the high word must leave the queue first.
  uint32_t hi = fetch_extension();
  return hi << 16 | fetch_extension();
}

void Cpu::jump(uint32_t target) {
  if (faulted_) return;
  if (target & 1) {
    clock_ += 4;
    group0_fault(target, true, true, vector::address_error);
    return;
  }
  ird_ = read_program(target);
  irc_ = read_program(target + 2);
  // The queue now holds the words at target and target + 2, so the next prefetch is at target + 4
  // and the instruction about to run is at pc_ - 4.
  pc_ = target + 4;
}

// ---------------------------------------------------------------------------
// Status register and flags

void Cpu::set_sr(uint16_t value) {
  value &= sr::implemented;
  bool was_super = supervisor();
  sr_ = value;
  // r_[15] is the active stack pointer, so the two are exchanged only when the S bit really
  // changes. Code that writes sr_ directly must leave S alone or set both stack pointers itself.
  if (was_super != supervisor()) {
    uint32_t t = r_[15];
    r_[15] = other_sp_;
    other_sp_ = t;
  }
}

bool Cpu::condition(unsigned cc) const {
  bool c = flag(sr::C), v = flag(sr::V), z = flag(sr::Z), n = flag(sr::N);
  switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !c && !z;   // HI
    case 3: return c || z;     // LS
    case 4: return !c;         // CC
    case 5: return c;          // CS
    case 6: return !z;         // NE
    case 7: return z;          // EQ
    case 8: return !v;         // VC
    case 9: return v;          // VS
    case 10: return !n;        // PL
    case 11: return n;         // MI
    case 12: return n == v;    // GE
    case 13: return n != v;    // LT
    // N alone would mislead after an overflow: the byte comparison of -128 with 1 gives 0x7f, with
    // N clear and V set, and N != V still says less than.
    case 14: return !z && n == v;  // GT
    default: return z || n != v;   // LE
  }
}

// ---------------------------------------------------------------------------
// Effective addresses

Cpu::Ea Cpu::decode_ea(unsigned mode, unsigned reg, Size size) {
  Ea ea{uint8_t(mode), uint8_t(reg), 0, false};
  // Each decoded operand forgets the step noted for the one before, so a fault can take back only
  // the step of the latest operand.
  undo_register_ = -1;
  unsigned step = unsigned(size);
  switch (mode) {
    case 0:
    case 1:
      break;
    case 2:
      ea.address = a(reg);
      break;
    case 3:
      ea.address = a(reg);
      // A byte step on a7 is 2, which keeps the stack pointer even: 0x1000 becomes 0x1002, where
      // another register would become 0x1001.
      a(reg) += (reg == 7 && step == 1) ? 2 : step;
      // A long operand's increment is made after its second word: a fault
      // on the first leaves the register as it was.
      if (size == Size::lng) undo_register_ = int(8 + reg), undo_amount_ = 4;
      break;
    case 4:
      idle(2);
      a(reg) -= (reg == 7 && step == 1) ? 2 : step;
      ea.address = a(reg);
      // With pc_ at 0x1004, a fault in the access pushes 0x1002 for a long operand and 0x1004 for
      // a byte or word.
      fault_pc_offset_ = size == Size::lng ? -2 : 0;
      break;
    case 5:
      ea.address = a(reg) + uint32_t(int16_t(fetch_extension()));
      // Set after the fetch, which has moved pc_ on by 2. For an instruction at 0x1000 with this
      // as its first extension word, pc_ is now 0x1006 and a fault pushes 0x1002.
      fault_pc_offset_ = -4;
      break;
    case 6: {
      uint16_t ext = fetch_extension();
      idle(2);
      ea.address = a(reg) + index(ext);
      fault_pc_offset_ = -4;
      break;
    }
    default:
      switch (reg) {
        case 0:
          ea.address = uint32_t(int16_t(fetch_extension()));
          fault_pc_offset_ = -2;
          break;
        case 1:
          ea.address = fetch_extension_long();
          fault_pc_offset_ = -2;
          break;
        case 2:
          // The base is the address of the extension word itself, which sits in irc_ and came from
          // pc_ - 2. It has to be taken before the fetch moves pc_.
          ea.address = pc_ - 2;
          ea.address += uint32_t(int16_t(fetch_extension()));
          ea.program = true;
          fault_pc_offset_ = -4;
          break;
        case 3: {
          uint32_t base = pc_ - 2;
          uint16_t ext = fetch_extension();
          idle(2);
          ea.address = base + index(ext);
          ea.program = true;
          fault_pc_offset_ = -4;
          break;
        }
        default:
          // An immediate operand leaves its value in address. A byte still takes up a whole
          // extension word, of which the low half counts: 0x12ff gives 0xff.
          ea.address = size == Size::lng ? fetch_extension_long()
                       : size == Size::word ? fetch_extension()
                                            : fetch_extension() & 0xffu;
          break;
      }
  }
  return ea;
}

uint32_t Cpu::index(uint16_t ext) {
  // The top four bits index r_ directly, data registers first. With bit 11 clear only the low word
  // counts, sign-extended: ext 0x1004 and d1 = 0x0001fffe give -2 + 4 = 2.
  uint32_t x = r_[(ext >> 12) & 15];
  if (!(ext & 0x0800)) x = uint32_t(int16_t(x));
  return x + uint32_t(int8_t(ext & 0xff));
}

// The address of a control operand (LEA, PEA, JMP, JSR, MOVEM): extension
// words are taken from the queue, the last one not refilled.
uint32_t Cpu::control_address(unsigned mode, unsigned reg, bool refill_last) {
  // Without the refill the last word is only looked at, and pc_ and the queue stay as they are. No
  // idle periods are counted in this function, so an indexed mode's extra time is up to the
  // caller.
  auto ext = [&] { return refill_last ? fetch_extension() : irc_; };
  switch (mode) {
    case 2: return a(reg);
    case 5: return a(reg) + uint32_t(int16_t(ext()));
    case 6: {
      uint16_t e = ext();
      return a(reg) + index(e);
    }
    default:
      switch (reg) {
        case 0: return uint32_t(int16_t(ext()));
        case 1: {
          // Always a real fetch, because it brings the low word into irc_ for ext() to take.
          uint32_t hi = fetch_extension();
          return hi << 16 | ext();
        }
        case 2: {
          uint32_t base = pc_ - 2;
          return base + uint32_t(int16_t(ext()));
        }
        default: {
          uint32_t base = pc_ - 2;
          uint16_t e = ext();
          return base + index(e);
        }
      }
  }
}

// ---------------------------------------------------------------------------
// Exceptions

void Cpu::enter_supervisor() {
  // Clearing T keeps the handler from being traced. Callers save the old sr_ first, as it goes
  // into the frame, and push afterwards, so that the frame lands on the supervisor stack.
  uint16_t s = uint16_t((sr_ | sr::S) & ~sr::T);
  set_sr(s);
}

void Cpu::push_word(uint16_t v) {
  r_[15] -= 2;
  write(r_[15], Size::word, v);
}

void Cpu::push_long(uint32_t v) {
  r_[15] -= 4;
  write(r_[15], Size::lng, v);
}

void Cpu::exception(int vector_number, uint32_t pushed_pc) {
  if (faulted_) return;
  uint16_t old = sr_;
  in_exception_ = true;
  enter_supervisor();
  idle(4);
  push_long(pushed_pc);
  push_word(old);
  // Each vector is a long, so trace, number 9, is read from 0x24. Without a fault the whole
  // sequence takes 4 + 12 + 8 + 2 + 8 = 34 periods.
  uint32_t handler = read(uint32_t(vector_number) * 4, Size::lng);
  idle(2);
  jump(handler);
  in_exception_ = false;
}

void Cpu::group0_fault(uint32_t address, bool read_access, bool program, int vector_number) {
  if (in_group0_) {
    // A fault while the processor stacks a fault: it stops.
    state_ = RunState::halted;
    faulted_ = true;
    return;
  }
  FunctionCode fc = program ? program_fc() : (program_space_ ? program_fc() : data_fc());
  // The frame shows the decoder's opcode register, which already holds the
  // next opcode once the last prefetch is done.
  uint16_t ir = ird_;
  // The top eleven bits come from ir, the low three are the function code. A user data read with
  // ir 0x3010 gives 0x3000 + 0x10 + 1 = 0x3011.
  uint16_t ssw = uint16_t((ir & 0xffe0) | (read_access ? 0x10 : 0) | (in_exception_ ? 0x08 : 0) |
                          uint16_t(fc));
  uint32_t pushed_pc = pc_ + uint32_t(fault_pc_offset_);
  // Has to come before enter_supervisor: index 15 may name the other stack pointer once the two
  // are exchanged.
  if (undo_register_ >= 0) r_[undo_register_] -= uint32_t(undo_amount_);
  undo_register_ = -1;
  uint16_t old = sr_;
  in_group0_ = true;
  in_exception_ = false;
  // Cleared so that the frame and the vector use data space and go high word first, whatever
  // access failed.
  program_space_ = false;
  descending_long_ = false;
  enter_supervisor();
  idle(8);
  // From the final stack pointer up, the 14-byte frame holds ssw at 0, address at 2, ir at 6, sr
  // at 8 and pc at 10.
  push_long(pushed_pc);
  push_word(old);
  push_word(ir);
  push_long(address);
  push_word(ssw);
  uint32_t handler = read(uint32_t(vector_number) * 4, Size::lng);
  idle(2);
  jump(handler);
  in_group0_ = false;
  // Set only now, since it would have turned the pushes and the jump above into nothing. It
  // silences the rest of the handler's accesses.
  faulted_ = true;
  trace_this_ = false;
}

void Cpu::interrupt(int level) {
  // Read before state_ changes, because next_pc() gives pc_ for a stopped processor and pc_ - 4
  // for a running one.
  uint32_t pc = next_pc();
  state_ = RunState::running;
  uint16_t old = sr_;
  in_exception_ = true;
  enter_supervisor();
  // S is already set and does not change here, so sr_ can be written without exchanging stack
  // pointers. Level 5 gives a mask of 0x0500.
  sr_ = uint16_t((sr_ & ~sr::interrupt_mask) | (level << 8));
  idle(6);
  // The low word of pc is stacked before the acknowledge, sr and the high
  // word after it.
  r_[15] -= 2;
  write(r_[15], Size::word, uint16_t(pc));
  bus_.clock = clock_;
  int v = bus_.acknowledge_interrupt(level);
  idle(4);
  int vector_number = v == Bus::autovector ? vector::autovector + level
                      : v == Bus::spurious ? vector::spurious
                                           : (v & 0xff);
  idle(4);
  // With the stack at 0x1000, the low word of pc went to 0xffe; the high word now goes to 0xffc
  // and sr to 0xffa, the same layout that exception() leaves.
  r_[15] -= 4;
  write(r_[15] + 2, Size::word, pc >> 16);
  write(r_[15], Size::word, old);
  uint32_t handler = read(uint32_t(vector_number) * 4, Size::lng);
  idle(2);
  jump(handler);
  in_exception_ = false;
}

void Cpu::illegal_instruction(int vector_number) {
  trace_this_ = false;
  // pc_ - 4 is the instruction's own address only while no extension word has been taken from the
  // queue.
  exception(vector_number, pc_ - 4);
}

void Cpu::privilege_violation() {
  trace_this_ = false;
  exception(vector::privilege, pc_ - 4);
}

void Cpu::reset() {
  state_ = RunState::running;
  faulted_ = in_group0_ = in_exception_ = false;
  trace_pending_ = false;
  // S is set before the vectors are read, so that r_[15] below is the supervisor stack pointer.
  set_sr(uint16_t((sr_ | sr::S | sr::interrupt_mask) & ~sr::T));
  idle(16);
  // A fault before the first instruction stops the processor, as a double
  // fault does.
  in_group0_ = true;
  r_[15] = read(0, Size::lng);
  uint32_t pc = read(4, Size::lng);
  jump(pc);
  in_group0_ = false;
  faulted_ = false;
}

// ---------------------------------------------------------------------------
// Stepping

void Cpu::set_interrupt_level(int level) {
  level &= 7;
  // Only the change to 7 counts: a line held at 7 gives one interrupt, while 7, 0, 7 can give two.
  if (level == 7 && interrupt_level_ != 7) nmi_edge_ = true;
  interrupt_level_ = level;
}

bool Cpu::take_pending(uint64_t start, int& periods) {
  if (state_ == RunState::halted) {
    idle(4);
  } else if (trace_pending_) {
    trace_pending_ = false;
    uint32_t pc = next_pc();
    state_ = RunState::running;
    exception(vector::trace, pc);
  } else if (interrupt_level_ > ((sr_ >> 8) & 7) || nmi_edge_) {
    // Level 7 can never exceed a mask of 7, so the remembered edge is what lets it through.
    int level = nmi_edge_ ? 7 : interrupt_level_;
    nmi_edge_ = false;
    interrupt(level);
  } else if (state_ == RunState::stopped) {
    idle(4);
  } else {
    return false;
  }
  periods = int(clock_ - start);
  return true;
}

int Cpu::step() {
  uint64_t start = clock_;
  faulted_ = false;
  int periods;
  if ((state_ != RunState::running || trace_pending_ || nmi_edge_ ||
       interrupt_level_ > ((sr_ >> 8) & 7)) &&
      take_pending(start, periods))
    return periods;
  fault_pc_offset_ = -2;
  undo_register_ = -1;
  // Noted before the handler runs: an instruction that sets T is not traced itself, while one that
  // clears it still is.
  trace_this_ = sr_ & sr::T;
  handlers_[ird_](*this, ird_);
  ++instructions_;
  program_space_ = false;
  descending_long_ = false;
  if (trace_this_ && state_ != RunState::halted) trace_pending_ = true;
  return int(clock_ - start);
}

uint64_t Cpu::run(uint64_t cycles) {
  // Steps are not cut short, so the total may overshoot: run(10) on a stopped processor with
  // nothing pending takes three idle steps and returns 12.
  uint64_t start = clock_;
  while (clock_ - start < cycles) step();
  return clock_ - start;
}

Registers Cpu::registers() const {
  Registers r;
  for (int i = 0; i < 8; ++i) r.d[i] = r_[i];
  for (int i = 0; i < 7; ++i) r.a[i] = r_[8 + i];
  r.usp = supervisor() ? other_sp_ : r_[15];
  r.ssp = supervisor() ? r_[15] : other_sp_;
  r.sr = sr_;
  r.pc = pc_;
  r.prefetch[0] = ird_;
  r.prefetch[1] = irc_;
  return r;
}

void Cpu::set_registers(const Registers& r, RunState state) {
  for (int i = 0; i < 8; ++i) r_[i] = r.d[i];
  for (int i = 0; i < 7; ++i) r_[8 + i] = r.a[i];
  // Assigned directly, as set_sr would exchange the old stack pointers. It must come before the
  // next two lines, which choose by the new S bit.
  sr_ = r.sr & sr::implemented;
  r_[15] = supervisor() ? r.ssp : r.usp;
  other_sp_ = supervisor() ? r.usp : r.ssp;
  pc_ = r.pc;
  // The queue is taken as given and not read from the bus, so the caller's prefetch words must
  // match pc.
  ird_ = r.prefetch[0];
  irc_ = r.prefetch[1];
  state_ = state;
  trace_pending_ = false;
}

}  // namespace m68k
