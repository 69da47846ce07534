#pragma once
// The tracker's tuning: the score's own period table (its default), or
// equal temperament with A at a chosen pitch. The tables are computed once
// when the tuning changes; the sequencer only looks them up.
//
// Note index 45 (shown "A-3") is the A near 440 Hz: the score's own table
// plays it at about 435 Hz.

#include "tracker/tables.h"

namespace korvel::tracker {

// The score's own table, as a tuning value.
inline constexpr int kScoreTuning = 0;
// The pitches A may have in equal temperament, in Hz.
inline constexpr int kMinTuningA = 415;
inline constexpr int kMaxTuningA = 466;
inline constexpr int kStandardTuningA = 440;
// The note index of that A.
inline constexpr int kTuningANoteIndex = 45;

// A stored tuning made valid: kScoreTuning, or an A within the range;
// anything else becomes the score's table.
int valid_tuning(int tuning);

// The tables for a tuning: tone periods against the chip's reference clock,
// and the buzzer's envelope periods at the same pitches.
PeriodTables tuning_tables(int tuning);

}  // namespace korvel::tracker
