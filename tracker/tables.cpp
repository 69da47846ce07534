/*
 * Holds the tracker's constant period and pulse-width wave data, plus the setter for fixed-size
 * names. Both period arrays share one note index, and score_period_tables copies them into the
 * struct that TrackerState::periods starts from. The waves are worked out at compile time from a
 * rule instead of being listed.
 */
#include "tracker/tables.h"

#include <algorithm>
#include <cstring>

namespace korvel {

// One row per octave.
const uint16_t note_periods[kNoteCount] = {
    3840, 3584, 3456, 3200, 3072, 2880, 2688, 2560, 2432, 2304, 2176, 2048,
    1920, 1792, 1728, 1600, 1536, 1440, 1344, 1280, 1216, 1152, 1088, 1024,
    960,  896,  864,  800,  768,  720,  672,  640,  608,  576,  544,  512,
    480,  448,  432,  400,  384,  360,  336,  320,  304,  288,  272,  256,
    240,  224,  216,  200,  192,  180,  168,  160,  152,  144,  136,  128,
    120,  112,  108,  100,  96,   90,   84,   80,   76,   72,   68,   64,
    60,   56,   54,   50,   48,   45,   42,   40,   38,   36,   34,   32,
    30,   28,   26,   25,   24,   22,   21,   20,   19,   18,   17,   16,
};

// Octaves 0..3 are the tone periods of octaves 4..7.
const uint16_t buzzer_periods[kNoteCount] = {
    240, 224, 216, 200, 192, 180, 168, 160, 152, 144, 136, 128,
    120, 112, 108, 100, 96,  90,  84,  80,  76,  72,  68,  64,
    60,  56,  54,  50,  48,  45,  42,  40,  38,  36,  34,  32,
    30,  28,  26,  25,  24,  22,  21,  20,  19,  18,  17,  16,
    15,  14,  13,  13,  12,  11,  11,  10,  9,   9,   8,   8,
    7,   7,   7,   6,   6,   6,   5,   5,   5,   4,   4,   4,
    4,   4,   3,   3,   3,   3,   3,   2,   2,   2,   2,   2,
    2,   2,   2,   2,   1,   1,   1,   1,   1,   1,   1,   1,
};

PeriodTables score_period_tables()
{
    PeriodTables p;
    std::copy(std::begin(note_periods), std::end(note_periods), p.note);
    std::copy(std::begin(buzzer_periods), std::end(buzzer_periods), p.buzzer);
    return p;
}

namespace {

// Wave k: eight 15s, k div 7 more 15s, then (if room) one level from the
// row 0, 7, 9, 11, 12, 13, 14 at k mod 7, then 0s.
constexpr PwmTable build_pwm_waves()
{
    constexpr uint8_t kEdge[7] = {0, 7, 9, 11, 12, 13, 14};
    PwmTable t{};
    for (int k = 0; k < kPwmWaveCount; ++k) {
        // k runs to 55, so n stays within 8..15 and the edge level has room; k = 10 gives nine
        // 15s, then 11, then six 0s.
        int n = 8 + k / 7;
        for (int j = 0; j < n && j < kWaveLength; ++j)
            t[k][j] = 15;
        if (n < kWaveLength)
            t[k][n] = kEdge[k % 7];
    }
    return t;
}

}  // namespace

// constinit rules out run-time initialisation, so other static objects can read the waves during
// start-up.
constinit const PwmTable pwm_waves = build_pwm_waves();

void NameField::assign(std::string_view s)
{
    const size_t n = std::min(s.size(), size_t(kNameLength));
    length = static_cast<uint8_t>(n);
    // The old text is wiped before the copy, so s must not view this same field. A 32-character
    // name fills text with no terminator; readers must go by length.
    std::memset(text, 0, sizeof text);
    std::memcpy(text, s.data(), n);
}

}  // namespace korvel
