// SPDX-License-Identifier: GPL-3.0-or-later
// The engine as a whole: complete when constructed, one frame of sound and
// one step of music. (The display snapshot after a load and the guard on
// the rendered sound are in tests/player/player_engine_test.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/engine.h"

namespace korvel::test {
namespace {

// Builds engines, some from a stored Settings and some without, and looks straight into their
// chip, tracker and settings for what the constructor must leave ready. Stored values reach two
// places, the engine's own settings and the chip's copy, and the tests compare both. The frame
// test then renders through render_next_frame with a listener attached, which records what the
// chip had rendered when the call back came.
TEST(EngineStart, StoredSettingsAreClampedAndHandedToTheChip)
{
    struct Case {
        const char* name;
        int32_t clock_skip, buffers, want_skip, want_buffers;
    };
    // The last row tests two limits at once: a skip of 99 comes down to 45 while a buffer count of
    // 1 goes up to 3. Clock skip thus stays within 1 to 45 and buffers within 3 to 127.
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
        // 22050 samples a second over 50 frames a second gives 441.
        EXPECT_EQ(engine->chip.render_settings.samples_per_frame, 441) << "the reset takes the frame from the rate";
    }
}

TEST(EngineStart, StoredChipOptionsAreTheChipsAndTheirCommandsStoreThem)
{
    // All four pairs are tried, so an option wired to the other one's field shows up where the two
    // differ.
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
            // The copy must show the flipped values, although the Settings given to the
            // constructor held the opposite.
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
    // The hook points at a member of this same engine, so it holds only while the engine stays at
    // its address.
    EXPECT_EQ(chip.hook.ticks, &engine->tracker_sequencer);
    EXPECT_EQ(chip.hook.tracker_mode, 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(engine->tracker.state.channel_instrument[c], 1);
        EXPECT_EQ(engine->tracker.channel_runtime[c].instrument_number, 255);
        EXPECT_EQ(chip.synth[c].wave, engine->tracker.synth_waves[0]);
    }
    EXPECT_EQ(chip.tracker_volume_list[15][15], 15);
    // Register 7 is the YM2149 mixer, where a set bit shuts a tone or noise off: 0xFF closes all
    // three voices.
    EXPECT_EQ(chip.state.registers[7], 0xFF);
    EXPECT_EQ(chip.playing, PlayState::Stopped);
    // A stored rate of 0 renders nothing, and divides by nothing.
    Settings zero;
    zero.sample_rate = 0;
    auto silent = std::make_unique<Engine>(zero, 1);
    // No step can be worked out from a rate of 0, so the one for 44100 Hz stands.
    EXPECT_EQ(silent->chip.render_settings.units_per_sample, kUnitsPerSecond / 44100);
}

// Notes the chip's sample count at each call: the number of entries tells how often it was called,
// and their values how far the frame had got. It keeps a reference, so the chip must outlive it.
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
    // 882 is 44100 / 50, the frame at the default rate.
    EXPECT_EQ(engine->render_next_frame(frame), 882);
    EXPECT_EQ(engine->render_next_frame(frame), 882);
    EXPECT_EQ(listener.samples_seen, (std::vector<int32_t>{882, 882})) << "after the whole frame, once per frame";
}

TEST(EngineStart, TheProgramStartsWithTheHifiStageAndExactTiming)
{
    Engine engine{1};
    EXPECT_EQ(engine.chip.options.output_stage, OutputStage::HiFi);
    EXPECT_TRUE(engine.chip.options.exact_timing);
    EXPECT_FALSE(engine.classic_output());
}

}  // namespace
}  // namespace korvel::test
