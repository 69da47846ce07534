// The engine as a whole: complete when constructed, one frame of sound and
// one step of music, the display snapshot, and a guard on the rendered
// sound of a small score at the six output setups.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "audio/frequency_setups.h"
#include "engine/engine.h"
#include "player/player.h"
#include "tests/player/sha256.h"
#include "tests/player/ym_builders.h"
#include "tests/quiet_player_view.h"

namespace korvel::test {
namespace {

using QuietView = QuietPlayerView;

TEST(EngineStart, StoredSettingsAreClampedAndHandedToTheChip)
{
    struct Case {
        const char* name;
        int32_t clock_skip, buffers, want_skip, want_buffers;
    };
    const Case cases[] = {
        {"in range", 17, 40, 17, 40},
        {"zero clock skip", 0, 40, 1, 40},
        {"too many buffers", 45, 500, 45, 127},
        {"too few buffers", 99, 1, 45, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings stored;
        stored.sample_rate = 22050;
        stored.oversampling_code = 0;
        stored.clock_skip = c.clock_skip;
        stored.buffer_count = c.buffers;
        stored.ym_files_dir = "/music";
        auto engine = std::make_unique<Engine>(stored, 3);
        EXPECT_EQ(engine->settings.clock_skip, c.want_skip);
        EXPECT_EQ(engine->settings.buffer_count, c.want_buffers);
        EXPECT_EQ(engine->settings.ym_files_dir, "/music");
        EXPECT_EQ(engine->chip.settings.clock_skip, c.want_skip) << "the chip's own copy";
        EXPECT_EQ(engine->chip.settings.sample_rate, 22050);
        EXPECT_EQ(engine->chip.render_settings.units_per_sample, kUnitsPerSecond / 22050);
        EXPECT_EQ(engine->chip.render_settings.samples_per_frame, 441) << "the reset takes the frame from the rate";
    }
}

TEST(EngineStart, StoredChipOptionsAreTheChipsAndTheirCommandsStoreThem)
{
    for (const bool exact : {false, true}) {
        for (const bool effects : {false, true}) {
            SCOPED_TRACE(std::to_string(exact) + " " + std::to_string(effects));
            Settings stored;
            stored.exact_chip_timing = exact;
            stored.play_ym_effects = effects;
            auto engine = std::make_unique<Engine>(stored, 3);
            EXPECT_EQ(engine->chip.options.exact_timing, exact);
            EXPECT_EQ(engine->chip.options.play_effects, effects);
            EXPECT_EQ(engine->exact_chip_timing(), exact);
            EXPECT_EQ(engine->play_ym_effects(), effects);

            engine->set_exact_chip_timing(!exact);
            engine->set_play_ym_effects(!effects);
            EXPECT_EQ(engine->chip.options.exact_timing, !exact);
            EXPECT_EQ(engine->chip.options.play_effects, !effects);
            const Settings saved = engine->settings_copy();
            EXPECT_EQ(saved.exact_chip_timing, !exact) << "written to the settings file at the end";
            EXPECT_EQ(saved.play_ym_effects, !effects);
        }
    }
}

TEST(EngineStart, TheTrackerIsReadyAndTheChipReset)
{
    auto engine = std::make_unique<Engine>(1);
    const Chip& chip = engine->chip;
    EXPECT_EQ(chip.hook.ticks, &engine->tracker_sequencer);
    EXPECT_EQ(chip.hook.tracker_mode, 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(engine->tracker.state.channel_instrument[c], 1);
        EXPECT_EQ(engine->tracker.channel_runtime[c].instrument_number, 255);
        EXPECT_EQ(chip.synth[c].wave, engine->tracker.synth_waves[0]);
    }
    EXPECT_EQ(chip.tracker_volume_list[15][15], 15);
    EXPECT_EQ(chip.state.registers[7], 0xFF);
    EXPECT_EQ(chip.playing, PlayState::Stopped);
    // A stored rate of 0 renders nothing, and divides by nothing.
    Settings zero;
    zero.sample_rate = 0;
    auto silent = std::make_unique<Engine>(zero, 1);
    EXPECT_EQ(silent->chip.render_settings.units_per_sample, kUnitsPerSecond / 44100);
}

class CountingListener final : public FrameListener {
public:
    explicit CountingListener(const Chip& chip) : chip_(chip) {}
    void after_frame() override { samples_seen.push_back(chip_.render.sample_count); }
    std::vector<int32_t> samples_seen;

private:
    const Chip& chip_;
};

TEST(EngineFrame, RendersAFrameThenStepsTheMusicOnce)
{
    auto engine = std::make_unique<Engine>(1);
    CountingListener listener(engine->chip);
    engine->frame_listener = &listener;
    int16_t frame[kMaxSamplesPerFrame];
    EXPECT_EQ(engine->render_next_frame(frame), 882);
    EXPECT_EQ(engine->render_next_frame(frame), 882);
    EXPECT_EQ(listener.samples_seen, (std::vector<int32_t>{882, 882})) << "after the whole frame, once per frame";
}

TEST(DisplaySnapshot, CopiesTheNamesOnceALoadAndTakesTheShowingOnATick)
{
    TempDir dir;
    auto engine = std::make_unique<Engine>(1);
    QuietView view;
    Player player(*engine, view, AdvanceLoading::Inline);
    DisplaySnapshot s;
    engine->take_display_snapshot(s, true);
    EXPECT_FALSE(s.show_load);
    EXPECT_EQ(s.load_count, 0u);
    EXPECT_EQ(s.registers[7], 0xFF);

    HeaderOptions o;
    o.song = "Tune";
    o.clock = 1000000;
    ASSERT_TRUE(player.LoadYMFile(dir.write("t.ym", make_ym56(korvel_test_matrix(100), o))));
    engine->take_display_snapshot(s, false);
    EXPECT_EQ(s.load_count, 1u);
    EXPECT_EQ(s.song_name, "Tune");
    EXPECT_EQ(s.format_tag, "YM5!");
    EXPECT_EQ(s.machine, 1);
    EXPECT_EQ(s.frame_count, 100);
    EXPECT_FALSE(s.show_load) << "only a tick takes it";
    engine->take_display_snapshot(s, true);
    EXPECT_TRUE(s.show_load);
    EXPECT_EQ(s.title_line, "Tune / Author / Converter");
    engine->take_display_snapshot(s, true);
    EXPECT_FALSE(s.show_load) << "once per load";

    // In tracker mode the player's showing waits.
    engine->chip.hook.tracker_mode = 1;
    engine->player.refresh_after_load = 1;
    engine->take_display_snapshot(s, true);
    EXPECT_FALSE(s.show_load);
    EXPECT_EQ(engine->player.refresh_after_load, 1);

    engine->chip.hook.tracker_mode = 0;
    EXPECT_TRUE(player.play());
    engine->take_display_snapshot(s, false);
    EXPECT_EQ(s.playing, PlayState::Playing);
    EXPECT_FALSE(s.seek_enabled);
}

// The rendered sound of a small YM5! score (korvel_test_matrix, 300 frames,
// played once through) at each output setup, noise seed 7. A change of any
// of these is a change of the sound: find out why before taking the new one.
// (Its shape writes while channel A holds a fixed volume are played: the
// chip takes a shape whether or not a channel follows the envelope.)
TEST(RenderGuard, ASmallScoreSoundsTheSameAtEverySetup)
{
    struct Case {
        FrequencySetup setup;
        const char* sha256_prefix;
    };
    using FS = FrequencySetup;
    const Case cases[] = {
        {FS::Hz11025, "c7228f69b606fa7b"},    {FS::Hz22050, "53e9193dfd6f455e"},
        {FS::Hz44100, "0588c1c85f3d22be"},    {FS::Hz44100Ox2, "4e7d1c21bdf60747"},
        {FS::Hz44100Ox4, "62b115f066592573"}, {FS::Hz44100Ox8, "72443ff2d1ff14a5"},
    };
    TempDir dir;
    const std::string path = dir.write("guard.ym", make_ym56(korvel_test_matrix(300)));
    for (const Case& c : cases) {
        // As korvel-cli render sets a setup up: its largest clock skip.
        const FrequencySetupRow& row = frequency_setup_row(c.setup);
        SCOPED_TRACE(row.caption);
        auto engine = std::make_unique<Engine>(7);
        engine->set_output_locked(output_of(row, row.clock_skip_bound));
        engine->chip.render_settings.samples_per_frame = row.samples_per_frame;
        QuietView view;
        Player player(*engine, view, AdvanceLoading::Inline);
        ASSERT_TRUE(player.LoadYMFile(path));
        ASSERT_TRUE(player.play());
        engine->frame_listener = &player;
        std::vector<uint8_t> bytes;
        int16_t frame[kMaxSamplesPerFrame];
        for (int32_t f = 0; f < 300; ++f) {
            const int n = engine->render_next_frame(frame);
            for (int i = 0; i < n; ++i) {
                const auto v = static_cast<uint16_t>(frame[i]);
                bytes.push_back(static_cast<uint8_t>(v & 0xFF));
                bytes.push_back(static_cast<uint8_t>(v >> 8));
            }
        }
        engine->frame_listener = nullptr;
        EXPECT_EQ(sha256_hex(bytes).substr(0, 16), c.sha256_prefix);
    }
}

}  // namespace
}  // namespace korvel::test
