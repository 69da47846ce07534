// SPDX-License-Identifier: GPL-3.0-or-later
// The player in the engine: the display snapshot after a load, and a guard
// on the rendered sound of a small score at the six output setups.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "chip/output_setups.h"
#include "player/player.h"
#include "tests/support/output_setting.h"
#include "tests/support/quiet_prompts.h"
#include "tests/support/sha256.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

using QuietView = QuietPrompts;

TEST(DisplaySnapshot, CopiesTheNamesOnceALoadAndTakesTheShowingOnATick)
{
    TempDir dir;
    auto engine = std::make_unique<Engine>(1);
    QuietView view;
    Player player(*engine, view.bind(), AdvanceLoading::Inline);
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
    EXPECT_EQ(s.machine, Machine::Amstrad);
    EXPECT_EQ(s.frame_count, 100);
    EXPECT_FALSE(s.show_load) << "only a tick takes it";
    engine->take_display_snapshot(s, true);
    EXPECT_TRUE(s.show_load);
    EXPECT_EQ(s.title_line, "Tune / Author / Converter");
    engine->take_display_snapshot(s, true);
    EXPECT_FALSE(s.show_load) << "once per load";

    // In tracker mode the player's showing waits.
    engine->chip.hook.tracker_mode = 1;
    engine->player.refresh_after_load = true;
    engine->take_display_snapshot(s, true);
    EXPECT_FALSE(s.show_load);
    EXPECT_TRUE(engine->player.refresh_after_load);

    engine->chip.hook.tracker_mode = 0;
    EXPECT_TRUE(player.play());
    engine->take_display_snapshot(s, false);
    EXPECT_EQ(s.playing, PlayState::Playing);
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
        use_classic_stage(*engine);
        engine->set_output_locked(output_of(row, row.clock_skip_bound));
        engine->chip.render_settings.samples_per_frame = row.samples_per_frame;
        QuietView view;
        Player player(*engine, view.bind(), AdvanceLoading::Inline);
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
