// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker's constant tables and start values.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "tracker/tables.h"

namespace korvel::test {
namespace {

TEST(TrackerData, PeriodTablesRowsAndLinks)
{
    // Twelve entries make an octave and each octave halves the period: entry 48, four octaves up,
    // is 3840 / 16 = 240.
    EXPECT_EQ(note_periods[0], 3840);     // C of octave 0
    EXPECT_EQ(note_periods[11], 2048);
    EXPECT_EQ(note_periods[48], 240);
    EXPECT_EQ(note_periods[95], 16);
    // The envelope's sawtooth takes 16 times as long as a tone of the same period value, so the
    // buzzer needs the period from four octaves, or 48 entries, higher up.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(buzzer_periods[i], note_periods[i + 48]) << "index " << i;
    EXPECT_EQ(buzzer_periods[48], 15);
    EXPECT_EQ(buzzer_periods[95], 1);
    // Neighbours may be equal: the upper 48 buzzer entries share the whole numbers from 15 down to
    // 1, so repeats cannot be avoided.
    for (int i = 1; i < kNoteCount; ++i) {
        EXPECT_LE(note_periods[i], note_periods[i - 1]) << "index " << i;
        EXPECT_LE(buzzer_periods[i], buzzer_periods[i - 1]) << "index " << i;
    }
}

TEST(TrackerData, PulseWidthWaves)
{
    struct Case { int wave; std::array<uint8_t, 16> levels; };
    // Seven waves widen the pulse by one sample. Wave w has 8 + w / 7 samples at 15, and the
    // remainder sets the level of the next one: wave 8 has nine full samples and then 7, wave 55
    // has fifteen and then 14.
    const Case cases[] = {
        {0, {15, 15, 15, 15, 15, 15, 15, 15, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {15, 15, 15, 15, 15, 15, 15, 15, 7, 0, 0, 0, 0, 0, 0, 0}},
        {6, {15, 15, 15, 15, 15, 15, 15, 15, 14, 0, 0, 0, 0, 0, 0, 0}},
        {7, {15, 15, 15, 15, 15, 15, 15, 15, 15, 0, 0, 0, 0, 0, 0, 0}},
        {8, {15, 15, 15, 15, 15, 15, 15, 15, 15, 7, 0, 0, 0, 0, 0, 0}},
        {49, {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 0}},
        {55, {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 14}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pwm_waves[c.wave], c.levels) << "wave " << c.wave;
}

TEST(TrackerData, InstrumentRecordIsTheFileLayout)
{
    // The values have different high and low bytes, so the checks fix both the offset of a field
    // and its little-endian order. Moving a field in the struct would change the meaning of stored
    // instrument files.
    InstrumentRecord r;
    r.arp_times = 0x1234;
    r.tone_bend_depth = 0x0FFF;
    r.tone_finetune = -2;
    const uint8_t* b = r.bytes();
    EXPECT_EQ(b[0x18], 0x34);
    EXPECT_EQ(b[0x19], 0x12);
    EXPECT_EQ(b[0x68], 0xFF);
    EXPECT_EQ(b[0x69], 0x0F);
    EXPECT_EQ(b[0x03], 0xFE);
}

TEST(TrackerData, StartValues)
{
    auto engine = std::make_unique<Engine>(uint64_t{1});
    const Tracker& t = engine->tracker;
    EXPECT_EQ(t.state.score_length, 64);
    EXPECT_EQ(t.state.play_range_end, 16);
    EXPECT_EQ(t.state.line_speed, 4);
    EXPECT_EQ(t.state.sound_speed, 6);
    EXPECT_EQ(t.state.current_instrument, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(t.state.channel_instrument[c], 1);
    // Instrument numbers start at 1 while the array starts at 0; the blank instrument lies in slot
    // 255.
    EXPECT_EQ(&t.instrument(1), &t.instruments[0]);
    EXPECT_EQ(&t.instrument(kBlankInstrument), &t.instruments[255]);
    EXPECT_TRUE(t.instrument_name(256).empty());
    // ASSERT ends the test at the first bad line instead of reporting each line of the score.
    for (const ScoreLine& l : t.score_lines)
        ASSERT_EQ(l.spare, 0);
    EXPECT_EQ(engine_tick_length_for(6), 6684);
    EXPECT_EQ(engine_tick_length_for(1), 40106);
}

TEST(TrackerData, NameFieldCutsAtThirtyTwo)
{
    NameField n;
    n.assign(std::string(40, 'x'));
    EXPECT_EQ(n.length, 32);
    // The short name follows a long one on purpose: the byte after "bass" must be 0 and not an x
    // left over from before.
    n.assign("bass");
    EXPECT_EQ(n.view(), "bass");
    EXPECT_EQ(n.text[4], 0);
}

}  // namespace
}  // namespace korvel::test
