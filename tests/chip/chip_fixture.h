/*
 * Gives chip tests an engine of their own with short names for its chip and state, plus helpers
 * that change the clock or output setting and collect rendered samples.
 */
#pragma once
// A fresh engine per test, with a fixed noise seed.

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"

namespace korvel::test {

class ChipTest : public ::testing::Test {
protected:
    Engine engine{12345};
    Chip& chip = engine.chip;
    ChipState& st = engine.chip.state;

    void set_clock(uint32_t clock)
    {
        st.chip_clock = clock;
        // The tone table depends on the clock, so it is rebuilt after a change.
        ASSERT_TRUE(chip.build_tone_table());
    }

    // Output setting as the frequency menu would make it.
    void set_output(int32_t rate, int32_t oversampling_code, int32_t clock_skip)
    {
        ChipSettings s;
        s.sample_rate = rate;
        s.oversampling_code = oversampling_code;
        s.noise_divider_reload = oversampling_code == 12 ? 7 : oversampling_code == 8 ? 4 : oversampling_code == 4 ? 2 : 0;
        s.clock_skip = clock_skip;
        engine.set_output_locked(s);
        // The reset comes last, so tests write their registers after this call.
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
