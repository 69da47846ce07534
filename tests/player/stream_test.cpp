// SPDX-License-Identifier: GPL-3.0-or-later
// The register stream: applying records, seeking by replay, cutting, the
// own score file, and lengths past the records held.
#include <gtest/gtest.h>

#include "base/refusal.h"
#include "formats/ym/register_stream.h"
#include "formats/ym/ymk_file.h"
#include "player_fixture.h"

namespace korvel {
namespace {

using test::Bytes;

// Adds nothing to PlayerFixture. ps() and chip() reach the state that the player works on, so a
// test can load a tune, set fields by hand and then call the stream functions directly.
class Stream : public test::PlayerFixture {};

TEST_F(Stream, RecordWritesItsRegistersInOrderAndMovesOn)
{
    // A record is a 16-bit mask, low byte first, then one byte per set bit in rising register
    // order. The first record takes 2 + 2 = 4 bytes and the empty one 2, hence the positions 4 and
    // 6 below.
    ps().stream = {0x01, 0x20, 0x11, 0x0A, 0x00, 0x00};   // mask 0x2001: r0, r13
    ps().stream_length = 6;
    apply_record(ps(), chip());
    EXPECT_EQ(chip().state.registers[0], 0x11);
    EXPECT_EQ(chip().state.registers[13], 0x0A);
    EXPECT_EQ(ps().stream_position, 4);
    apply_record(ps(), chip());
    EXPECT_EQ(ps().stream_position, 6);
    apply_record(ps(), chip());   // past the last record: nothing
    EXPECT_EQ(ps().stream_position, 6);
}

TEST_F(Stream, SeekWritesAllSixteenRegistersWith0xFFForTheUnset)
{
    // One frame, yet two records: a score of N frames holds N + 1, the last one empty.
    ps().stream = {0x03, 0x00, 5, 6, 0x00, 0x00};
    ps().stream_length = 6;
    ps().frame_count = 1;
    // A value that is in no record, so a register that the seek leaves alone would still show
    // 0x42.
    for (unsigned r = 0; r < 16; ++r)
        chip().write(r, 0x42);
    ps().position = 0;
    Update_Player_register(ps(), chip());
    EXPECT_EQ(chip().state.registers[0], 5);
    EXPECT_EQ(chip().state.registers[1], 6);
    for (unsigned r = 2; r < 16; ++r)
        EXPECT_EQ(chip().state.registers[r], 0xFF) << "register " << r;
    EXPECT_EQ(ps().stream_position, 4);
}

TEST_F(Stream, SeekReplaysTheMatrixUpToThePositionAndRefusesWhilePlaying)
{
    const test::Matrix m = test::korvel_test_matrix(120);
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 120)));
    for (int p : {0, 1, 39, 119}) {
        ps().position = p;
        Update_Player_register(ps(), chip());
        for (int r = 0; r < 16; ++r) {
            // A frame holding 255 for the shape writes nothing, so the chip can still carry an
            // earlier shape where the matrix says 255.
            if (r == 13)
                continue;
            EXPECT_EQ(chip().state.registers[r], m.at(p, r)) << "frame " << p << " register " << r;
        }
        EXPECT_EQ(ps().stream_position, record_offset(ps(), p + 1));
    }
    // The loop's last seek, to 119, left the stream at record 120. A seek to 5 would move it to
    // record 6, so an unchanged stream position shows that nothing was replayed.
    chip().playing = PlayState::Playing;
    ps().position = 5;
    Update_Player_register(ps(), chip());
    EXPECT_EQ(ps().stream_position, record_offset(ps(), 120));
}

// Register cache after replaying `stream` to frame k, low bytes.
std::array<int, 16> state_at(const PlayerState& p, int k)
{
    // Replaying rewrites the cache and the stream position, so it works on a copy, and on a chip
    // of its own because a playing chip would refuse the seek.
    PlayerState copy = p;
    Chip c;
    copy.position = k;
    Update_Player_register(copy, c);
    std::array<int, 16> out{};
    for (int r = 0; r < 16; ++r)
        out[size_t(r)] = copy.register_cache[r] & 0xFF;
    return out;
}

TEST_F(Stream, CuttingMakesThePositionTheFirstFrame)
{
    struct Case {
        const char* name;
        int cut, loop, frames_after, loop_after;
    };
    // The loop frame moves back by the cut and stops at 0: 1500 - 1000 = 500, while 500 - 1000
    // becomes 0.
    const Case cases[] = {
        {"loop before the cut", 1000, 500, 2000, 0},
        {"loop after the cut", 1000, 1500, 2000, 500},
        {"cut at the start", 0, 700, 3000, 700},
    };
    const std::string file = tune("long.ym", 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(player->LoadYMFile(file));
        // Taken before the cut drops any records: new frame k is checked against old frame cut +
        // k.
        const PlayerState before = ps();
        ps().loop_frame = c.loop;
        player->seek(c.cut);
        player->cut_before_position();
        EXPECT_EQ(ps().frame_count, c.frames_after);
        EXPECT_EQ(ps().loop_frame, c.loop_after);
        EXPECT_EQ(ps().position, 0);
        // Records hold changes, so the new first one has to set all sixteen registers; what the
        // dropped records had set would otherwise be lost.
        EXPECT_EQ(ps().stream[0] | (ps().stream[1] << 8), 0xFFFF);
        EXPECT_EQ(record_offset(ps(), c.frames_after + 1), ps().stream_length);
        for (int k : {0, 1, 2, 500, c.frames_after - 1, c.frames_after})
            EXPECT_EQ(state_at(ps(), k), state_at(before, c.cut + k)) << "new frame " << k;
    }
}

TEST_F(Stream, CuttingWhilePlayingStillBuildsTheFirstRecordFromThePosition)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 300)));
    const PlayerState before = ps();
    player->play();
    steps(137);
    // A seek on the playing chip is refused, so the first record has to come out right without
    // one. The 137 steps reached frame 137, which leaves 163 frames.
    player->cut_before_position();
    EXPECT_EQ(chip().playing, PlayState::Playing);
    EXPECT_EQ(ps().frame_count, 300 - 137);
    EXPECT_EQ(state_at(ps(), 0), state_at(before, 137));
    steps(1);   // plays on from the new record 1
    EXPECT_EQ(ps().position, 1);
    // The same relation as after a seek: at position p the stream stands at record p + 1.
    EXPECT_EQ(ps().stream_position, record_offset(ps(), 2));
}

TEST_F(Stream, OwnFileWrittenAndReadBackGivesTheSameBytes)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 200, 33, 1000000)));
    ps().author = "";
    // Building also changes the score: an empty author becomes one space. The copy to compare with
    // is therefore taken after this call.
    const Bytes first = build_own_file(ps());
    EXPECT_EQ(ps().author, " ");
    const std::string path = dir.write("t.ymk", first);
    const PlayerState before = ps();
    ASSERT_TRUE(player->LoadYMFile(path));
    EXPECT_EQ(ps().format_tag, "Ym-Korvel");
    EXPECT_EQ(ps().frame_count, before.frame_count);
    EXPECT_EQ(ps().loop_frame, 33);
    EXPECT_EQ(ps().machine, Machine::Amstrad);
    EXPECT_EQ(chip().state.chip_clock, 1000000u);
    EXPECT_EQ(ps().song_name, before.song_name);
    EXPECT_EQ(ps().author, " ");
    EXPECT_EQ(ps().stream, before.stream);
    EXPECT_EQ(build_own_file(ps()), first);
}

TEST_F(Stream, LengthPastTheRecordsHeldPlaysNothingAndSavesEmptyRecords)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 20)));
    // Only the frame count grows, from 20 to 31; the stream still holds 21 records.
    player->length_plus_11();
    EXPECT_EQ(ps().frame_count, 31);
    player->play();
    steps(20);
    // By frame 20 the last record held, the empty one, has been used. The ten steps after it may
    // move the position but not a register.
    uint8_t regs[16];
    std::copy(std::begin(chip().state.registers), std::end(chip().state.registers), regs);
    steps(10);
    EXPECT_EQ(ps().position, 30);
    EXPECT_EQ(ps().stream_position, ps().stream_length);
    EXPECT_TRUE(std::equal(std::begin(regs), std::end(regs), std::begin(chip().state.registers)));

    const Bytes image = build_own_file(ps());
    // 31 frames need 32 records, so the saved image carries 11 empty ones beyond the 21 held.
    const LoadedScore back = parse_score(image, "saved.ymk");
    EXPECT_EQ(back.frame_count, 31);
    EXPECT_EQ(count_records({back.stream.data(), back.stream.size()}), 32);
}

TEST_F(Stream, EndAtPositionKeepsTheLaterRecordsForLengthPlus11)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 300)));
    const int32_t length = ps().stream_length;
    player->seek(100);
    player->end_to_position();
    EXPECT_EQ(ps().frame_count, 100);
    // Ending here lowers the frame count only. The records after frame 100 stay, so the next call
    // can bring frames 100 to 110 back.
    EXPECT_EQ(ps().stream_length, length);
    player->length_plus_11();
    EXPECT_EQ(ps().frame_count, 111);
    player->seek(111);
    EXPECT_EQ(ps().position, 111);
}

TEST_F(Stream, LoopButtonsStayWithinTheScore)
{
    ASSERT_TRUE(player->LoadYMFile(tune("t.ym", 50)));
    player->loop_minus();
    EXPECT_EQ(ps().loop_frame, 0);
    // The upper limit is the frame count itself, one past the last frame, 49.
    ps().loop_frame = 50;
    player->loop_plus();
    EXPECT_EQ(ps().loop_frame, 50);
    player->seek(12);
    player->loop_to_position();
    EXPECT_EQ(ps().loop_frame, 12);
}

TEST_F(Stream, SaveProposesTheNameAsksBeforeOverwritingAndWritesTheFile)
{
    ASSERT_TRUE(player->LoadYMFile(tune("my.tune.ym", 30)));
    // The target does not exist yet, so the first save asks nothing. The proposed name is cut at
    // the first dot: my.tune.ym becomes my.
    const std::string target = dir.file("out.ymk");
    view.save_choice = target;
    ASSERT_TRUE(player->save_score());
    EXPECT_EQ(view.proposed_name, "my");
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(test::read_bytes(target), build_own_file(ps()));
    EXPECT_EQ(engine.settings.ym_files_dir, std::filesystem::path(target).parent_path().string());

    view.answer = false;
    // Without this change the new image would equal the file on disk, and a save that overwrote it
    // despite the No would go unnoticed.
    ps().song_name = "changed";
    EXPECT_FALSE(player->save_score());
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], "Overwrite old file                  ");
    EXPECT_NE(test::read_bytes(target), build_own_file(ps()));
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

TEST(OwnFileWriter, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    test::TempDir dir;
    const std::string target = dir.write("kept.ymk", {1, 2, 3});
    write_or_throw(target, std::vector<uint8_t>{9, 8});
    EXPECT_EQ(test::read_bytes(target), (test::Bytes{9, 8}));
    // A folder in the way: the rename fails, nothing is left behind.
    const std::string blocked = dir.file("blocked");
    std::filesystem::create_directory(blocked);
    std::filesystem::create_directory(blocked + "/inside");
    EXPECT_THROW(write_or_throw(blocked, std::vector<uint8_t>{7}), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
    // kept.ymk and blocked make two; a temporary file left behind would be a third.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.file("")))
        ++entries;
    EXPECT_EQ(entries, 2);
    try {
        write_or_throw("/nonexistent/korvel/x.ymk", std::vector<uint8_t>{1});
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/korvel/x.ymk: cannot create it: No such file or directory");
    }
}

}  // namespace
}  // namespace korvel
