// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/manual_controls.h"

namespace korvel {

namespace {

// Runs `write` on the chip with the mutex held, unless a score plays.
template <typename F> void write_chip(Engine& engine, F write)
{
    // One lock covers both the test and the write, so playing cannot start between them. Any state
    // other than Playing lets the write through.
    std::lock_guard lock(engine.mutex);
    if (engine.chip.playing != PlayState::Playing)
        write(engine.chip);
}

}  // namespace

void set_register_field(Engine& engine, RegisterField field, unsigned reg, int value)
{
    write_chip(engine, [&](Chip& chip) {
        switch (field) {
        case RegisterField::Volume: {
            chip.select_register(reg);
            const uint8_t envelope_bit = chip.read_register() & 0x10;
            // Keeps bit 4 of the old value and replaces the level: 0x1A with a value of 5 becomes
            // 0x15. The value has to be 0..15, as a larger one would reach the envelope bit or
            // those above it.
            chip.write(reg, static_cast<uint8_t>(envelope_bit | value));
            break;
        }
        case RegisterField::TonePeriod:
            // `reg` is the lower register of the pair: a period of 0x1AB puts 0xAB there and 0x01
            // in the next one.
            chip.write(reg, static_cast<uint8_t>(value & 0xFF));
            chip.write(reg + 1, static_cast<uint8_t>(value >> 8));
            break;
        case RegisterField::NoisePeriod: chip.write(6, static_cast<uint8_t>(value & 0x1F)); break;
        case RegisterField::EnvelopeShape: chip.write(13, static_cast<uint8_t>(value)); break;
        case RegisterField::EnvelopePeriod:
            chip.write(11, static_cast<uint8_t>(value & 0xFF));
            chip.write(12, static_cast<uint8_t>(value >> 8));
            break;
        }
    });
}

// `bit` is a mask, not a bit number: 0x08 turns 0x38 into 0x30, and a second call turns it back.
void toggle_register_bit(Engine& engine, unsigned reg, uint8_t bit)
{
    write_chip(engine, [&](Chip& chip) {
        chip.select_register(reg);
        const uint8_t v = chip.read_register();
        chip.write(reg, static_cast<uint8_t>(v ^ bit));
    });
}

void restart_envelope(Engine& engine)
{
    write_chip(engine, [](Chip& chip) {
        chip.select_register(13);
        // The shape is read before it is written, with register 13 selected for both, so the
        // restart keeps the current shape.
        chip.write_register(chip.read_register());
    });
}

// Skips the Playing test of write_chip, so a playing score may soon write over the value.
void write_register_now(Engine& engine, unsigned reg, uint8_t value)
{
    std::lock_guard lock(engine.mutex);
    engine.chip.write(reg, value);
}

}  // namespace korvel
