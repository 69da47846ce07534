// SPDX-License-Identifier: GPL-3.0-or-later
// An SNDH file as a song source: what it says of its subtunes, a seek that
// lands where playing would, and the end of a song that falls silent.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/sndh/sndh_source.h"
#include "tests/formats/sndh/sndh_support.h"

namespace korvel {
namespace {

using namespace std::string_literals;

std::shared_ptr<const sndh::SndhFile> parsed(const std::vector<uint8_t>& bytes)
{
    std::string problem;
    auto f = sndh::parse_sndh(bytes, problem);
    EXPECT_TRUE(f) << problem;
    return f ? std::make_shared<const sndh::SndhFile>(std::move(*f)) : nullptr;
}

// play: register 8 (volume A) counts up each call, from the subtune's number.
std::vector<uint8_t> counting_song(const std::string& tags)
{
    return test::build_sndh(tags, {0x11c0, 0x2000, 0x4e75},   // move.b d0,$2000.w
                            {0x5238, 0x2000, 0x11fc, 8, 0x8800, 0x11f8, 0x2000, 0x8802, 0x4e75});
}

TEST(SndhSource, SubtunesLengthsAndNames)
{
    const auto file = parsed(counting_song("##02\0!#02\0!#SN\0\x08\0\x0cOne\0Two\0TIME\0\x03\0\0"s));
    ASSERT_TRUE(file);
    sndh::SndhSource source(file);
    const SongInfo& info = source.info();
    EXPECT_EQ(info.subsong_count, 2);
    EXPECT_EQ(info.first_subsong, 1);
    EXPECT_EQ(info.subsong_names, (std::vector<std::string>{"One", "Two"}));
    // Subtune 2 has no TIME: three minutes, not known.
    EXPECT_EQ(info.length, 180 * 50);
    EXPECT_FALSE(info.length_known);
    Chip chip;
    source.start(0, chip);
    EXPECT_EQ(source.info().length, 150);
    EXPECT_TRUE(source.info().length_known);
}

TEST(SndhSource, SeekLandsWherePlayingWould)
{
    const auto file = parsed(counting_song("##02\0"s));
    ASSERT_TRUE(file);
    sndh::SndhSource played(file), sought(file);
    Chip a, b;
    auto later = std::make_unique<TimedWrites>();
    played.start(1, a);
    for (int i = 0; i < 7; ++i) {
        later->clear();
        played.advance(a, *later);
    }
    sought.start(1, b);
    sought.restart_at(7, b);
    EXPECT_EQ(sought.machine().chip_registers()[8], 2 + 7);
    EXPECT_EQ(std::vector<uint8_t>(played.machine().chip_registers(), played.machine().chip_registers() + 16),
              std::vector<uint8_t>(sought.machine().chip_registers(), sought.machine().chip_registers() + 16));
    EXPECT_EQ(played.machine().cycles(), sought.machine().cycles());
}

TEST(SndhSource, SeeksFromSnapshotsLandWhereAReplayDoes)
{
    // Timer A interrupts between the play calls keep the machine busy; the
    // counter in memory and register 8 say where the song is.
    const auto file = parsed(counting_song(""s));
    ASSERT_TRUE(file);
    sndh::SndhSource played(file), fresh(file);
    Chip a, b;
    auto later = std::make_unique<TimedWrites>();
    played.start(0, a);
    for (int i = 0; i < 1300; ++i) {
        later->clear();
        played.advance(a, *later);
    }
    // Back to 1234 from the snapshot at 1000, forward to 1299 from 1234.
    for (int32_t step : {1234, 1299, 20}) {
        SCOPED_TRACE(step);
        played.restart_at(step, a);
        fresh.start(0, b);
        fresh.restart_at(step, b);
        EXPECT_EQ(played.machine().steps(), uint64_t(step));
        EXPECT_EQ(played.machine().chip_registers()[8], fresh.machine().chip_registers()[8]);
        EXPECT_EQ(played.machine().chip_registers()[8], uint8_t((1 + step) & 0x1f));  // as the chip keeps it
        EXPECT_NEAR(double(played.machine().cycles()), double(fresh.machine().cycles()), 64.0);
    }
}

TEST(SndhSource, EndsAfterTenSecondsOfSilenceOrWhenStopped)
{
    // A driver that never sounds; of no known length.
    const auto quiet = parsed(test::build_sndh(""s, {0x4e75}));
    ASSERT_TRUE(quiet);
    sndh::SndhSource source(quiet);
    Chip chip;
    auto later = std::make_unique<TimedWrites>();
    source.start(0, chip);
    int steps = 0;
    while (!source.finished() && steps < 1000) {
        later->clear();
        source.advance(chip, *later);
        ++steps;
    }
    EXPECT_EQ(steps, 500);

    const auto crashing = parsed(test::build_sndh(""s, {0x4e75}, {0x4afc}));
    ASSERT_TRUE(crashing);
    sndh::SndhSource broken(crashing);
    broken.start(0, chip);
    broken.advance(chip, *later);
    EXPECT_TRUE(broken.finished());
    EXPECT_NE(std::string(broken.machine().problem()).find("illegal instruction"), std::string::npos);
}

}  // namespace
}  // namespace korvel
