// The preset bank and the demo song: every preset sounds from its first
// note, the bank and the song survive their files, and the demo plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/tracker/tracker_fixture.h"
#include "tracker/instrument_file.h"
#include "tracker/presets.h"
#include "tracker/tracker_score_file.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;

// The peak-to-peak swing of `frames` frames.
int swing(Chip& chip, int frames)
{
    // The buffer holds the largest frame the chip can render, so it is allocated once and reused;
    // only the first samples_per_frame entries of it are looked at after each render.
    std::vector<int16_t> out(kMaxSamplesPerFrame);
    // Both bounds start at 0, so the zero level always counts as part of the swing: an output
    // resting at a constant 1000 gives 1000, not 0.
    int lo = 0, hi = 0;
    for (int f = 0; f < frames; ++f) {
        chip.render_frame(out.data());
        const int n = chip.render_settings.samples_per_frame;
        for (int k = 0; k < n; ++k) {
            lo = std::min<int>(lo, out[size_t(k)]);
            hi = std::max<int>(hi, out[size_t(k)]);
        }
    }
    return hi - lo;
}

using PresetsTest = TrackerTest;

TEST_F(PresetsTest, EveryPresetSoundsFromItsFirstNoteAndAnEmptyInstrumentDoesNot)
{
    struct Case {
        int instrument;
        const char* note;
    };
    const Case cases[] = {{tk::preset::Lead, "C-4"},       {tk::preset::BuzzBass, "A-2"},
                          {tk::preset::Kick, "C-2"},       {tk::preset::Snare, "D-4"},
                          {tk::preset::HiHat, "C-5"},      {tk::preset::MajorChord, "C-4"},
                          {tk::preset::MinorChord, "A-3"}, {tk::preset::SynthWave, "E-4"},
                          {tk::preset::PulseWidth, "C-4"}, {tk::preset::SoftPad, "C-4"},
                          {tk::preset::Count + 1, "C-4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        // Each case gets an engine of its own instead of the fixture's, so no envelope, register
        // or channel state left by one preset can make the next one seem to sound.
        auto e = std::make_unique<Engine>(uint64_t{2149});
        e->chip.hook.tracker_mode = 1;
        tk::put_default_bank(e->tracker);
        e->chip.Reset_Ym2149();
        // Count + 1 is the first number past the bank: its name must be empty, and it is the one
        // case expected to stay quiet below.
        EXPECT_EQ(e->tracker.instrument_name(unsigned(c.instrument)).empty(), c.instrument > tk::preset::Count);
        e->tracker.state.live_line.cell[0] = {tk::note_of_name(c.note), uint8_t(c.instrument), 0, 0, 0};
        // 255 is the number ini_score leaves in a channel, and it matches no instrument in the
        // table, so the channel does not appear to be on this instrument already.
        e->tracker.channel_runtime[0].instrument_number = 255;
        const int heard = swing(e->chip, 30);
        if (c.instrument <= tk::preset::Count)
            EXPECT_GT(heard, 2500);
        else
            EXPECT_LT(heard, 200);
    }
}

TEST_F(PresetsTest, NoteNames)
{
    EXPECT_EQ(tk::note_of_name("C-0"), 1);
    EXPECT_EQ(tk::note_of_name("C-3"), 37);
    // A note number is 12 * octave + semitone + 1: A#7 is 84 + 10 + 1 = 95, and C-3 is 36 + 0 + 1
    // = 37.
    EXPECT_EQ(tk::note_of_name("A#7"), 95);
    EXPECT_EQ(tk::note_of_name("Rel"), kNoteRelease);
    EXPECT_EQ(tk::note_of_name("H-3"), kNoNote);
    // The names go on past the 96 notes of the period table up to A#8 (96 + 10 + 1 = 107); B-8,
    // which would be 108, already counts as no note.
    EXPECT_EQ(tk::note_of_name("A#8"), 107);
    EXPECT_EQ(tk::note_of_name("B-8"), kNoNote);
    EXPECT_EQ(tk::note_of_name("C-9"), kNoNote);
}

TEST_F(PresetsTest, BankAndDemoSurviveTheirFiles)
{
    tk::put_demo_song(t);
    tk::BankImage bank;
    std::string error;
    const std::vector<uint8_t> bytes = tk::build_bank_file(t);
    ASSERT_TRUE(tk::parse_bank(bytes, bank, error)) << error;
    // Instrument numbers start at 1 and the bank's records at 0, hence the n - 1 on the file's
    // side only.
    for (int n = 1; n <= tk::preset::Count; ++n) {
        EXPECT_EQ(std::memcmp(bank.records[n - 1].bytes(), t.instrument(unsigned(n)).bytes(), 128), 0) << n;
        EXPECT_EQ(bank.names[n - 1].view(), t.instrument_name(unsigned(n)).view());
    }
    tk::ScoreImage score;
    const std::vector<uint8_t> sco = tk::build_score_file(t);
    ASSERT_TRUE(tk::parse_score(sco, score, error)) << error;
    EXPECT_EQ(score.score_length, 128);
    EXPECT_EQ(score.names.song_name.view(), "First Steps");
}

// The demo plays through: no half second of it is silent.
TEST_F(PresetsTest, DemoSongPlaysWithoutSilence)
{
    tk::put_demo_song(t);
    chip.Reset_Ym2149();
    // The 24 windows of 25 frames take 600 of the song's 768 frames, so the score does not wrap
    // during the test. Each window goes on where the last one ended, because swing renders the
    // same chip further.
    play_score(t, chip, PlayFrom::Start);
    // 128 lines of 6 frames: about 15 s; listen to the first 12.
    for (int half = 0; half < 24; ++half)
        EXPECT_GT(swing(chip, 25), 4000) << "half second " << half;
}

}  // namespace
}  // namespace korvel::test
