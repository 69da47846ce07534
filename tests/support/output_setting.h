#pragma once
// An output setting as the frequency menu makes it, for the tests.

#include "engine/engine.h"

namespace korvel::test {

// Rate, oversampling code, clock skip and the noise divider and render
// settings that go with them.
inline void set_output_setting(Engine& engine, int32_t rate, int32_t code, int32_t skip)
{
    ChipSettings s;
    s.sample_rate = rate;
    s.oversampling_code = code;
    s.noise_divider_reload = code == 12 ? 7 : code == 8 ? 4 : code == 4 ? 2 : 0;
    s.clock_skip = skip;
    engine.set_output_locked(s);
    engine.chip.render_settings.samples_per_frame = rate / 50;
}

// The classic output stage and the classic timing: the sample-exact
// behaviour that the tests of steps, sampling and the DC ramp check.
inline void use_classic_stage(Engine& engine)
{
    engine.set_classic_output(true);
    engine.set_exact_chip_timing(false);
}

}  // namespace korvel::test
