#include "tracker/tuning.h"

#include <algorithm>
#include <cmath>

namespace korvel::tracker {

namespace {

// The clock the tables count periods against.
constexpr double kReferenceClock = 2005311.0;

}  // namespace

int valid_tuning(int tuning)
{
    return tuning >= kMinTuningA && tuning <= kMaxTuningA ? tuning : kScoreTuning;
}

PeriodTables tuning_tables(int tuning)
{
    tuning = valid_tuning(tuning);
    if (tuning == kScoreTuning) return score_period_tables();
    PeriodTables p;
    for (int i = 0; i < kNoteCount; ++i) {
        const double hz = tuning * std::pow(2.0, (i - kTuningANoteIndex) / 12.0);
        // A tone period is 16 clock cycles, an envelope step of the buzzer's
        // sawtooth 256.
        p.note[i] = uint16_t(std::clamp(std::lround(kReferenceClock / (16.0 * hz)), 1L, 4095L));
        p.buzzer[i] = uint16_t(std::clamp(std::lround(kReferenceClock / (256.0 * hz)), 1L, 65535L));
    }
    return p;
}

}  // namespace korvel::tracker
