// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of a YM score's timer effects that the player keeps in the
// engine: how the file's register bytes carry them, the digidrum samples
// they play, and a survey of the whole file. The rules that decode and
// survey them are the YM reader's (formats/ym/ym_effects.h).
//
// Threading: one of each lives in the PlayerState (engine mutex).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "chip/chip.h"

namespace korvel {

// How a file's register bytes carry timer effects.
enum class EffectLayout : uint8_t { None, Ym5, Ym6 };

// The timer predivisors selected by bits 7-5 of the predivisor register; 0
// is a stopped timer.
inline constexpr uint32_t kTimerPredivisors[8] = {0, 4, 10, 16, 50, 64, 100, 200};

// The digidrum samples of a file, each as fixed volumes 0..15.
struct DrumBank {
    std::vector<uint8_t> levels;     // every sample, back to back
    std::vector<uint32_t> starts;    // where sample k starts; one more entry: the end
    bool four_bit = false;           // stored as chip volumes, else 8-bit unsigned PCM

    uint32_t count() const { return starts.empty() ? 0 : static_cast<uint32_t>(starts.size() - 1); }
    std::span<const uint8_t> sample(uint32_t k) const
    {
        return {levels.data() + starts[k], starts[k + 1] - starts[k]};
    }
};

// How a whole file uses the timer effects, for `info` and `convert`.
struct EffectUse {
    EffectKind kind = EffectKind::None;
    uint8_t voice = 0;
    uint32_t frames = 0;
    uint32_t min_hz = 0, max_hz = 0;   // timer frequencies, rounded down
};

struct EffectSurvey {
    std::vector<EffectUse> uses;     // by kind, then voice
    uint32_t ignored_frames = 0;     // frames whose effect codes ask for nothing
    // YM2! drum triggers: frames, drum numbers seen and their timer range.
    uint32_t ym2_drum_frames = 0;
    std::array<bool, 128> ym2_drums{};
    uint32_t ym2_min_hz = 0, ym2_max_hz = 0;

    bool any() const { return !uses.empty(); }
};

}  // namespace korvel
