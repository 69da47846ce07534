// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An output setting as the frequency menu makes it, for the tests: the row
// of the output setups table with that rate and oversampling code, at any
// clock skip.

#include <gtest/gtest.h>

#include "chip/chip.h"
#include "chip/output_setups.h"

namespace korvel::test {

// The row of the setups table with this rate and oversampling code.
inline const FrequencySetupRow& output_setup_row(int32_t rate, int32_t code)
{
    for (const FrequencySetupRow& row : kFrequencySetups)
        if (row.sample_rate == rate && row.oversampling_code == code)
            return row;
    ADD_FAILURE() << "no output setup of " << rate << " Hz with oversampling code " << code;
    return kFrequencySetups[2];
}

// The output values and frame length of that row, with this clock skip.
inline void set_output_setting(Chip& chip, int32_t rate, int32_t code, int32_t skip)
{
    const FrequencySetupRow& row = output_setup_row(rate, code);
    chip.set_output(output_of(row, skip));
    chip.render_settings.samples_per_frame = row.samples_per_frame;
}

// The same through an engine, which keeps them in its settings too.
template <class Engine>
void set_output_setting(Engine& engine, int32_t rate, int32_t code, int32_t skip)
{
    const FrequencySetupRow& row = output_setup_row(rate, code);
    engine.set_output_locked(output_of(row, skip));
    engine.chip.render_settings.samples_per_frame = row.samples_per_frame;
}

// The classic output stage and the classic timing: the sample-exact
// behaviour that the tests of steps, sampling and the DC ramp check.
inline void use_classic_stage(Chip& chip)
{
    chip.options.output_stage = OutputStage::Classic;
    chip.set_exact_timing(false);
}

// The same through an engine, which keeps them in its settings too.
template <class Engine>
void use_classic_stage(Engine& engine)
{
    engine.set_classic_output(true);
    engine.set_exact_chip_timing(false);
}

}  // namespace korvel::test
