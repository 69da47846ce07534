// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli on AY files: info, convert, and files it must refuse.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "player/score_reader.h"
#include "tests/cli/cli_support.h"
#include "tests/support/ay_builders.h"

namespace korvel {
namespace {

using namespace test::z80;

// Song 1 holds a tone whose period the interrupt routine counts up; song 2
// plays the beeper from its init.
test::TestAyFile two_song_file()
{
    test::TestAyFile f;
    f.author = "Tester";
    f.misc = "Demo (C) 1990";
    test::TestAySong chip;
    chip.name = "Chip tune";
    // Lengths count frames of a fiftieth of a second, so 100 is the 0:02.0 that info prints and
    // the 2.0 seconds of the JSON, and the beeper song's 50 is 0:01.0.
    chip.length = 100, chip.fade = 0;
    chip.interrupt = 0x8100;
    // Init turns tone A on (mixer 0x3E clears bit 0 alone), sets its volume to 15 and returns;
    // from then on the sound changes through the interrupt routine. The sizes count: two chip
    // writes of 13 bytes and a ret are 27 bytes, the routine at $8100 is 21, and the info test
    // expects these numbers and their sum, 48.
    chip.blocks = {{0x8000, write_chip(7, 0x3E) + write_chip(8, 15) + ret},
                   {0x8100, std::vector<uint8_t>{0x3A, 0x00, 0x90, 0x3C, 0x32, 0x00, 0x90,   // ($9000) += 1
                                                 0x01, 0xFD, 0xFF, 0xAF, 0xED, 0x79,          // select 0
                                                 0x06, 0xBF, 0x3A, 0x00, 0x90, 0xED, 0x79,    // write ($9000)
                                                 0xC9}}};
    test::TestAySong beeper;
    beeper.name = "Beeper tune";
    beeper.length = 50;
    // A loop that does not return: xor a, then xor $10, out ($FE),a, ld b,75, djnz to itself, and
    // jr back to the xor $10. Each pass flips bit 4 of port $FE, the speaker, after about 1007
    // T-states, which is near 3,500 flips a second on a 3.5 MHz Z80. With no interrupt address
    // set, info shows this song as IM 2.
    beeper.blocks = {{0x8000, {0xAF, 0xEE, 0x10, 0xD3, 0xFE, 0x06, 0x4B, 0x10, 0xFE, 0x18, 0xF6}}};
    f.songs = {chip, beeper};
    return f;
}

std::filesystem::path write_file(const std::filesystem::path& dir, const std::string& name,
                                 const std::vector<uint8_t>& bytes)
{
    const auto path = dir / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller hands the path to another process.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
    return path;
}

TEST(CliAy, InfoShowsTheHeaderAndATableOfSongs)
{
    const auto dir = test::temp_dir("ay-info");
    const auto ay = write_file(dir, "tune.ay", test::build_ay(two_song_file()));
    const auto r = test::run_cli("info " + ay.string());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // The strings are matched with their column spacing, so a change to the table's layout shows
    // up here as well as a change to its contents.
    for (const char* want : {"ZXAYEMUL (file version 0, player version 3)", "author       Tester",
                             "misc         Demo (C) 1990", "songs        2, the first played: 1",
                             "1  0:02.0    -         $8000  $8100  $0000      $F000  Chip tune",
                             "2  0:01.0    -         $8000  IM 2", "Beeper tune", "blocks  $8000+27, $8100+21 (48 bytes)"})
        EXPECT_NE(r.output.find(want), std::string::npos) << want << "\n" << r.output;
}

TEST(CliAy, ConvertWritesASongAsAYm6DumpAtTheSpectrumClock)
{
    const auto dir = test::temp_dir("ay-convert");
    const auto ay = write_file(dir, "tune.ay", test::build_ay(two_song_file()));
    const auto ym = dir / "tune.ym";
    // Without --song the conversion takes the song that info calls the first played, here song 1.
    auto r = test::run_cli("convert " + ay.string() + " -o " + ym.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const LoadedScore s = read_score(ym.string());
    EXPECT_EQ(s.format_tag, "YM6!");
    EXPECT_EQ(s.chip_clock, kSpectrumClock);
    // The dump is as long as the song's own length field says: 100 frames. The tune itself has no
    // end, since its interrupt routine counts on for ever.
    EXPECT_EQ(s.frame_count, 100);
    EXPECT_EQ(s.song_name, "Chip tune");
    EXPECT_EQ(s.author, "Tester");
    // A YM file has no field for the AY header's misc text, so it travels as the converter name.
    EXPECT_EQ(s.converter_name, "Demo (C) 1990");

    // The beeper song converts with a warning that the beeper is lost.
    r = test::run_cli("convert " + ay.string() + " --song 2 -o " + (dir / "beeper.ymk").string());
    // Losing the beeper is worth a warning but is no failure: the exit code stays 0 and the file
    // is written with its 50 frames.
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("the song plays the beeper, which a YM file cannot hold"), std::string::npos) << r.output;
    EXPECT_EQ(read_score((dir / "beeper.ymk").string()).frame_count, 50);
}

TEST(CliAy, RefusalsNameTheFileAndTheProblem)
{
    const auto dir = test::temp_dir("ay-refusals");
    const auto good = write_file(dir, "tune.ay", test::build_ay(two_song_file()));
    auto broken_bytes = test::build_ay(two_song_file());
    broken_bytes.resize(60);   // the blocks' bytes are gone
    const auto broken = write_file(dir, "broken.ay", broken_bytes);
    struct Case {
        std::string args;
        int exit_code;
        std::string message;
    };
    // Exit code 1 stands for input that cannot be used, be it a broken file or a song number past
    // the last; 2 stands for a command line that is wrong in itself, here an output name that
    // convert does not write.
    const std::vector<Case> cases = {
        {"info " + broken.string(), 1, broken.string() + ": song 1"},
        {"convert " + broken.string() + " -o " + (dir / "x.ym").string(), 1, broken.string() + ": song 1"},
        {"convert " + good.string() + " --song 3 -o " + (dir / "x.ym").string(), 1,
         "no song 3 (the file holds 2 songs)"},
        {"convert " + good.string() + " -o " + (dir / "x.wav").string(), 2, "x.wav"},
    };
    for (const Case& c : cases) {
        const auto r = test::run_cli(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // Two of the refused commands name x.ym as their output, and neither may leave even an empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.ym"));
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

TEST(CliAy, RenderPlaysASongOrEverySongIntoFilesOfTheirOwn)
{
    const auto dir = test::temp_dir("ay-render");
    const auto ay = write_file(dir, "tune.ay", test::build_ay(two_song_file()));
    // Song 2, by option and by name: the beeper song's second, heard.
    // Song 2, by option (--subtune, the SNDH word, the same) and by name.
    for (const std::string& args : {ay.string() + " --song 2 -o " + (dir / "b.wav").string(),
                                    ay.string() + "#2 -o " + (dir / "c.wav").string(),
                                    ay.string() + " --subtune=2 -o " + (dir / "d.wav").string()}) {
        const auto r = test::run_cli("render " + args);
        ASSERT_EQ(r.exit_code, 0) << args << "\n" << r.output;
    }
    for (const char* name : {"b.wav", "c.wav", "d.wav"}) {
        const test::Sound s = test::read_sound(dir / name);
        // One second: 50 frames of 882 samples at 44100 Hz.
        EXPECT_EQ(s.samples.size(), 44100u) << name;   // 50 frames
        int moves = 0;
        // Counts steps between neighbouring samples that are larger than 1000, so slow drift or a
        // small ripple does not pass for sound. The beeper loop flips about 3,500 times in this
        // second, well over the 1000 moves asked for below.
        for (size_t i = 1; i < s.samples.size(); ++i)
            moves += std::abs(s.samples[i] - s.samples[i - 1]) > 1000;
        EXPECT_GT(moves, 1000) << name << ": the beeper";
    }
    const auto out = dir / "all";
    std::filesystem::create_directories(out);
    // With -d the outputs are named after the input, with the song number counted from 1 added:
    // tune-1.wav and tune-2.wav.
    const auto r = test::run_cli("render " + ay.string() + " --all-songs -d " + out.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The two lengths differ, 100 frames against 50, so songs written under each other's names
    // would be noticed.
    EXPECT_EQ(test::read_sound(out / "tune-1.wav").samples.size(), 2u * 44100);
    EXPECT_EQ(test::read_sound(out / "tune-2.wav").samples.size(), 44100u);
    const auto subtunes = dir / "subtunes";
    std::filesystem::create_directories(subtunes);
    // The second spelling gets a folder of its own, so files left by --all-songs cannot satisfy
    // its checks.
    const auto all = test::run_cli("render " + ay.string() + " --all-subtunes -d " + subtunes.string());
    ASSERT_EQ(all.exit_code, 0) << all.output;
    EXPECT_TRUE(std::filesystem::exists(subtunes / "tune-1.wav"));
    EXPECT_TRUE(std::filesystem::exists(subtunes / "tune-2.wav"));
    const auto bad = test::run_cli("render " + ay.string() + " --song 3 -o " + (dir / "x.wav").string());
    EXPECT_EQ(bad.exit_code, 1) << bad.output;
    EXPECT_NE(bad.output.find("no song 3 (the file holds 2 songs)"), std::string::npos) << bad.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wav"));
}

TEST(CliAy, InfoJsonListsTheSongsWithNameAndLength)
{
    const auto dir = test::temp_dir("ay-json");
    const auto ay = write_file(dir, "tune.ay", test::build_ay(two_song_file()));
    const auto r = test::run_cli("info --json " + ay.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const auto j = nlohmann::json::parse(r.output);
    EXPECT_EQ(j["format"], "ZXAYEMUL");
    ASSERT_EQ(j["songs"].size(), 2u) << r.output;
    // Song numbers start at 1, as --song takes them, while the JSON array is indexed from 0.
    EXPECT_EQ(j["songs"][0]["song"], 1);
    EXPECT_EQ(j["songs"][0]["name"], "Chip tune");
    EXPECT_DOUBLE_EQ(j["songs"][0]["length_seconds"].get<double>(), 2.0);
    EXPECT_EQ(j["songs"][1]["name"], "Beeper tune");
    EXPECT_DOUBLE_EQ(j["songs"][1]["length_seconds"].get<double>(), 1.0);
}

}  // namespace
}  // namespace korvel
