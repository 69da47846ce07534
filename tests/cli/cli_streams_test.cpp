// SPDX-License-Identifier: GPL-3.0-or-later
// Streams: "-" reads standard input, "-o -" writes standard output; a WAV
// into a pipe has its sizes left open, a FLAC into a pipe is a whole valid
// stream, --raw is plain samples.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "cli_support.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

// Drives korvel-cli through shell pipes and redirections and checks that the way the data travels
// does not change the sound. Before each test the fixture writes a small YM5 tune and renders it
// to an ordinary WAV at 22050 Hz; the tests then render the same tune from standard input, into
// pipes or as raw samples, and compare with that reference. Raw bytes are read where headers and
// exact sizes matter, and read_sound decodes the rest.
std::string read_bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The cast to uint8_t comes before the widening because char may be signed, and a byte such as
// 0xff would otherwise spread ones over the higher bits. Bytes 24 08 00 00 give 0x0824, 2084. The
// caller makes sure that four bytes exist at the offset.
uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// GoogleTest builds a new object for each test, so the folder is made anew before SetUp runs, and
// TearDown removes it even after a failed assertion.
class CliStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeaderOptions o;
        o.song = "Piped";
        o.author = "Korvel";
        const Bytes b = make_ym56(korvel_test_matrix(50), o);
        std::ofstream(dir / "tune.ym", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        tune = (dir / "tune.ym").string();
        // The same render into a file, to compare with.
        ASSERT_EQ(run_cli("render " + tune + " -o " + file("ref.wav") + " --rate 22050").exit_code, 0);
        reference = read_sound(file("ref.wav"));
        // One second of sound. Stopping here on any other length keeps an empty reference from
        // matching an empty result later.
        ASSERT_EQ(reference.samples.size(), 22050u);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::string cli() const { return std::string(KORVEL_CLI); }

    std::filesystem::path dir = temp_dir("streams");
    std::string tune;
    Sound reference;
};

TEST_F(CliStreams, DashReadsStandardInputForEveryReader)
{
    CliResult r = run_shell("cat " + tune + " | " + cli() + " info - 2>&1");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // rfind with position 0 matches only at the start, so the report must open with "-" as the
    // file's name.
    EXPECT_EQ(r.output.rfind("-\n  format       YM5!, not packed\n", 0), 0u) << r.output;
    r = run_shell(cli() + " render - -o " + file("in.wav") + " --rate 22050 < " + tune + " 2>&1");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_sound(file("in.wav")).samples, reference.samples);
    r = run_shell("cat " + tune + " | " + cli() + " convert - -o " + file("in.ymk") + " 2>&1");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_bytes(file("in.ymk")).substr(0, 4), "ABE!");
    // Nothing on standard input is a file too short, said as such.
    r = run_shell(cli() + " info - < /dev/null 2>&1");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("too short"), std::string::npos) << r.output;
}

TEST_F(CliStreams, WavIntoAPipeHasItsSizesOpenAndSoxReadsIt)
{
    // Standard error is left out of the pipe, since a message mixed into the samples would spoil
    // the file. The pipeline's exit code is that of cat, so the byte checks below are what judge
    // the render.
    const CliResult r = run_shell(cli() + " render " + tune + " -o - --rate 22050 | cat > " + file("piped.wav"));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string b = read_bytes(file("piped.wav"));
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // A pipe cannot be rewound to fill in the sizes once the length is known, so the header
    // carries the largest value instead.
    EXPECT_EQ(le32(b, 4), 0xFFFFFFFFu) << "the RIFF size is open";
    const size_t data = b.find("data");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(le32(b, data + 4), 0xFFFFFFFFu) << "the data size is open";
    EXPECT_NE(b.find("INAM"), std::string::npos) << "the tags go ahead of the samples";
    // The samples start 8 bytes after the tag, past "data" and its size, and must run to the end
    // of the file with nothing behind them.
    EXPECT_EQ(b.size() - (data + 8), reference.samples.size() * 2);
    EXPECT_EQ(0, std::memcmp(b.data() + data + 8, reference.samples.data(), reference.samples.size() * 2));
    // sox takes it as a stream of samples.
    const CliResult sox = run_shell("sox -V1 -t wav " + file("piped.wav") + " -t raw - 2>/dev/null | wc -c");
    EXPECT_EQ(std::stoul(sox.output), reference.samples.size() * 2);
    // Standard output on a file is that file, sizes and all.
    ASSERT_EQ(run_shell(cli() + " render " + tune + " -o - --rate 22050 > " + file("out.wav")).exit_code, 0);
    EXPECT_EQ(read_sound(file("out.wav")).samples, reference.samples);
}

TEST_F(CliStreams, FlacIntoAPipeIsAValidStream)
{
    const std::string fifo = file("named-pipe.flac");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader goes into the background first, because opening a fifo for writing waits until
    // someone reads it. The shell does not wait for that cat, so the sleep gives it time to write
    // the last bytes.
    const CliResult r = run_shell("(cat " + fifo + " > " + file("from-fifo.flac") + " &) ; " + cli() + " render " +
                                  tune + " -o " + fifo + " --rate 22050 2>&1; sleep 0.2");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_sound(file("from-fifo.flac")).samples, reference.samples);
    const CliResult flac = run_shell("flac -t -s " + file("from-fifo.flac") + " 2>&1");
    EXPECT_EQ(flac.exit_code, 0) << flac.output;
}

TEST_F(CliStreams, RawIsPlainSigned16BitSamples)
{
    for (const std::string& to : {std::string(" -o ") + file("a.raw"), std::string(" -o - > ") + file("b.raw"),
                                  std::string(" -o - | cat > ") + file("c.raw")}) {
        SCOPED_TRACE(to);
        ASSERT_EQ(run_shell(cli() + " render " + tune + " --raw --rate 22050" + to).exit_code, 0);
    }
    for (const char* name : {"a.raw", "b.raw", "c.raw"}) {
        const std::string b = read_bytes(file(name));
        ASSERT_EQ(b.size(), reference.samples.size() * 2) << name;
        EXPECT_EQ(0, std::memcmp(b.data(), reference.samples.data(), b.size())) << name;
    }
    const CliResult chip = run_shell(cli() + " chip --reg 8=15 --rate 11025 --seconds 1 --raw -o - | wc -c");
    // 11025 / 50 is 220.5, and a frame holds whole samples, so one second gives 11000 samples
    // (22000 bytes), not 11025.
    EXPECT_EQ(std::stoul(chip.output), 50u * 220 * 2) << "50 frames of 220 samples";
}

}  // namespace
}  // namespace korvel::test
