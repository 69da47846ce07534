// SPDX-License-Identifier: GPL-3.0-or-later
#include "m68k/vectors/single_step.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "m68k/decode.h"

namespace m68k {

namespace {

// Parses test cases from text, runs them on a Cpu over a flat memory and describes what differs.
// run_case_file drives the work: each line goes through parse_case, the result through
// SingleStepRunner::run, and a mismatch through describe_failure while the report limit allows.
// The runner keeps one Cpu and one Memory for all its cases, so run must first clear what the
// previous case touched.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = line.find(" | ", start);
    // The rest of the line is the last field. Empty fields survive: "a |  | b" splits into "a", ""
    // and "b".
    if (bar == std::string::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, bar - start));
    start = bar + 3;
  }
}

bool parse_hex(const std::string& s, uint32_t& v) {
  // Eight digits are the most that fit 32 bits, so the narrowing below loses nothing where
  // unsigned long is wider.
  if (s.empty() || s.size() > 8) return false;
  char* end = nullptr;
  unsigned long x = std::strtoul(s.c_str(), &end, 16);
  // Anything left after the digits refuses the text, as in "12g".
  if (*end != '\0') return false;
  v = uint32_t(x);
  return true;
}

std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

bool parse_registers(const std::string& s, Registers& r) {
  auto w = words_of(s);
  // Eight data registers, seven address registers, then usp, ssp, sr and pc make 19. There is no
  // a7, since it is one of the two stack pointers.
  if (w.size() != 19) return false;
  uint32_t v[19];
  for (int i = 0; i < 19; ++i)
    if (!parse_hex(w[std::size_t(i)], v[i])) return false;
  for (int i = 0; i < 8; ++i) r.d[i] = v[i];
  for (int i = 0; i < 7; ++i) r.a[i] = v[8 + i];
  r.usp = v[15];
  r.ssp = v[16];
  r.sr = uint16_t(v[17]);
  r.pc = v[18];
  return true;
}

bool parse_prefetch(const std::string& s, Registers& r) {
  auto w = words_of(s);
  uint32_t a, b;
  if (w.size() != 2 || !parse_hex(w[0], a) || !parse_hex(w[1], b)) return false;
  r.prefetch[0] = uint16_t(a);
  r.prefetch[1] = uint16_t(b);
  return true;
}

bool parse_memory(const std::string& s, std::vector<std::pair<uint32_t, uint8_t>>& m) {
  for (const auto& item : words_of(s)) {
    std::size_t eq = item.find('=');
    uint32_t a, v;
    // For "1000=4e" the sign is at index 4, giving address 0x1000 and byte 0x4e. Addresses above
    // 0xffffff are refused because run uses them as indexes into a 16 MiB vector. An empty field
    // is valid and adds nothing.
    if (eq == std::string::npos || !parse_hex(item.substr(0, eq), a) ||
        !parse_hex(item.substr(eq + 1), v) || a > 0xffffff || v > 0xff)
      return false;
    m.emplace_back(a, uint8_t(v));
  }
  return true;
}

std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%x", v);
  return b;
}

}  // namespace

bool parse_case(const std::string& line, SingleStepCase& out, std::string& error) {
  auto f = split_fields(line);
  if (f.size() != 8) {
    error = "expected 8 fields separated by \" | \", found " + std::to_string(f.size());
    return false;
  }
  // Clears whatever the caller's object held, since parse_memory appends to its lists.
  out = SingleStepCase{};
  out.name = f[0];
  uint32_t cycles = 0;
  if (!parse_registers(f[1], out.before) || !parse_registers(f[4], out.after)) {
    error = "registers: 19 hexadecimal values expected";
    return false;
  }
  if (!parse_prefetch(f[2], out.before) || !parse_prefetch(f[5], out.after)) {
    error = "prefetch: two hexadecimal words expected";
    return false;
  }
  if (!parse_memory(f[3], out.memory_before) || !parse_memory(f[6], out.memory_after)) {
    error = "memory: ADDR=BYTE pairs expected";
    return false;
  }
  if (!parse_hex(f[7], cycles)) {
    // The count is decimal.
    error = "cycles: a number expected";
    return false;
  }
  out.cycles = std::atoi(f[7].c_str());
  return true;
}

// A flat 24-bit memory that remembers which bytes a case touched.
struct SingleStepRunner::Memory final : Bus {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(1u << 24);
  // Nonzero for addresses in the case's memory_after, the only ones the instruction may write.
  std::vector<uint8_t> listed = std::vector<uint8_t>(1u << 24);
  // Each address changed or marked since the last clear, so that clear need not wipe both 16 MiB
  // vectors. Repeated addresses do no harm.
  std::vector<uint32_t> touched;
  std::vector<uint32_t> unlisted_writes;

  bool read_byte(uint32_t address, FunctionCode, uint8_t& v) override {
    v = bytes[address];
    return true;
  }
  bool read_word(uint32_t address, FunctionCode, uint16_t& v) override {
    // Words are big-endian, and the second byte wraps: after 0xffffff comes 0. The first address
    // is used as it is and must already fit 24 bits.
    v = uint16_t(bytes[address] << 8 | bytes[(address + 1) & 0xffffff]);
    return true;
  }
  bool write_byte(uint32_t address, FunctionCode, uint8_t v) override {
    store(address, v);
    return true;
  }
  bool write_word(uint32_t address, FunctionCode, uint16_t v) override {
    store(address, uint8_t(v >> 8));
    store((address + 1) & 0xffffff, uint8_t(v));
    return true;
  }
  void store(uint32_t address, uint8_t v) {
    // A write outside the list is noted even if it leaves the byte's value unchanged.
    if (!listed[address]) unlisted_writes.push_back(address);
    touched.push_back(address);
    bytes[address] = v;
  }
  void clear() {
    for (uint32_t a : touched) bytes[a] = 0, listed[a] = 0;
    touched.clear();
    unlisted_writes.clear();
  }
};

// memory_ is declared before cpu_ and so is initialized first, which the Cpu needs because it is
// built on *memory_.
SingleStepRunner::SingleStepRunner() : memory_(new Memory), cpu_(new Cpu(*memory_)) {}

SingleStepRunner::~SingleStepRunner() {
  // The Cpu goes first because it was constructed on the memory.
  delete cpu_;
  delete memory_;
}

CaseResult SingleStepRunner::run(const SingleStepCase& c) {
  Memory& m = *memory_;
  m.clear();
  for (auto [a, v] : c.memory_before) {
    m.bytes[a] = v;
    m.touched.push_back(a);
  }
  for (auto [a, v] : c.memory_after) {
    // The expected bytes are only marked, not loaded; their values are compared after the step.
    // They join touched so that the next clear removes the marks.
    m.listed[a] = 1;
    m.touched.push_back(a);
  }
  cpu_->set_registers(c.before);
  CaseResult r;
  r.cycles = cpu_->step();
  Registers got = cpu_->registers();
  std::string d;
  const Registers& want = c.after;
  auto cmp = [&](const char* name, uint32_t g, uint32_t w) {
    if (g != w) d += std::string(name) + " " + hex(g) + " (expected " + hex(w) + ")\n";
  };
  static const char* const dn[8] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
  static const char* const an[7] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6"};
  for (int i = 0; i < 8; ++i) cmp(dn[i], got.d[i], want.d[i]);
  for (int i = 0; i < 7; ++i) cmp(an[i], got.a[i], want.a[i]);
  cmp("usp", got.usp, want.usp);
  cmp("ssp", got.ssp, want.ssp);
  cmp("sr", got.sr, want.sr);
  cmp("pc", got.pc, want.pc);
  cmp("prefetch[0]", got.prefetch[0], want.prefetch[0]);
  cmp("prefetch[1]", got.prefetch[1], want.prefetch[1]);
  for (auto [a, v] : c.memory_after)
    if (m.bytes[a] != v) d += "memory " + hex(a) + " = " + hex(m.bytes[a]) + " (expected " + hex(v) + ")\n";
  for (uint32_t a : m.unlisted_writes) d += "memory " + hex(a) + " written (not in the case)\n";
  // Taken before the cycle line is added, so a wrong cycle count alone leaves exact true while
  // still appearing in differences.
  r.exact = d.empty();
  r.cycles_exact = r.cycles == c.cycles;
  if (!r.cycles_exact) d += "cycles " + std::to_string(r.cycles) + " (expected " + std::to_string(c.cycles) + ")\n";
  r.differences = d;
  return r;
}

std::string describe_failure(const SingleStepCase& c, const CaseResult& r) {
  uint16_t words[5] = {c.before.prefetch[0], c.before.prefetch[1], 0, 0, 0};
  // The two queue words have already been fetched, so pc is 4 past the instruction: 0x1004 means
  // it starts at 0x1000.
  uint32_t start = c.before.pc - 4;
  // Words past the queue come from the case's memory, where it lists them.
  for (int i = 2; i < 5; ++i) {
    uint32_t a = (start + 2 * uint32_t(i)) & 0xffffff;
    int found = 0;
    uint16_t w = 0;
    for (auto [addr, v] : c.memory_before) {
      // The even byte is the upper half of the word. Bytes the case does not list stay 0.
      if (addr == a) w = uint16_t(w | v << 8), found |= 1;
      if (addr == ((a + 1) & 0xffffff)) w = uint16_t(w | v), found |= 2;
    }
    words[i] = w;
  }
  std::string s = c.name + "\n  " + hex(start & 0xffffff) + ": " + disassemble(words, 5, start) + "\n";
  std::istringstream lines(r.differences);
  std::string line;
  while (std::getline(lines, line)) s += "  " + line + "\n";
  return s;
}

FileResult run_case_file(SingleStepRunner& runner, const std::string& path, int max_reports,
                         std::string& error) {
  FileResult result;
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is used.
  std::string base = path.substr(path.find_last_of('/') + 1);
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".txt") == 0) base.resize(base.size() - 4);
  result.label = base;
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return result;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Blank lines are skipped but still counted, which keeps reported line numbers true to the
    // file.
    if (line.empty()) continue;
    SingleStepCase c;
    std::string why;
    if (!parse_case(line, c, why)) {
      // A line that cannot be parsed counts both here and as a failure.
      ++result.unreadable;
      ++result.failed;
      if (int(result.failures.size()) < max_reports)
        result.failures.push_back(path + ":" + std::to_string(number) + ": " + why + "\n");
      continue;
    }
    CaseResult r = runner.run(c);
    if (r.exact) ++result.passed;
    else ++result.failed;
    if (r.cycles_exact) ++result.cycles_exact;
    // A case with only its cycles wrong is reported too, although it was counted as passed.
    if ((!r.exact || !r.cycles_exact) && int(result.failures.size()) < max_reports)
      result.failures.push_back(describe_failure(c, r));
  }
  return result;
}

}  // namespace m68k
