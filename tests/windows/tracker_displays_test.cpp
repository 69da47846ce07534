// SPDX-License-Identifier: GPL-3.0-or-later
// What the tracker window's displays compute without drawing: the spectrum
// analyser's bands from the registers, and the score view's rows.
#include <gtest/gtest.h>

#include <QString>

#include "tracker/window/score_rows.h"
#include "tracker/window/spectrum.h"

namespace korvel::test {
namespace {

using namespace korvel::ui;

// Registers with every tone and noise off and silent volumes.
struct Registers {
    // Indexed by the chip's register number; the zeros give silent volumes without further work.
    uint8_t r[15] = {};
    // A set bit in register 7 switches a source off: bits 0 to 2 the tones, bits 3 to 5 the noise.
    Registers() { r[7] = 0x3F; }
    // c is 0 to 2 for channels A to C; 3 would already write into the noise and mixer registers.
    // Returning the object lets calls be chained, and each adds its channel to those set before.
    Registers& tone(int c, int period, int volume)
    {
        // The period is split over two registers: 1000 is 0x3E8, so 0xE8 goes into the low one and
        // 3 into the high one.
        r[2 * c] = uint8_t(period & 0xFF);
        r[2 * c + 1] = uint8_t(period >> 8);
        // Clears this channel's bit alone, so the other channels and the noise stay as they were.
        r[7] = uint8_t(r[7] & ~(1 << c));
        r[8 + c] = uint8_t(volume);
        return *this;
    }
    // Sets the envelope generator only. A channel follows it when its volume register has bit 4
    // set, which the caller has to do.
    Registers& envelope(int period, int shape)
    {
        r[11] = uint8_t(period & 0xFF);
        r[12] = uint8_t(period >> 8);
        r[13] = uint8_t(shape);
        return *this;
    }
};

// Channel A on the envelope, of period 100 and this shape.
Registers on_envelope(int shape)
{
    Registers r;
    // Bit 4 of the volume register puts the channel on the envelope. Its tone stays off in the
    // mixer, so the envelope is the one source of energy.
    r.r[8] = 16;
    r.envelope(100, shape);
    return r;
}

// Band b is index b - 1.
int band(const std::array<int, kSpectrumBands>& bands, int b) { return bands[size_t(b - 1)]; }

TEST(SpectrumAnalyser, ToneOfPeriod1000SpreadsOverItsBandAndTheOneBelow)
{
    const auto bands = band_energies(Registers().tone(0, 1000, 15).r);
    // 60 * 781 / 1000 and 60 * 1000 / 1041 in the analyser's fixed point.
    EXPECT_EQ(band(bands, 6), 46);
    EXPECT_EQ(band(bands, 5), 57);
    // The harmonics at periods 333, 200 and 142 land higher up: 333 in band
    // 9 (and 8), 200 in band 10 (and 9), 142 in band 11 (and 10).
    EXPECT_EQ(band(bands, 7), 0);
    // Only some energy is asked for here, as the share of each harmonic is not worked out; the
    // zeros in bands 7 and 12 show that nothing spills over.
    EXPECT_GT(band(bands, 8), 0);
    EXPECT_GT(band(bands, 11), 0);
    EXPECT_EQ(band(bands, 12), 0);
}

TEST(SpectrumAnalyser, WhatCountsAndWhatDoesNot)
{
    struct Case {
        const char* name;
        Registers regs;
        bool any_energy;
    };
    // The silent cases each lack one thing that a sound needs, so a rule dropped from the analyser
    // shows up under its own name.
    const Case cases[] = {
        {"all tones off", Registers(), false},
        {"a tone switched off in the mixer", [] { Registers r; r.tone(1, 300, 15); r.r[7] = 0x3F; return r; }(), false},
        {"a tone at volume 0", Registers().tone(2, 300, 0), false},
        {"envelope shape 13 (hold) on an envelope channel", on_envelope(13), false},
        {"envelope shape 10 (triangle) on an envelope channel", on_envelope(10), true},
        {"envelope shape 8 without an envelope channel", Registers().envelope(100, 8), false},
    };
    for (const Case& c : cases) {
        const auto bands = band_energies(c.regs.r);
        // Summed over the bands, so that a case does not depend on where its energy lands.
        int sum = 0;
        for (int e : bands) sum += e;
        EXPECT_EQ(sum > 0, c.any_energy) << c.name;
    }
}

TEST(SpectrumAnalyser, EnvelopePeriodsPastTheLowestBandStayInBandOne)
{
    // A sawtooth envelope of period 4000 stands for a tone of 64000, and its
    // harmonics for 21333, 12800 and 9142: all beyond the lowest bound
    // (4095), so all of it goes to band 1, with no band below to share.
    Registers regs;
    // 31 is bit 4, the envelope, with the four volume bits set as well, on channel B.
    regs.r[9] = 31;
    regs.envelope(4000, 8);
    const auto bands = band_energies(regs.r);
    // Each term is bound * 128 / period, times a weight, shifted back by 7, with weights 60, 30,
    // 20 and 15. The divisions must stay in this order, since each drops its fraction: 524160 /
    // 64000 is 8, and 8 * 60 >> 7 is 3. The others give 5, 6 and 6, in all 20.
    const int expected = ((4095 * 128 / 64000 * 60) >> 7) + ((4095 * 128 / 21333 * 30) >> 7)
                         + ((4095 * 128 / 12800 * 20) >> 7) + ((4095 * 128 / 9142 * 15) >> 7);
    EXPECT_EQ(band(bands, 1), expected);
    for (int b = 2; b <= kSpectrumBands; ++b) EXPECT_EQ(band(bands, b), 0) << b;
}

TEST(SpectrumAnalyser, BarsJumpUpHoldAtMost64AndFallBy8PerRefresh)
{
    // One object for the whole test, because the bars' heights are carried from one refresh to the
    // next.
    Spectrum s;
    // Held by value: the chain returns a reference to a temporary that is gone after this line.
    const Registers loud = Registers().tone(0, 1000, 15).tone(1, 1000, 15).tone(2, 1000, 15);
    auto shown = s.refresh(loud.r);
    EXPECT_EQ(band(shown, 5), 64) << "three channels of 57 are limited to 64";
    const Registers silent;
    for (int k = 1; k <= 8; ++k) {
        shown = s.refresh(silent.r);
        EXPECT_EQ(band(shown, 5), 64 - 8 * k) << "refresh " << k;
    }
    // The bar reached 0 at the eighth refresh, 64 / 8; one more must not take it below.
    shown = s.refresh(silent.r);
    EXPECT_EQ(band(shown, 5), 0);
}

// ---- Score rows -----------------------------------------------------------------

TEST(ScoreRows, NumberFieldsInHexAndDecimal)
{
    struct Case {
        int bar, e;
        bool decimal;
        const char* text;
    };
    // With e at 0 the line opens a bar and the bar's number is shown, 300 as 012C in hex.
    // Otherwise e is shown, indented by two: 12 as 0C or 12.
    const Case cases[] = {
        {300, 0, false, "012C  "}, {300, 0, true, "300  "}, {7, 0, false, "0007  "}, {7, 0, true, "007  "},
        {0, 0, false, "0000  "},   {42, 0, true, "042  "},  {3, 12, false, "  0C  "}, {3, 12, true, "  12  "},
        {3, 5, true, "  05  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_field(c.bar, c.e, c.decimal).toStdString(), c.text) << c.bar << "/" << c.e;
}

TEST(ScoreRows, CellsTextOfEveryNoteKind)
{
    ScoreLine line;
    // Notes count from 1 at C-0, so 101 is 100 semitones up: 8 octaves and 4, which is E-8. Of the
    // third value just the low digit is printed, so 0x13 gives the 3 of 302AB.
    line.cell[0] = {101, 0x1F, 0x13, 0x02, 0xAB};
    line.cell[1] = {kNoteRelease, 0, 0, 0, 0};
    line.cell[2] = {1, 0xFE, 4, 0xFF, 0x00};
    EXPECT_EQ(cells_text(line).toStdString(), "E-8 1F 302AB Rel 00 00000 C-0 FE 4FF00 ");
    line.cell[0].note = kNoteRest;
    line.cell[1].note = 0;
    // A cell takes 13 characters; 17 take in the first cell and the next one's note.
    EXPECT_EQ(cells_text(line).left(17).toStdString(), "Rst 1F 302AB --- ");
}

TEST(ScoreRows, ColoursOfBarBeatBlockAndCursorLines)
{
    TrackerView v;
    // With the first line at 0, a row's index is also its line number.
    v.first_line = 0;
    v.cursor_row = 20;
    v.bar_size = 16;
    v.score_length = 64;
    v.block_state = BlockState::Marked;
    v.block_start = 16;
    v.block_end = 19;
    namespace sc = score_colour;
    const auto rows = score_rows(v, false, -1);
    struct Case {
        int row;
        QColor background, text;
    };
    const Case cases[] = {
        {0, sc::kBarLine, sc::kYellow},           {1, sc::kBackground, sc::kOddText},
        {2, sc::kBackground, sc::kEvenText},      {4, sc::kBeatLine, sc::kEvenText},
        {16, sc::kBlockBarLine, sc::kBlockBarText}, {17, sc::kBlock, sc::kBlockOddText},
        {18, sc::kBlock, sc::kBlockEvenText},     {20, sc::kCursorLine, sc::kYellow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows[size_t(c.row)].background, c.background) << "row " << c.row;
        EXPECT_EQ(rows[size_t(c.row)].text, c.text) << "row " << c.row;
    }
    v.cursor_row = 16;   // the cursor on a bar line inside the block
    EXPECT_EQ(score_rows(v, false, -1)[16].background, sc::kCursorBarLine);
    v.bar_size = 6;      // one beat line (e = 4) per bar of 6
    const auto six = score_rows(v, false, -1);
    EXPECT_EQ(six[4].background, sc::kBeatLine);
    EXPECT_EQ(six[6].background, sc::kBarLine);
    EXPECT_EQ(six[10].background, sc::kBeatLine);
}

TEST(ScoreRows, DimmingHalvesQuartersAndKeepsLevelZero)
{
    // One component is full and two are zero, so the test shows both the scaling and that dimming
    // adds nothing to a dark component.
    const QColor lime(0x00, 0xFF, 0x00);
    EXPECT_EQ(dimmed(lime, 0), lime);
    EXPECT_EQ(dimmed(lime, 1), QColor(0x00, 0xBE, 0x00));   // 127 + 63
    EXPECT_EQ(dimmed(lime, 2), QColor(0x00, 0x9E, 0x00));   // 127 + 31
    EXPECT_EQ(dimmed(lime, 3), QColor(0x00, 0x7F, 0x00));
}

TEST(ScoreRows, RowsAboveTheSongAreBlankAndTheEndRowFollowsTheLastLine)
{
    TrackerView v;
    v.cursor_line = 0;
    v.cursor_row = 16;
    // The cursor's line less its row, 0 - 16, so row i shows line i - 16.
    v.first_line = -16;
    v.score_length = 3;
    const auto rows = score_rows(v, false, -1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rows[size_t(i)].kind, ScoreRow::Kind::Blank) << i;
    EXPECT_EQ(rows[16].kind, ScoreRow::Kind::Line);
    EXPECT_EQ(rows[16].number.toStdString(), "0000  ") << "line 0 is bar 0";
    // Three lines fill rows 16 to 18, and the end row comes right after them.
    EXPECT_EQ(rows[19].kind, ScoreRow::Kind::End);
    EXPECT_EQ(rows[20].kind, ScoreRow::Kind::Blank);
    v.score_length = 0;
    const auto empty = score_rows(v, false, -1);
    // Counted over the whole view, so that a second end row or a stray line anywhere would be
    // found.
    int end_rows = 0, lines = 0;
    for (const ScoreRow& r : empty) {
        end_rows += r.kind == ScoreRow::Kind::End;
        lines += r.kind == ScoreRow::Kind::Line;
    }
    EXPECT_EQ(end_rows, 1);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(empty[16].kind, ScoreRow::Kind::End);
}

}  // namespace
}  // namespace korvel::test
