// SPDX-License-Identifier: GPL-3.0-or-later
// Song references: "tune.ay#3" names song 3 of tune.ay.

#include <gtest/gtest.h>

#include <set>

#include "base/song_reference.h"

namespace korvel {
namespace {

TEST(SongReference, SplitsANumberAfterTheLastHash)
{
    // The lookup answers from this set, so the test needs no files on disk.
    const std::set<std::string> files = {"odd#2.ay", "real#7"};
    auto exists = [&](const std::string& p) { return files.count(p) > 0; };
    struct Case {
        const char* path;
        const char* file;
        std::optional<int32_t> song;
    };
    // A suffix that is empty, 0, zero-padded, five digits long or followed by a letter stays part
    // of the file name, and so does a number with no name before it.
    const Case cases[] = {
        {"tune.ay#3", "tune.ay", 3},
        {"/m/a#b/tune.ay#12", "/m/a#b/tune.ay", 12},
        {"tune.ay", "tune.ay", std::nullopt},
        {"tune.ay#", "tune.ay#", std::nullopt},
        {"tune.ay#0", "tune.ay#0", std::nullopt},
        {"tune.ay#03", "tune.ay#03", std::nullopt},
        {"tune.ay#12345", "tune.ay#12345", std::nullopt},
        {"tune.ay#2x", "tune.ay#2x", std::nullopt},
        {"#4", "#4", std::nullopt},
        {"real#7", "real#7", std::nullopt},       // a file of that very name
        {"odd#2.ay#5", "odd#2.ay", 5},
    };
    for (const Case& c : cases) {
        const SongReference r = split_song_reference(c.path, exists);
        EXPECT_EQ(r.file, c.file) << c.path;
        EXPECT_EQ(r.song, c.song) << c.path;
    }
    // The way back: joining file and number gives the form that the split reads.
    EXPECT_EQ(song_reference_text("tune.ay", 4), "tune.ay#4");
}

}  // namespace
}  // namespace korvel
