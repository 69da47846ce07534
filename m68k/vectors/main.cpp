// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-m68k-vectors FILE_OR_FOLDER...: runs single-instruction test cases
// and prints a line per file, then the totals.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "m68k/vectors/single_step.h"

// Collects case files from the command line, runs them one after another on a single shared
// runner, and prints results per file and in total. The exit status is 0 when no case failed and
// every file could be read, 1 otherwise, and 2 when no files were given.
int main(int argc, char** argv) {
  int max_reports = 1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: korvel-m68k-vectors [--show N] FILE_OR_FOLDER...\n"
                  "Runs each single-instruction case and compares registers, memory and cycles;\n"
                  "prints up to N failing cases per file (default 1).\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--show") == 0 && i + 1 < argc) {
      max_reports = std::atoi(argv[++i]);
      continue;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(argv[i], ec)) {
      std::vector<std::string> found;
      // Only .txt entries directly inside the folder are taken; subfolders are not entered.
      for (const auto& e : std::filesystem::directory_iterator(argv[i], ec))
        if (e.path().extension() == ".txt") found.push_back(e.path().string());
      // Directory iteration has no fixed order, so sorting keeps the output the same between runs.
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "korvel-m68k-vectors: no case files given\n");
    return 2;
  }
  m68k::SingleStepRunner runner;
  long passed = 0, failed = 0;
  bool unreadable = false;
  for (const auto& f : files) {
    std::string error;
    m68k::FileResult r = m68k::run_case_file(runner, f, max_reports, error);
    // An unreadable file does not stop the run, but it makes the exit status 1.
    if (!error.empty()) {
      std::fprintf(stderr, "korvel-m68k-vectors: %s\n", error.c_str());
      unreadable = true;
      continue;
    }
    std::printf("%s: %d passed, %d failed, cycles %d exact\n", r.label.c_str(), r.passed, r.failed,
                r.cycles_exact);
    for (const auto& s : r.failures) std::printf("%s", s.c_str());
    passed += r.passed;
    failed += r.failed;
  }
  std::printf("%ld passed, %ld failed\n", passed, failed);
  // Cases that differ only in their cycle count are in passed, so they do not affect the status.
  return failed == 0 && !unreadable ? 0 : 1;
}
