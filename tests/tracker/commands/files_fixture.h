// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh engine and a private temporary folder per test, with helpers to
// write file fixtures byte by byte and to snapshot the tracker's tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/refusals.h"
#include "tracker/commands/prompts.h"

namespace korvel::test {

using Bytes = std::vector<uint8_t>;

// Takes ints so that callers need no casts; only the low 8 bits are kept, so 0x1FF is stored as
// 0xFF.
inline void append(Bytes& b, std::initializer_list<int> values)
{
    for (int v : values)
        b.push_back(static_cast<uint8_t>(v));
}
// Adds the characters alone, with no length and no closing zero.
inline void append_text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
// Lowest byte first: 0x11223344 becomes 44 33 22 11.
inline void append_u32le(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Highest byte first: 0x11223344 becomes 11 22 33 44.
inline void append_u32be(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Answers and records what the commands ask.
struct ScriptedPrompts {
    bool answer = true;
    std::optional<std::string> chosen;
    std::vector<std::string> asked;      // question texts, in order
    std::vector<std::string> told;       // message texts, in order
    std::vector<tracker::FileDialog> dialogs;

    // The callbacks keep a pointer to this object, so it must outlive the Prompts and stay where
    // it is. They read answer and chosen when called, so a test can change them between two
    // commands.
    tracker::Prompts bind()
    {
        tracker::Prompts p;
        p.ask = [this](const tracker::Question& q) {
            asked.emplace_back(q.text);
            return answer;
        };
        p.choose_file = [this](const tracker::FileDialog& d) {
            dialogs.push_back(d);
            return chosen;
        };
        p.tell = [this](std::string_view text, std::string_view) { told.emplace_back(text); };
        return p;
    }
};

class TrackerFilesTest : public ::testing::Test {
protected:
    // Must come before engine and t, which are bound to it in the order of declaration.
    std::unique_ptr<Engine> engine_ptr = std::make_unique<Engine>(uint64_t{7});
    Engine& engine = *engine_ptr;
    Tracker& t = engine.tracker;
    std::filesystem::path dir;

    void SetUp() override
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path()
              / ("korvel-tracker-files-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::string write(const std::string& name, const Bytes& bytes) const
    {
        std::string p = path(name);
        // Binary mode keeps newline bytes as given. An existing file of that name is replaced, and
        // the stream closes on return, so the caller can open the path at once.
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    Bytes read(const std::string& p) const
    {
        // A file that cannot be opened reads as empty, the same as a file of no bytes.
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Every byte of the tracker's tables.
    Bytes snapshot() const
    {
        // The copy includes the tracker state and any padding, so comparing two snapshots shows
        // whether a command changed anything at all.
        Bytes b(sizeof(Tracker));
        std::memcpy(b.data(), &t, sizeof(Tracker));
        return b;
    }

    ScoreCell& cell(int line, int c) { return t.score_lines[line].cell[c]; }
};

}  // namespace korvel::test
