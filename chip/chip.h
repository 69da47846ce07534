#pragma once
// The emulated YM2149: register file, generators and frame rendering.
//
// Time is counted in clock units: one second of output is 1984500 units at
// every sample rate. One emulation step advances every generator by
// Settings::clock_skip units; periods are scaled by the ratio between the
// reference clock 2005311 and the selected chip clock. See chip/README.md.
//
// Threading: a Chip is shared by the window thread and the sound thread.
// Every select/write pair, every reset and every render runs with the engine
// mutex held (engine/engine.h); nothing here locks by itself.

#include <array>
#include <cstdint>

#include "engine/settings.h"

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
extern const int32_t volume_table[32];

// The sixteen envelope shapes live in one flat table of entries: 0..31 a
// level, kEnvelopeHold (followed by the final level) or kEnvelopeLoop.
inline constexpr int32_t kEnvelopeHold = -1;
inline constexpr int32_t kEnvelopeLoop = -2;
inline constexpr int kEnvelopeEntryCount = 8 * 66;
extern const std::array<int32_t, kEnvelopeEntryCount> envelope_entries;
// Index into envelope_entries where the sequence of shape (0..15) starts.
uint16_t envelope_shape_start(unsigned shape);

enum class ToneEnable : uint8_t { None, Enabled, Disabled };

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
};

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

enum class PlayState : uint8_t { Stopped = 0, Playing = 1, Paused = 3 };

// Renders whole frames in place of the generators: a song made of samples
// rather than register writes. render returns false when it has nothing to
// play; the chip then renders the frame itself.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual bool render(int16_t* out, int32_t samples) = 0;
};

// Everything the emulation step touches, in one value.
class Chip {
public:
    explicit Chip(Settings& settings);
    Chip(const Chip&) = default;

    Settings& settings;
    ChipState state;
    SynthWavePlayer synth[3];
    uint8_t wave_volume[3] = {};
    uint8_t channel_mute[3] = {};               // the tracker's mute flags
    uint8_t tracker_volume_list[16][16] = {};   // [wave sample][wave volume]
    RenderSettings render_settings;
    RenderState render;
    TrackerHook hook;
    // Asked first for every frame; null: the chip always renders.
    FrameSource* frame_source = nullptr;
    // Who drives the chip: 0 stopped, 1 playing, 3 paused.
    uint8_t playing = 0;

    void select_register(unsigned n) { state.latch = static_cast<uint8_t>(n & 15); }
    uint8_t read_register() const { return state.registers[state.latch]; }
    // Stores all 8 bits in the latched register, then applies its effect.
    void write_register(uint8_t value);
    // select_register + write_register.
    void write(unsigned n, uint8_t value) { select_register(n); write_register(value); }

    // The chip's start state; does nothing while playing is 1.
    void Reset_Ym2149();
    // Fills tone_table for state.chip_clock; false (table untouched) when
    // the clock is below kMinChipClock.
    bool build_tone_table();
    // Draws the noise table from the given seed.
    void build_noise_table(uint64_t seed);

    void chip_step();
    int32_t channel_value(int c) const;
    void ramp_dc_offsets();
    // Renders samples_per_frame samples to out (which must have room).
    void render_frame(int16_t* out);
};

// Entry [i][j] = i * j / 15, rounded to nearest.
void make_tracker_volume_list(uint8_t (&list)[16][16]);

// Setting of k (oversampling factor) for an oversampling code 0, 4, 8, 12.
inline int oversampling_factor(int32_t code) { return 1 << ((code >> 2) & 3); }

}  // namespace korvel
