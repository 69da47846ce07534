// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker window's commands on the engine, the tracker's part of the
// display snapshot, and score follow after each rendered frame.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tracker/commands/score_editor.h"
#include "tracker/commands/editor_commands.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;

// Holds a bare engine without a window and a short name for its tracker state. The engine has to
// be declared before s, which refers into it.
class WindowCommands : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(uint64_t{7});
    TrackerState& s = engine->tracker.state;
};

TEST_F(WindowCommands, SnapshotCopiesTheLinesAroundTheCursor)
{
    for (int line = 0; line < 10; ++line) engine->tracker.score_lines[line].cell[1].note = uint8_t(line + 1);
    s.score_length = 8;
    s.cursor_line = 5;
    s.cursor_row = 2;
    engine->settings.score_dim_level = 3;
    engine->chip.channel_mute[2] = 1;
    DisplaySnapshot snap;
    engine->take_display_snapshot(snap, false);
    const TrackerView& v = snap.tracker;
    EXPECT_EQ(v.first_line, 3);
    EXPECT_EQ(v.rows[0].cell[1].note, 4) << "row 0 shows line 3";
    EXPECT_EQ(v.rows[4].cell[1].note, 8) << "line 7, the last of the song";
    EXPECT_EQ(v.rows[5].cell[1].note, 0) << "the End line and below show nothing";
    EXPECT_EQ(v.score_dim_level, 3);
    EXPECT_EQ(v.channel_mute[2], 1);
}

TEST_F(WindowCommands, ScoreFollowMovesTheCursorToThePlayLineAfterEachFrame)
{
    tk::window_shown(*engine);
    s.line_speed = 0;   // a new line every frame
    tk::toggle_score_follow(*engine);
    tk::scroll_score(*engine, 0);
    tk::play(*engine, PlayFrom::Start);
    // Rendering a frame writes samples, so the buffer has room for the longest frame; the test
    // does not look at them.
    int16_t out[kMaxSamplesPerFrame];
    for (int i = 0; i < 5; ++i) engine->render_next_frame(out);
    EXPECT_GT(s.play_line, 0);
    EXPECT_EQ(s.cursor_line, s.play_line);
    EXPECT_EQ(s.scroll_position, 0) << "the scroll bar itself stays";
    // Without score follow the cursor stays where it is.
    tk::toggle_score_follow(*engine);
    tk::scroll_score(*engine, 2);
    for (int i = 0; i < 5; ++i) engine->render_next_frame(out);
    EXPECT_EQ(s.cursor_line, 2);
}

TEST_F(WindowCommands, CompactLayoutSwitchesThePanelsOffAndPlacesTheCursorRow)
{
    tk::window_shown(*engine);
    EXPECT_TRUE(s.instrument_edit);
    EXPECT_TRUE(tk::set_compact_layout(*engine, true));
    EXPECT_TRUE(s.compact_layout);
    EXPECT_FALSE(s.instrument_edit);
    EXPECT_EQ(s.cursor_row, 10);
    EXPECT_EQ(s.list_row, 2);
    // The returned value is the layout now in force, not whether the call succeeded.
    EXPECT_FALSE(tk::set_compact_layout(*engine, false));
    EXPECT_FALSE(s.instrument_edit) << "leaving does not switch them on";
    EXPECT_EQ(s.cursor_row, 15);
    EXPECT_EQ(s.list_row, 5);
}

TEST_F(WindowCommands, CursorRowButtonsStayWithin0To29)
{
    // One step reaches 0 and the second has to stay there; from 28 the three steps up give 29, 29
    // and 29.
    s.cursor_row = 1;
    tk::step_cursor_row(*engine, -1);
    tk::step_cursor_row(*engine, -1);
    EXPECT_EQ(s.cursor_row, 0);
    s.cursor_row = 28;
    for (int i = 0; i < 3; ++i) tk::step_cursor_row(*engine, +1);
    EXPECT_EQ(s.cursor_row, 29);
}

TEST_F(WindowCommands, BlockButtonDropsABlockEndingAboveItsBegin)
{
    s.cursor_line = 9;
    tk::block_button(*engine);
    s.cursor_line = 4;
    tk::block_button(*engine);
    EXPECT_EQ(s.block_state, BlockState::None);
    EXPECT_EQ(s.block_start, 0);
    EXPECT_EQ(s.block_end, 0);
}

TEST(TrackerScoreNames, ByTheirExtensionInAnyCase)
{
    // Only the last extension counts, so x.Sco.bak is refused, and a bare sco without a dot has
    // none.
    const struct {
        const char* path;
        bool score;
    } cases[] = {{"song.Sco", true}, {"/a/b/SONG.SCO", true}, {"old.mco", true}, {"old.MCO", true},
                 {"tune.ym", false}, {"tune.ymk", false},    {"sco", false},    {"x.Sco.bak", false}};
    for (const auto& c : cases) EXPECT_EQ(tk::is_tracker_score_name(c.path), c.score) << c.path;
}

}  // namespace
}  // namespace korvel::test
