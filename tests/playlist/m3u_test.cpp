// SPDX-License-Identifier: GPL-3.0-or-later
// M3U and M3U8 playlists: the round trip through the playlist commands,
// lists written by other programs, and the files and lists refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/refusal.h"
#include "engine/engine.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_commands.h"
#include "tests/support/refusals.h"
#include "tests/support/ym_builders.h"

namespace korvel {
namespace {

using test::Bytes;

Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// Reads only the first playlist_count entries, the ones in use.
std::vector<std::string> names_of(const PlaylistState& pl)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < pl.playlist_count; ++i)
        out.emplace_back(pl.playlist[i].path());
    return out;
}

std::vector<std::string> names_of(const std::vector<PlaylistEntry>& entries)
{
    std::vector<std::string> out;
    for (const PlaylistEntry& e : entries)
        out.emplace_back(e.path());
    return out;
}

// The window's side of the commands is not needed here: files are named
// directly, and every question is answered Yes.
Prompts yes_to_all()
{
    Prompts p;
    p.ask = [](const Question&) { return true; };
    return p;
}

class M3u : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name from file("") ends in a slash, and parent_path() takes just that slash off.
        root = std::filesystem::path(dir.file("")).parent_path().string();
        // One level down, so that a list here can name files beside it and, with "..", files in a
        // sibling folder.
        std::filesystem::create_directories(root + "/lists");
    }
    test::TempDir dir;
    std::string root;   // the temporary folder, e.g. /tmp/korvel-test-ab12cd
    // Declared before commands and pl, which are built from it: members are initialised in this
    // order.
    Engine engine{1};
    PlaylistCommands commands{engine, yes_to_all()};
    PlaylistState& pl = engine.playlist;
};

TEST_F(M3u, FormatGoesByTheNameInAnyCase)
{
    // Only the last extension counts, so a.m3u.bak and a bare m3u fall back to Pls. That fallback
    // makes playlist_format() unfit to tell whether a name is a playlist at all;
    // is_playlist_name() does that.
    const std::pair<const char*, PlaylistFormat> cases[] = {
        {"a.m3u", PlaylistFormat::M3u},  {"/x/B.M3U", PlaylistFormat::M3u}, {"a.m3u8", PlaylistFormat::M3u8},
        {"a.M3u8", PlaylistFormat::M3u8}, {"a.pls", PlaylistFormat::Pls},   {"a.m3u.bak", PlaylistFormat::Pls},
        {"m3u", PlaylistFormat::Pls},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(playlist_format(name), format) << name;
    EXPECT_TRUE(is_playlist_name("x.PLS"));
    EXPECT_TRUE(is_playlist_name("x.m3u8"));
    EXPECT_FALSE(is_playlist_name("x.ym"));
}

TEST_F(M3u, RoundTripWritesPathsRelativeToTheListAndKeepsMissingEntries)
{
    // Nothing here exists but the folder of the list: missing entries stay.
    const std::vector<std::string> entries = {
        root + "/lists/near.ym",      // beside the list
        root + "/music/far away.ym",  // a sibling folder
        root + "/lists/#intro.ym",    // would read as a comment without "./"
        "/media/usb/other disk.ym",   // another top-level tree: absolute
    };
    for (const char* name : {"mix.m3u", "mix.M3U8"}) {
        SCOPED_TRACE(name);
        clear_playlist(pl);
        ASSERT_TRUE(insert_entries(pl, entries));
        // A repeat count is written as a comment line ahead of its entry; a count of 0 writes no
        // line.
        pl.playlist[1].repeats = 3;
        const std::string list = root + "/lists/" + name;
        ASSERT_EQ(commands.write_playlist_file(list), std::nullopt);

        const std::string written = [&] {
            const Bytes b = test::read_bytes(list);
            return std::string(b.begin(), b.end());
        }();
        EXPECT_EQ(written, "#EXTM3U\n"
                           "near.ym\n"
                           "#KORVEL-REPEATS:3\n"
                           "../music/far away.ym\n"
                           "./#intro.ym\n"
                           "/media/usb/other disk.ym\n");

        // Emptied first, so that what follows can come only from the file.
        clear_playlist(pl);
        ASSERT_EQ(commands.read_playlist_file(list), std::nullopt);
        // Relative lines are joined to the list's folder without folding "..", but a leading "./"
        // is dropped.
        EXPECT_EQ(names_of(pl), (std::vector<std::string>{root + "/lists/near.ym", root + "/lists/../music/far away.ym",
                                                          root + "/lists/#intro.ym", "/media/usb/other disk.ym"}));
        EXPECT_EQ(pl.playlist[0].repeats, 0);
        EXPECT_EQ(pl.playlist[1].repeats, 3);
        EXPECT_EQ(engine.settings.playlist_dir, root + "/lists");
    }
    // A relative line too long for an entry once joined to the folder again
    // is written absolute.
    const std::string top = *std::next(std::filesystem::path(root).begin());
    // With "tmp" as the top folder this is 1 + 3 + 1 + 237 + 3 = 245 bytes, within the limit of
    // 255. As ../../ddd... it would take 246, and the folder /tmp/korvel-test-ab12cd/lists/ before
    // it would make 276. Sharing the top folder matters: a path in another tree would be written
    // absolute anyway.
    const std::string deep = "/" + top + "/" + std::string(240 - top.size(), 'd') + ".ym";
    clear_playlist(pl);
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{deep}));
    ASSERT_EQ(commands.write_playlist_file(root + "/lists/deep.m3u"), std::nullopt);
    EXPECT_EQ(test::read_bytes(root + "/lists/deep.m3u"), text("#EXTM3U\n" + deep + "\n"));
    EXPECT_EQ(names_of(read_playlist_entries(root + "/lists/deep.m3u")), std::vector<std::string>{deep});

    // The program's own format is still chosen by any other name.
    ASSERT_TRUE(insert_entries(pl, entries));
    ASSERT_EQ(commands.write_playlist_file(root + "/lists/mix.pls"), std::nullopt);
    // The list still holds the deep entry, so four more make five, at 260 bytes each.
    EXPECT_EQ(test::read_bytes(root + "/lists/mix.pls").size(), 5u * 260);
}

TEST_F(M3u, ReadsListsOfOtherPrograms)
{
    const std::string list = root + "/lists/foreign.m3u8";
    const std::string long_name = "/" + std::string(254, 'n');   // exactly 255 bytes
    // One list with the habits of many writers: a byte order mark, CRLF and LF mixed, blank and
    // space-only lines, comments and file addresses. Ten of its lines name an entry; the others
    // must leave no trace but the repeat count.
    const std::string content = "\xEF\xBB\xBF#EXTM3U\r\n"
                                "#EXTINF:123,Some Artist - Some Tune\r\n"
                                "sub/a.ym\r\n"
                                "\r\n"
                                "   \n"
                                "# a comment\n"
                                "./b.ym\n"
                                "../c.ym\n"
                                "/abs/d.ym\n"
                                "file:///x/y%20z%C3%A9.ym\n"
                                "file://localhost/x/w.ym\n"
                                "http://example.org/e.ym\n"
                                "Mélodie.ym\n" +
                                long_name + "\n" +
                                "#KORVEL-REPEATS:7\n"
                                "last.ym";   // no line break at the end
    const std::vector<PlaylistEntry> got = decode_m3u(text(content), list, PlaylistFormat::M3u8);
    // A file address loses its scheme and host and has %XX decoded, so %C3%A9 becomes é; an http
    // address is kept as written.
    EXPECT_EQ(names_of(got), (std::vector<std::string>{
                                 root + "/lists/sub/a.ym",
                                 root + "/lists/b.ym",
                                 root + "/lists/../c.ym",
                                 "/abs/d.ym",
                                 "/x/y zé.ym",
                                 "/x/w.ym",
                                 "http://example.org/e.ym",
                                 root + "/lists/Mélodie.ym",
                                 long_name,
                                 root + "/lists/last.ym",
                             }));
    ASSERT_EQ(got.size(), 10u);
    // The count belongs to the next entry and does not reach back to the one before.
    EXPECT_EQ(got[9].repeats, 7);
    EXPECT_EQ(got[8].repeats, 0);

    // An old Mac list ends its lines with a CR alone.
    const std::vector<PlaylistEntry> mac =
        decode_m3u(text("#EXTM3U\r/m/a.ym\r\r#KORVEL-REPEATS:2\rhttp://h/b.ym\r"), list, PlaylistFormat::M3u);
    // The empty line between two CRs yields no entry, and the repeat count still finds its entry.
    EXPECT_EQ(names_of(mac), (std::vector<std::string>{"/m/a.ym", "http://h/b.ym"}));
    ASSERT_EQ(mac.size(), 2u);
    EXPECT_EQ(mac[1].repeats, 2);

    // A plain .m3u takes its bytes as they are, whatever the code page.
    const std::vector<PlaylistEntry> latin1 = decode_m3u(text("/m/M\xE9lodie.ym\n"), list, PlaylistFormat::M3u);
    EXPECT_EQ(names_of(latin1), std::vector<std::string>{"/m/M\xE9lodie.ym"});

    // A relative playlist name anchors at the working folder.
    const std::vector<PlaylistEntry> here = decode_m3u(text("a.ym\n"), "list.m3u", PlaylistFormat::M3u);
    // The list's name has no folder, so the working folder takes its place and the entry is still
    // absolute.
    EXPECT_EQ(names_of(here), std::vector<std::string>{(std::filesystem::current_path() / "a.ym").string()});
}

TEST_F(M3u, M3u8LinesMustBeWellFormedUtf8)
{
    struct Case {
        const char* name;
        std::string line;
        bool accepted;
    };
    // The accepted rows cover each sequence length above one byte. Among the refused, C0 AF and E0
    // 80 AF are long spellings of "/" (0x2F), ED A0 80 would be U+D800, and F4 90 80 80 would be
    // U+110000, one past the last code point.
    const Case cases[] = {
        {"two-byte", "/\xC3\xA9.ym", true},
        {"three-byte", "/\xE2\x82\xAC.ym", true},
        {"four-byte", "/\xF0\x9D\x84\x9E.ym", true},
        {"Latin-1", "/\xE9.ym", false},
        {"overlong slash", "/\xC0\xAF.ym", false},
        {"overlong slash in three bytes", "/\xE0\x80\xAF.ym", false},
        {"surrogate", "/\xED\xA0\x80.ym", false},
        {"above U+10FFFF", "/\xF4\x90\x80\x80.ym", false},
        {"cut at the end", "/a\xE2\x82", false},
        {"lone continuation", "/\x80.ym", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = text("#EXTM3U\n" + c.line + "\n");
        if (c.accepted) {
            EXPECT_EQ(decode_m3u(b, "/l/x.m3u8", PlaylistFormat::M3u8).size(), 1u);
        } else {
            EXPECT_THROW(decode_m3u(b, "/l/x.m3u8", PlaylistFormat::M3u8), Refused);
            // The same bytes pass as plain M3U: the check depends on the format asked for, not on
            // the line.
            EXPECT_EQ(decode_m3u(b, "/l/x.m3u", PlaylistFormat::M3u).size(), 1u);
        }
    }
}

TEST_F(M3u, RefusedFileLeavesTheListAsItWasAndSaysWhy)
{
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/keep/me.ym"}));
    // The encoded list serves as a snapshot: comparing it catches a changed entry, which the count
    // alone could miss.
    const std::vector<uint8_t> before = encode_playlist(pl);
    // One entry more than the 1024 a playlist holds.
    std::string many = "#EXTM3U\n";
    for (int i = 0; i < 1025; ++i)
        many += "/m/" + std::to_string(i) + ".ym\n";
    struct Case {
        const char* name;
        const char* file;
        std::string content;
        std::string problem;
    };
    // A slash and 255 letters make 256 bytes, one too many. The 250-byte relative name fits alone
    // but not with the folder before it. The NUL row passes its length, 13, since a plain literal
    // would end at the NUL. Line numbers count from 1 and include the #EXTM3U line.
    const Case cases[] = {
        {"absolute path of 256 bytes", "long.m3u", "#EXTM3U\n/" + std::string(255, 'x') + "\n",
         "line 2: the path /xxx"},
        {"relative path too long once joined", "joined.m3u", std::string(250, 'y') + "\n",
         "a playlist entry holds at most 255"},
        {"1025 entries", "many.m3u", many, "holds more than 1024 entries; a playlist holds at most 1024"},
        {"NUL byte", "binary.m3u", std::string("/a.ym\n/b\0.ym\n", 13), "line 2: a NUL byte"},
        {"Latin-1 in M3U8", "latin.m3u8", "/ok.ym\n/M\xE9lodie.ym\n", "line 2: not UTF-8 text"},
        {"repeats out of range", "repeats.m3u", "#KORVEL-REPEATS:100\n/a.ym\n",
         "line 1: repeats '100' is not a count from 0 to 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.file, text(c.content));
        const std::string refused = test::message_of(commands.read_playlist_file(path));
        // The message has to open with the path of the file.
        EXPECT_EQ(refused.rfind(path + ": ", 0), 0u) << refused;
        EXPECT_NE(refused.find(c.problem), std::string::npos) << refused;
        EXPECT_EQ(encode_playlist(pl), before);
        EXPECT_EQ(pl.playlist_count, 1);
    }
    const std::optional<Refusal> missing = commands.read_playlist_file(root + "/none.m3u");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->kind, RefusalKind::NotFound);
    EXPECT_EQ(missing->message(), root + "/none.m3u: No such file or directory");
}

TEST_F(M3u, NamesALineCannotCarryAreWrittenAsFileAddresses)
{
    struct Case {
        const char* name;
        const char* file;
        std::string entry;
        std::string line;   // as written
    };
    // Once an entry becomes a file address, other special characters are escaped too, or decoding
    // would change them: the space as %20, "#" as %23 and "%" as %25. In a plain .m3u the byte E9
    // is allowed, so that line stays a path.
    const Case cases[] = {
        {"line break in a name", "break.m3u", "/m/two\nlines #1.ym", "file:///m/two%0Alines%20%231.ym"},
        {"Latin-1 name in M3U8", "latin.m3u8", "/m/M\xE9lodie 100%.ym", "file:///m/M%E9lodie%20100%25.ym"},
        {"Latin-1 name in M3U", "latin.m3u", "/m/M\xE9lodie.ym", "/m/M\xE9lodie.ym"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_playlist(pl);
        // The ordinary entry beside it must stay a plain path: the conversion goes entry by entry.
        ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/m/a.ym", c.entry}));
        const std::string path = dir.file(c.file);
        ASSERT_EQ(commands.write_playlist_file(path), std::nullopt);
        const Bytes written = test::read_bytes(path);
        EXPECT_EQ(std::string(written.begin(), written.end()), "#EXTM3U\n/m/a.ym\n" + c.line + "\n");
        // Reading must return the exact bytes of the entry, line break included.
        EXPECT_EQ(names_of(read_playlist_entries(path)), (std::vector<std::string>{"/m/a.ym", c.entry}));
    }
    // An address of another scheme stays an address: only what a line
    // cannot carry becomes %XX, and it is not joined to the list's folder.
    clear_playlist(pl);
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"http://host/a\rb.ym", "ftp://h/M\xE9lodie.ym"}));
    const std::string addresses = dir.file("addresses.m3u8");
    ASSERT_EQ(commands.write_playlist_file(addresses), std::nullopt);
    const Bytes written = test::read_bytes(addresses);
    EXPECT_EQ(std::string(written.begin(), written.end()), "#EXTM3U\nhttp://host/a%0Db.ym\nftp://h/M%E9lodie.ym\n");
    // Addresses of other schemes are not decoded on reading, so they come back with %0D and %E9,
    // not as the bytes first inserted.
    EXPECT_EQ(names_of(read_playlist_entries(addresses)),
              (std::vector<std::string>{"http://host/a%0Db.ym", "ftp://h/M%E9lodie.ym"}));

    // One that would no longer fit an entry as a line is not saved: the
    // old list stays as it was.
    const std::string long_address = "http://h/" + std::string(240, 'a') + "\r\r\r\r\r\r";
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{long_address}));
    const std::string refused = test::message_of(commands.write_playlist_file(addresses));
    EXPECT_NE(refused.find("bytes long as a line"), std::string::npos) << refused;
    // The refusal must come before the file is replaced: it still holds the two earlier addresses.
    EXPECT_EQ(test::read_bytes(addresses), written);

    // An address that would smuggle a NUL into the name is refused.
    EXPECT_THROW(decode_m3u(text("file:///m/a%00.ym\n"), "/l/x.m3u", PlaylistFormat::M3u), Refused);
}

}  // namespace
}  // namespace korvel
