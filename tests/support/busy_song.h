// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The busiest song the tracker plays, for benchmarks and tests that load
// it: three instruments with the pulse-width sweep, arpeggio, period-offset
// table, tone sweep, volume table and noise sweep all running, and a
// 64-line score with a note on every fourth line of every channel.

#include <algorithm>
#include <cstdint>

#include "tracker/tables.h"

namespace korvel::test {

inline void make_busy_song(Tracker& t)
{
    for (unsigned n = 1; n <= 3; ++n) {
        InstrumentRecord& i = t.instrument(n);
        i.inst_type = n == 1 ? kInstStandard : kInstSynth;
        i.buzzer_on = n == 1;
        i.buzzer_length = 0;
        i.tone_on = i.tone_after_delay = 1;
        i.noise_on = i.noise_after_delay = 1;
        i.inst_volume = 15;
        i.start_volume = 100;
        i.attack = 2;
        i.decay = 1;
        i.sustain = 80;
        i.sustain_hold = 1;
        i.wave_transpose = 12;
        i.pwm_wave = 5;
        i.pwm_speed = 1;
        i.arp_times = 60000;
        const int8_t arp[8] = {0, 3, 7, 12, 7, 3, -5, 1};
        std::copy(arp, arp + 8, i.arp_steps);
        i.arp_speed_changes = 200;
        i.arp_speed_add = 1;
        i.vib_times = 60000;
        for (int k = 0; k < 16; ++k)
            i.vib_steps[k] = int8_t(k - 8);
        i.amp_times = 60000;
        for (int k = 0; k < 16; ++k)
            i.amp_steps[k] = uint8_t(k & 7);
        i.noise_bend_times = 60000;
        i.noise_bend_rate = 1;
        i.noise_bend_depth = 20;
        i.noise_bend_mode = 2;
        i.tone_bend_times = 60000;
        i.tone_bend_mode = uint8_t(n);
        i.tone_bend_rate = 3;
        i.tone_bend_depth = 300;
        i.tone_bend_add_mode = 1;
        i.tone_bend_add = 1;
        i.tb_depth_mod_add = 1;
        i.tb_rate_mod_add = 1;
    }
    t.state.score_length = 64;
    for (int line = 0; line < 64; line += 4)
        for (int c = 0; c < 3; ++c)
            t.score_lines[line].cell[c] = {uint8_t(30 + c * 12 + (line / 4) % 12), uint8_t(c + 1)};
}

}  // namespace korvel::test
