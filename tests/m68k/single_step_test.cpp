// SPDX-License-Identifier: GPL-3.0-or-later
// The shared single-instruction cases, one test per instruction file: every
// case exact in registers, prefetch queue, memory and cycles.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "m68k/vectors/single_step.h"

namespace {

// Lists the .txt names in the fixture folder, without their path. With the error code overload a
// missing folder gives an empty list instead of an exception, which matters because the list is
// built while tests are being registered.
std::vector<std::string> case_files() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(KORVEL_FIXTURES_M68000, ec))
    if (e.path().extension() == ".txt") files.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(files.begin(), files.end());
  return files;
}

class SingleStepFile : public testing::TestWithParam<std::string> {};

TEST_P(SingleStepFile, EveryCaseExact) {
  m68k::SingleStepRunner runner;
  std::string error;
  m68k::FileResult r =
      m68k::run_case_file(runner, std::string(KORVEL_FIXTURES_M68000) + "/" + GetParam(), 5, error);
  ASSERT_EQ(error, "");
  std::string reports;
  for (const auto& f : r.failures) reports += f;
  // A file that yields no cases must not count as a success.
  EXPECT_GT(r.passed, 0);
  EXPECT_EQ(r.failed, 0) << reports;
  // Cycles are counted apart from passes, so each case run has to match here too.
  EXPECT_EQ(r.cycles_exact, r.passed + r.failed) << reports;
}

// Test names may hold only letters, digits and underscores: the four characters of ".txt" go and
// dots change, so "MOVE.w.txt" becomes "MOVE_w".
std::string label(const testing::TestParamInfo<std::string>& info) {
  std::string s = info.param.substr(0, info.param.size() - 4);
  std::replace(s.begin(), s.end(), '.', '_');
  return s;
}

INSTANTIATE_TEST_SUITE_P(SharedCases, SingleStepFile, testing::ValuesIn(case_files()), label);
// Without this, GoogleTest fails the suite when the folder gives no files.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SingleStepFile);

TEST(SingleStepCases, SharedFolder) {
  if (case_files().empty()) GTEST_SKIP() << "no case files in " KORVEL_FIXTURES_M68000;
  EXPECT_GE(case_files().size(), 100u);
}

TEST(SingleStepCases, ReaderRefusesMalformedLines) {
  // In turn: an empty line, one with too few fields, a memory address of 1000000, one past the
  // 24-bit range, and a pc that is not hexadecimal.
  const char* const bad[] = {
      "",
      "000 NOP 4e71 | 0 0 0",
      "n | 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2700 1004 | 4e71 4e71 | | "
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2700 1006 | 4e71 4e71 | 1000000=1 | 4",
      "n | 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2700 zz | 4e71 4e71 | | "
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2700 1006 | 4e71 4e71 | | 4",
  };
  for (const char* line : bad) {
    m68k::SingleStepCase c;
    std::string error;
    EXPECT_FALSE(m68k::parse_case(line, c, error)) << line;
    EXPECT_NE(error, "");
  }
}

TEST(SingleStepCases, NopCaseRunsAndReportsADifference) {
  const std::string line =
      "000 NOP 4e71 | 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 8000 2700 1004 | 4e71 4e71 | 1000=4e 1001=71 "
      "1002=4e 1003=71 1004=4e 1005=71 | 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 8000 2700 1006 | 4e71 4e71 | "
      "1000=4e 1001=71 1002=4e 1003=71 1004=4e 1005=71 | 4";
  m68k::SingleStepCase c;
  std::string error;
  ASSERT_TRUE(m68k::parse_case(line, c, error)) << error;
  m68k::SingleStepRunner runner;
  m68k::CaseResult r = runner.run(c);
  EXPECT_TRUE(r.exact) << r.differences;
  EXPECT_TRUE(r.cycles_exact);

  // Only the expectations change. NOP still leaves d3 at 0 and takes 4 cycles, so both differences
  // must show up in the report.
  c.after.d[3] = 1;
  c.cycles = 6;
  r = runner.run(c);
  EXPECT_FALSE(r.exact);
  EXPECT_FALSE(r.cycles_exact);
  std::string report = m68k::describe_failure(c, r);
  EXPECT_NE(report.find("NOP"), std::string::npos) << report;
  EXPECT_NE(report.find("d3 0 (expected 1)"), std::string::npos) << report;
  EXPECT_NE(report.find("cycles 4 (expected 6)"), std::string::npos) << report;
}

}  // namespace
