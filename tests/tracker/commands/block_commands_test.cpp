// SPDX-License-Identifier: GPL-3.0-or-later
// Block editing: copy, cut and the three pastes, the clipboard text and its
// way back, transposing by octaves and interpolating a command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/tracker/tracker_fixture.h"
#include "tracker/commands/block_commands.h"
#include "tracker/commands/score_editor.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;

class BlockTest : public TrackerTest {
protected:
    BlockTest() { song(); }
    void song()
    {
        s.score_length = 32;
        // Line n of channel c: note n + 1 + 12c, instrument c + 1, and a
        // volume cut on every fourth line of channel B.
        for (int line = 0; line < 32; ++line)
            for (int c = 0; c < 3; ++c)
                cell(line, c) = {uint8_t(line + 1 + 12 * c), uint8_t(c + 1), 0, 0, 0};
        for (int line = 0; line < 32; line += 4)
            cell(line, 1) = {cell(line, 1).note, 2, kCommandVolumeCut, 0, uint8_t(line / 4)};
    }
    void mark(int start, int end)
    {
        s.block_start = start;
        s.block_end = end;
        s.block_state = BlockState::Marked;
    }
    bool same(const ScoreCell& a, const ScoreCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(BlockTest, ClipboardTextReadsBackToTheSameLines)
{
    cell(3, 0) = {kNoteRelease, 0, 0, 0, 0};
    cell(4, 2) = {kNoteRest, 0, 4, 0x12, 0xEF};
    cell(5, 1) = {kHighestTypedNote, 0xFE, 3, 0xAB, 0x01};
    cell(6, 0) = {};
    mark(2, 9);
    const std::optional<std::string> text = tk::copy_block_text(*engine);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Rel 00 00000"), std::string::npos) << *text;
    EXPECT_NE(text->find("A#8 FE 3AB01"), std::string::npos) << *text;

    // As a text editor may hand it back: CR LF, trailing blanks, a blank
    // line, and without the header.
    std::string edited;
    for (char ch : text->substr(text->find('\n') + 1)) {
        if (ch == '\n') edited += "  \r\n";
        else edited += ch;
    }
    edited += "\r\n";
    for (const std::string& back : {*text, edited}) {
        s.cursor_line = 20;
        ASSERT_TRUE(tk::set_cursor_column(s, 0));
        ASSERT_TRUE(tk::paste_block_text(*engine, back, tk::PasteMode::Over));
        for (int k = 0; k < 8; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(same(cell(20 + k, c), cell(2 + k, c))) << "line " << 20 + k << " channel " << c;
    }
    EXPECT_FALSE(tk::parse_block_text("hello\nworld\n"));
    EXPECT_FALSE(tk::parse_block_text("C-3 01 00000\nC-3 01 00000 D-3 02 00000\n"));
}

TEST_F(BlockTest, PasteInsertsOverwritesOrMixes)
{
    const tk::Block two{1, {{kNoNote, 0, kCommandVolumeCut, 0, 9}, {49, 7, 0, 0, 0}}};
    struct Case {
        tk::PasteMode mode;
        int length;
        ScoreCell line4, line5, line6;   // channel B afterwards
    };
    const Case cases[] = {
        {tk::PasteMode::Insert, 34, {0, 0, kCommandVolumeCut, 0, 9}, {49, 7, 0, 0, 0}, {17, 2, kCommandVolumeCut, 0, 1}},
        {tk::PasteMode::Over, 32, {0, 0, kCommandVolumeCut, 0, 9}, {49, 7, 0, 0, 0}, {19, 2, 0, 0, 0}},
        // Line 4 keeps its note and its own command; line 5 takes only the
        // note... which it has already: nothing changes there.
        {tk::PasteMode::Mix, 32, {17, 2, kCommandVolumeCut, 0, 1}, {18, 2, 0, 0, 0}, {19, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        for (ScoreLine& line : t.score_lines)
            line = ScoreLine{};
        song();
        s.cursor_line = 4;
        ASSERT_TRUE(tk::set_cursor_column(s, 13));   // channel B
        ASSERT_TRUE(tk::paste_block(t, two, c.mode));
        EXPECT_EQ(s.score_length, c.length);
        EXPECT_TRUE(same(cell(4, 1), c.line4));
        EXPECT_TRUE(same(cell(5, 1), c.line5));
        EXPECT_TRUE(same(cell(6, 1), c.line6));
        EXPECT_EQ(cell(4, 0).note, 5) << "channel A stays";
        EXPECT_EQ(cell(5, 2).note, 6 + 24) << "channel C stays";
    }
    // Mix fills what is empty.
    cell(10, 0) = {};
    s.cursor_line = 10;
    ASSERT_TRUE(tk::set_cursor_column(s, 0));
    ASSERT_TRUE(tk::paste_block(t, tk::Block{1, {{60, 3, 4, 1, 2}}}, tk::PasteMode::Mix));
    EXPECT_TRUE(same(cell(10, 0), {60, 3, 4, 1, 2}));
    // Insert refuses to pass 4096 lines; Over and Mix need a song line.
    s.score_length = 4095;
    EXPECT_FALSE(tk::paste_block(t, two, tk::PasteMode::Insert));
    s.score_length = 10;
    EXPECT_FALSE(tk::paste_block(t, two, tk::PasteMode::Over));
}

TEST_F(BlockTest, CutAndCopyTakeTheChannelsNotMuted)
{
    chip.channel_mute[1] = 1;
    mark(2, 3);
    const std::optional<tk::Block> b = tk::cut_block(t, chip);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->channels, 2);
    EXPECT_EQ(b->lines(), 2);
    EXPECT_EQ(b->at(1, 1).note, 4 + 24);   // line 3 of channel C
    EXPECT_TRUE(same(cell(2, 0), {}));
    EXPECT_EQ(cell(2, 1).note, 3 + 12) << "the muted channel keeps its cells";
    EXPECT_EQ(s.score_length, 32);
    chip.channel_mute[0] = chip.channel_mute[2] = 1;
    EXPECT_FALSE(tk::copy_block(t, chip));
    s.block_state = BlockState::None;
    chip.channel_mute[0] = 0;
    EXPECT_FALSE(tk::copy_block(t, chip));
}

TEST_F(BlockTest, TransposeByOctavesAndInterpolateACommand)
{
    cell(1, 0) = {kNoteRelease, 0, 0, 0, 0};
    mark(0, 3);
    ASSERT_TRUE(tk::transpose_block_by(t, chip, 12));
    EXPECT_EQ(cell(0, 0).note, 13);
    EXPECT_EQ(cell(1, 0).note, kNoteRelease);
    EXPECT_EQ(cell(4, 0).note, 5) << "below the block";
    ASSERT_TRUE(tk::transpose_block_by(t, chip, -24));
    EXPECT_EQ(cell(3, 1).note, 4 + 12 - 12);

    // Volume cut 0 on line 0 and 4 on line 16 of channel B: 0, 0, 1, 1, ...
    mark(0, 16);
    ASSERT_TRUE(tk::set_cursor_column(s, 20));
    cell(16, 1).param2 = 0x0F;
    ASSERT_TRUE(tk::interpolate_command(t));
    for (int line = 0; line <= 16; ++line) {
        EXPECT_EQ(cell(line, 1).command, kCommandVolumeCut) << line;
        EXPECT_EQ(cell(line, 1).param2, (15 * line + 8) / 16) << line;
    }
    // Nothing to interpolate in channel A.
    ASSERT_TRUE(tk::set_cursor_column(s, 0));
    EXPECT_FALSE(tk::interpolate_command(t));
}

}  // namespace
}  // namespace korvel::test
