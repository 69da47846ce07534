// SPDX-License-Identifier: GPL-3.0-or-later
// Reading AY files: the fixtures' header fields and songs, and the files
// the reader must refuse or mend.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/ay/ay_file.h"
#include "tests/support/ay_builders.h"

namespace korvel {
namespace {

using test::TestAyFile;
using test::TestAySong;

// Loads a whole fixture as raw bytes. The empty braces make the end-of-stream iterator, so the
// copy runs until the stream has no more. A file that can't be opened gives an empty vector rather
// than an error here; the caller then sees it as a failed parse.
std::vector<uint8_t> read_fixture(const std::string& name)
{
    std::ifstream in(std::string(KORVEL_FIXTURES_AY) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The sound base file that the synthetic tests build on. They patch its built bytes or swap the
// second song's blocks, so changing its songs or their blocks shifts offsets and messages expected
// further down.
TestAyFile two_songs()
{
    TestAyFile f;
    f.author = "A. Composer";
    f.misc = "(c) 1987";
    f.first_song = 1;
    TestAySong a;
    a.name = "First";
    a.length = 3000, a.fade = 150, a.hi = 0x12, a.lo = 0x34;
    a.stack = 0xC000, a.init = 0x8000, a.interrupt = 0x8010;
    a.blocks = {{0x8000, {0xC9}}, {0x9000, {1, 2, 3}}};
    // Starting from a copy leaves the second song with the first one's stack and register values;
    // only what is set below differs.
    TestAySong b = a;
    b.name = "Second";
    b.length = 0, b.fade = 0, b.init = 0, b.interrupt = 0;
    b.blocks = {{0xA000, {0xC9}}};
    f.songs = {a, b};
    return f;
}

TEST(AyFile, ReadsHeaderSongsAndBlocks)
{
    const auto bytes = test::build_ay(two_songs());
    std::string problem;
    const auto ay = ay::parse_ay(bytes, problem);
    // Has to be an ASSERT: the lines below dereference the result, which is empty when the parse
    // fails.
    ASSERT_TRUE(ay) << problem;
    EXPECT_EQ(ay->author, "A. Composer");
    EXPECT_EQ(ay->misc, "(c) 1987");
    // two_songs() sets no player version, so this 3 is the default of the test builder.
    EXPECT_EQ(ay->player_version, 3);
    EXPECT_EQ(ay->first_song, 1);
    ASSERT_EQ(ay->songs.size(), 2u);
    const ay::AySong& s = ay->songs[0];
    EXPECT_EQ(s.name, "First");
    EXPECT_EQ(s.length_frames, 3000);
    EXPECT_EQ(s.fade_frames, 150);
    EXPECT_EQ(s.hi_reg, 0x12);
    EXPECT_EQ(s.lo_reg, 0x34);
    EXPECT_EQ(s.stack, 0xC000);
    EXPECT_EQ(s.init, 0x8000);
    EXPECT_EQ(s.interrupt, 0x8010);
    ASSERT_EQ(s.blocks.size(), 2u);
    EXPECT_EQ(s.blocks[1].address, 0x9000);
    EXPECT_EQ(s.blocks[1].length, 3u);
    // A block is found by its offset into the file's bytes. The second block holds 1, 2, 3, so
    // offset + 2 must land on the 3.
    EXPECT_EQ(bytes[s.blocks[1].file_offset + 2], 3);
    EXPECT_EQ(ay->songs[1].name, "Second");
    EXPECT_TRUE(ay->warnings.empty());
}

// Where a broken file goes wrong, and the words that say so.
TEST(AyFile, RefusesFilesThatDoNotHoldWhatTheyPointTo)
{
    const auto good = test::build_ay(two_songs());
    // The first song's entry is at 20; its data pointer at 22.
    auto at_data = [&](const std::vector<uint8_t>& b) { return 22 + int16_t(b[22] << 8 | b[23]); };
    // The problem text is matched as a substring, so a message may say more than is listed here.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* problem;
    };
    std::vector<Case> cases;
    cases.push_back({"no magic", {'Z', 'X', 'A', 'X', 'E', 'M', 'U', 'L'}, "not an AY file"});
    {
        auto b = good;
        // Overwrites the four type bytes after the 4-byte magic, which stays intact, so the
        // refusal has to come from the type.
        std::copy_n("AMAD", 4, b.begin() + 4);
        cases.push_back({"another type", b, "only Z80 programs"});
    }
    // Nineteen bytes is one short of the 20-byte header: the song list pointer at 18 loses its low
    // byte.
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 19), "not an AY file"});
    {
        auto b = good;
        b[18] = 0x7F;   // the song list far past the end
        cases.push_back({"song list outside", b, "the song list lies outside the file"});
    }
    {
        auto b = good;
        // The header stores the number of songs less one, so 200 reads as 201.
        b[16] = 200;   // 201 songs, the list runs past the end
        cases.push_back({"too many songs", b, "the list of 201 songs runs past the end"});
    }
    {
        auto b = good;
        // 0x8000 is -32768 as a signed offset, and 22 - 32768 falls well before byte 0.
        b[22] = 0x80, b[23] = 0x00;   // data pointer before the file's start
        cases.push_back({"song data outside", b, "song 1: its data lies outside the file"});
    }
    {
        auto b = good;
        const int data = at_data(b);
        // The pointer to the block list sits 12 bytes into the song data and is again relative to
        // itself. Each block entry is address, length, offset, two bytes apiece, so list + 4 is
        // the first block's offset.
        const int list = data + 12 + int16_t(b[data + 12] << 8 | b[data + 13]);
        b[list + 4] = 0x7F, b[list + 5] = 0xF0;   // the first block's bytes past the end
        cases.push_back({"block outside", b, "song 1, block 1 (for $8000) starts outside the file"});
    }
    {
        auto f = two_songs();
        // Emptying the second song rather than the first also checks that messages count songs
        // from 1: index 1 is reported as song 2.
        f.songs[1].blocks.clear();
        cases.push_back({"no blocks", test::build_ay(f), "song 2: no memory blocks to load"});
    }
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(ay::parse_ay(c.bytes, problem)) << c.what;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
}

TEST(AyFile, CutsABlockAtTheFilesEndAndSaysSo)
{
    auto f = two_songs();
    f.songs[1].blocks = {{0xA000, std::vector<uint8_t>(100, 0xC9)}};
    auto bytes = test::build_ay(f);
    // Works because the builder puts the last song's block data at the very end of the file. Of
    // its 100 bytes 60 remain, and the parse still succeeds, with one warning.
    bytes.erase(bytes.end() - 40, bytes.end());   // the last block loses 40 bytes
    std::string problem;
    const auto ay = ay::parse_ay(bytes, problem);
    ASSERT_TRUE(ay) << problem;
    EXPECT_EQ(ay->songs[1].blocks[0].length, 60u);
    ASSERT_EQ(ay->warnings.size(), 1u);
    EXPECT_NE(ay->warnings[0].find("runs 40 bytes past the end of the file"), std::string::npos) << ay->warnings[0];
}

TEST(AyFile, KeepsABlockWithinTheAddressSpace)
{
    auto f = two_songs();
    // From 0xFFF0 only 0x10 bytes fit below 0x10000, so the 0x40 given are cut to 0x10.
    f.songs[1].blocks = {{0xFFF0, std::vector<uint8_t>(0x40, 1)}};
    std::string problem;
    const auto ay = ay::parse_ay(test::build_ay(f), problem);
    ASSERT_TRUE(ay) << problem;
    EXPECT_EQ(ay->songs[1].blocks[0].length, 0x10u);
}

// The real files: header fields and every song.
TEST(AyFile, FixturesHeaderAndSongs)
{
    // Without the fixture directory the test is skipped, not failed.
    if (!std::filesystem::exists(KORVEL_FIXTURES_AY))
        GTEST_SKIP() << "no AY fixtures here";
    struct Song {
        const char* name;
        uint16_t length, init, interrupt, stack;
        uint8_t hi;
        size_t blocks;
    };
    struct FileCase {
        const char* file;
        uint8_t player_version;
        const char* author;
        const char* misc;
        std::vector<Song> songs;
    };
    const std::vector<FileCase> files = {
        {"songs-4-subsonic.ay", 0, "Neil Laws (LA)", "Subsonic (C) 1993",
         {{"U4ia", 0, 0x61A8, 0x61AE, 0x61A7, 0, 2},
          {"Passion-8", 0, 0x61A8, 0x61AE, 0x61A7, 0, 2},
          {"Big Hippy Smell", 0, 0x61A8, 0x61AE, 0x61A7, 0, 2},
          {"Make Me Crazy", 0, 0x61A8, 0x61AE, 0x61A7, 0, 2}}},
        {"songs-5-killers.ay", 0, "Ozzyoss", "KILLERS DEMO BY OZZYOSS SOFTWARE 1995",
         {{"Killers tune 1", 8192, 0x5E88, 0x5ED1, 0x5E88, 3, 1},
          {"Killers tune 2", 10816, 0x5E88, 0x5ED1, 0x5E88, 4, 1},
          {"Killers tune 3", 10368, 0x5E88, 0x5ED1, 0x5E88, 1, 1},
          {"Killers tune 4", 12672, 0x5E88, 0x5ED1, 0x5E88, 2, 1},
          {"Killers tune 5", 11648, 0x5E88, 0x5ED1, 0x5E88, 5, 1}}},
        {"tiny-ms-pacman.ay", 3, "Unknown", "(c) 1985 Atarisoft",
         {{"Ms Pacman - Start (Beeper)", 250, 0xC7FC, 0x001B, 0x61A7, 0, 2}}},
    };
    for (const FileCase& fc : files) {
        std::string problem;
        const auto ay = ay::parse_ay(read_fixture(fc.file), problem);
        // Ends the whole test at the first file that can't be parsed; the later files are then not
        // checked.
        ASSERT_TRUE(ay) << fc.file << ": " << problem;
        EXPECT_EQ(ay->player_version, fc.player_version) << fc.file;
        EXPECT_EQ(ay->author, fc.author) << fc.file;
        EXPECT_EQ(ay->misc, fc.misc) << fc.file;
        // Counted from 0, unlike the song numbers in messages.
        EXPECT_EQ(ay->first_song, 0) << fc.file;
        EXPECT_TRUE(ay->warnings.empty()) << fc.file;
        // Guards the loop below, which indexes the parsed songs by the expected count.
        ASSERT_EQ(ay->songs.size(), fc.songs.size()) << fc.file;
        for (size_t i = 0; i < fc.songs.size(); ++i) {
            const ay::AySong& s = ay->songs[i];
            const Song& want = fc.songs[i];
            EXPECT_EQ(s.name, want.name) << fc.file;
            EXPECT_EQ(s.length_frames, want.length) << want.name;
            EXPECT_EQ(s.fade_frames, 0) << want.name;
            EXPECT_EQ(s.init, want.init) << want.name;
            EXPECT_EQ(s.interrupt, want.interrupt) << want.name;
            EXPECT_EQ(s.stack, want.stack) << want.name;
            EXPECT_EQ(s.hi_reg, want.hi) << want.name;
            EXPECT_EQ(s.blocks.size(), want.blocks) << want.name;
        }
    }
}

}  // namespace
}  // namespace korvel
