// SPDX-License-Identifier: GPL-3.0-or-later
// The refusal each reader and writer gives for a representative bad file:
// its kind and its whole message, word for word, as the windows and
// korvel-cli show it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/refusal.h"
#include "engine/engine.h"
#include "engine/settings_file.h"
#include "player/score_reader.h"
#include "playlist/playlist_commands.h"
#include "tests/support/quiet_prompts.h"
#include "tests/support/refusals.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ym_builders.h"
#include "tracker/commands/file_commands.h"

namespace korvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A reader or writer run on `path`: its refusal, none when it took the file.
using Attempt = std::function<std::optional<Refusal>(const std::string& path)>;

// Turns the exceptions of read_score and write_or_throw into the optional the other loaders
// return, so that one table can hold both kinds. Only Refused is caught: any other exception
// passes through, because it carries no kind to compare.
std::optional<Refusal> caught(const std::function<void()>& run)
{
    try {
        run();
    } catch (const Refused& e) {
        return e.refusal();
    }
    return std::nullopt;
}

Attempt score_reader()
{
    // The score read is dropped, since only the refusal matters here. The inner lambda may hold
    // `path` by reference because caught runs it before returning.
    return [](const std::string& path) { return caught([&] { read_score(path); }); };
}

// Copies by the string's length and not up to a terminator, so a NUL inside the string reaches the
// file.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Refusals, EachReaderAndWriterNamesTheFileAndTheProblemInItsOwnWords)
{
    TempDir dir;
    auto engine = std::make_unique<Engine>(uint64_t{1});
    QuietPrompts asked;
    PlaylistCommands playlist{*engine, asked.bind()};
    // One byte over the limit: 16 MiB is 16777216, and the message below quotes 16777217. A sparse
    // file has that size without its data being written.
    ASSERT_TRUE(make_sparse(dir.file("big.ym"), kMaxScoreFileBytes + 1));
    ASSERT_TRUE(make_sparse(dir.file("big.Sco"), 999998));
    // A regular file that the last case uses as a folder: opening "plain/YM2149.INI" then fails
    // with ENOTDIR.
    dir.write("plain", {1});
    // The folder "none" is never made, so creating a file in it fails with ENOENT. Each writer's
    // case adds its own extension.
    const std::string no_folder = dir.file("none/out");

    struct Case {
        const char* what;
        std::string file;     // written with `bytes` unless empty or "-" (left as it is)
        Bytes bytes;
        Attempt attempt;
        RefusalKind kind;
        std::string problem;  // the message is "<file>: <problem>"
    };
    // The byte counts in the messages follow from the contents given: "YM6!LeOnArD!" is 4 + 8 = 12
    // bytes, and "ABE!\3" is 4 letters and one control byte, 5 in all. The M3U text passes its
    // length of 16, because a string built from the bare literal would end at the NUL after "foo".
    const Case cases[] = {
        // Score files, through the format table.
        {"a missing score", dir.file("gone.ym"), {}, score_reader(), RefusalKind::NotFound,
         "No such file or directory"},
        {"a score too large", dir.file("big.ym"), {}, score_reader(), RefusalKind::TooLarge,
         "is 16777217 bytes; a score file is at most 16 MiB (a real YM file is at most a few MiB)"},
        {"a YM file too short", dir.file("short.ym"), text("YM5"), score_reader(), RefusalKind::NotAScore,
         "too short to be a YM file (3 bytes)"},
        {"an unknown tag", dir.file("tag.ym"), text("ABCD and more"), score_reader(), RefusalKind::NotAScore,
         "not a YM file: unknown tag \"ABCD\""},
        {"a YM6! header cut short", dir.file("head.ym"), text("YM6!LeOnArD!"), score_reader(),
         RefusalKind::BadHeader, "too short for the YM6! header (12 bytes)"},
        {"an own file cut short", dir.file("own.ymk"), text("ABE!\3"), score_reader(), RefusalKind::BadHeader,
         "too short for the header of a score file (5 bytes)"},
        {"a sample song cut short", dir.file("mix.ym"), text("YMT1LeOnArD!"), score_reader(),
         RefusalKind::BadHeader, "too short for the YMT1 header (12 bytes)"},
        // Playlists.
        {"a .pls of no whole entry", dir.file("short.pls"), Bytes{1},
         [&](const std::string& p) { return playlist.read_playlist_file(p); }, RefusalKind::BadHeader,
         "size 1 bytes is not a multiple of 260: not a playlist, or cut short"},
        {"an M3U with a NUL", dir.file("nul.m3u"), text(std::string("#EXTM3U\nfoo\0bar\n", 16)),
         [&](const std::string& p) { return playlist.read_playlist_file(p); }, RefusalKind::BadHeader,
         "line 2: a NUL byte: not a text playlist"},
        // The tracker's files.
        {"a missing tracker score", dir.file("gone.Sco"), {},
         [&](const std::string& p) { return tracker::load_score_file(*engine, p); }, RefusalKind::NotFound,
         "file was not found"},
        {"a tracker score too large", dir.file("big.Sco"), {},
         [&](const std::string& p) { return tracker::load_score_file(*engine, p); }, RefusalKind::TooLarge,
         "file is too large (999998 bytes, at most 999997)"},
        {"a tracker score of neither format", dir.file("junk.Sco"), text("hello world"),
         [&](const std::string& p) { return tracker::load_score_file(*engine, p); }, RefusalKind::Unfit,
         "not a score file (neither \"2149Bet\" nor \"FIZZ\")"},
        // Writers.
        {"a score written over a folder", dir.path(), {},
         [](const std::string& p) { return caught([&] { write_or_throw(p, Bytes{1}); }); },
         RefusalKind::NotRegular, "is a folder, not a regular file"},
        {"a tracker score into no folder", no_folder + ".Sco", {},
         [&](const std::string& p) { return tracker::save_score_file(*engine, p); }, RefusalKind::CannotCreate,
         std::string("cannot create it: ") + std::strerror(ENOENT)},
        {"a playlist into no folder", no_folder + ".pls", {},
         [&](const std::string& p) { return playlist.write_playlist_file(p); }, RefusalKind::CannotCreate,
         std::string("cannot create it: ") + std::strerror(ENOENT)},
        {"settings beside a file taken for a folder", dir.file("plain/YM2149.INI"), {},
         [](const std::string& p) { return save_settings_file(p, Settings()); }, RefusalKind::CannotOpen,
         std::string("cannot open: ") + std::strerror(ENOTDIR)},
    };
    for (const Case& c : cases) {
        // All cases fail at the same few lines below, so the trace is what tells which one it was.
        SCOPED_TRACE(c.what);
        // Empty bytes mean that the path stays as it is: the missing files stay missing, the
        // sparse files keep their size and the folder remains a folder.
        if (!c.bytes.empty())
            dir.write(file_name_of(c.file), c.bytes);
        const std::optional<Refusal> refused = c.attempt(c.file);
        // Ends the test when a file was taken, because the lines below look into the refusal.
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->kind, c.kind);
        // Compares the whole message, starting with the path exactly as it was passed in, folder
        // included: "<dir>/short.ym: too short to be a YM file (3 bytes)".
        EXPECT_EQ(refused->message(), c.file + ": " + c.problem);
    }
}

}  // namespace
}  // namespace korvel::test
