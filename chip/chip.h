// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emulated YM2149: register file, generators and frame rendering.
//
// Time is counted in clock units: one second of output is 1984500 units at
// every sample rate. One emulation step advances every generator by
// ChipSettings::clock_skip units; periods are scaled by the ratio between the
// reference clock 2005311 and the selected chip clock. See chip/README.md.
//
// Threading: a Chip is shared by the window thread and the sound thread.
// Every select/write pair, every reset and every render runs with the engine
// mutex held (engine/engine.h); nothing here locks by itself.

#include <array>
#include <cstdint>

#include "chip/hifi_state.h"

namespace korvel {

inline constexpr uint32_t kReferenceClock = 2005311;
inline constexpr uint32_t kAtariClock = 2005311;
inline constexpr uint32_t kAmstradClock = 1000000;
inline constexpr uint32_t kSpectrumClock = 1773400;
// build_tone_table divides by chip_clock / 4095, so slower clocks are refused.
inline constexpr uint32_t kMinChipClock = 4095;
inline constexpr int32_t kUnitsPerSecond = 1984500;
inline constexpr int32_t kFrameTickLength = 40106;   // sequencer period
inline constexpr int32_t kPeriodRefreshInterval = 40;
inline constexpr int kNoiseTableSize = 32768;
inline constexpr int kMaxSamplesPerFrame = 882;

// The 32 amplitudes shared by fixed volumes (odd levels) and the envelope.
inline constexpr int32_t volume_table[32] = {
    0,    0,    69,   82,   98,   116,  139,  165,
    196,  233,  278,  330,  393,  467,  556,  661,
    786,  935,  1112, 1322, 1572, 1870, 2224, 2645,
    3145, 3741, 4448, 5290, 6291, 7482, 8897, 10581,
};

// The fixed volume (0..15) whose amplitude is nearest to `amplitude`.
constexpr uint8_t nearest_fixed_volume(int32_t amplitude)
{
    uint8_t best = 0;
    for (uint8_t v = 1; v < 16; ++v) {
        const int32_t d = volume_table[2 * v + 1] - amplitude;
        const int32_t b = volume_table[2 * best + 1] - amplitude;
        if ((d < 0 ? -d : d) < (b < 0 ? -b : b))
            best = v;
    }
    return best;
}

// Fine units: 1/65536 of a clock unit. Exact timing and the effect timers
// count in them, so that periods that are not whole clock units keep their
// exact average length.
inline constexpr int kFineShift = 16;
// The effect timers of YM files run from a 2457600 Hz clock; one of its
// cycles is 1984500 / 2457600 clock units, exactly 52920 fine units.
inline constexpr uint32_t kEffectTimerClock = 2457600;
inline constexpr int64_t kFinePerTimerCycle = 52920;

// The sixteen envelope shapes live in one flat table of entries: 0..31 a
// level, kEnvelopeHold (followed by the final level) or kEnvelopeLoop.
inline constexpr int32_t kEnvelopeHold = -1;
inline constexpr int32_t kEnvelopeLoop = -2;
inline constexpr int kEnvelopeEntryCount = 8 * 66;
extern const std::array<int32_t, kEnvelopeEntryCount> envelope_entries;
// Index into envelope_entries where the sequence of shape (0..15) starts.
uint16_t envelope_shape_start(unsigned shape);
// Values in the loop of the sequence that starts at `start`; 0 for the
// sequences that end on hold.
uint32_t envelope_loop_length(uint16_t start);

enum class ToneEnable : uint8_t { None, Enabled, Disabled };

// The output settings the emulation reads: the chip's own copy of the four
// values of the settings that shape the sound (engine/settings.h). The
// engine hands them over whenever one changes.
struct ChipSettings {
    int32_t sample_rate = 44100;        // 11025, 22050 or 44100
    int32_t oversampling_code = 0;      // 0, 4, 8, 12 for factors 1, 2, 4, 8
    int32_t noise_divider_reload = 0;   // 0, 2, 4 or 7
    int32_t clock_skip = 45;            // clock units per emulation step, 1..45
};

// Register shadow, tone table and every generator counter.
struct ChipState {
    uint8_t registers[16] = {};
    uint8_t latch = 0;
    uint32_t chip_clock = kAtariClock;
    uint32_t tone_table[4096] = {};

    // Tone, per channel A, B, C.
    uint32_t half_period[3] = {16, 16, 16};
    uint16_t last_period[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint32_t tone_counter[3] = {};
    uint32_t tone_out[3] = {};
    uint32_t tone_toggle[3] = {};
    ToneEnable tone_enable_state[3] = {};
    bool noise_enabled[3] = {};
    int32_t period_refresh_countdown = -1;

    // Volume, per channel.
    uint8_t last_volume[3] = {0xFF, 0xFF, 0xFF};
    bool envelope_mode[3] = {};
    uint8_t level_index[3] = {};
    uint32_t dc_target[3] = {};
    uint32_t dc_offset[3] = {};

    // Envelope.
    uint32_t envelope_period = 0;
    uint32_t envelope_counter = 0;
    uint16_t envelope_position = 0;   // index into envelope_entries
    uint16_t envelope_restart = 0;    // index into envelope_entries
    uint8_t envelope_level = 31;
    bool envelope_held = false;

    // Noise. The countdown is 64 bits wide so that a noise period shorter
    // than the step can run for ever without wrapping.
    uint32_t noise_table[kNoiseTableSize] = {};
    uint32_t noise_index = 0;
    uint32_t noise_period = 0;
    int64_t noise_countdown = -1;
    int32_t noise_divider = 0;

    // Exact timing (ChipOptions::exact_timing): the same generators counted
    // in fine units against the chip's own clock, keeping their excess. The
    // periods are derived together with the ones above; only the counters of
    // the timing in use advance.
    uint64_t exact_tone_table[4096] = {};   // tone half-period: 8 n chip cycles
    uint64_t exact_half_period[3] = {};
    uint64_t exact_tone_counter[3] = {};
    uint64_t exact_envelope_period = 0;     // 8 R chip cycles per envelope value
    uint64_t exact_envelope_counter = 0;
    uint64_t exact_noise_period = 0;        // 16 N chip cycles per noise value
    int64_t exact_noise_countdown = -1;
};

// The envelope takes its next value from the shape sequence: a level moves
// on, a loop marker goes back to the start, a hold marker ends the shape on
// the level after it.
inline void take_envelope_value(ChipState& c)
{
    const int32_t e = envelope_entries[c.envelope_position];
    if (e >= 0) {
        c.envelope_level = static_cast<uint8_t>(e);
        ++c.envelope_position;
    } else if (e == kEnvelopeLoop) {
        c.envelope_level = static_cast<uint8_t>(envelope_entries[c.envelope_restart]);
        c.envelope_position = static_cast<uint16_t>(c.envelope_restart + 1);
    } else {
        c.envelope_level = static_cast<uint8_t>(envelope_entries[c.envelope_position + 1]);
        c.envelope_held = true;
    }
}

// A volume byte (a register, or what an effect plays in its place) is taken
// up when it differs from the last one: the channel's level, whether it
// follows the envelope, and the DC offset it walks towards. True when taken.
inline bool take_up_volume(ChipState& c, int ch, uint8_t v)
{
    if (v == c.last_volume[ch])
        return false;
    c.last_volume[ch] = v;
    c.envelope_mode[ch] = (v & 0x10) != 0;
    const int level = 2 * (v & 15) + 1;
    c.level_index[ch] = static_cast<uint8_t>(level);
    c.dc_target[ch] = static_cast<uint32_t>(volume_table[level] / 2);
    return true;
}

// Switches of the chip that are not registers: the program's options.
struct ChipOptions {
    // Count periods against the chip's own clock and keep the counters'
    // excess, instead of whole steps of the reference clock.
    bool exact_timing = false;
    // Play the timer effects of YM files (SID voices, digidrums, Sinus-SID,
    // sync-buzzer).
    bool play_effects = true;
    // Band-limited output (chip/hifi.h), or the classic one the timing
    // choice above and the oversampling setting shape.
    OutputStage output_stage = OutputStage::HiFi;
};

// The timer effects of YM files. The player decodes each frame into at most
// two slots (one timer each) and hands them over with set_frame_effects.
enum class EffectKind : uint8_t { None, Sid, Digidrum, SinusSid, SyncBuzzer };

inline constexpr int kEffectSlots = 2;

struct TimerEffect {
    EffectKind kind = EffectKind::None;
    uint8_t voice = 0;               // 0..2 for A, B, C
    uint8_t param = 0;               // SID level, Sinus-SID peak or buzzer shape, 0..15
    uint32_t timer_cycles = 0;       // predivisor x count, in cycles of kEffectTimerClock
    const uint8_t* drum = nullptr;   // Digidrum: the sample as fixed volumes 0..15
    uint32_t drum_length = 0;
};

struct FrameEffects {
    TimerEffect slot[kEffectSlots];
};

// A SID voice, Sinus-SID or sync-buzzer on one voice: lasts while the frames
// assert it, its timer running on from frame to frame.
struct VoiceModulator {
    EffectKind kind = EffectKind::None;
    uint8_t param = 0;
    uint8_t phase = 0;         // SID: 1 = sounding, 0 = silent; Sinus-SID: step 0..7
    int64_t period = 0;        // fine units per timer tick
    int64_t countdown = 0;     // fine units to the next tick
};

// A digidrum on one voice: one sample per timer tick, to the sample's end.
struct DrumVoice {
    const uint8_t* levels = nullptr;   // null: no drum playing
    uint32_t length = 0;
    uint32_t position = 0;             // sample now playing
    int64_t period = 0;
    int64_t countdown = 0;
};

inline constexpr uint16_t kNoVolumeOverride = 0xFFFF;

struct EffectState {
    VoiceModulator modulator[3];
    DrumVoice drum[3];
    // What the volume evaluation uses instead of the volume register, or
    // kNoVolumeOverride: a SID voice's fixed level, a Sinus-SID step, a
    // drum sample.
    uint16_t volume_override[3] = {kNoVolumeOverride, kNoVolumeOverride, kNoVolumeOverride};
    // The volume bytes the step evaluates while effects run: the override,
    // else the register.
    uint8_t volume[3] = {};
    // Fine units the steps have run since the timers were brought up to
    // date, and how many may pass before the earliest of them ticks.
    int64_t elapsed = 0;
    int64_t next_tick = 0;
    // All ones while a drum plays: the tone gate stays open, the noise out.
    uint32_t drum_mixer[3] = {};
    // A SID voice's square: ANDed into the channel like the tone, so the
    // channel is centred on its level's offset as a tone is.
    uint32_t sid_gate[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    bool running = false;   // any modulator or drum active
};

// The eight steps of a Sinus-SID period for each peak volume 0..15: a
// raised cosine in amplitude, each step the nearest fixed volume.
extern const std::array<std::array<uint8_t, 8>, 16> sinus_sid_steps;

// One per channel: plays a 16-sample waveform through the volume register.
struct SynthWavePlayer {
    const uint8_t* wave = nullptr;   // 16 bytes; low 4 bits are the sample
    uint32_t step_length = 0;        // clock units per wave sample
    uint32_t accumulator = 0;
    uint8_t active = 0;              // 1: drives the volume register
    uint8_t position = 0;            // sample used: position AND 15
    uint8_t tracker_byte[2] = {};    // reserved for the tracker
};

struct RenderSettings {
    int32_t units_per_sample = kUnitsPerSecond / 44100;
    int32_t samples_per_frame = 882;
};

// Carried from frame to frame; starts at 0 and is never reset.
struct RenderState {
    int32_t output_countdown = 0;
    int32_t subsample_counter = 0;
    int32_t channel_sum[3] = {};
    int16_t* write_position = nullptr;
    int32_t sample_count = 0;
};

// What the tracker supplies to run inside the rendering.
class TrackerTicks {
public:
    virtual ~TrackerTicks() = default;
    virtual void sequencer_tick() = 0;
    virtual void engine_tick() = 0;
};

struct TrackerHook {
    uint8_t tracker_mode = 0;
    int32_t sequencer_countdown = 0;
    int32_t engine_countdown = 0;
    int32_t engine_tick_length = kFrameTickLength / 6;
    TrackerTicks* ticks = nullptr;   // null: ticks are no-ops
};

// What the YM player supplies to apply its register records at their own
// sample inside a frame.
class RecordTicks {
public:
    virtual ~RecordTicks() = default;
    // Runs right after sample number `record_sample` of the frame (counted
    // from 1) was written; moves record_sample on.
    virtual void record_tick() = 0;
};

inline constexpr int32_t kNoRecordSample = -1;

struct RecordHook {
    int32_t record_sample = kNoRecordSample;   // a count of samples within the frame
    RecordTicks* ticks = nullptr;
};

// Who drives the chip. While a score plays the manual controls write
// nothing and Reset_Ym2149 does nothing.
enum class PlayState : uint8_t { Stopped = 0, Playing = 1, Paused = 3 };

// Renders whole frames in place of the generators: a song made of samples
// rather than register writes. render returns false when it has nothing to
// play; the chip then renders the frame itself.
// A frame source's sound of its own in stereo (an STe's DMA sound beside
// the chip), for a render that places the chip's voices itself.
struct SideFrame {
    bool present = false;   // false: nothing this frame
    int32_t samples = 0;
    int16_t left[kMaxSamplesPerFrame] = {};
    int16_t right[kMaxSamplesPerFrame] = {};
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual bool render(int16_t* out, int32_t samples) = 0;
    // Once asked to keep its own sound apart, render leaves it out of the
    // frame, and side() gives it for the frame last rendered (null: none).
    virtual void keep_side_apart(bool) {}
    virtual const SideFrame* side() const { return nullptr; }
};

// How render_frame runs the emulation. Both give the same samples.
enum class RenderLoop : uint8_t {
    // From event to event: the counters jump over the steps in which
    // nothing reaching the output changes (chip/render_events.cpp).
    Events,
    // One emulation step at a time: the plain loop the events are checked
    // against (tests, benchmarks).
    Steps,
};

template <bool Exact>
class EventRenderer;
class HifiRenderer;

// Everything the emulation step touches, in one value.
class Chip {
public:
    Chip();
    // A complete chip, as a test or a renderer uses it without an engine:
    // the output settings (and the clock units per sample they give), the
    // synth waves' volume list, the noise table drawn from `noise_seed`, the
    // tone table of the clock, the reset state.
    Chip(const ChipSettings& output, uint64_t noise_seed);
    // The four output values, and the clock units per sample they give (a
    // rate of 0 or below keeps the last: it renders nothing until set).
    void set_output(const ChipSettings& output);

    ChipSettings settings;
    ChipState state;
    SynthWavePlayer synth[3];
    uint8_t wave_volume[3] = {};
    uint8_t channel_mute[3] = {};               // the tracker's mute flags
    // ANDed into each channel's value as the output stage takes it: all
    // ones, or 0 to leave the channel out of the output while it runs on
    // unchanged (the stems of an export, rendered one voice each).
    int32_t output_mask[3] = {-1, -1, -1};
    uint8_t tracker_volume_list[16][16] = {};   // [wave sample][wave volume]
    RenderSettings render_settings;
    RenderState render;
    HifiState hifi;
    TrackerHook hook;
    RecordHook records;
    ChipOptions options;
    EffectState effects;
    // Asked first for every frame; null: the chip always renders.
    FrameSource* frame_source = nullptr;
    PlayState playing = PlayState::Stopped;
    RenderLoop render_loop = RenderLoop::Events;

    void select_register(unsigned n) { state.latch = static_cast<uint8_t>(n & 15); }
    uint8_t read_register() const { return state.registers[state.latch]; }
    // Stores all 8 bits in the latched register, then applies its effect.
    void write_register(uint8_t value);
    // select_register + write_register.
    void write(unsigned n, uint8_t value) { select_register(n); write_register(value); }

    // The chip's start state: registers 0..14 zero, the mixer all off, every
    // generator restarted, the frame length taken from the sample rate.
    void reset();
    // reset(), unless a score plays.
    void Reset_Ym2149()
    {
        if (playing != PlayState::Playing)
            reset();
    }
    // Fills tone_table for state.chip_clock; false (table untouched) when
    // the clock is below kMinChipClock.
    bool build_tone_table();
    // Draws the noise table from the given seed.
    void build_noise_table(uint64_t seed);

    // Switches exact timing; the running counters carry over.
    void set_exact_timing(bool on);
    // Switches the YM timer effects; off stops those running at once.
    void set_play_effects(bool on);
    // The timer effects one frame asks for: a modulator not asked for again
    // stops, one asked for again keeps its phase, a digidrum (re)starts.
    // Ignored while play_effects is off.
    void set_frame_effects(const FrameEffects& fx);
    void stop_effects();

    void chip_step();
    // The channel's value at this instant.
    int32_t channel_value(int ch) const { return effects.running ? effect_channel_value(ch) : plain_channel_value(ch); }
    // channel_value while no timer effect runs; inline, as the output stages
    // call it for every (sub-)sample.
    int32_t plain_channel_value(int ch) const
    {
        const ChipState& c = state;
        uint32_t a = static_cast<uint32_t>(volume_table[c.level_index[ch] & 31]);
        uint32_t o = c.dc_offset[ch];
        if (c.noise_enabled[ch]) {
            o /= 2;
            a &= c.noise_table[c.noise_index];
        }
        a &= c.tone_out[ch];
        if (c.envelope_mode[ch])
            return static_cast<int32_t>(a);
        return static_cast<int32_t>(a - o);
    }
    // channel_value while timer effects run: a digidrum keeps the noise out
    // and the tone gate open; a SID voice gates the channel as a second tone.
    int32_t effect_channel_value(int ch) const
    {
        const ChipState& c = state;
        uint32_t a = static_cast<uint32_t>(volume_table[c.level_index[ch] & 31]);
        uint32_t o = c.dc_offset[ch];
        const uint32_t drum = effects.drum_mixer[ch];
        if (c.noise_enabled[ch] && !drum) {
            o /= 2;
            a &= c.noise_table[c.noise_index];
        }
        a &= (c.tone_out[ch] | drum) & effects.sid_gate[ch];
        if (c.envelope_mode[ch])
            return static_cast<int32_t>(a);
        return static_cast<int32_t>(a - o);
    }
    void ramp_dc_offsets();
    // Renders samples_per_frame samples to out (which must have room).
    void render_frame(int16_t* out);

private:
    template <bool>
    friend class EventRenderer;
    friend class HifiRenderer;

    template <bool Exact>
    void step();
    // One whole emulation step: the tracker hook, the generators and the
    // output stage. True when it wrote the frame's last sample.
    template <bool Exact>
    bool full_step();
    template <bool Exact>
    void render_steps();
    void restart_envelope(unsigned shape);
    // Brings the effect timers up to date and ticks those due; one bit per
    // voice whose effect moved on.
    unsigned run_effect_timers();
    void settle_effect_timers();
    void update_effect_override(int ch);
    void refresh_effects_running();
};

// Entry [i][j] = i * j / 15, rounded to nearest.
void make_tracker_volume_list(uint8_t (&list)[16][16]);

// Setting of k (oversampling factor) for an oversampling code 0, 4, 8, 12.
inline int oversampling_factor(int32_t code) { return 1 << ((code >> 2) & 3); }

}  // namespace korvel
