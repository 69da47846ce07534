// SPDX-License-Identifier: GPL-3.0-or-later
// The own score file: the input is the file after its "ABE!" magic, so every
// mutation stays inside that layout; the loader is the player's, as in
// fuzz_ym. A saved artifact reproduces as a file with "ABE!" put in front.
#include "fuzz/ym_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel::fuzz::YmHarness harness;
    harness.run(data, size, "ABE!");
    return 0;
}
