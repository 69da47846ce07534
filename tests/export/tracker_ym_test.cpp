// SPDX-License-Identifier: GPL-3.0-or-later
// Tracker scores written as YM files and played back by the YM player: the
// registers after each record must be those the tracker left after each
// engine tick, frame for frame, at the clock the tracker played.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "export/ym_export.h"
#include "player/player.h"
#include "tests/export/export_fixture.h"
#include "tests/support/quiet_prompts.h"
#include "tests/support/refusals.h"
#include "tracker/sequencer.h"
#include "tracker/tuning.h"

namespace korvel::test {
namespace {

// Sequencer frames of one pass of the demo song: lines 0..15 at line speed 2
// (3 frames each), lines 16..31 at speed 3 (4 frames each).
constexpr int64_t kDemoPassFrames = 16 * 3 + 16 * 4;

// The registers 0..13 as the chip hears them, and whether the envelope was
// restarted (register 13 written) since the last look: the chip then waits
// with its envelope counter at its restart value.
struct Heard {
    std::array<uint8_t, 14> regs{};
    bool restarted = false;

    std::string text() const
    {
        std::string s;
        char b[8];
        for (int r = 0; r < 13; ++r) {
            std::snprintf(b, sizeof b, "%02X ", regs[size_t(r)]);
            s += b;
        }
        if (restarted) {
            std::snprintf(b, sizeof b, "R%X", regs[13]);
            s += b;
        }
        return s;
    }
};

Heard hear(const Chip& chip)
{
    static constexpr uint8_t kBits[13] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0x3F, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF};
    Heard h;
    for (int r = 0; r < 13; ++r)
        h.regs[size_t(r)] = chip.state.registers[r] & kBits[r];
    h.restarted = chip.state.envelope_counter == 0xFFFFF;
    h.regs[13] = h.restarted ? chip.state.registers[13] & 15 : 0;
    return h;
}

// The tracker as the program plays it (score and bank loaded, "Play From
// Start"), heard after every engine tick of one pass.
struct TrackerLog {
    std::vector<Heard> ticks;
    std::vector<size_t> frame_starts;   // the tick after each sequencer tick
    uint32_t chip_clock = 0;
};

class TickListener final : public TrackerTicks {
public:
    TickListener(Engine& e, TrackerLog& log) : e_(e), log_(log) {}
    void sequencer_tick() override
    {
        if (frames_ == kDemoPassFrames) {
            done_ = true;
            return;
        }
        ++frames_;
        e_.tracker_sequencer.sequencer_tick();
        log_.frame_starts.push_back(log_.ticks.size());
    }
    void engine_tick() override
    {
        if (done_)
            return;
        e_.tracker_sequencer.engine_tick();
        log_.ticks.push_back(hear(e_.chip));
    }
    bool done() const { return done_; }

private:
    Engine& e_;
    TrackerLog& log_;
    int64_t frames_ = 0;
    bool done_ = false;
};

TrackerLog play_tracker(const std::string& score, const std::string& bank)
{
    TrackerLog log;
    auto engine = std::make_unique<Engine>(uint64_t{1});
    engine->chip.hook.tracker_mode = 1;
    EXPECT_EQ(tracker::load_score_file(*engine, score), std::nullopt);
    EXPECT_EQ(tracker::load_bank_file(*engine, bank), std::nullopt);
    engine->chip.Reset_Ym2149();
    play_score(engine->tracker, engine->chip, PlayFrom::Start);
    TickListener listener(*engine, log);
    engine->chip.hook.ticks = &listener;
    int16_t sound[kMaxSamplesPerFrame];
    for (int f = 0; f < 1000 && !listener.done(); ++f)
        engine->chip.render_frame(sound);
    log.chip_clock = engine->chip.state.chip_clock;
    return log;
}

// Prompts that fail the test at any message.
Prompts failing_at_messages()
{
    Prompts p;
    p.tell = [](std::string_view text, std::string_view) { ADD_FAILURE() << text; };
    p.warn = [](std::string_view) {};
    return p;
}

// The YM player playing a file, heard after every record it applies, up to
// the end of the score.
class RecordListener final : public FrameListener, public RecordTicks {
public:
    RecordListener(Engine& e, Player& p) : e_(e), p_(p) {}
    void after_frame() override
    {
        p_.after_frame();
        note();
    }
    void record_tick() override
    {
        p_.record_tick();
        note();
    }
    void note()
    {
        while (int32_t(heard.size()) <= e_.player.position && heard.size() < size_t(e_.player.frame_count))
            heard.push_back(hear(e_.chip));
    }
    std::vector<Heard> heard;

private:
    Engine& e_;
    Player& p_;
};

std::vector<Heard> play_file(const std::string& path)
{
    auto engine = std::make_unique<Engine>(uint64_t{1});
    Player player(*engine, failing_at_messages(), AdvanceLoading::Inline);
    EXPECT_TRUE(player.LoadYMFile(path));
    player.play();
    RecordListener listener(*engine, player);
    listener.note();   // record 0, replayed by Play
    engine->frame_listener = &listener;
    engine->chip.records.ticks = &listener;
    int16_t sound[kMaxSamplesPerFrame];
    while (listener.heard.size() < size_t(engine->player.frame_count))
        engine->render_next_frame(sound);
    engine->frame_listener = nullptr;
    return listener.heard;
}

// Frame 0 is replayed with all sixteen registers, so it always restarts the
// envelope; only its registers and a shape the tracker wrote count there.
void expect_same_frames(const std::vector<Heard>& want, const std::vector<Heard>& got, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        Heard g = got[k];
        if (k == 0 && !want[0].restarted) {
            g.restarted = false;
            g.regs[13] = 0;
        }
        ASSERT_EQ(g.text(), want[k].text()) << what << ": frame " << k << " of " << want.size();
    }
}

TEST(TrackerYm, Ym6PlaysBackAsTheTrackerPlayedItTickForTick)
{
    for (int speed : {6, 3, 1}) {
        TempDir dir;
        const std::string song = write_demo_tracker_song(dir, "song", speed);
        const TrackerLog tracker = play_tracker(song, dir.file("song.bnk"));
        ASSERT_EQ(tracker.frame_starts.size(), size_t(kDemoPassFrames));

        const std::string ym = dir.file("song.ym");
        export_tracker_ym(read_score_or_fail(song), ym);
        const LoadedScore file = read_score(ym);
        const std::string what = "sound speed " + std::to_string(speed);
        EXPECT_EQ(file.format_tag, "YM6!") << what;
        EXPECT_EQ(file.record_rate, uint32_t(50 * speed)) << what;
        EXPECT_EQ(file.chip_clock, tracker.chip_clock) << what;
        EXPECT_EQ(file.loop_frame, 0) << what;
        EXPECT_EQ(file.frame_count, int32_t(tracker.ticks.size())) << what;
        EXPECT_EQ(file.song_name, "Demo");
        EXPECT_EQ(file.author, "The Tests");
        EXPECT_EQ(file.converter_name, "by hand");
        EXPECT_FALSE(file.effects.any()) << what << ": no register byte may ask for a timer effect";
        expect_same_frames(tracker.ticks, play_file(ym), what);

        // The file runs at 50 x speed frames a second where the tracker's
        // frames are 40106 clock units: the same notes, 1 % sooner.
        const double tracker_seconds = double(kDemoPassFrames) * kFrameTickLength / kUnitsPerSecond;
        const double file_seconds = double(file.frame_count) / file.record_rate;
        EXPECT_NEAR(file_seconds / tracker_seconds, 1.0, 0.015) << what;
    }
}

TEST(TrackerYm, OwnScoreFileHoldsTheFirstTickOfEverySequencerFrame)
{
    TempDir dir;
    const std::string song = write_demo_tracker_song(dir);
    const TrackerLog tracker = play_tracker(song, dir.file("song.bnk"));
    const std::string ymk = dir.file("song.ymk");
    const std::vector<std::string> lost = export_tracker_ym(read_score_or_fail(song), ymk);
    const LoadedScore file = read_score(ymk);
    EXPECT_EQ(file.format_tag, "Ym-Korvel");
    EXPECT_EQ(file.frame_count, kDemoPassFrames);
    EXPECT_EQ(file.record_rate, 50u);
    EXPECT_EQ(file.song_name, "Demo");

    // A frame restarts the envelope when a tick since the last frame did.
    std::vector<Heard> want;
    for (size_t k = 0; k < tracker.frame_starts.size(); ++k) {
        Heard h = tracker.ticks[tracker.frame_starts[k]];
        const size_t from = k == 0 ? 0 : tracker.frame_starts[k - 1] + 1;
        for (size_t t = from; t <= tracker.frame_starts[k]; ++t)
            if (tracker.ticks[t].restarted) {
                h.restarted = true;
                h.regs[13] = tracker.ticks[t].regs[13];
            }
        want.push_back(h);
    }
    expect_same_frames(want, play_file(ymk), "own score file");
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_NE(lost[1].find("6 ticks a frame"), std::string::npos) << lost[1];
}

TEST(TrackerYm, WaveInstrumentsAreNamedInTheWarning)
{
    TempDir dir;
    const std::string song = write_demo_tracker_song(dir);
    const std::vector<std::string> lost = export_tracker_ym(read_score_or_fail(song), dir.file("song.ym"));
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0],
              "instruments 3 \"triangle\" (synth wave), 4 \"pwm\" (synth wave) play their waves through the volume "
              "register, faster than the file's frames: it holds one volume per engine tick instead");

    // Without them nothing is lost.
    auto engine = std::make_unique<Engine>(uint64_t{1});
    make_demo_instruments(engine->tracker);
    make_demo_score(engine->tracker);
    for (ScoreLine& line : engine->tracker.score_lines)
        for (ScoreCell& cell : line.cell)
            if (cell.instrument == 3 || cell.instrument == 4)
                cell.instrument = 1;
    EXPECT_TRUE(export_tracker_ym(copy_tracker_score(*engine), dir.file("plain.ym")).empty());
}

TEST(TrackerYm, RefusalsAndLimits)
{
    TempDir dir;
    const std::string song = write_demo_tracker_song(dir);
    const ExportScore score = read_score_or_fail(song);
    const auto before = folder_contents(dir);
    EXPECT_THROW(export_tracker_ym(score, dir.file("song.wav")), OutputRefused);
    EXPECT_THROW(export_tracker_ym(score, song), OutputRefused);
    EXPECT_EQ(folder_contents(dir), before);

    // A sound speed above 20 would ask for more than 1000 frames a second;
    // a pass of 4096 lines at line speed 65535 for more frames than a score
    // file holds. Both are refused before anything is played or written.
    auto engine = std::make_unique<Engine>(uint64_t{1});
    make_demo_score(engine->tracker);
    engine->tracker.state.sound_speed = 21;
    EXPECT_THROW(export_tracker_ym(copy_tracker_score(*engine), dir.file("fast.ym")), std::runtime_error);
    engine->tracker.state.sound_speed = 6;
    engine->tracker.state.score_length = kScoreLineCount;
    for (ScoreLine& line : engine->tracker.score_lines)
        line.cell[0] = line.cell[1] = line.cell[2] = {};
    engine->tracker.score_lines[0].cell[0] = {1, 1, kCommandSpeed, 0, 255};
    engine->tracker.state.line_speed = 255;
    EXPECT_THROW(export_tracker_ym(copy_tracker_score(*engine), dir.file("long.ym")), std::runtime_error);
    EXPECT_EQ(folder_contents(dir), before);
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

// An export plays the tuning the tracker plays: the copy carries its tables.
TEST(TrackerYm, TheCopyOfTheScoreKeepsItsTuning)
{
    auto engine = std::make_unique<Engine>(uint64_t{1});
    engine->tracker.state.periods = tracker::tuning_tables(440);
    const ExportScore score = copy_tracker_score(*engine);
    EXPECT_EQ(score.tracker->state.periods.note[45], 285);
    EXPECT_EQ(std::memcmp(&score.tracker->state.periods, &engine->tracker.state.periods, sizeof(PeriodTables)), 0);
}

}  // namespace
}  // namespace korvel::test
