// Tuning: the score's own table by default, equal temperament at any A from
// 415 to 466 Hz, applied to the notes that start.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tracker/tracker_fixture.h"
#include "tracker/commands/song_options.h"
#include "tracker/tuning.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;

// The pitch a tone period gives, in cents from A = `a`.
double cents(int period, double a, int index)
{
    const double hz = 2005311.0 / (16.0 * period);
    return 1200.0 * std::log2(hz / (a * std::pow(2.0, (index - 45) / 12.0)));
}

TEST(TuningTest, TablesForEachTuning)
{
    const PeriodTables score = tk::tuning_tables(tk::kScoreTuning);
    EXPECT_EQ(score.note[36], 480);   // C-3 of the score's table
    EXPECT_EQ(score.buzzer[0], 240);
    for (int bad : {1, 414, 467, -440})
        EXPECT_EQ(tk::valid_tuning(bad), tk::kScoreTuning) << bad;

    for (int a : {415, 440, 466}) {
        SCOPED_TRACE(a);
        const PeriodTables et = tk::tuning_tables(a);
        EXPECT_EQ(et.note[45], std::lround(2005311.0 / (16.0 * a)));
        // Every note within a rounding of the period from its pitch where the
        // periods are large enough to tell; each octave halves the period.
        for (int i = 0; i < 60; ++i)
            EXPECT_LT(std::abs(cents(et.note[i], a, i)), 1200.0 * std::log2(1.0 + 0.5 / et.note[i]) + 0.01) << i;
        for (int i = 12; i < kNoteCount; ++i)
            EXPECT_NEAR(et.note[i - 12], 2 * et.note[i], 1) << i;
        // The buzzer's sawtooth at the note's pitch: an envelope period is
        // sixteen tone periods.
        EXPECT_NEAR(et.buzzer[24] * 16, et.note[24], 8);
    }
}

using TuningEngineTest = TrackerTest;

TEST_F(TuningEngineTest, NotesPlayTheTuningSet)
{
    plain(1);
    EXPECT_EQ(tk::set_tuning(*engine, 440), 440);
    EXPECT_EQ(engine->settings.tracker_tuning, 440);
    live_note(0, 46, 1);
    EXPECT_EQ(reg(0) | (reg(1) & 15) << 8, 0);   // written by the engine tick
    tick();
    EXPECT_EQ(reg(0) | (reg(1) & 15) << 8, 285);

    EXPECT_EQ(tk::set_tuning(*engine, 999), tk::kScoreTuning);
    live_note(0, 46, 1);
    tick();
    EXPECT_EQ(reg(0) | (reg(1) & 15) << 8, 288);

    // A stored tuning is in force from the start.
    Settings stored;
    stored.tracker_tuning = 415;
    Engine tuned(stored, uint64_t{1});
    EXPECT_EQ(tuned.tracker.state.periods.note[45], std::lround(2005311.0 / (16.0 * 415)));
}

}  // namespace
}  // namespace korvel::test
