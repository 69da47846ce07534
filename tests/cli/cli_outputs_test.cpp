// SPDX-License-Identifier: GPL-3.0-or-later
// More outputs: Ogg Vorbis, Opus and MP3 through libsndfile with their tags,
// any rate from 8000 to 192000 Hz (resampled where the emulation does not
// render at it), 24-bit samples.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>

#include "cli_support.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

// Renders small tunes and tones with the command line program and judges the written files by
// decoding them again. The fixture puts a tune of 100 frames into a folder of its own, which goes
// when the test ends. For most checks, read_back turns an output file into plain values, and
// frequency measures the pitch from its samples. Options that must be refused are checked by exit
// status 2, and names made from tags by the files found in the output folder.
struct ReadBack {
    int rate = 0, channels = 0, format = 0;
    sf_count_t frames = 0;
    std::string title, artist;
    std::vector<float> samples;
};

ReadBack read_back(const std::string& path)
{
    ReadBack r;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // A file that cannot be opened gives the zeros and empty strings of a fresh ReadBack, so the
    // caller's comparisons fail instead of the process crashing.
    if (!f) return r;
    r.rate = info.samplerate;
    r.channels = info.channels;
    r.format = info.format;
    r.frames = info.frames;
    // libsndfile returns null for a tag the file does not have. The text belongs to the open
    // handle, so it is copied before sf_close.
    if (const char* t = sf_get_string(f, SF_STR_TITLE)) r.title = t;
    if (const char* a = sf_get_string(f, SF_STR_ARTIST)) r.artist = a;
    r.samples.resize(size_t(info.frames) * size_t(info.channels));
    // sf_read_float counts single values, not frames, hence frames times channels above. The
    // second resize cuts the buffer to what was really decoded, so a short read leaves no false
    // silence at the end.
    r.samples.resize(size_t(sf_read_float(f, r.samples.data(), sf_count_t(r.samples.size()))));
    sf_close(f);
    return r;
}

// The tone's frequency by its rising zero crossings over the middle.
double frequency(const std::vector<float>& s, int rate)
{
    // Just the middle half is measured, which keeps start and end effects of filters out. The
    // values are taken as one channel, since positions in the vector stand for time.
    const size_t from = s.size() / 4, to = s.size() * 3 / 4;
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (!crossings) first = i;
            last = i;
            ++crossings;
        }
    // N crossings enclose N - 1 periods. Three crossings at 100, 200 and 300 at 44100 Hz give 2 *
    // 44100 / 200 = 441 Hz. With fewer than two there is no period to measure, and the result is 0
    // instead of a division by zero.
    return crossings > 1 ? double(crossings - 1) * rate / double(last - first) : 0;
}

class CliOutputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeaderOptions o;
        o.song = "Tagged Song";
        o.author = "Some One";
        const Bytes b = make_ym56(korvel_test_matrix(100), o);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the program reads the file.
        std::ofstream(dir / "tune.ym", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        tune = (dir / "tune.ym").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir = temp_dir("outputs");
    std::string tune;
};

TEST_F(CliOutputs, OggOpusAndMp3ReadBackWithTheirTags)
{
    const struct {
        const char* name;
        int major;
        int rate;
    } cases[] = {
        {"song.ogg", SF_FORMAT_OGG, 44100},
        {"song.opus", SF_FORMAT_OGG, 48000},   // Opus's own rate
        {"song.mp3", SF_FORMAT_MPEG, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = run_cli("render " + tune + " -o " + file(c.name));
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const ReadBack back = read_back(file(c.name));
        // The mask leaves the container type alone. Vorbis and Opus both sit in an Ogg container,
        // so here the rate is what tells the two apart.
        EXPECT_EQ(back.format & SF_FORMAT_TYPEMASK, c.major);
        EXPECT_EQ(back.rate, c.rate);
        EXPECT_NEAR(double(back.frames) / back.rate, 2.0, 0.1) << "100 frames of 1/50 s";
        EXPECT_EQ(back.title, "Tagged Song");
        EXPECT_EQ(back.artist, "Some One");
    }
    // Into a folder by --format, and refused rates said before anything is written.
    std::filesystem::create_directories(dir / "out");
    // With -d the output takes its name from the input, so tune.ym becomes out/tune.opus.
    ASSERT_EQ(run_cli("render " + tune + " -d " + file("out") + " --format opus").exit_code, 0);
    EXPECT_EQ(read_back(file("out/tune.opus")).title, "Tagged Song");
    for (const std::string& bad : {std::string("-o ") + file("x.mp3") + " --rate 96000",
                                   std::string("-o ") + file("x.opus") + " --rate 32000",
                                   std::string("-o ") + file("x.wav") + " --rate 7999",
                                   std::string("-o ") + file("x.wav") + " --rate 200000",
                                   std::string("-o ") + file("x.wav") + " --bits 20"}) {
        SCOPED_TRACE(bad);
        const CliResult r = run_cli("render " + tune + " " + bad);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        // The refused cases share these three names, so all are looked for after each run.
        EXPECT_FALSE(std::filesystem::exists(file("x.mp3")) || std::filesystem::exists(file("x.opus")) ||
                     std::filesystem::exists(file("x.wav")));
    }
}

TEST_F(CliOutputs, AnyRateKeepsThePitchAndTwentyFourBitsAreTwentyFour)
{
    // A 441.3 Hz square wave (Atari ST clock / 16 / 284), in tune.
    const std::string chip = "chip --reg 0=28 --reg 1=1 --reg 7=0x3e --reg 8=15 --exact-timing --seconds 1 ";
    // The tone period is split over registers 0 and 1: 1 * 256 + 28 = 284. Register 7 as 0x3e has
    // only bit 0 clear, which lets tone A through and nothing else, and register 8 sets voice A to
    // its top fixed level.
    const double expected = 2005311.0 / 16 / 284;
    for (const int rate : {44100, 48000, 96000, 8000, 192000}) {
        SCOPED_TRACE(rate);
        const std::string out = file("tone-" + std::to_string(rate) + ".wav");
        const CliResult r = run_cli(chip + "--rate " + std::to_string(rate) + " -o " + out);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const ReadBack back = read_back(out);
        EXPECT_EQ(back.rate, rate);
        EXPECT_NEAR(double(back.frames), double(rate), rate * 0.01) << "one second";
        // Half a percent is about 2.2 Hz. Samples made at 48000 Hz but labelled 44100 would read
        // as 405 Hz and fail.
        EXPECT_NEAR(frequency(back.samples, back.rate), expected, expected * 0.005);
    }
    const std::string out = file("deep.flac");
    ASSERT_EQ(run_cli(chip + "--rate 48000 --bits 24 -o " + out).exit_code, 0);
    const ReadBack back = read_back(out);
    EXPECT_EQ(back.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    EXPECT_NEAR(frequency(back.samples, back.rate), expected, expected * 0.005);
    // A WAV into a pipe says 24 bits too.
    const CliResult piped = run_shell(std::string(KORVEL_CLI) + " " + chip + "--bits 24 -o - | cat > " + file("p.wav"));
    ASSERT_EQ(piped.exit_code, 0);
    std::ifstream in(file("p.wav"), std::ios::binary);
    // In a WAV whose format chunk comes first, bits per sample is the little-endian pair at bytes
    // 34 and 35, so 36 bytes reach just past it. The zero fill makes a short read show 0, not 24.
    std::string head(36, '\0');
    in.read(head.data(), 36);
    EXPECT_EQ(uint8_t(head[34]), 24) << "bits per sample";
}

TEST_F(CliOutputs, FolderNamesFromATemplateAreSafe)
{
    HeaderOptions o;
    // These tags hold what a file name must not pass on: path separators, a tab, a colon, a
    // question mark and leading dots.
    o.song = "../Up/and\tout?";
    o.author = ".Hidden: one";
    const Bytes b = make_ym56(korvel_test_matrix(10), o);
    std::ofstream(dir / "odd.ym", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    std::filesystem::create_directories(dir / "out");
    const CliResult r = run_cli("render " + tune + " " + file("odd.ym") + " -d " + file("out") +
                                " --format=flac --name '{n}-{author} - {title} [{name}]'");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "1-Some One - Tagged Song [tune].flac"));
    // Slash, tab, colon and question mark each become an underscore. The dots stay, as they are
    // not at the start of the whole name: "2-" comes first.
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "2-.Hidden_ one - .._Up_and_out_ [odd].flac"));
    // Exactly two entries also means that the slashes in the title made no subfolder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 2) << "nothing outside the folder";
    // A leading dot or dash goes, whoever wrote it.
    ASSERT_EQ(run_cli("render " + tune + " -d " + file("out") + " --name '-.{name}'").exit_code, 0);
    // "-.tune" loses both leading characters, and without --format the result is a WAV.
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "tune.wav"));
    // An unknown field, a brace left open and a closing brace without an opening one. The single
    // quotes keep the shell from touching them.
    for (const char* bad : {"'{year}'", "'{title'", "'title}'"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run_cli("render " + tune + " -d " + file("out") + " --name " + bad).exit_code, 2);
    }
    // A template names files in a folder, so together with the one fixed name of -o it is refused.
    EXPECT_EQ(run_cli("render " + tune + " -o " + file("x.wav") + " --name '{title}'").exit_code, 2);
}

}  // namespace
}  // namespace korvel::test
