// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh chip per test, with a fixed noise seed; no engine.

#include <gtest/gtest.h>

#include <vector>

#include "chip/chip.h"
#include "tests/support/output_setting.h"

namespace korvel::test {

class ChipTest : public ::testing::Test {
protected:
    Chip chip{ChipSettings{}, 12345};
    ChipState& st = chip.state;

    ChipTest() { use_classic_stage(chip); }

    void set_clock(uint32_t clock)
    {
        st.chip_clock = clock;
        // The tone table depends on the clock, so it is rebuilt after a change.
        ASSERT_TRUE(chip.build_tone_table());
    }

    // Output setting as the frequency menu would make it, then a reset.
    void set_output(int32_t rate, int32_t oversampling_code, int32_t clock_skip)
    {
        set_output_setting(chip, rate, oversampling_code, clock_skip);
        chip.Reset_Ym2149();
    }

    std::vector<int16_t> render(int frames)
    {
        std::vector<int16_t> out;
        std::vector<int16_t> frame(kMaxSamplesPerFrame);
        for (int i = 0; i < frames; ++i) {
            chip.render_frame(frame.data());
            // The buffer has room for the longest frame; just the part in use is copied.
            out.insert(out.end(), frame.begin(), frame.begin() + chip.render_settings.samples_per_frame);
        }
        return out;
    }
};

}  // namespace korvel::test
