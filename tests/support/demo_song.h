// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small song for whole-path tests: five instruments that between them use
// every modulator, the buzzer, a synth wave and a pulse-width sweep, and a
// 32-line score with speed, volume-cut and slide commands, releases and rests.

#include <algorithm>

#include "tracker/tables.h"

namespace korvel::test {

inline void make_demo_instruments(Tracker& t)
{
    // 1: lead with an arpeggio, a period-offset table and a volume envelope.
    InstrumentRecord& lead = t.instrument(1);
    lead.tone_on = lead.tone_after_delay = 1;
    lead.inst_volume = 14;
    lead.start_volume = 40;
    lead.attack = 30;
    lead.decay = 6;
    lead.sustain = 150;
    lead.release = 12;
    lead.arp_times = 20;
    lead.arp_speed = 1;
    const int8_t arp[8] = {0, 4, 7, 12, kTableEnd};
    std::copy(arp, arp + 8, lead.arp_steps);
    lead.arp_speed_changes = 2;
    lead.arp_speed_interval = 1;
    lead.arp_speed_add = 1;
    lead.vib_delay = 12;
    lead.vib_times = 500;
    lead.vib_speed = 1;
    const int8_t vib[16] = {0, 2, 3, 2, 0, -2, -3, -2, kTableEnd};
    std::copy(vib, vib + 16, lead.vib_steps);
    t.instrument_name(1).assign("lead");

    // 2: buzzer bass with a triangle tone sweep.
    InstrumentRecord& bass = t.instrument(2);
    bass.tone_on = bass.tone_after_delay = 1;
    bass.inst_volume = 15;
    bass.buzzer_on = 1;
    bass.wave_number = 1;
    bass.wave_transpose = 0;
    bass.wave_restart = 1;
    bass.buzzer_length = 18;
    bass.tone_transpose = uint8_t(-12);
    bass.tone_bend_times = 6;
    bass.tone_bend_mode = 2;
    bass.tone_bend_rate = 3;
    bass.tone_bend_depth = 24;
    bass.tone_bend_speed = 1;
    bass.tone_bend_add_mode = 1;
    bass.tone_bend_add = 2;
    bass.tb_depth_mod_add = 4;
    t.instrument_name(2).assign("buzz bass");

    // 3: synth wave with a volume table.
    InstrumentRecord& synth = t.instrument(3);
    synth.inst_type = kInstSynth;
    synth.tone_on = 0;
    synth.inst_volume = 13;
    synth.start_volume = 255;
    synth.decay = 3;
    synth.sustain = 120;
    synth.sustain_hold = 1;
    synth.release = 20;
    synth.wave_number = 2;
    synth.wave_restart = 1;
    synth.amp_times = 40;
    synth.amp_speed = 2;
    const uint8_t amp[16] = {0, 1, 2, 4, 6, 4, 2, 1, kAmpTableEnd};
    std::copy(amp, amp + 16, synth.amp_steps);
    for (int k = 0; k < kWaveLength; ++k)
        t.synth_waves[2][k] = uint8_t(k < 8 ? 2 * k : 30 - 2 * k);
    t.instrument_name(3).assign("triangle");

    // 4: pulse-width sweep with tone-sweep mode 3 and amp sync.
    InstrumentRecord& pwm = t.instrument(4);
    pwm.inst_type = kInstSynth;
    pwm.tone_on = 0;
    pwm.inst_volume = 12;
    pwm.start_volume = 255;
    pwm.sustain = 255;
    pwm.sustain_hold = 1;
    pwm.pwm_wave = 9;
    pwm.pwm_speed = 2;
    pwm.wave_restart = 1;
    pwm.wave_transpose = 12;
    pwm.tone_bend_times = 4;
    pwm.tone_bend_mode = 3;
    pwm.tone_bend_rate = 8;
    pwm.tone_bend_depth = 40;
    pwm.tone_bend_repeat_delay = 4;
    pwm.tone_bend_amp_sync = 1;
    pwm.amp_times = 30;
    const uint8_t amp4[16] = {0, 3, 6, 9, kAmpTableEnd};
    std::copy(amp4, amp4 + 16, pwm.amp_steps);
    t.instrument_name(4).assign("pwm");

    // 5: noise drum: a noise sweep, the tone off after a delay.
    InstrumentRecord& drum = t.instrument(5);
    drum.tone_on = 1;
    drum.tone_delay = 2;
    drum.tone_after_delay = 0;
    drum.noise_on = 1;
    drum.noise_after_delay = 1;
    drum.noise_freq = 4;
    drum.inst_volume = 15;
    drum.start_volume = 255;
    drum.decay = 20;
    drum.sustain = 0;
    drum.release = 40;
    drum.noise_bend_times = 3;
    drum.noise_bend_rate = 3;
    drum.noise_bend_depth = 12;
    drum.noise_bend_mode = 1;
    drum.noise_bend_add = 2;
    drum.tone_restart = 1;
    t.instrument_name(5).assign("drum");
}

inline void make_demo_score(Tracker& t)
{
    TrackerState& s = t.state;
    s.score_length = 32;
    s.line_speed = 3;
    auto put = [&](int line, int c, ScoreCell cell) { t.score_lines[line].cell[c] = cell; };
    put(0, 0, {49, 1, kCommandSpeed, 0, 2});
    put(0, 1, {25, 2});
    put(0, 2, {61, 5});
    put(3, 2, {61, 5});
    put(4, 0, {53, 1, kCommandSlideUp, 6, 2});
    put(6, 2, {61, 5});
    put(8, 0, {kNoteRelease, 0});
    put(8, 1, {30, 2});
    put(10, 0, {56, 3});
    put(12, 2, {61, 5, kCommandVolumeCut, 0, 6});
    put(14, 0, {kNoteRest, 0});
    put(16, 0, {44, 4, kCommandSpeed, 0, 3});
    put(16, 1, {25, 2, kCommandSlideDown, 2, 3});
    put(18, 2, {61, 5});
    put(20, 0, {49, 3});
    put(22, 1, {kNoteRelease, 0});
    put(24, 0, {kNoteRelease, 0});
    put(24, 2, {73, 5});
    put(26, 1, {37, 2});
    put(28, 0, {51, 4});
    put(30, 2, {kNoteRest, 0});
}

}  // namespace korvel::test
