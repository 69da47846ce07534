#pragma once
// Byte and word arithmetic of the tracker, and the guarded table look-ups.

#include <cstdint>

#include "tracker/tables.h"

namespace korvel {

constexpr uint8_t u8(int v) { return static_cast<uint8_t>(v); }
constexpr uint16_t u16(int v) { return static_cast<uint16_t>(v); }
constexpr int8_t s8(int v) { return static_cast<int8_t>(v); }
constexpr int16_t s16(int v) { return static_cast<int16_t>(v); }

// Period of a note index of any value: indices outside 0..95 use the
// nearest end of the table.
inline uint16_t note_period_at(const PeriodTables& p, int index) { return p.note[clamp_note_index(index)]; }
inline uint16_t buzzer_period_at(const PeriodTables& p, int index) { return p.buzzer[clamp_note_index(index)]; }

// Pulse-width wave numbers past the table play the last wave.
constexpr unsigned pwm_wave_index(unsigned k) { return k < kPwmWaveCount ? k : kPwmWaveCount - 1; }

// A score line index brought into the table.
constexpr int clamp_line(int line) { return line < 0 ? 0 : line >= kScoreLineCount ? kScoreLineCount - 1 : line; }

}  // namespace korvel
