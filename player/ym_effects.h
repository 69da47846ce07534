#pragma once
// The timer effects of YM files: how the register bytes of a frame ask for
// them, the digidrum samples they play, and a survey of a whole file.
//
// YM6!: two slots. Slot 1: code in r1 bits 7-4, timer predivisor r6 bits 7-5,
// count r14. Slot 2: code in r3 bits 7-4, predivisor r8 bits 7-5, count r15.
// Code bits 5-4 are the voice + 1 (0: none), bits 7-6 the kind: SID voice,
// digidrum, Sinus-SID, sync-buzzer. The parameter is the low bits of the
// voice's volume register (SID level & 15, drum number & 31, shape & 15).
// YM5! and YM4!: r1 bits 5-4 a SID voice (timer r6, r14); r3 bits 5-4 a
// digidrum voice (timer r8, r15), drum number = that voice's volume & 31.
// A timer ticks at 2457600 / (predivisor x count) Hz; a predivisor or count
// of 0, a missing drum or voice bits 0 ask for nothing.
// YM2!: r10 bit 7 triggers drum r10 & 0x7F at 614400 / r12 Hz on voice C,
// from a bank the files do not hold: surveyed, never played.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "chip/chip.h"

namespace korvel {

struct RegisterMatrix;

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
    // Appends a sample as stored in the file.
    void add(std::span<const uint8_t> stored);
};

// The fixed volume whose output is nearest to an 8-bit unsigned PCM value.
uint8_t pcm_to_volume(uint8_t pcm);

// The effect slots a frame with registers `regs` asks for. Sets *ignored
// when the frame carries an effect code that asks for nothing (no timer, a
// missing drum, voice bits 0).
FrameEffects decode_frame_effects(EffectLayout layout, const uint8_t (&regs)[16], const DrumBank& drums,
                                  bool* ignored = nullptr);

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

EffectSurvey survey_effects(const RegisterMatrix& m, EffectLayout layout, const DrumBank& drums, bool ym2);

// Display name of an effect kind: "SID", "digidrum", "Sinus-SID", "sync-buzzer".
const char* effect_name(EffectKind kind);

}  // namespace korvel
