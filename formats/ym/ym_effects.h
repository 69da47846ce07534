// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "engine/records/drum_bank.h"

namespace korvel {

struct RegisterMatrix;

// The fixed volume whose output is nearest to an 8-bit unsigned PCM value.
uint8_t pcm_to_volume(uint8_t pcm);

// Appends a sample to `bank` as stored in the file (chip volumes or 8-bit
// unsigned PCM, as bank.four_bit says).
void add_drum_sample(DrumBank& bank, std::span<const uint8_t> stored);

// The effect slots a frame with registers `regs` asks for. Sets *ignored
// when the frame carries an effect code that asks for nothing (no timer, a
// missing drum, voice bits 0).
FrameEffects decode_frame_effects(EffectLayout layout, const uint8_t (&regs)[16], const DrumBank& drums,
                                  bool* ignored = nullptr);

// Surveys a file frame by frame, in whichever walk over its registers the
// reader makes (the conversion's, or survey_effects when nothing is converted).
class EffectSurveyor {
public:
    EffectSurveyor(EffectLayout layout, const DrumBank& drums, bool ym2);
    // The registers frame() reads; empty when the layout carries no effects.
    std::span<const uint8_t> registers() const { return {registers_, register_count_}; }
    // A frame asks for an effect only when one of these bits is set in
    // register trigger_registers()[0] or [1]; frame() ignores any other.
    std::array<uint8_t, 2> trigger_registers() const
    {
        return ym2_ ? std::array<uint8_t, 2>{10, 10} : std::array<uint8_t, 2>{1, 3};
    }
    uint8_t trigger_bits() const { return ym2_ ? 0x80 : code_bits_; }
    // One frame; only the bytes of registers() need be set.
    void frame(const uint8_t (&regs)[16]);
    EffectSurvey finish() const;

private:
    EffectLayout layout_;
    const DrumBank& drums_;
    bool ym2_;
    uint8_t code_bits_ = 0;   // bits of registers 1 and 3 that hold effect codes
    uint8_t registers_[8] = {};
    size_t register_count_ = 0;
    EffectSurvey survey_;
    EffectUse uses_[5][3] = {};
};

// The survey of a whole matrix on its own, reading only the registers that
// carry effects.
EffectSurvey survey_effects(const RegisterMatrix& m, EffectLayout layout, const DrumBank& drums, bool ym2);

// Display name of an effect kind: "SID", "digidrum", "Sinus-SID", "sync-buzzer".
const char* effect_name(EffectKind kind);

}  // namespace korvel
