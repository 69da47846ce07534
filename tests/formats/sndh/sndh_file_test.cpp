// SPDX-License-Identifier: GPL-3.0-or-later
// Reading SNDH headers and unpacking ICE!: the fixtures' fields as a table,
// built headers for each tag's form, and the files refused.

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/sndh/ice.h"
#include "formats/sndh/sndh_file.h"
#include "tests/formats/sndh/sndh_support.h"

namespace korvel {
namespace {

using namespace std::string_literals;

// Checks the SNDH parser and the ICE! unpacker on two kinds of input: fixture files read from
// disk, and headers or packed streams assembled in memory. A refused input gives an empty result
// and a reason in `problem`, so each test asserts the result, with that reason as the failure
// text, before it dereferences it. Tests that need fixtures skip when there are none, while the
// built cases run regardless. The tests share only a constant table, so their order does not
// matter.
struct FixtureRow {
    const char* file;
    const char* title;
    const char* composer;
    const char* year;
    const char* flags;
    char timer;
    uint32_t rate;
    size_t subtunes;
    // Length of subtune 0 in frames of `rate` per second: 0x1686 is 5766 frames, about 115 s at
    // 50.
    uint32_t first_frames;
    bool packed;
};

// The year is compared as text, so a file that gives none is expected to yield an empty string.
// The packed fixture is not in this table because it has its own test against its unpacked twin.
const FixtureRow kFixtures[] = {
    {"plain-dr-beat-ntm-new.sndh", "NTM - New", "Dr Beat", "1992", "y", 'C', 50, 1, 199, false},
    {"timers-sid-mad-max-car-race.sndh", "Car Race - Sid", "Mad Max", "2017", "abdy", 'C', 50, 1, 0x1686, false},
    {"ste-dma-wings-of-death-remix.sndh", "Sillyventure 2013 Invite intro", "Damo", "2013", "ey", 'C', 50, 1, 0x300, false},
    {"subtunes-4-fun-school-3.sndh", "Fun school 3 - over 7 years - Word search", "Darren Ithell", "", "y", 'C', 50, 4, 0x24, false},
    {"unpacked-tao-12.sndh", "128tros (DHS 128byte megademo)", "Tao", "1999", "y", 'C', 50, 1, 0x1340, false},
};

TEST(SndhFile, FixtureHeaders)
{
    if (!test::have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    for (const FixtureRow& row : kFixtures) {
        SCOPED_TRACE(row.file);
        std::string problem;
        const auto f = sndh::parse_sndh(test::read_sndh_fixture(row.file), problem);
        ASSERT_TRUE(f) << problem;
        EXPECT_EQ(f->title, row.title);
        EXPECT_EQ(f->composer, row.composer);
        EXPECT_EQ(f->year, row.year);
        EXPECT_EQ(f->flags, row.flags);
        EXPECT_EQ(f->timer, row.timer);
        EXPECT_EQ(f->rate, row.rate);
        // Must stop the test on a mismatch, since the next check indexes the first subtune.
        ASSERT_EQ(f->subtunes.size(), row.subtunes);
        EXPECT_EQ(f->subtunes[0].frames, row.first_frames);
        EXPECT_EQ(f->ice_packed, row.packed);
        EXPECT_TRUE(f->warnings.empty());
    }
}

TEST(SndhFile, FixtureSubtuneDurations)
{
    if (!test::have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    std::string problem;
    const auto f = sndh::parse_sndh(test::read_sndh_fixture("subtunes-4-fun-school-3.sndh"), problem);
    ASSERT_TRUE(f) << problem;
    std::vector<uint32_t> frames;
    for (const auto& s : f->subtunes)
        frames.push_back(s.frames);
    // One length per subtune, in file order: 36, 34, 52 and 134 frames. The first is the 0x24 the
    // table also expects.
    EXPECT_EQ(frames, (std::vector<uint32_t>{0x24, 0x22, 0x34, 0x86}));
    EXPECT_EQ(f->converter, "STOSRip v1.0");
}

TEST(SndhFile, IcePackedFixtureUnpacksToItsTwin)
{
    if (!test::have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    const auto packed_bytes = test::read_sndh_fixture("ice-packed-tao-12.sndh");
    std::string problem;
    const auto packed = sndh::parse_sndh(packed_bytes, problem);
    ASSERT_TRUE(packed) << problem;
    const auto twin = sndh::parse_sndh(test::read_sndh_fixture("unpacked-tao-12.sndh"), problem);
    ASSERT_TRUE(twin) << problem;
    EXPECT_TRUE(packed->ice_packed);
    EXPECT_EQ(packed->image.size(), 0x988u);
    EXPECT_EQ(packed->title, twin->title);
    EXPECT_EQ(packed->composer, "Tao / Cream");
    // Here the length is in whole seconds; the twin's 0x1340 frames, 4928 at 50 per second, come
    // to 98.56 s.
    EXPECT_EQ(packed->subtunes[0].seconds, 98u);
    // The older release's header differs; the programs after it are the same.
    const std::vector<uint8_t> code_packed(packed->image.begin() + long(packed->header_end), packed->image.end());
    const std::vector<uint8_t> code_twin(twin->image.begin() + long(twin->header_end), twin->image.end());
    // The programs are aligned at their ends, so the twin's must be at least as long or the
    // subtraction below would point before its start.
    ASSERT_GE(code_twin.size(), code_packed.size());
    EXPECT_TRUE(std::equal(code_packed.begin(), code_packed.end(), code_twin.end() - long(code_packed.size())));
    // Keeps the comparison from passing on an empty or tiny range.
    EXPECT_GT(code_packed.size(), 2000u);
}

TEST(SndhFile, TagForms)
{
    // !#SN: three offsets from the tag, then the names.
    std::string sn = "!#SN"s + "\x00\x0a\x00\x0c\x00\x0e"s + "A\0B\0C\0"s;
    // The s suffix keeps the embedded zeros. Tag and offsets take 4 + 6 = 10 bytes, so A lies at
    // 0x0a, B at 0x0c and C at 0x0e.
    const auto bytes = test::build_sndh("TITLSong\0##03\0!#02\0"s + sn + "TA100\0TIME\0\x05\0\x06\0\x07"s + "FLAG~ab\0"s,
                                        {0x4e75});
    std::string problem;
    const auto f = sndh::parse_sndh(bytes, problem);
    ASSERT_TRUE(f) << problem;
    EXPECT_EQ(f->title, "Song");
    ASSERT_EQ(f->subtunes.size(), 3u);
    // The tag counts from 1 and the field from 0, so !#02 gives 1.
    EXPECT_EQ(f->default_subtune, 1);
    EXPECT_EQ(f->subtunes[0].name, "A");
    EXPECT_EQ(f->subtunes[2].name, "C");
    EXPECT_EQ(f->timer, 'A');
    EXPECT_EQ(f->rate, 100u);
    EXPECT_EQ(f->subtunes[1].seconds, 6u);
    // TIME holds one big-endian word of seconds per subtune: 7 s at the rate of 100 from TA100 is
    // 700 frames.
    EXPECT_EQ(f->length_frames(2), 700u);
    EXPECT_EQ(f->flags, "ab");

    // An empty last name, its zero alone before the next tag.
    const std::string empty_last = "!#SN"s + "\x00\x0a\x00\x0c\x00\x0e"s + "A\0B\0\0"s;
    const auto g = sndh::parse_sndh(test::build_sndh("##03\0"s + empty_last + "TIME\0\x05\0\x06\0\x07"s, {0x4e75}), problem);
    ASSERT_TRUE(g) << problem;
    EXPECT_EQ(g->subtunes[1].name, "B");
    EXPECT_EQ(g->subtunes[2].name, "");
    // Reading 7 here shows that TIME was still found after the lone zero.
    EXPECT_EQ(g->subtunes[2].seconds, 7u);
}

TEST(SndhFile, Refusals)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // A fragment to look for in the reported reason, not the whole message.
        const char* problem;
    };
    std::vector<uint8_t> unterminated = test::build_sndh("", {0x4e75});
    // Keeps the three entry branches and the SNDH mark, so the title appended next is the first
    // tag. The string's own terminator is not copied.
    unterminated.resize(16);
    const std::string title = "TITLno end";
    unterminated.insert(unterminated.end(), title.begin(), title.end());
    // The mark, then two big-endian lengths: 20 bytes packed, header included, and 8 unpacked.
    const std::vector<uint8_t> ice_header = {'I', 'C', 'E', '!', 0, 0, 0, 20, 0, 0, 0, 8};
    std::vector<uint8_t> ice_short = ice_header;
    // Grows the file to the 20 bytes it declares, so the length check passes and the failure comes
    // from decoding.
    ice_short.resize(20, 0);
    std::vector<uint8_t> ice_long = ice_header;
    // Lowest byte of the packed length: 200 declared in a 20-byte file.
    ice_long[7] = 200;
    ice_long.resize(20, 0x55);
    std::vector<uint8_t> ice_huge = ice_header;
    // Highest byte of the unpacked length, making it 0x7f000008, close to 2 GiB, while the packed
    // length still fits.
    ice_huge[8] = 0x7f;
    ice_huge.resize(20, 0x55);
    const Case cases[] = {
        {"empty", {}, "not an SNDH file"},
        {"no tag", std::vector<uint8_t>(64, 0x4e), "not an SNDH file"},
        {"unterminated title", unterminated, "TITL tag runs past"},
        {"ICE! all zero bits", ice_short, "stops before"},
        {"ICE! longer than the file", ice_long, "packed length of 200"},
        {"ICE! too large", ice_huge, "at most 4 MiB"},
        {"ICE! header only", {'I', 'C', 'E', '!'}, "header is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_FALSE(sndh::parse_sndh(c.bytes, problem));
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(Ice, EveryTruncationIsRefusedOrShort)
{
    if (!test::have_sndh_fixtures())
        GTEST_SKIP() << "no SNDH fixtures";
    auto bytes = test::read_sndh_fixture("ice-packed-tao-12.sndh");
    ASSERT_GT(bytes.size(), 12u);
    // Lying about the packed length: the stream is then read from another
    // end; it must be refused or give bytes, never reach outside.
    for (uint32_t len = 13; len < bytes.size(); len += 7) {
        auto b = bytes;
        // Overwrites only the big-endian packed length; the unpacked length in bytes 8 to 11
        // stays, which is why a successful result must still be 0x988 bytes.
        b[4] = uint8_t(len >> 24), b[5] = uint8_t(len >> 16), b[6] = uint8_t(len >> 8), b[7] = uint8_t(len);
        std::string problem;
        const auto out = sndh::ice_unpack(b, problem);
        if (out)
            EXPECT_EQ(out->size(), 0x988u);
        else
            EXPECT_FALSE(problem.empty());
    }
}

}  // namespace
}  // namespace korvel
