// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the hi-fi output stage carries from frame to frame (chip/hifi.h).

#include <cstdint>

namespace korvel {

// How render_frame turns the generators into samples.
enum class OutputStage : uint8_t {
    // Band-limited steps at their exact times, a DC blocker, positive
    // polarity (chip/hifi.h). The same sound at every output setting.
    HiFi,
    // Step timing, point sampling or oversampling, the DC ramp and the
    // negated sum (chip/step.cpp, chip/render_events.cpp).
    Classic,
};

// Taps of one band-limited step and the sub-sample phases it is tabled at.
inline constexpr int kHifiTaps = 16;
inline constexpr int kHifiPhaseBits = 8;
inline constexpr int kHifiPhases = 1 << kHifiPhaseBits;
// The taps of each phase sum to 1 << kHifiScaleBits.
inline constexpr int kHifiScaleBits = 15;
// Samples from a change of level to the middle of its band-limited step.
inline constexpr int kHifiDelay = kHifiTaps / 2 - 1;
inline constexpr int kHifiBufferLength = 882 + kHifiTaps + 2;

struct HifiState {
    // Differences of the output, kHifiScaleBits fraction bits: a change of
    // level adds its band-limited step's differences here; the output's
    // high-pass takes them as its input's differences. Entries past the
    // frame carry over to the next one.
    int32_t differences[kHifiBufferLength] = {};
    int32_t value[3] = {};      // each channel's level as the buffer has it
    // The output, through a first-order high-pass (the output capacitor).
    int64_t dc_output = 0;
    // A noise or envelope in box mode keeps its last sample's average from
    // frame to frame, so that a frame's start is no seam.
    bool envelope_box = false;
    bool noise_box = false;
    int32_t envelope_average = 0;   // amplitude
    int32_t noise_average = 0;      // time the noise is on, 15-bit fraction
};

}  // namespace korvel
