// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Single-instruction test cases in the text form of the shared fixtures:
//   name | registers | prefetch | memory | registers | prefetch | memory | cycles
// (registers d0-d7 a0-a6 usp ssp sr pc in hexadecimal; memory ADDR=BYTE).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "m68k/cpu.h"

namespace m68k {

struct SingleStepCase {
  std::string name;
  Registers before, after;
  std::vector<std::pair<uint32_t, uint8_t>> memory_before, memory_after;
  int cycles = 0;
};

// Reads one line; returns false (and says why in `error`) when it does not
// have the form above.
bool parse_case(const std::string& line, SingleStepCase& out, std::string& error);

struct CaseResult {
  bool exact = false;         // registers, queue and memory as expected
  bool cycles_exact = false;  // and the cycle count
  int cycles = 0;
  std::string differences;    // what differed, one item per line
};

// Runs cases on one processor and a 16 MiB memory of its own.
class SingleStepRunner {
public:
  SingleStepRunner();
  ~SingleStepRunner();
  SingleStepRunner(const SingleStepRunner&) = delete;
  SingleStepRunner& operator=(const SingleStepRunner&) = delete;
  CaseResult run(const SingleStepCase& c);

private:
  struct Memory;
  Memory* memory_;
  Cpu* cpu_;
};

struct FileResult {
  std::string label;  // the file name without ".txt"
  int passed = 0, failed = 0, cycles_exact = 0, unreadable = 0;
  std::vector<std::string> failures;  // a report for each failing case (at most `max_reports`)
};

// Runs every case of one file. `error` is set when the file cannot be read.
FileResult run_case_file(SingleStepRunner& runner, const std::string& path, int max_reports,
                         std::string& error);

// The report of one failing case: the instruction disassembled and what differed.
std::string describe_failure(const SingleStepCase& c, const CaseResult& r);

}  // namespace m68k
