// SPDX-License-Identifier: GPL-3.0-or-later
// The timer effects of YM files: SID voices, digidrums, Sinus-SID and the
// sync-buzzer. Their timers count fine units of output time, so a timer of
// f Hz ticks f times per second of output at every setting. The step only
// adds its time to `elapsed`; the timers are brought up to date when the
// earliest of them falls due, or before the frame changes them.
#include <algorithm>
#include <cstdint>

#include "chip/chip.h"

namespace korvel {

namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

}  // namespace

void Chip::set_play_effects(bool on)
{
    options.play_effects = on;
    if (!on)
        stop_effects();
}

void Chip::stop_effects()
{
    effects = EffectState{};
}

void Chip::set_frame_effects(const FrameEffects& fx)
{
    if (!options.play_effects)
        return;
    EffectState& e = effects;
    settle_effect_timers();
    // The modulator each voice is asked for; a later slot wins.
    const TimerEffect* asked[3] = {};
    for (const TimerEffect& t : fx.slot) {
        if (t.kind == EffectKind::None || t.voice > 2 || t.timer_cycles == 0)
            continue;
        const int64_t period = int64_t{t.timer_cycles} * kFinePerTimerCycle;
        if (t.kind == EffectKind::Digidrum) {
            if (t.drum && t.drum_length > 0)
                e.drum[t.voice] = DrumVoice{t.drum, t.drum_length, 0, period, period};
            continue;
        }
        asked[t.voice] = &t;
    }
    for (int ch = 0; ch < 3; ++ch) {
        VoiceModulator& m = e.modulator[ch];
        const TimerEffect* t = asked[ch];
        if (!t) {
            m = VoiceModulator{};
        } else {
            const int64_t period = int64_t{t->timer_cycles} * kFinePerTimerCycle;
            if (m.kind == t->kind) {
                // Asked for again: the phase runs on, a shorter period at once.
                m.param = t->param & 15;
                m.period = period;
                if (m.countdown > period)
                    m.countdown = period;
            } else {
                // A SID voice starts on its level, a Sinus-SID at its trough.
                m = VoiceModulator{t->kind, uint8_t(t->param & 15), uint8_t(t->kind == EffectKind::Sid ? 1 : 0),
                                   period, period};
            }
        }
        update_effect_override(ch);
    }
    refresh_effects_running();
}

void Chip::settle_effect_timers()
{
    // Between steps no timer is due yet (elapsed < next_tick).
    EffectState& e = effects;
    for (int ch = 0; ch < 3; ++ch) {
        e.modulator[ch].countdown -= e.elapsed;
        e.drum[ch].countdown -= e.elapsed;
    }
    e.elapsed = 0;
}

inline void Chip::update_effect_override(int ch)
{
    EffectState& e = effects;
    const DrumVoice& d = e.drum[ch];
    const VoiceModulator& m = e.modulator[ch];
    // A drum has the voice to itself while it plays.
    if (d.levels) {
        e.volume_override[ch] = d.levels[d.position] & 15;
        e.drum_mixer[ch] = kAllOnes;
        e.sid_gate[ch] = kAllOnes;
        return;
    }
    e.drum_mixer[ch] = 0;
    e.sid_gate[ch] = m.kind == EffectKind::Sid && m.phase == 0 ? 0 : kAllOnes;
    switch (m.kind) {
    case EffectKind::Sid: e.volume_override[ch] = m.param; break;
    case EffectKind::SinusSid: e.volume_override[ch] = sinus_sid_steps[m.param][m.phase & 7]; break;
    default: e.volume_override[ch] = kNoVolumeOverride; break;
    }
}

void Chip::refresh_effects_running()
{
    EffectState& e = effects;
    bool any = false;
    int64_t next = INT64_MAX;
    for (int ch = 0; ch < 3; ++ch) {
        if (e.modulator[ch].kind != EffectKind::None) {
            any = true;
            next = std::min(next, e.modulator[ch].countdown);
        }
        if (e.drum[ch].levels) {
            any = true;
            next = std::min(next, e.drum[ch].countdown);
        }
    }
    e.running = any;
    e.next_tick = next;
}

unsigned Chip::run_effect_timers()
{
    EffectState& e = effects;
    const int64_t elapsed = e.elapsed;
    e.elapsed = 0;
    unsigned ticked = 0;
    // What refresh_effects_running finds, found on the way.
    bool any = false;
    int64_t next = INT64_MAX;
    for (int ch = 0; ch < 3; ++ch) {
        VoiceModulator& m = e.modulator[ch];
        DrumVoice& d = e.drum[ch];
        bool changed = false;
        if (m.kind != EffectKind::None) {
            // A timer faster than the step ticks several times in it (at
            // most 14: the shortest timer is 4 cycles, 3.2 clock units).
            m.countdown -= elapsed;
            while (m.countdown <= 0) {
                m.countdown += m.period;
                if (m.kind == EffectKind::SyncBuzzer)
                    restart_envelope(m.param);
                else
                    m.phase = static_cast<uint8_t>(m.kind == EffectKind::Sid ? m.phase ^ 1 : (m.phase + 1) & 7);
                changed = true;
            }
            any = true;
            next = std::min(next, m.countdown);
        }
        if (d.levels) {
            d.countdown -= elapsed;
            while (d.levels && d.countdown <= 0) {
                d.countdown += d.period;
                if (++d.position >= d.length)
                    d = DrumVoice{};
                changed = true;
            }
            if (d.levels) {
                any = true;
                next = std::min(next, d.countdown);
            }
        }
        if (changed) {
            update_effect_override(ch);
            ticked |= 1u << ch;
        }
    }
    e.running = any;
    e.next_tick = next;
    return ticked;
}

}  // namespace korvel
