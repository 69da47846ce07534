// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's manual chip controls as commands: each takes the engine
// mutex for its select/write pairs and writes nothing while a score plays
// (the player then owns the chip).

#include <cstdint>

#include "engine/engine.h"

namespace korvel {

// How a slider's value goes into the chip.
enum class RegisterField : uint8_t {
    Volume,          // register `reg` := its envelope bit OR the level
    TonePeriod,      // the low byte to `reg`, the high byte to reg + 1
    NoisePeriod,     // register 6 := value AND 0x1F
    EnvelopeShape,   // register 13 := value (restarting the envelope)
    EnvelopePeriod,  // register 11 := the low byte, register 12 := the high byte
};

// A slider moved to `value`.
void set_register_field(Engine& engine, RegisterField field, unsigned reg, int value);
// A mixer or envelope button: flips `bit` of register `reg`.
void toggle_register_bit(Engine& engine, unsigned reg, uint8_t bit);
// "Restart Env.": writes the envelope shape again, which restarts it.
void restart_envelope(Engine& engine);

// Writes a register whoever drives the chip.
void write_register_now(Engine& engine, unsigned reg, uint8_t value);

}  // namespace korvel
