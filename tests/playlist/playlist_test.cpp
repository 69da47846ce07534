// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist: inserting, deleting, clearing, repeats, the rows shown, the
// playlist file and the commands with their questions.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "base/refusal.h"
#include "engine/engine.h"
#include "playlist/playlist.h"
#include "playlist/playlist_commands.h"
#include "player/player.h"
#include "tests/formats/sndh/sndh_support.h"
#include "tests/player/player_fixture.h"
#include "tests/support/ym_builders.h"

namespace korvel {
namespace {

// Only the first playlist_count slots are read, so whatever a slot past the count still holds
// cannot enter a comparison.
std::vector<std::string> names_of(const PlaylistState& pl)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < pl.playlist_count; ++i)
        out.emplace_back(pl.playlist[i].path());
    return out;
}

// numbered(5, 2) gives "/m/5.ym" and "/m/6.ym". Calls with overlapping ranges yield equal names,
// and the list takes such duplicates: the limit tests below insert "/m/0.ym" more than once.
std::vector<std::string> numbered(int from, int count)
{
    std::vector<std::string> out;
    for (int i = from; i < from + count; ++i)
        out.push_back("/m/" + std::to_string(i) + ".ym");
    return out;
}

class Playlist : public ::testing::Test {
protected:
    // The reference pl is bound from *owned, so owned has to stay declared first: members are
    // initialised in declaration order.
    std::unique_ptr<PlaylistState> owned = std::make_unique<PlaylistState>();
    PlaylistState& pl = *owned;
};

TEST_F(Playlist, FilesGoBeforeTheCurrentEntryInTheOrderChosen)
{
    // On an empty list the insertion point is index 0, and the index stays there, so the first
    // file chosen becomes the current entry.
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(names_of(pl), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(pl.playlist_index, 0);

    clear_playlist(pl);
    ASSERT_TRUE(insert_entries(pl, numbered(0, 10)));
    // A repeat count on an entry behind the insertion point shows that whole entries move, not
    // just their names.
    pl.playlist[7].repeats = 4;
    pl.playlist_index = 5;
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"x", "y"}));
    // Two files inserted at index 5 of ten split the list: 0 to 4, then x and y, then the old 5 to
    // 9. The index keeps its value 5, so it now points at x, while the old entry 7 with its four
    // repeats ends up at 7 + 2 = 9.
    std::vector<std::string> want = numbered(0, 5);
    want.insert(want.end(), {"x", "y"});
    for (const std::string& s : numbered(5, 5))
        want.push_back(s);
    EXPECT_EQ(names_of(pl), want);
    EXPECT_EQ(pl.playlist_index, 5);
    EXPECT_EQ(pl.playlist[9].repeats, 4);   // moved with its entry
    // The new entry at the insertion point starts with no repeats and does not inherit those of a
    // shifted entry.
    EXPECT_EQ(pl.playlist[5].repeats, 0);
}

TEST_F(Playlist, AddLimitsAt1022And1023Entries)
{
    ASSERT_TRUE(insert_entries(pl, numbered(0, 1022)));
    // An insertion is taken whole or not at all: 1022 + 3 = 1025 exceeds 1024, so not even the two
    // files that would fit are added. The count check below proves nothing was left half done.
    EXPECT_FALSE(insert_entries(pl, numbered(0, 3)));
    EXPECT_EQ(pl.playlist_count, 1022);
    EXPECT_TRUE(insert_entries(pl, numbered(0, 2)));
    EXPECT_EQ(pl.playlist_count, 1024);
    clear_playlist(pl);
    // The second limit looks at the list before the insertion. With 1023 entries it already counts
    // as full, although 1023 + 1 = 1024 would fit. The last slot is therefore reached only by an
    // insertion that starts from 1022 entries or fewer.
    ASSERT_TRUE(insert_entries(pl, numbered(0, 1023)));
    EXPECT_FALSE(playlist_has_room(pl, 1));
    EXPECT_FALSE(insert_entries(pl, numbered(0, 1)));
}

TEST_F(Playlist, LongNamesAreCutTo255Bytes)
{
    // insert_entries itself shortens a long name and still reports success. PlaylistCommands
    // refuses such a path before it gets here, as the test of dropped files shows.
    const std::string long_name(300, 'n');
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{long_name}));
    EXPECT_EQ(pl.playlist[0].path(), long_name.substr(0, 255));
}

TEST_F(Playlist, DeleteAndClearKeepTheCurrentEntryInTheList)
{
    ASSERT_TRUE(insert_entries(pl, numbered(0, 4)));
    // Deleting index 1 of four pulls the later entries down by one. The index is unchanged and so
    // names the entry that followed, "/m/2.ym".
    pl.playlist_index = 1;
    delete_current_entry(pl);
    EXPECT_EQ(names_of(pl), (std::vector<std::string>{"/m/0.ym", "/m/2.ym", "/m/3.ym"}));
    EXPECT_EQ(pl.playlist_index, 1);
    pl.playlist_index = 2;
    delete_current_entry(pl);   // the last: the new last becomes current
    EXPECT_EQ(pl.playlist_index, 1);
    // Two entries are left here, so these two calls empty the list and the third meets a count of
    // zero. The index must end at 0 and not go negative.
    delete_current_entry(pl);
    delete_current_entry(pl);
    delete_current_entry(pl);   // on an empty list: nothing
    EXPECT_EQ(pl.playlist_count, 0);
    EXPECT_EQ(pl.playlist_index, 0);
    ASSERT_TRUE(insert_entries(pl, numbered(0, 4)));
    // Clearing from index 3 checks that the index is reset along with the count; a leftover 3
    // would point outside the empty list.
    pl.playlist_index = 3;
    clear_playlist(pl);
    EXPECT_EQ(pl.playlist_count, 0);
    EXPECT_EQ(pl.playlist_index, 0);
    // Slot 3 is past the count by now. Its zero name length shows that clearing wipes the entries
    // themselves and does not merely lower the count.
    EXPECT_EQ(pl.playlist[3].name_length, 0);
}

TEST_F(Playlist, RepeatsStopAt0And99AndShowTwoDigits)
{
    repeats_plus(pl);   // empty list: nothing
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"a"}));
    repeats_minus(pl);
    EXPECT_EQ(pl.playlist[0].repeats, 0);
    // 120 steps are more than the 99 that fit, so the last 21 must change nothing.
    for (int i = 0; i < 120; ++i)
        repeats_plus(pl);
    EXPECT_EQ(pl.playlist[0].repeats, 99);
    // One digit is padded with a zero, and the blanks after the number are part of the caption, so
    // they are compared as well.
    EXPECT_EQ(repeats_caption(7), "Repeats : 07        ");
    EXPECT_EQ(repeats_caption(42), "Repeats : 42        ");
}

TEST_F(Playlist, RowsCentreOnTheCurrentEntryAndHideTheExtension)
{
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/m/twenty-chars12.bin", "ab", "/m/c.ym"}));
    // With the default 13 rows the current entry sits in row 6, and row r shows entry index + r -
    // 6. For index 1, row 5 shows entry 0, row 7 entry 2, and rows 4 and 8 work out to -1 and 3,
    // both outside the three entries. A row without an entry has entry -1.
    pl.playlist_index = 1;
    const std::vector<PlaylistRow> rows = scroll_playlist(pl);
    // This stops the test on a wrong size, because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[4].entry, -1);
    EXPECT_EQ(rows[5].entry, 0);
    EXPECT_EQ(rows[5].text, "/m/twenty-chars12");
    EXPECT_EQ(rows[6].text, "ab");
    EXPECT_TRUE(rows[6].current);
    EXPECT_FALSE(rows[5].current);
    EXPECT_EQ(rows[7].text, "/m/c");
    EXPECT_EQ(rows[8].entry, -1);
    EXPECT_EQ(scroll_playlist(pl, 14).size(), 14u);
}

TEST_F(Playlist, ExtensionsOfAnyLengthAreHidden)
{
    // The rule these cases pin down: the last dot starts the extension only if it comes after the
    // last slash and is not the first character of the file name. So "track.01.ym" loses just
    // ".ym", the dot in the folder "music.d" does not count, ".hidden" stays whole, and a lone dot
    // at the end is dropped.
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/music/arcane.ym", "/music/arcane"},
        {"/music/arcane.YM", "/music/arcane"},
        {"/music/sid.ymk", "/music/sid"},
        {"/music/packed.lzh", "/music/packed"},
        {"/music/long.playlist-entry", "/music/long"},
        {"/music/track.01.ym", "/music/track.01"},
        {"/music/trailing-dot.", "/music/trailing-dot"},
        {"/music/no-extension", "/music/no-extension"},
        {"/music.d/no-extension", "/music.d/no-extension"},
        {"/music/.hidden", "/music/.hidden"},
        {"relative.bin", "relative"},
        {"ab", "ab"},
    };
    for (const auto& c : cases) {
        // Clearing first puts each path at index 0, which is the current entry and so appears in
        // row 6. Without it the entries of earlier cases would pile up in the neighbouring rows.
        clear_playlist(pl);
        ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{c.path}));
        EXPECT_EQ(scroll_playlist(pl)[6].text, c.shown) << c.path;
    }
}

TEST_F(Playlist, ClickSelectsTheEntryTheRowShows)
{
    ASSERT_TRUE(insert_entries(pl, numbered(0, 10)));
    // Clicks use the same mapping as the rows shown: entry = index + row - 6. Here row 8 gives 4 +
    // 8 - 6 = 6.
    pl.playlist_index = 4;
    // The current entry's row is 6.
    EXPECT_TRUE(click_row(pl, 8));   // two below
    EXPECT_EQ(pl.playlist_index, 6);
    // Each click counts from the index the previous one left. From index 6, row 12 means 6 + 12 -
    // 6 = 12, past the last entry 9, so the click is turned down and the selection stays.
    EXPECT_FALSE(click_row(pl, 12));   // entry 12: none
    EXPECT_EQ(pl.playlist_index, 6);
    // Row 0 gives 6 + 0 - 6 = 0, the lowest entry that is still valid.
    EXPECT_TRUE(click_row(pl, 0));
    EXPECT_EQ(pl.playlist_index, 0);
    EXPECT_FALSE(click_row(pl, 5));   // entry -1: none
    EXPECT_EQ(pl.playlist_index, 0);
}

TEST_F(Playlist, FileRoundTripAndRefusals)
{
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/a/one.ym", "/b/two.ymk", "three"}));
    pl.playlist[1].repeats = 17;
    // Writing the field directly gets round the stop at 0 in repeats_minus, so an out-of-range
    // count reaches the encoder.
    pl.playlist[2].repeats = -3;
    const std::vector<uint8_t> image = encode_playlist(pl);
    // Each entry takes a fixed 260 bytes: one length byte, 255 bytes for the name, and the repeat
    // count from byte 256 on. Entry 1 therefore starts at 260 and its count at 516. There is no
    // header, so the file size alone tells the number of entries.
    ASSERT_EQ(image.size(), 3u * 260);
    EXPECT_EQ(image[260], 10);          // name length of entry 1
    EXPECT_EQ(image[260 + 256], 17);    // repeats, little-endian
    const std::vector<PlaylistEntry> back = decode_playlist(image, "list.pls");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].path(), "/b/two.ymk");
    EXPECT_EQ(back[1].repeats, 17);
    EXPECT_EQ(back[2].repeats, 0) << "counts outside 0..99 are clamped";

    // 2600 zero bytes are ten records with name length 0. The decoder keeps them as entries
    // instead of dropping them.
    std::vector<uint8_t> ten(2600, 0);
    EXPECT_EQ(decode_playlist(ten, "ten.pls").size(), 10u);

    struct Case {
        const char* name;
        size_t size;
        const char* problem;
    };
    // Each size breaks one rule only: 2601 is ten records and one byte over, while 1025 * 260
    // divides evenly and so gets past the size rule to the limit on entries.
    const Case cases[] = {
        {"size not a multiple of 260", 2601, "size 2601 bytes is not a multiple of 260"},
        {"more than 1024 entries", 1025 * 260, "holds 1025 entries; a playlist holds at most 1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The decoder reports by throwing Refused, so the line after this call is reached only
            // if the bad image was accepted.
            decode_playlist(std::vector<uint8_t>(c.size, 0), "bad.pls");
            ADD_FAILURE() << "accepted";
        } catch (const Refused& e) {
            const std::string what = e.what();
            // rfind with position 0 can match only at the start, so this tests that the message
            // opens with the file name passed in.
            EXPECT_EQ(what.rfind("bad.pls: ", 0), 0u);
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
        }
    }
}

TEST_F(Playlist, RepeatCountsReadAreClampedAndANameWithANulByteIsRefused)
{
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/a/one.ym"}));
    // The pairs take both ends of the range, the values next to them and the extremes of int32_t,
    // so the clamp has to hold without overflowing.
    for (const auto& [stored, read] : {std::pair<int32_t, int32_t>{-5, 0}, {-1, 0}, {0, 0}, {99, 99}, {100, 99},
                                       {INT32_MAX, 99}, {INT32_MIN, 0}}) {
        pl.playlist[0].repeats = stored;
        EXPECT_EQ(decode_playlist(encode_playlist(pl), "list.pls")[0].repeats, read) << stored;
    }
    std::vector<uint8_t> image = encode_playlist(pl);
    // Byte 0 holds the length, so the name's character 3, the "o" of "one", is at 1 + 3. The
    // length byte still says 9, which puts the NUL inside the name.
    image[1 + 3] = 0;   // "/a/\0ne.ym": opening it would open "/a/"
    try {
        decode_playlist(image, "nul.pls");
        ADD_FAILURE() << "accepted";
    } catch (const Refused& e) {
        // The message counts entries from 1, so the record at index 0 is called entry 1.
        EXPECT_STREQ(e.what(), "nul.pls: entry 1: a NUL byte inside the name");
    }
    // A NUL byte after the name's length is padding, as the writer leaves it.
    image = encode_playlist(pl);
    // The name fills bytes 1 to 9, which makes byte 10 the first one after it.
    EXPECT_EQ(image[1 + 9], 0);
    EXPECT_EQ(decode_playlist(image, "list.pls")[0].path(), "/a/one.ym");
}

// Answers what the commands ask from a script and records it as
// "caption|text".
struct ScriptedPlaylistPrompts {
    std::vector<std::string> messages, questions;
    // One answer serves every question until a test changes it. It starts as yes, so a test that
    // wants a refusal must set it to false first.
    bool answer = true;
    std::vector<std::string> scores;
    // Left unset, a choice hands the command an empty optional instead of a path.
    std::optional<std::string> load_choice, save_choice;
    std::string scores_folder;

    // The callbacks capture this, so the object must stay at its address and outlive whatever
    // holds the returned Prompts.
    Prompts bind()
    {
        Prompts p;
        p.tell = [this](std::string_view text, std::string_view caption) {
            // The views are copied into an owned string because the record is read after the
            // callback has returned.
            messages.push_back(std::string(caption) + "|" + std::string(text));
        };
        p.ask = [this](const Question& q) {
            questions.push_back(std::string(q.caption) + "|" + std::string(q.text));
            return answer;
        };
        p.choose_files = [this](const FileDialog& d) {
            // Keeping the folder lets a test check where the dialog would have opened.
            scores_folder = d.folder;
            return scores;
        };
        p.choose_file = [this](const FileDialog& d) {
            // Load and save share this one callback, and the dialog's mode decides which scripted
            // choice is returned.
            return d.mode == FileDialog::Mode::Save ? save_choice : load_choice;
        };
        return p;
    }
};

class Commands : public ::testing::Test {
protected:
    // The declaration order matters: commands is built from engine and from callbacks that point
    // into view, so both must exist before it and be destroyed after it.
    test::TempDir dir;
    Engine engine{1};
    ScriptedPlaylistPrompts view;
    PlaylistCommands commands{engine, view.bind()};
    // This is the engine's own list, so changes made by the commands show up here directly.
    PlaylistState& pl = engine.playlist;
};

TEST_F(Commands, AddRefusesAFullListWithItsMessage)
{
    ASSERT_TRUE(insert_entries(pl, numbered(0, 1022)));
    engine.settings.ym_files_dir = "/music";
    view.scores = numbered(0, 3);
    EXPECT_FALSE(commands.add_score());
    EXPECT_EQ(view.scores_folder, "/music") << "the dialog starts in the score folder";
    EXPECT_EQ(pl.playlist_count, 1022);
    // The size is asserted before the element is read, since indexing an empty vector would be
    // undefined.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], "Add file to Playlist|Playlist full                 ");
    view.scores = numbered(0, 2);
    EXPECT_TRUE(commands.add_score());
    EXPECT_EQ(pl.playlist_count, 1024);
    // The script still offers two files, but the list now holds 1024 entries, so this call must
    // fail and add a second message.
    commands.add_score();
    EXPECT_EQ(view.messages.size(), 2u);
}

TEST_F(Commands, SaveAndLoadAskFirstAndLoadReplacesTheList)
{
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/x/1.ym", "/x/2.ym"}));
    pl.playlist[0].repeats = 5;
    const std::string path = dir.file("list.pls");
    view.save_choice = path;
    commands.save_playlist();
    // The file did not exist yet, so there was nothing to overwrite and nothing to ask.
    EXPECT_TRUE(view.questions.empty());
    // Two entries of 260 bytes make 520.
    EXPECT_EQ(test::read_bytes(path).size(), 520u);
    EXPECT_EQ(engine.settings.playlist_dir, std::filesystem::path(path).parent_path().string());

    view.answer = false;
    // The third entry makes the list differ from the file. Had the save gone ahead in spite of the
    // No, the size would be 780 instead of 520.
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/x/0.ym"}));
    commands.save_playlist();   // exists: asked, No
    EXPECT_EQ(view.questions.back(), "Save Playlist|Overwrite old file                  ");
    EXPECT_EQ(test::read_bytes(path).size(), 520u);

    view.load_choice = path;
    commands.load_playlist();   // not empty: "Clear Playlist" asked, No
    EXPECT_EQ(view.questions.back(), "Load Playlist|Clear Playlist            ");
    EXPECT_EQ(pl.playlist_count, 3);
    view.answer = true;
    // Index 2 is valid for the three entries now listed but not for the two in the file, so
    // loading has to reset it.
    pl.playlist_index = 2;
    commands.load_playlist();
    EXPECT_EQ(names_of(pl), (std::vector<std::string>{"/x/1.ym", "/x/2.ym"}));
    EXPECT_EQ(pl.playlist[0].repeats, 5);
    EXPECT_EQ(pl.playlist_index, 0);
}

TEST_F(Commands, RefusedPlaylistLeavesTheListAsItWas)
{
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/keep/me.ym"}));
    // The encoded image covers names and repeat counts together, so comparing it later detects a
    // change to either.
    const std::vector<uint8_t> before = encode_playlist(pl);
    // 300 is not a multiple of 260, so the decoder refuses the file. The scripted answer is yes,
    // so agreeing to clear must not empty the list before the file has proved readable.
    view.load_choice = dir.write("bad.pls", test::Bytes(300, 1));
    commands.load_playlist();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].rfind("Load Playlist|" + *view.load_choice + ": size 300 bytes", 0), 0u);
    EXPECT_EQ(encode_playlist(pl), before);
    EXPECT_EQ(pl.playlist_count, 1);

    view.load_choice = dir.file("missing.pls");
    commands.load_playlist();
    EXPECT_EQ(view.messages.back(), "Load Playlist|file was not found                   ");

    // Something there that is no file: the reader says what it is.
    view.load_choice = dir.file("folder.pls");
    std::filesystem::create_directory(*view.load_choice);
    commands.load_playlist();
    EXPECT_EQ(view.messages.back(), "Load Playlist|" + *view.load_choice + ": is a folder, not a regular file");
    EXPECT_EQ(pl.playlist_count, 1);
}

TEST_F(Commands, DroppedFilesGoBeforeTheCurrentEntryPlaylistsByTheirEntries)
{
    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/x/a.ym", "/x/b.ym", "/x/c.ym"}));
    pl.playlist_index = 1;
    // The playlist file holds one entry with a repeat count, to show that the count survives the
    // way through a dropped file.
    PlaylistEntry listed;
    listed.set_path("/y/from-pls.ym");
    listed.repeats = 3;
    const std::string pls = dir.write("two.pls", encode_playlist(std::vector<PlaylistEntry>{listed}));
    // The extension is in capitals and must still be recognised. The "#EXTM3U" line adds no entry,
    // and only "/z/m.ym" comes out of this file.
    const std::string m3u = dir.write("list.M3U", test::Bytes{'#', 'E', 'X', 'T', 'M', '3', 'U', '\n',
                                                               '/', 'z', '/', 'm', '.', 'y', 'm', '\n'});
    const std::string bad = dir.write("bad.pls", test::Bytes(300, 1));
    // The five arguments yield four entries: two scores and one from each good playlist. The bad
    // playlist costs one message and does not stop the files after it. All four go in at index 1,
    // in argument order, ahead of "/x/b.ym".
    EXPECT_TRUE(commands.add_files({"/new/one.ym", pls, bad, m3u, "/new/two.ymk"}));
    EXPECT_EQ(names_of(pl), (std::vector<std::string>{"/x/a.ym", "/new/one.ym", "/y/from-pls.ym", "/z/m.ym",
                                                      "/new/two.ymk", "/x/b.ym", "/x/c.ym"}));
    EXPECT_EQ(pl.playlist[2].repeats, 3) << "a dropped playlist keeps its repeats";
    EXPECT_EQ(pl.playlist_index, 1) << "the first dropped file becomes current";
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].rfind("Add file to Playlist|" + bad + ": ", 0), 0u) << view.messages[0];
    EXPECT_TRUE(view.questions.empty()) << "adding asks nothing";

    // A path longer than an entry holds is refused, not cut to another name.
    const std::string long_path = "/" + std::string(299, 'l');
    view.messages.clear();
    // One usable file is enough for success; the path of 300 bytes is reported and passed over.
    EXPECT_TRUE(commands.add_files({long_path, "/new/three.ym"}));
    EXPECT_EQ(names_of(pl)[1], "/new/three.ym");
    EXPECT_EQ(pl.playlist_count, 8);
    ASSERT_EQ(view.messages.size(), 1u);
    // The message shows the first 40 characters of the path, the slash and 39 letters, followed by
    // dots, but gives the full length.
    EXPECT_EQ(view.messages[0], "Add file to Playlist|/" + std::string(39, 'l') +
                                    "...: the path is 300 bytes long; a playlist entry holds at most 255");
    // With no usable file left, nothing is added and the call reports failure.
    EXPECT_FALSE(commands.add_files({long_path}));
    view.scores = {long_path};
    EXPECT_FALSE(commands.add_score()) << "the same from the dialog";
    EXPECT_EQ(pl.playlist_count, 8);
    // One message each from the mixed drop, the drop of the long path alone and the dialog.
    EXPECT_EQ(view.messages.size(), 3u);
    EXPECT_EQ(view.messages.back(), view.messages[0]);

    // What does not fit as a whole is refused as Add Score refuses it.
    clear_playlist(pl);
    ASSERT_TRUE(insert_entries(pl, numbered(0, 1022)));
    // 1022 + 3 = 1025, one over the limit, so none of the three is added.
    EXPECT_FALSE(commands.add_files({"/n/1.ym", "/n/2.ym", "/n/3.ym"}));
    EXPECT_EQ(pl.playlist_count, 1022);
    EXPECT_EQ(view.messages.back(), "Add file to Playlist|Playlist full                 ");
    EXPECT_FALSE(commands.add_files({bad})) << "nothing readable: nothing added";
    EXPECT_EQ(pl.playlist_count, 1022);
}

TEST_F(Commands, PlaylistDroppedForLoadingAsksAsLoadPlaylistDoes)
{
    PlaylistEntry e;
    e.set_path("/y/one.ym");
    // This overload of encode_playlist takes entries directly, so a file can be made without
    // touching the engine's list.
    const std::string pls = dir.write("one.pls", encode_playlist(std::vector<PlaylistEntry>{e}));
    EXPECT_TRUE(commands.load_playlist_from(pls)) << "an empty list is replaced without a question";
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(names_of(pl), std::vector<std::string>{"/y/one.ym"});
    // Loading by path also remembers the folder, as saving through the dialog does.
    EXPECT_EQ(engine.settings.playlist_dir, dir.path());

    ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{"/x/kept.ym"}));
    view.answer = false;
    EXPECT_FALSE(commands.load_playlist_from(pls));
    EXPECT_EQ(view.questions.back(), "Load Playlist|Clear Playlist            ");
    EXPECT_EQ(pl.playlist_count, 2);
    // The question is now answered with yes, yet the missing file must leave both entries in
    // place.
    view.answer = true;
    EXPECT_FALSE(commands.load_playlist_from(dir.file("gone.pls")));
    EXPECT_EQ(view.messages.back(), "Load Playlist|file was not found                   ");
    EXPECT_EQ(pl.playlist_count, 2);
}

TEST_F(Commands, ClearAsksAndModesAreSet)
{
    ASSERT_TRUE(insert_entries(pl, numbered(0, 3)));
    view.answer = false;
    commands.clear();
    EXPECT_EQ(pl.playlist_count, 3);
    view.answer = true;
    commands.clear();
    EXPECT_EQ(pl.playlist_count, 0);
    // The caption and the text are the same words here, and only the text carries the trailing
    // blanks.
    EXPECT_EQ(view.questions.back(), "Clear Playlist|Clear Playlist            ");
    commands.set_play_mode(PlayMode::Random);
    EXPECT_EQ(pl.play_mode, PlayMode::Random);
    // The mode is read once from the engine's state and once through the commands, so both have to
    // agree.
    EXPECT_EQ(commands.play_mode(), PlayMode::Random);
}

// An entry naming one subtune of an SNDH file ("three.sndh#2") goes
// through a playlist file of either kind and plays that subtune alone.
TEST_F(Commands, AnEntryNamingASubtuneIsKeptByThePlaylistFileAndPlaysThatSubtune)
{
    using namespace std::string_literals;
    // play: channel A's volume counts up from the subtune's number (init's d0).
    const std::string tune = dir.write(
        "three.sndh", test::build_sndh("##03\0TIME\0\x02\0\x03\0\x04"s, {0x11c0, 0x2000, 0x4e75},
                                       {0x5238, 0x2000, 0x11fc, 8, 0x8800, 0x11f8, 0x2000, 0x8802, 0x4e75}));
    test::ScriptedPlayerPrompts player_view;
    Player player(engine, player_view.bind(), AdvanceLoading::Inline);
    // The same steps run for both kinds of file, which differ here only in the extension of the
    // chosen name.
    for (const char* list : {"list.pls", "list.m3u"}) {
        SCOPED_TRACE(list);
        clear_playlist(pl);
        ASSERT_TRUE(insert_entries(pl, std::vector<std::string>{tune + "#2"}));
        view.save_choice = view.load_choice = dir.file(list);
        commands.save_playlist();
        // Emptying the list means the entry checked below can only have come from the file, and
        // that loading has nothing to ask about.
        clear_playlist(pl);
        ASSERT_TRUE(commands.load_playlist());
        ASSERT_EQ(names_of(pl), std::vector<std::string>{tune + "#2"});
        ASSERT_TRUE(player.start_playlist());
        // The number after "#" counts from 1 and subsong from 0, so "#2" becomes 1.
        EXPECT_EQ(engine.player.subsong, 1);
        // The TIME words give the three subtunes 2, 3 and 4 seconds. The second lasts 3 seconds,
        // and at 50 frames a second that is 150 frames.
        EXPECT_EQ(engine.player.frame_count, 150);
        EXPECT_TRUE(engine.player.one_subsong);
        // Two frames as the sound thread renders them: the first step's write
        // sounds in the second.
        std::lock_guard lock(engine.mutex);
        // The buffer has room for the longest frame; its samples are not examined, only the chip's
        // registers.
        std::vector<int16_t> frame(kMaxSamplesPerFrame);
        for (int i = 0; i < 2; ++i) {
            engine.chip.render_frame(frame.data());
            player.after_frame();
        }
        // Register 8 is channel A's volume. Init stores the subtune number 2 and the first play
        // step adds one, so 3 proves that the second subtune was started; the first would give 2.
        EXPECT_EQ(engine.chip.state.registers[8], 2 + 1);
    }
}

}  // namespace
}  // namespace korvel
