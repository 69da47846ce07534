// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh engine in its tracker start state, with helpers to write a score
// and instruments and to run frame steps and engine ticks by hand.

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "tracker/sequencer.h"

namespace korvel::test {

class TrackerTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(uint64_t{2149});
    Tracker& t = engine->tracker;
    Chip& chip = engine->chip;
    TrackerState& s = engine->tracker.state;

    TrackerTest() { chip.hook.tracker_mode = 1; }

    InstrumentRecord& inst(unsigned n) { return t.instrument(n); }
    ChannelRuntime& run(int c) { return t.channel_runtime[c]; }
    ScoreCell& cell(int line, int c) { return t.score_lines[line].cell[c]; }
    uint8_t reg(unsigned n) const { return chip.state.registers[n]; }

    // An audible plain instrument: tone on, full volume, held at the top.
    InstrumentRecord& plain(unsigned n)
    {
        InstrumentRecord& i = inst(n);
        i.tone_on = 1;
        i.tone_after_delay = 1;
        i.inst_volume = 15;
        i.start_volume = 255;
        i.sustain = 255;
        i.sustain_hold = 1;
        return i;
    }

    // Plays a note on a channel through the live line (the score stopped)
    // and runs that frame step.
    void live_note(int c, uint8_t note, uint8_t instrument)
    {
        s.live_line.cell[c].note = note;
        s.live_line.cell[c].instrument = instrument;
        run(c).instrument_number = 255;
        frame_step(t, chip);
    }

    void frame() { frame_step(t, chip); }
    void tick() { engine_tick(t, chip); }
    void ticks(int n)
    {
        for (int k = 0; k < n; ++k)
            tick();
    }
};

}  // namespace korvel::test
