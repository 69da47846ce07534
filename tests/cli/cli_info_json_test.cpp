// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli info --json: one object a line for each file, parsed back by a
// JSON reader, the same numbers as the text, and a reason for a refused file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_support.h"
#include "engine/engine.h"
#include "tests/support/ym_builders.h"
#include "tracker/commands/file_commands.h"

namespace korvel::test {
namespace {

using nlohmann::json;

// Runs the command line's info over files and compares its JSON with known numbers and with its
// plain text. Output captured from a shell goes through json_lines, which parses line by line, so
// a line that is no JSON throws and fails the test. The fixture keeps a temporary folder for built
// files. One test builds two tunes and a score with known contents; the other takes real files and
// uses text_field to read the matching values from the text form.
std::vector<json> json_lines(const std::string& out)
{
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// The value after a label of the text output ("  frames       513").
std::string text_field(const std::string& text, const std::string& label)
{
    // The two spaces of indent are part of the search and the first match wins. An absent label
    // gives an empty string, the same as a label with no value.
    const size_t at = text.find("  " + label);
    if (at == std::string::npos) return {};
    size_t from = at + 2 + label.size();
    while (from < text.size() && text[from] == ' ') ++from;
    // Without a newline after the value, find gives npos and substr cuts the oversized count at
    // the end of the text.
    return text.substr(from, text.find('\n', from) - from);
}

class CliInfoJson : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const Bytes& b)
    {
        const std::string p = (dir / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a command is given the path.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }
    // GoogleTest builds a new fixture object per test, so this initializer runs again for the
    // second test after TearDown removed the first folder.
    std::filesystem::path dir = temp_dir("info-json");
};

TEST_F(CliInfoJson, BuiltFilesAndARefusedOneAsOneObjectALine)
{
    HeaderOptions o;
    o.loop = 4;
    o.clock = 1000000;
    o.song = "Tiny \xe9t\xe9";   // ISO 8859-1 in the file, UTF-8 out
    o.author = "Korvel";
    const std::string tune = write("tiny.ym", make_ym56(korvel_test_matrix(10), o));
    Bytes bad = make_ym56(korvel_test_matrix(10));
    // Keeps 60 bytes of a valid tune, so that the header is followed by too little data and info
    // has to refuse it.
    bad.resize(60);
    const std::string broken = write("broken.ym", bad);

    auto engine = std::make_unique<Engine>(uint64_t{1});
    engine->tracker.state.score_length = 16;
    engine->tracker.names.song_name.assign("Tracked");
    const std::string score = (dir / "tune.Sco").string();
    // The result converts to true on an error, hence the negation. Without the score there would
    // be no third input to check.
    ASSERT_TRUE(!tracker::save_score_file(*engine, score));

    // Standard error is dropped, so a message about the refused file cannot land among the JSON
    // lines.
    const CliResult r = run_shell(std::string(KORVEL_CLI) + " info --json " + tune + " " + broken + " " + score +
                                  " 2>/dev/null");
    EXPECT_EQ(r.exit_code, 1) << "one was refused";
    const std::vector<json> lines = json_lines(r.output);
    // Must stop the test here, since the lines are indexed below without a bounds check.
    ASSERT_EQ(lines.size(), 3u) << r.output;

    const json& t = lines[0];
    EXPECT_EQ(t["file"], tune);
    EXPECT_EQ(t["format"], "YM5!");
    EXPECT_TRUE(t["packing"].is_null());
    EXPECT_EQ(t["frames"], 10);
    EXPECT_EQ(t["loop_frame"], 4);
    EXPECT_EQ(t["clock_hz"], 1000000);
    EXPECT_EQ(t["machine"], "Amstrad");
    EXPECT_EQ(t["player_rate_hz"], 50);
    EXPECT_EQ(t["digidrums"]["count"], 0);
    EXPECT_TRUE(t["effects"].is_array());
    EXPECT_EQ(t["song_name"], "Tiny \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(t["author"], "Korvel");
    // 10 frames at 50 Hz last 0.2 s.
    EXPECT_DOUBLE_EQ(t["duration_seconds"].get<double>(), 0.2);
    EXPECT_TRUE(t["refused"].is_null());

    // The refused file keeps its place between the good ones: objects come in the order of the
    // arguments.
    const json& b = lines[1];
    EXPECT_EQ(b["file"], broken);
    ASSERT_TRUE(b["refused"].is_object());
    EXPECT_FALSE(b["refused"]["reason"].get<std::string>().empty());
    EXPECT_NE(b["refused"]["message"].get<std::string>().find(broken), std::string::npos);

    const json& s = lines[2];
    EXPECT_EQ(s["format"], "2149Bet");
    EXPECT_EQ(s["song_name"], "Tracked");
    EXPECT_EQ(s["lines"], 16);
    EXPECT_TRUE(s["refused"].is_null());
    EXPECT_GT(s["duration_seconds"].get<double>(), 0);
}

// Every real file there is: parsed back, and the same numbers as the text.
TEST_F(CliInfoJson, EveryFixtureParsesBackWithTheTextsNumbers)
{
    std::vector<std::string> files;
    for (const char* folder : {KORVEL_FIXTURES_YM, KORVEL_FIXTURES_YM "/../ym-effects"}) {
        // With an error code, a folder that is not there gives an empty iteration instead of an
        // exception.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.is_regular_file() && e.path().extension() != ".md" && e.path().extension() != ".tsv")
                files.push_back(e.path().string());
    }
    if (files.empty()) GTEST_SKIP() << "no real files here";
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        // The single quotes keep a file name with spaces in one argument.
        const CliResult r = run_shell(std::string(KORVEL_CLI) + " info --json '" + f + "' 2>/dev/null");
        const std::vector<json> lines = json_lines(r.output);
        ASSERT_EQ(lines.size(), 1u) << r.output;
        const json& j = lines[0];
        EXPECT_EQ(j["file"], f);
        // A refused file has no numbers to compare, so its exit code and reason are checked and
        // the text form is not run.
        if (!j["refused"].is_null()) {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_TRUE(j["refused"]["reason"].is_string());
            continue;
        }
        EXPECT_EQ(r.exit_code, 0);
        const std::string text = run_shell(std::string(KORVEL_CLI) + " info '" + f + "' 2>/dev/null").output;
        EXPECT_EQ(std::to_string(j["frames"].get<int>()), text_field(text, "frames"));
        EXPECT_EQ(text_field(text, "song name"), j["song_name"].get<std::string>());
        EXPECT_EQ(text_field(text, "author"), j["author"].get<std::string>());
        // A search backwards from position 0 can match just at the start, so the text may go on
        // after the format's name.
        EXPECT_NE(text_field(text, "format").rfind(j["format"].get<std::string>(), 0), std::string::npos);
        if (j["clock_hz"].is_number()) {
            EXPECT_EQ(text_field(text, "clock").rfind(std::to_string(j["clock_hz"].get<uint32_t>()) + " Hz", 0), 0u);
        }
        char seconds[32];
        // Taking off just under half a hundredth makes %.2f cut down instead of round: 2.567
        // becomes 2.562001 and prints as 2.56, while an exact 2.56 becomes 2.555001 and still
        // prints as 2.56.
        std::snprintf(seconds, sizeof seconds, "(%.2f s)", j["duration_seconds"].get<double>() - 0.004999);
        EXPECT_NE(text_field(text, "duration").find(seconds), std::string::npos) << text_field(text, "duration");
    }
}

}  // namespace
}  // namespace korvel::test
