// SPDX-License-Identifier: GPL-3.0-or-later
// The YM loader on raw bytes: every layout, plain or LHA-packed, and the own
// score file behind the same entry point.
#include "fuzz/ym_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel::fuzz::YmHarness harness;
    harness.run(data, size);
    return 0;
}
