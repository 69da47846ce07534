// SPDX-License-Identifier: GPL-3.0-or-later
// The shared real YM files: each loads with the frame count, loop frame,
// clock and names the fixture index gives, and its register matrix hashes to
// the index's value. Skipped when the fixture folder is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/refusal.h"
#include "formats/lha.h"
#include "formats/ym/ym_file.h"
#include "player/score_reader.h"
#include "tests/support/sha256.h"

namespace korvel {
namespace {

using Row = std::map<std::string, std::string>;

// The first line names the columns, and every later line becomes a map from those names to its
// cells, matched by position. A file that can't be opened or is empty gives no rows.
std::vector<Row> read_index(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> columns;
    std::stringstream header(line);
    for (std::string c; std::getline(header, c, '\t');)
        columns.push_back(c);
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        Row row;
        std::stringstream cells(line);
        std::string cell;
        // Stops at the shorter of header and line, so surplus cells are dropped. An empty cell
        // between two tabs is kept as an empty string, but a column the line never reaches gets no
        // key, and row.at() on it throws.
        for (size_t i = 0; i < columns.size() && std::getline(cells, cell, '\t'); ++i)
            row[columns[i]] = cell;
        rows.push_back(row);
    }
    return rows;
}

class RealFixtures : public ::testing::Test {
protected:
    // Runs before each test of the fixture, and a skip here keeps the test body from running. An
    // index that is present but has no rows fails instead of skipping.
    void SetUp() override
    {
        dir_ = KORVEL_FIXTURES_YM;
        if (!std::filesystem::exists(dir_ + "/INDEX.tsv"))
            GTEST_SKIP() << "no YM fixtures at " << dir_;
        rows_ = read_index(dir_ + "/INDEX.tsv");
        ASSERT_FALSE(rows_.empty());
    }
    std::string dir_;
    std::vector<Row> rows_;
};

TEST_F(RealFixtures, LoadWithTheIndexedCountsClockNamesAndMatrix)
{
    int checked = 0;
    for (const Row& row : rows_) {
        if (row.at("sha256_frames16").empty())
            continue;   // the damaged archive, below
        const std::string path = dir_ + "/" + row.at("file");
        SCOPED_TRACE(row.at("file"));
        const LoadedScore s = read_score(path);
        EXPECT_EQ(s.format_tag, row.at("tag"));
        EXPECT_EQ(s.frame_count, std::stoi(row.at("frames")));
        EXPECT_EQ(s.loop_frame, std::stoi(row.at("loop_frame")));
        // Both sides are booleans: the packing name must be empty exactly when the index says
        // "no".
        EXPECT_EQ(s.packing.empty(), row.at("packed") == "no");
        // An empty clock cell means 2005311 Hz is expected, and an empty rate cell below means 0.
        // The substitution also keeps std::stoul from throwing on an empty string.
        const std::string clock = row.at("clock_hz").empty() ? "2005311" : row.at("clock_hz");
        EXPECT_EQ(s.chip_clock, std::stoul(clock));
        const std::string rate = row.at("frame_rate_hz").empty() ? "0" : row.at("frame_rate_hz");
        EXPECT_EQ(s.player_rate, std::stoul(rate));
        EXPECT_EQ(s.digidrum_count, std::stoul(row.at("digidrums")));
        EXPECT_EQ(s.song_name, row.at("song_name"));
        EXPECT_EQ(s.author, row.at("author"));
        EXPECT_EQ(s.converter_name, row.at("comment"));
        EXPECT_EQ(s.unpacked_size, std::stoul(row.at("unpacked_size")));

        // The matrix as the loader sees it, frames x 16 in frame order.
        const std::vector<uint8_t> bytes = read_or_refuse(path);
        // Repeats the loading by hand up to the header parse, because the register matrix is
        // needed here rather than the finished score. A file that isn't an LHA archive is parsed
        // as it is.
        std::vector<uint8_t> unpacked = looks_like_lha(bytes) ? unpack_lha(bytes, path).data : bytes;
        LoadedScore header;
        const RegisterMatrix m = parse_ym_header(unpacked, path, header);
        // Each frame takes 16 bytes whatever the file's register count, with missing registers
        // left 0, so the hash covers one layout. Register 3 of frame 2 lands at byte 2 * 16 + 3 =
        // 35.
        std::vector<uint8_t> frames16(size_t(m.frames) * 16, 0);
        for (uint32_t f = 0; f < m.frames; ++f)
            for (int r = 0; r < m.registers; ++r)
                frames16[size_t(f) * 16 + size_t(r)] = m.at(f, r);
        EXPECT_EQ(test::sha256_hex(frames16), row.at("sha256_frames16"));
        ++checked;
    }
    // Without this floor the test would pass with nothing compared if the index rows lost their
    // hashes.
    EXPECT_GE(checked, 9);
}

// Their level-0 headers overwritten as in archives found damaged: the
// header size, the checksum and the packed size's low bytes read "x".
TEST_F(RealFixtures, OverwrittenHeadersAreRecoveredToTheSameScore)
{
    int checked = 0;
    for (const Row& row : rows_) {
        if (row.at("packed") != "yes" || row.at("sha256_frames16").empty())
            continue;
        const std::string path = dir_ + "/" + row.at("file");
        SCOPED_TRACE(row.at("file"));
        std::vector<uint8_t> bytes = read_or_refuse(path);
        // The reference has to be parsed before the loop below overwrites the same buffer.
        const LoadedScore intact = parse_score(bytes, path);
        // The method name at offsets 2 to 6 and the packed size's upper bytes at 9 and 10 stay
        // intact.
        for (size_t i : {0, 1, 7, 8})
            bytes[i] = 'x';
        const LoadedScore s = parse_score(bytes, path);
        // Shows that the recovery path was really taken, which equal frames and streams alone
        // would not prove.
        EXPECT_TRUE(s.recovered_header);
        EXPECT_EQ(s.frame_count, intact.frame_count);
        EXPECT_EQ(s.stream, intact.stream);
        ++checked;
    }
    EXPECT_GE(checked, 8);
}

TEST_F(RealFixtures, TheDamagedArchiveIsRefused)
{
    const std::string path = dir_ + "/bad-truncated-archive-frenetic.ym";
    if (!std::filesystem::exists(path))
        GTEST_SKIP();
    try {
        read_score(path);
        // Reached only when read_score returns normally.
        ADD_FAILURE() << "accepted";
    } catch (const Refused& e) {
        // How far the decoder gets past the cut is its own affair.
        const std::string what = e.what();
        // A backward search from position 0 can match only at the start, so this is a prefix test.
        // It fixes just the leading digits 295 of the unpacked count, while the header's 336107
        // must match in full.
        EXPECT_EQ(what.rfind(path + ": the packed archive is damaged: it unpacks to 295", 0), 0u) << what;
        EXPECT_TRUE(what.ends_with(" bytes where its header says 336107")) << what;
    }
}

TEST(RealEffectFixtures, SurveyMatchesTheFramesAndTimerRangesOfTheirReadme)
{
    const std::string dir = std::string(KORVEL_FIXTURES_YM) + "/../ym-effects";
    if (!std::filesystem::exists(dir + "/README.md"))
        GTEST_SKIP() << "no effect fixtures at " << dir;
    // One expected survey entry per effect kind and voice, so voice 2 can appear under both Sid
    // and SinusSid. Equal min_hz and max_hz, as in the digidrum's 6023, mean a single timer rate
    // throughout.
    struct Use {
        EffectKind kind;
        uint8_t voice;
        uint32_t frames, min_hz, max_hz;
    };
    struct Case {
        const char* file;
        int32_t frames;
        uint32_t drums;
        std::vector<Use> uses;
    };
    // The uses are compared by index, so their order here must be the order the survey reports.
    const Case cases[] = {
        {"ym6-sid-sinussid-jacit.ym", 11265, 0,
         {{EffectKind::Sid, 1, 10777, 329, 1768}, {EffectKind::Sid, 2, 9633, 246, 2363},
          {EffectKind::SinusSid, 2, 1532, 1950, 5585}}},
        {"ym6-sid-synergy-credits.ym", 5377, 0,
         {{EffectKind::Sid, 1, 5005, 108, 3531}, {EffectKind::Sid, 2, 5334, 129, 4179}}},
        {"ym6-digidrum-turrican2-3-2.ym", 5568, 3, {{EffectKind::Digidrum, 2, 291, 6023, 6023}}},
    };
    for (const Case& c : cases)
        for (const ScoreDetail detail : {ScoreDetail::Playable, ScoreDetail::Described}) {
            // The same numbers are expected at both detail levels, so the trace names the level
            // that failed.
            SCOPED_TRACE(c.file + std::string(detail == ScoreDetail::Described ? ", described" : ""));
            const LoadedScore s = read_score(dir + "/" + c.file, detail);
            EXPECT_EQ(s.frame_count, c.frames);
            EXPECT_EQ(s.drums.count(), c.drums);
            // Must be an ASSERT, since the loop below indexes the survey by the expected count.
            ASSERT_EQ(s.effects.uses.size(), c.uses.size());
            for (size_t i = 0; i < c.uses.size(); ++i) {
                const EffectUse& u = s.effects.uses[i];
                EXPECT_EQ(u.kind, c.uses[i].kind) << i;
                EXPECT_EQ(u.voice, c.uses[i].voice) << i;
                EXPECT_EQ(u.frames, c.uses[i].frames) << i;
                EXPECT_EQ(u.min_hz, c.uses[i].min_hz) << i;
                EXPECT_EQ(u.max_hz, c.uses[i].max_hz) << i;
            }
        }
}

}  // namespace
}  // namespace korvel
