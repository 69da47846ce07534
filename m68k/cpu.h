// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 68000: registers, prefetch queue, exceptions and bus cycles of one
// processor, stepped one instruction at a time. See m68k/README.md.

#include <cstdint>

namespace m68k {

// The function code the processor puts out with every bus cycle.
enum class FunctionCode : uint8_t {
  user_data = 1,
  user_program = 2,
  supervisor_data = 5,
  supervisor_program = 6,
  cpu_space = 7,  // interrupt acknowledge
};

// What the machine around the processor implements. Addresses are 24-bit;
// words are at even addresses (the processor raises an address error itself
// before an odd word access reaches the bus). `clock` is the processor's
// clock at the start of the bus cycle, so that devices can place the access.
class Bus {
public:
  virtual ~Bus() = default;
  // Each returns false for a bus error: nothing answers at that address.
  virtual bool read_byte(uint32_t address, FunctionCode fc, uint8_t& value) = 0;
  virtual bool read_word(uint32_t address, FunctionCode fc, uint16_t& value) = 0;
  virtual bool write_byte(uint32_t address, FunctionCode fc, uint8_t value) = 0;
  virtual bool write_word(uint32_t address, FunctionCode fc, uint16_t value) = 0;

  static constexpr int autovector = -1;
  static constexpr int spurious = -2;
  // The interrupt acknowledge cycle of `level` (1..7): a vector number
  // (0..255) from the device, `autovector` (vector 24 + level) or `spurious`
  // (vector 24: nothing answered).
  virtual int acknowledge_interrupt(int level) { (void)level; return autovector; }
  // The RESET instruction's pulse on the reset line.
  virtual void reset_devices() {}

  uint64_t clock = 0;
};

namespace sr {
constexpr uint16_t C = 0x0001, V = 0x0002, Z = 0x0004, N = 0x0008, X = 0x0010;
constexpr uint16_t interrupt_mask = 0x0700, S = 0x2000, T = 0x8000;
constexpr uint16_t implemented = 0xa71f;
}  // namespace sr

// The programmer's view of the processor, with the prefetch queue: `pc` is
// the address of the next prefetch; the instruction about to run starts at
// pc - 4 and its first two words are `prefetch[0]` and `prefetch[1]`.
struct Registers {
  uint32_t d[8] = {};
  uint32_t a[7] = {};  // a0..a6; a7 is usp or ssp after sr's S bit
  uint32_t usp = 0;
  uint32_t ssp = 0;
  uint16_t sr = 0x2700;
  uint32_t pc = 0;
  uint16_t prefetch[2] = {};

  bool operator==(const Registers&) const = default;
};

// Exception vectors by number.
namespace vector {
constexpr int reset_ssp = 0, reset_pc = 1, bus_error = 2, address_error = 3, illegal = 4,
              divide_by_zero = 5, chk = 6, trapv = 7, privilege = 8, trace = 9, line_a = 10,
              line_f = 11, uninitialised = 15, spurious = 24, autovector = 24, trap = 32;
}

enum class RunState : uint8_t { running, stopped, halted };

class Cpu {
public:
  explicit Cpu(Bus& bus);

  // The reset exception: supervisor mode, interrupts masked, ssp and pc read
  // from vectors 0 and 1, the prefetch queue filled.
  void reset();

  // Runs one instruction, or the exception processing or interrupt that is
  // due, or one idle bus period while stopped or halted; returns the clock
  // periods taken. A trace exception after an instruction and an interrupt
  // are taken at the start of the next step.
  int step();

  // Runs steps until at least `cycles` clock periods have passed; returns
  // the periods actually run.
  uint64_t run(uint64_t cycles);

  // The interrupt priority lines (0 = none, 7 = non-maskable, on its rise).
  void set_interrupt_level(int level);

  Registers registers() const;
  // Also sets the run state: running, or stopped to resume a processor that
  // was waiting in a STOP when its registers were read.
  void set_registers(const Registers& r, RunState state = RunState::running);

  RunState state() const { return state_; }
  uint64_t clock() const { return clock_; }
  uint64_t instructions() const { return instructions_; }

private:
  friend struct OpsBase;
  friend struct Arithmetic;
  friend struct Moves;
  friend struct BitsAndShifts;
  friend struct ProgramFlow;
  enum class Size : uint8_t { byte = 1, word = 2, lng = 4 };
  struct Ea {
    uint8_t mode;  // 0 Dn, 1 An, 2 (An), 3 (An)+, 4 -(An), 5 d16(An), 6 d8(An,Xn), 7 other
    uint8_t reg;   // for mode 7: 0 abs.w, 1 abs.l, 2 d16(PC), 3 d8(PC,Xn), 4 #imm
    uint32_t address;  // memory operands; the value itself for #imm
    bool program;      // pc-relative: read in program space
    bool memory() const { return mode >= 2 && !(mode == 7 && reg == 4); }
  };
  static constexpr uint32_t mask_of(Size s) {
    return s == Size::byte ? 0xffu : s == Size::word ? 0xffffu : 0xffffffffu;
  }
  static constexpr uint32_t msb_of(Size s) {
    return s == Size::byte ? 0x80u : s == Size::word ? 0x8000u : 0x80000000u;
  }

  // Bus cycles; each takes four clock periods. After a bus or address
  // error (`faulted_`) they do nothing and return 0.
  uint32_t read(uint32_t address, Size size);
  void write(uint32_t address, Size size, uint32_t value);
  uint16_t read_program(uint32_t address);
  // The next extension word: takes it from the queue and refills the queue.
  uint16_t fetch_extension();
  uint32_t fetch_extension_long();
  // The last prefetch of an instruction: the next opcode moves into place.
  void prefetch();
  // Fills the queue at `target` (a jump): two program reads.
  void jump(uint32_t target);
  // Where the next instruction starts: after STOP the queue was not moved on.
  uint32_t next_pc() const { return state_ == RunState::stopped ? pc_ : pc_ - 4; }
  // Sets the program counter a fault in the next accesses pushes.
  void set_fault_pc(uint32_t pushed) { fault_pc_offset_ = int(pushed - pc_); }
  void idle(int periods) { clock_ += periods; }
  bool faulted() const { return faulted_; }

  Ea decode_ea(unsigned mode, unsigned reg, Size size);
  uint32_t read_ea(const Ea& ea, Size size);
  void write_ea(const Ea& ea, Size size, uint32_t value);
  uint32_t control_address(unsigned mode, unsigned reg, bool refill_last);
  uint32_t index(uint16_t extension);

  uint32_t& d(unsigned n) { return r_[n & 7]; }
  uint32_t& a(unsigned n) { return r_[8 + (n & 7)]; }
  bool supervisor() const { return sr_ & sr::S; }
  void set_sr(uint16_t value);
  void set_ccr(uint16_t value) { sr_ = uint16_t((sr_ & 0xff00) | (value & 0x1f)); }
  bool flag(uint16_t f) const { return sr_ & f; }
  void set_flag(uint16_t f, bool on) { sr_ = on ? uint16_t(sr_ | f) : uint16_t(sr_ & ~f); }
  void set_nz(uint32_t value, Size size);
  void set_logic_flags(uint32_t value, Size size);
  bool condition(unsigned cc) const;
  FunctionCode data_fc() const {
    return supervisor() ? FunctionCode::supervisor_data : FunctionCode::user_data;
  }
  FunctionCode program_fc() const {
    return supervisor() ? FunctionCode::supervisor_program : FunctionCode::user_program;
  }

  // Exception processing: the group 1 and 2 frame (sr, pc) and the jump
  // through the vector.
  void exception(int vector_number, uint32_t pushed_pc);
  void enter_supervisor();
  void push_word(uint16_t v);
  void push_long(uint32_t v);
  void group0_fault(uint32_t address, bool read, bool program, int vector_number);
  void interrupt(int level);
  void privilege_violation();
  void illegal_instruction(int vector_number);

  // A trace, an interrupt, a stop or a halt due at the start of a step:
  // takes it and sets the periods it took.
  bool take_pending(uint64_t start, int& periods);

  Bus& bus_;
  void (*const* handlers_)(Cpu&, uint16_t);  // the decode table's
  uint32_t r_[16] = {};  // d0..d7, a0..a7 (a7 the active stack pointer)
  uint32_t other_sp_ = 0;  // usp in supervisor mode, ssp in user mode
  uint16_t sr_ = 0x2700;
  uint32_t pc_ = 0;
  uint16_t ird_ = 0, irc_ = 0;
  uint64_t clock_ = 0;
  uint64_t instructions_ = 0;
  RunState state_ = RunState::running;
  int interrupt_level_ = 0;
  bool nmi_edge_ = false;
  bool trace_pending_ = false;

  // Group 0 faults inside an instruction.
  bool faulted_ = false;
  // The program counter a fault in the current access would push, as an
  // offset from pc_ at the fault (the processor's own pc lags the prefetch).
  int fault_pc_offset_ = -2;
  // An address register step a fault takes back (r_ index, or -1, and the
  // amount to subtract).
  int undo_register_ = -1;
  int undo_amount_ = 0;
  bool trace_this_ = false;     // the running instruction started with T set
  bool in_exception_ = false;   // stacking or vector fetch of group 1/2
  bool in_group0_ = false;      // stacking a bus or address error
  bool program_space_ = false;  // the current data access is pc-relative
  bool descending_long_ = false;  // long writes put the low word first
};

// The accesses every instruction makes, inline for the handlers.

inline uint16_t Cpu::read_program(uint32_t address) {
  if (faulted_) return 0;
  if (address & 1) {
    clock_ += 4;
    group0_fault(address, true, true, vector::address_error);
    return 0;
  }
  bus_.clock = clock_;
  uint16_t v = 0;
  bool ok = bus_.read_word(address & 0x00ffffffu, program_fc(), v);
  clock_ += 4;
  if (!ok) {
    group0_fault(address, true, true, vector::bus_error);
    return 0;
  }
  return v;
}

inline uint16_t Cpu::fetch_extension() {
  uint16_t v = irc_;
  irc_ = read_program(pc_);
  pc_ += 2;
  return v;
}

inline void Cpu::prefetch() {
  ird_ = irc_;
  irc_ = read_program(pc_);
  pc_ += 2;
}

inline uint32_t Cpu::read_ea(const Ea& ea, Size size) {
  switch (ea.mode) {
    case 0: return d(ea.reg) & mask_of(size);
    case 1: return a(ea.reg) & mask_of(size);
    case 7:
      if (ea.reg == 4) return ea.address;
      [[fallthrough]];
    default: {
      program_space_ = ea.program;
      uint32_t v = read(ea.address, size);
      program_space_ = false;
      return v;
    }
  }
}

inline void Cpu::write_ea(const Ea& ea, Size size, uint32_t value) {
  switch (ea.mode) {
    case 0: {
      uint32_t m = mask_of(size);
      d(ea.reg) = (d(ea.reg) & ~m) | (value & m);
      return;
    }
    case 1:
      a(ea.reg) = value;
      return;
    default:
      write(ea.address, size, value);
  }
}

inline void Cpu::set_nz(uint32_t value, Size size) {
  uint32_t mask = size == Size::byte ? 0xff : size == Size::word ? 0xffff : 0xffffffff;
  uint32_t msb = size == Size::byte ? 0x80 : size == Size::word ? 0x8000 : 0x80000000;
  set_flag(sr::Z, (value & mask) == 0);
  set_flag(sr::N, value & msb);
}

inline void Cpu::set_logic_flags(uint32_t value, Size size) {
  set_nz(value, size);
  sr_ &= uint16_t(~(sr::V | sr::C));
}

}  // namespace m68k
