// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window: its list rows, clicks and double clicks, the scroll
// bar, Add / Delete / Load / Save / Clear with their questions, the repeat
// count and the play modes.
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <fstream>

#include "base/files.h"
#include "tests/windows/windows_fixture.h"

namespace korvel::test {
namespace {

using PlaylistWindow = WindowsTest;

// Names without descenders, so that neighbouring rows never touch.
std::vector<std::string> named_entries(int n)
{
    std::vector<std::string> paths;
    // Numbering starts at 10, so the entry at index i is ENTRY(10 + i): index 0 is ENTRY10 and
    // index 17 is ENTRY27. The tests below use this to tell entries apart.
    for (int i = 0; i < n; ++i) paths.push_back("/MUSIC/ENTRY" + std::to_string(10 + i) + ".BIN");
    return paths;
}

// The text a row shows for `path`: the path without the file's extension.
QString row_text(const std::string& path) { return QString::fromStdString(without_extension(path)); }

// Row 6 holds the current entry, so a row shows entry index - 6 + row. With index 5, row 7 shows
// entry 6 and row 0 would show entry -1, which is left blank. The other row numbers in these tests
// follow from this.
int row_top(int row) { return ui::PlaylistWindow::kRedrawTop + ui::PlaylistWindow::kRowPitch * row; }
// A pointer height in the middle of `row` (0..12) as the redraw draws it.
int click_y(int row) { return row_top(row) + ui::PlaylistWindow::kRowPitch / 2; }

// The cast is unchecked, so it holds only as long as the widget returned by list() really is a
// Panel.
QImage list_canvas(ui::PlaylistWindow& f) { return static_cast<Panel*>(f.list())->Canvas(); }

// With index 2 of 10 entries, rows 0 to 3 fall before the list and stay black, row 4 shows entry 0
// and row 12 shows entry 8. Both the blank rows and the filled ones are therefore covered.
TEST_F(PlaylistWindow, RowsAroundTheCurrentEntryWithoutTheExtension)
{
    open();
    const std::vector<std::string> paths = named_entries(10);
    set_playlist(paths, 2);
    auto* list = static_cast<Panel*>(playlist_window->list());
    const QImage img = list->Canvas();
    for (int row = 0; row < 13; ++row) {
        const int entry = 2 - 6 + row;
        const bool current = row == 6;
        // x = 400 lies to the right of these short names, so the pixel shows the row's ground
        // colour and not part of a letter.
        EXPECT_TRUE(pixel_is(img, 400, row_top(row) + 6, current ? ui::PlaylistWindow::kCurrentRow : kBlack)) << "row " << row;
        // The current row is checked by its colour alone; the names are compared on the other rows
        // that have an entry.
        if (entry >= 0 && entry < 10 && !current) {
            EXPECT_TRUE(shows_text(list, 4, row_top(row), row_text(paths[size_t(entry)]))) << "row " << row;
        }
    }
    // The blanked extension: nothing drawn where ".BIN" stood.
    const QFontMetrics m(list->font());
    // Entry 3 stands on row 7 (2 - 6 + 7). Cutting the 4 characters of ".BIN" and measuring the
    // rest in the list's own font gives the x where the extension would begin, after the left
    // margin of 4.
    const int tail = 4 + m.horizontalAdvance(QString::fromStdString(paths[3].substr(0, paths[3].size() - 4)));
    for (int x = tail; x < tail + 20; ++x)
        for (int y = row_top(7); y < row_top(8); ++y) ASSERT_TRUE(pixel_is(img, x, y, kBlack)) << x << ", " << y;

    // Extensions of any length go, and only they.
    set_playlist({"/MUSIC/ARCANE.YM", "/MUSIC/SID.YMK", "/MUSIC/NOEXT", "/MUSIC/B.LONGEXT"}, 0);
    // With index 0, rows 7, 8 and 9 show entries 1, 2 and 3. A name without a dot must come
    // through whole.
    for (const auto& [row, shown] : {std::pair{7, "/MUSIC/SID"}, {8, "/MUSIC/NOEXT"}, {9, "/MUSIC/B"}})
        EXPECT_TRUE(shows_text(list, 4, row_top(row), QString::fromLatin1(shown))) << shown;

    // An empty list keeps a red current row.
    set_playlist({}, 0);
    // Row 6 is red even with no entry to stand for, while its neighbour stays black, so the marker
    // does not depend on the list's size.
    EXPECT_TRUE(pixel_is(list_canvas(*playlist_window), 200, row_top(6) + 6, ui::PlaylistWindow::kCurrentRow));
    EXPECT_TRUE(pixel_is(list_canvas(*playlist_window), 200, row_top(5) + 6, kBlack));
}

TEST_F(PlaylistWindow, PaintEventDrawsFourteenRowsThreePixelsHigher)
{
    open();
    // Index 10 of 20 leaves an entry for each of the fourteen rows: row 0 shows entry 4 and row 13
    // shows entry 17.
    set_playlist(named_entries(20), 10);
    playlist_window->show();
    auto* list = static_cast<Panel*>(playlist_window->list());
    // Invalidate makes the grab below show the rows as a paint event draws them; without it the
    // picture would still have them at the redraw's height.
    list->Invalidate();
    const QImage img = list->grab().toImage();
    // The sample is only 1 pixel into the row. Rows drawn at the redraw's height would start 3
    // pixels lower, and this pixel would still belong to the black row above.
    EXPECT_TRUE(pixel_is(img, 400, ui::PlaylistWindow::kPaintTop + ui::PlaylistWindow::kRowPitch * 6 + 1, ui::PlaylistWindow::kCurrentRow));
    EXPECT_TRUE(shows_text(list, 4, ui::PlaylistWindow::kPaintTop + ui::PlaylistWindow::kRowPitch * 13, row_text("/MUSIC/ENTRY27.BIN")))
        << "the fourteenth row shows entry index + 7";
}

TEST_F(PlaylistWindow, AddInsertsBeforeTheCurrentEntry)
{
    open();
    const std::vector<std::string> before = named_entries(10);
    set_playlist(before, 5);
    // The answer has to be in place before the click, because the dialog is answered from it while
    // the click is being handled.
    dialogs.files_answer = {QStringLiteral("/NEW/ONE.YMK"), QStringLiteral("/NEW/TWO.BIN")};
    click(playlist_window->button(QStringLiteral("SpeedButton1")));
    ASSERT_EQ(dialogs.count("open_files"), 1);
    EXPECT_EQ(qt_filter(dialogs.calls.back().filter),
              QStringLiteral("YM Files (*.ym *.YM);;Ymk ym Files (*.ymk *.bin);;All Files (*)"));
    const std::vector<std::string> now = entries();
    ASSERT_EQ(now.size(), 12u);
    EXPECT_EQ(now[5], "/NEW/ONE.YMK");
    EXPECT_EQ(now[6], "/NEW/TWO.BIN");
    // Two files went in at index 5, so former entry 5 is now entry 7 and former entry 9 is now
    // entry 11.
    for (int i = 5; i < 10; ++i) EXPECT_EQ(now[size_t(i + 2)], before[size_t(i)]) << "former entry " << i;
    // The index keeps its number, not its entry: 5 now means the first file added.
    EXPECT_EQ(playlist_index(), 5);
    // The scroll bar's value is an entry index, so its maximum is one less than the count: 12
    // entries give 11.
    EXPECT_EQ(playlist_window->scroll_bar()->maximum(), 11);
    EXPECT_TRUE(shows_text(static_cast<Panel*>(playlist_window->list()), 4, row_top(7), row_text("/NEW/TWO.BIN")));

    // Cancel adds nothing.
    dialogs.files_answer.clear();
    click(playlist_window->button(QStringLiteral("SpeedButton1")));
    EXPECT_EQ(entries().size(), 12u);
}

// An addition is taken whole or not at all. With 1022 entries, two more reach 1024 and are
// accepted, while three would make 1025 and none of them goes in. With 1023 entries the refusal
// comes before the dialog opens.
TEST_F(PlaylistWindow, AddRefusesWhenTheListIsFull)
{
    const struct {
        int count;
        int adding;
        bool dialog;   // the dialog opens at all
        bool added;
    } cases[] = {{1023, 1, false, false}, {1022, 2, true, true}, {1022, 3, true, false}};
    open();
    for (const auto& c : cases) {
        // The trace number joins both values: 10223 means 1022 entries with 3 being added.
        SCOPED_TRACE(c.count * 10 + c.adding);
        set_playlist(named_entries(c.count), 0);
        // count() goes over the recorded calls, so the record is emptied to keep the previous case
        // out of this one's numbers.
        dialogs.calls.clear();
        dialogs.files_answer.clear();
        for (int i = 0; i < c.adding; ++i) dialogs.files_answer << QStringLiteral("/NEW/%1.YM").arg(i);
        click(playlist_window->button(QStringLiteral("SpeedButton1")));
        EXPECT_EQ(dialogs.count("open_files"), c.dialog ? 1 : 0);
        EXPECT_EQ(int(entries().size()), c.count + (c.added ? c.adding : 0));
        if (!c.added) {
            // This has to be an ASSERT: calls.back() below needs at least one recorded call.
            ASSERT_EQ(dialogs.count("inform"), 1);
            EXPECT_EQ(dialogs.calls.back().caption, QStringLiteral("Add file to Playlist"));
            // The trailing spaces are part of the message and are compared too.
            EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("Playlist full                 "));
        }
    }
}

// Deleting keeps the index number, so the following entry becomes current. Only when the last
// entry goes does the index step back, here from 9 to 8. An empty list has index 0.
TEST_F(PlaylistWindow, DeleteAndClearKeepTheCurrentEntryInsideTheList)
{
    const struct {
        const char* name;
        int count, index;
        const char* button;
        int want_count, want_index;
    } cases[] = {
        {"delete in the middle", 10, 4, "SpeedButton2", 9, 4},
        {"delete the last", 10, 9, "SpeedButton2", 9, 8},
        {"delete the only one", 1, 0, "SpeedButton2", 0, 0},
        {"delete from an empty list", 0, 0, "SpeedButton2", 0, 0},
        {"clear", 10, 7, "SpeedButton7", 0, 0},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_playlist(named_entries(c.count), c.index);
        // Clear goes ahead only on a Yes. Delete takes its entry without a question, so the answer
        // does not matter to it.
        dialogs.ask_answer = true;
        click(playlist_window->button(QString::fromLatin1(c.button)));
        EXPECT_EQ(int(entries().size()), c.want_count);
        EXPECT_EQ(playlist_index(), c.want_index);
        // The maximum is held at 0 for an empty list, where count - 1 would give -1.
        EXPECT_EQ(playlist_window->scroll_bar()->maximum(), std::max(c.want_count - 1, 0));
        EXPECT_TRUE(pixel_is(list_canvas(*playlist_window), 200, row_top(6) + 6, ui::PlaylistWindow::kCurrentRow));
    }
    // Adding after the last entry went keeps the new file inside the list.
    set_playlist(named_entries(3), 2);
    click(playlist_window->button(QStringLiteral("SpeedButton2")));
    dialogs.files_answer = {QStringLiteral("/NEW/AFTER.YM")};
    click(playlist_window->button(QStringLiteral("SpeedButton1")));
    EXPECT_EQ(entries(), (std::vector<std::string>{"/MUSIC/ENTRY10.BIN", "/NEW/AFTER.YM", "/MUSIC/ENTRY11.BIN"}));
}

TEST_F(PlaylistWindow, ClearAsksFirst)
{
    open();
    set_playlist(named_entries(4), 1);
    dialogs.ask_answer = false;
    click(playlist_window->button(QStringLiteral("SpeedButton7")));
    ASSERT_EQ(dialogs.count("ask"), 1);
    EXPECT_EQ(dialogs.calls.back().caption, QStringLiteral("Clear Playlist"));
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("Clear Playlist            "));
    // A No leaves all four entries in place.
    EXPECT_EQ(entries().size(), 4u);
}

TEST_F(PlaylistWindow, SaveAndLoadWithTheirQuestionsFromWindowAndMenu)
{
    open();
    set_playlist(named_entries(3), 1);
    {
        // The enclosing block ends the lock before the click, whose handler runs on this same
        // thread and must not find the mutex already held.
        std::lock_guard lock(engine->mutex);
        engine->playlist.playlist[1].repeats = 5;
    }
    const std::string pls = dir.path() + "/mine.pls";
    dialogs.save_answer = QString::fromStdString(pls);
    click(playlist_window->button(QStringLiteral("SpeedButton6")));
    // A .pls file is 260 bytes for each entry with nothing before or after them, so three entries
    // make 780 bytes.
    EXPECT_EQ(std::filesystem::file_size(pls), 3u * 260u);
    EXPECT_EQ(qt_filter(dialogs.calls.back().filter),
              QStringLiteral("Playlist (*.pls);;M3U Playlist (*.m3u);;M3U8 Playlist (*.m3u8)"));
    EXPECT_EQ(dialogs.calls.back().default_ext, QStringLiteral("pls"));

    // Saving again over it asks; No keeps the file as it was.
    set_playlist(named_entries(1), 0);
    dialogs.ask_answer = false;
    main_window->save_playlist();
    EXPECT_EQ(dialogs.calls.back().caption, QStringLiteral("Save Playlist"));
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("Overwrite old file                  "));
    EXPECT_EQ(std::filesystem::file_size(pls), 3u * 260u);

    // Loading over a list asks first; then the list shows the file's entries.
    dialogs.calls.clear();
    dialogs.ask_answer = true;
    dialogs.open_answer = QString::fromStdString(pls);
    main_window->load_playlist();
    // The question comes before the file dialog, so calls[0] is the question and calls[1] the
    // dialog.
    ASSERT_EQ(dialogs.count("ask"), 1);
    EXPECT_EQ(dialogs.calls[0].caption, QStringLiteral("Load Playlist"));
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Clear Playlist            "));
    EXPECT_EQ(dialogs.calls[1].folder, QString::fromStdString(dir.path())) << "the folder of the last save";
    EXPECT_EQ(entries(), named_entries(3));
    EXPECT_EQ(playlist_index(), 0);
    // Loading leaves index 0, so row 7 shows entry 1 of the file.
    EXPECT_TRUE(shows_text(static_cast<Panel*>(playlist_window->list()), 4, row_top(7), row_text(named_entries(3)[1])));

    // A missing file, and one cut short, are refused; the list stays.
    const struct {
        const char* name;
        std::string path;
        std::string size;   // bytes written first, empty: no file
        const char* text;
    } refused[] = {
        {"missing", dir.path() + "/none.pls", "", "file was not found                   "},
        {"cut short", dir.path() + "/short.pls", std::string(261, '\0'), nullptr},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the click. Writing a std::string keeps its full length, zero bytes included.
        if (!r.size.empty()) std::ofstream(r.path, std::ios::binary) << r.size;
        dialogs.calls.clear();
        dialogs.open_answer = QString::fromStdString(r.path);
        click(playlist_window->button(QStringLiteral("SpeedButton5")));
        ASSERT_EQ(dialogs.count("inform"), 1);
        EXPECT_EQ(dialogs.calls.back().caption, QStringLiteral("Load Playlist"));
        if (r.text) EXPECT_EQ(dialogs.calls.back().text, QString::fromLatin1(r.text));
        else EXPECT_TRUE(dialogs.calls.back().text.contains(QString::fromStdString(r.path)));
        // The question to clear was answered with Yes here, and the list still survives: it may be
        // replaced only once the file has been read successfully.
        EXPECT_EQ(entries(), named_entries(3));
    }
}

TEST_F(PlaylistWindow, DroppedFilesAreAddedBeforeTheCurrentEntry)
{
    open();
    set_playlist(named_entries(4), 2);
    const std::string m3u = dir.path() + "/drop.m3u";
    // The first line is an M3U header and adds no entry. The second is an absolute path and is
    // kept as it is; the third is relative and gets the folder of the .m3u file in front.
    std::ofstream(m3u) << "#EXTM3U\n/LISTED/ONE.YM\nTWO.YM\n";
    // Dropped anywhere on the window, the list area included.
    EXPECT_TRUE(drag_and_drop(playlist_window->list(), local_files({"/NEW/ARCANE.YM", m3u})));
    const std::vector<std::string> now = entries();
    // The drop keeps its order at the insertion point: the single file is entry 2, and the
    // playlist's two entries follow it as 3 and 4.
    const std::vector<std::string> expected = {named_entries(4)[0], named_entries(4)[1], "/NEW/ARCANE.YM",
                                               "/LISTED/ONE.YM", dir.path() + "/TWO.YM", named_entries(4)[2],
                                               named_entries(4)[3]};
    EXPECT_EQ(now, expected) << "a dropped playlist adds its entries, relative ones from its folder";
    EXPECT_EQ(playlist_index(), 2);
    EXPECT_EQ(playlist_window->scroll_bar()->maximum(), 6);
    // The index is still 2, so row 7 shows entry 3.
    EXPECT_TRUE(shows_text(static_cast<Panel*>(playlist_window->list()), 4, row_top(7), row_text("/LISTED/ONE.YM")));
    EXPECT_EQ(dialogs.count("open_files"), 0) << "no dialog";

    // A drag without local files is refused at the door.
    EXPECT_FALSE(drag_and_drop(playlist_window.get(), {QUrl(QStringLiteral("https://example.invalid/tune.ym"))}));
    EXPECT_EQ(entries().size(), 7u);
}

TEST_F(PlaylistWindow, CommandLabelsActAsTheirButtons)
{
    // Each label must open the same dialog or question as its button. A null dialog means that no
    // call at all may be recorded.
    const struct {
        const char* label;
        const char* dialog;   // the dialog or question it opens
        size_t entries_after;
    } cases[] = {
        {"Panel10", "open_files", 3},   // Add Score.
        {"Panel9", nullptr, 2},         // Delete Score.
        {"Panel8", "ask", 3},           // Load Playlist.: asks to clear first
        {"Panel7", "save", 3},          // Save Playlist.
        {"Panel6", "ask", 0},           // Clear Playlist.
        {"Panel5", nullptr, 3},         // the repeat count's label is no command
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        set_playlist(named_entries(3), 1);
        dialogs.calls.clear();
        dialogs.ask_answer = true;
        // Empty answers stand for Cancel in the file dialogs. That is why Load leaves 3 entries
        // although its question got a Yes: the list is not cleared until a file has been chosen.
        dialogs.save_answer.clear();
        dialogs.open_answer.clear();
        dialogs.files_answer.clear();
        auto* label = playlist_window->caption_panel(QString::fromLatin1(c.label));
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(20, 8));   // on the text, clear of the button
        // The first call is the one compared, since Load asks its question and then opens a dialog
        // as well.
        EXPECT_EQ(dialogs.calls.empty() ? std::string() : dialogs.calls.front().kind, c.dialog ? c.dialog : "");
        EXPECT_EQ(entries().size(), c.entries_after);
    }
}

TEST_F(PlaylistWindow, DoubleClickOnAnUnreadableEntrySaysWhy)
{
    open();
    const std::string good = intro();
    const std::string gone = dir.path() + "/GONE.YM";
    set_playlist({good, gone}, 0);
    // The readable entry has to be loaded and playing first, so that the failed load has something
    // it could wrongly replace or stop.
    ASSERT_TRUE(main_window->player().load_current_entry());
    main_window->player().play();
    // With index 0, row 7 is entry 1, the file that does not exist.
    QTest::mouseDClick(playlist_window->list(), Qt::LeftButton, {}, QPoint(100, click_y(7)));
    ASSERT_EQ(dialogs.count("inform"), 1);
    EXPECT_EQ(dialogs.calls.back().caption, QStringLiteral("Load File"));
    EXPECT_EQ(dialogs.calls.back().text, QString::fromStdString(gone + ": No such file or directory"));
    EXPECT_EQ(player_state().display_name, "intro.ym") << "the score playing goes on";
    // The lock lasts until the end of the test, so it is taken after the last helper call.
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->chip.playing, PlayState::Playing);
}

TEST_F(PlaylistWindow, PlayOnAnUnreadableEntryGoesOnToTheNextReadableOne)
{
    open();
    const std::vector<std::string> scores = this->scores();
    // Play starts at index 0, must step over two missing files and stop at index 2. Two failures
    // in a row also show that the message appears once per click and not once per file.
    set_playlist({dir.path() + "/GONE-1.YM", dir.path() + "/GONE-2.YM", scores[2]}, 0);
    SpeedButton* play = main_window->button(QStringLiteral("SpeedButton15"));
    SpeedButton* stop = main_window->button(QStringLiteral("SpeedButton17"));
    click(play);
    EXPECT_EQ(dialogs.count("inform"), 1) << "reported once";
    EXPECT_EQ(playlist_index(), 2);
    EXPECT_EQ(player_state().display_name, file_name_of(scores[2]));
    EXPECT_TRUE(play->Down());
    // The list catches up with the new index on a tick, so its pixels are read only afterwards.
    tick();
    EXPECT_TRUE(pixel_is(list_canvas(*playlist_window), 400, row_top(6) + 6, ui::PlaylistWindow::kCurrentRow));
    // With index 2, row 5 shows entry 1, the second missing file.
    EXPECT_TRUE(shows_text(static_cast<Panel*>(playlist_window->list()), 4, row_top(5),
                           row_text(dir.path() + "/GONE-2.YM")))
        << "the list follows to the entry playing";

    // Nothing readable: one report, and the transport stays on Stop.
    click(stop);
    // With this file gone, none of the three entries can be read, so the search has to end instead
    // of going on through the list for ever.
    std::filesystem::remove(scores[2]);
    dialogs.calls.clear();
    click(play);
    EXPECT_EQ(dialogs.count("inform"), 1);
    EXPECT_TRUE(stop->Down());
    EXPECT_FALSE(play->Down());
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->chip.playing, PlayState::Stopped);
}

TEST_F(PlaylistWindow, RepeatsCountBetweenZeroAndNinetyNine)
{
    open();
    auto* panel5 = playlist_window->caption_panel(QStringLiteral("Panel5"));
    // With no entry to hold the count, the click must leave the display at 00.
    click(playlist_window->button(QStringLiteral("SpeedButton4")));
    EXPECT_EQ(panel5->text(), QStringLiteral("Repeats : 00        ")) << "an empty list has no count";

    set_playlist(named_entries(3), 1);
    for (int i = 0; i < 7; ++i) click(playlist_window->button(QStringLiteral("SpeedButton4")));
    EXPECT_EQ(panel5->text(), QStringLiteral("Repeats : 07        "));
    EXPECT_TRUE(shows_text(panel5, panel5->text_origin().x(), panel5->text_origin().y(), panel5->text()));
    // 7 + 100 would be 107, so the count has to stop at 99. The 120 clicks down would likewise go
    // from 99 to -21 and have to stop at 0.
    for (int i = 0; i < 100; ++i) click(playlist_window->button(QStringLiteral("SpeedButton4")));
    EXPECT_EQ(panel5->text(), QStringLiteral("Repeats : 99        "));
    for (int i = 0; i < 120; ++i) click(playlist_window->button(QStringLiteral("SpeedButton3")));
    EXPECT_EQ(panel5->text(), QStringLiteral("Repeats : 00        "));
    // One click up from the lower limit must give exactly 1, which shows that the surplus clicks
    // down were not stored.
    click(playlist_window->button(QStringLiteral("SpeedButton4")));
    std::lock_guard lock(engine->mutex);
    // The count belongs to the current entry, index 1; entry 0 stays untouched.
    EXPECT_EQ(engine->playlist.playlist[1].repeats, 1);
    EXPECT_EQ(engine->playlist.playlist[0].repeats, 0);
}

TEST_F(PlaylistWindow, ModeButtonsAndTheirTexts)
{
    // Normal comes last because it is the mode at the start: in this order each click really
    // changes the mode.
    const struct {
        const char* button;
        int32_t mode;
        const char* text;         // Playmode_paint
        const char* after_load;   // the display refresh after a load
    } cases[] = {
        {"SpeedButton13", 1, "Repeat Play ", "Repeat Play"},
        {"SpeedButton14", 2, "Random Play", "Random Play"},
        {"SpeedButton11", 0, "Normal Play  ", "Normal Play"},
    };
    open();
    auto* panel24 = playlist_window->panel(QStringLiteral("Panel24"));
    EXPECT_TRUE(playlist_window->button(QStringLiteral("SpeedButton11"))->Down()) << "Normal at start";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        click(playlist_window->button(QString::fromLatin1(c.button)));
        {
            std::lock_guard lock(engine->mutex);
            EXPECT_EQ(static_cast<int32_t>(engine->playlist.play_mode), c.mode);
        }
        EXPECT_TRUE(shows_text(panel24, 8, 2, QString::fromLatin1(c.text)));
        // Exactly one of the three buttons may be down, so the two others are checked for having
        // come up.
        for (const char* b : {"SpeedButton11", "SpeedButton13", "SpeedButton14"})
            EXPECT_EQ(playlist_window->button(QString::fromLatin1(b))->Down(), std::string(b) == c.button) << b;
        {
            std::lock_guard lock(engine->mutex);
            // Setting this flag makes the next tick refresh the display as after a load, without
            // loading a score. The lock is released before that tick.
            engine->player.refresh_after_load = 1;
        }
        tick();
        EXPECT_TRUE(shows_text(panel24, 8, 2, QString::fromLatin1(c.after_load)));
    }
}

TEST_F(PlaylistWindow, ClicksAndTheScrollBarChooseTheCurrentEntry)
{
    open();
    set_playlist(named_entries(10), 5);
    // Each click starts from the index the one before it left, so the order matters. From 5, row 8
    // gives 7, row 6 keeps 7 and row 0 gives 1. Row 3 would then be entry -2 and is ignored; row 5
    // gives 0 and row 12 gives 6.
    const struct {
        int row;
        int want_index;
    } cases[] = {{8, 7}, {6, 7}, {0, 1}, {3, 1}, {5, 0}, {12, 6}};
    for (const auto& c : cases) {
        QTest::mouseClick(playlist_window->list(), Qt::LeftButton, {}, QPoint(100, click_y(c.row)));
        EXPECT_EQ(playlist_index(), c.want_index) << "row " << c.row;
        EXPECT_EQ(playlist_window->scroll_bar()->value(), c.want_index);
    }
    // Moving the scroll bar sets the index, just as a click on the list moves the scroll bar.
    playlist_window->scroll_bar()->setValue(9);
    EXPECT_EQ(playlist_index(), 9);
    EXPECT_TRUE(pixel_is(list_canvas(*playlist_window), 200, row_top(7) + 6, kBlack)) << "nothing after the last entry";

    // The wheel turned away from the user goes up the list, towards the user
    // down it, and stops at the last entry.
    for (const auto& [notches, want] : {std::pair{3, 6}, std::pair{-2, 8}, std::pair{-5, 9}}) {
        const QPoint at(100, 50);
        // Qt counts wheel angles in eighths of a degree, and 120 is one notch of an ordinary
        // wheel. A positive y means turned away from the user.
        QWheelEvent wheel(at, playlist_window->list()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(playlist_window->list(), &wheel);
        EXPECT_EQ(playlist_index(), want) << notches;
    }
}

// Every pixel row of the list takes a click to the entry drawn there, on the
// rows as the redraw draws them and as a paint event draws them 3 pixels
// higher: found on the pixels of a grab, by the current entry's red row and
// the names above and below it.
TEST_F(PlaylistWindow, ClicksLandOnTheRowDrawnUnderThePointer)
{
    open();
    playlist_window->show();
    const std::vector<std::string> paths = named_entries(20);
    // Index 10 of 20 gives an entry to each drawn row in both drawings, from entry 4 at the top to
    // entry 17 on the fourteenth row, so a click on a row always has a target.
    const int32_t current = 10;
    auto* list = static_cast<Panel*>(playlist_window->list());
    const int pitch = ui::PlaylistWindow::kRowPitch;
    // The first and last pixel rows of the red row.
    auto red_rows = [](const QImage& img) {
        int top = 0;
        while (top < img.height() && !pixel_is(img, 400, top, ui::PlaylistWindow::kCurrentRow)) ++top;
        int bottom = top;
        while (bottom < img.height() && pixel_is(img, 400, bottom, ui::PlaylistWindow::kCurrentRow)) ++bottom;
        // The pair is half open: bottom is the first pixel row after the red, so bottom - top is
        // the height. Without any red, both equal the image height.
        return std::pair{top, bottom};
    };
    for (const bool painted : {false, true}) {
        SCOPED_TRACE(painted ? "after a paint event" : "after the redraw");
        auto draw = [&] {
            // Setting the list again puts the index back to 10 and redraws the rows. The
            // Invalidate below then asks for the paint event's drawing on top of that.
            set_playlist(paths, current);
            if (painted) list->Invalidate();
            return list->grab().toImage();
        };
        draw();
        const auto [top, bottom] = red_rows(draw());
        ASSERT_EQ(bottom - top, pitch) << "the red row";
        EXPECT_EQ(top, (painted ? ui::PlaylistWindow::kPaintTop : ui::PlaylistWindow::kRedrawTop) + 6 * pitch);
        // Six rows above the current one; six below it, or seven (the paint
        // event's fourteenth row).
        const int rows_above = 6, rows_below = painted ? 7 : 6;
        for (int k = -rows_above; k <= rows_below; ++k) {
            if (k != 0) {
                EXPECT_TRUE(shows_text(list, 4, top + k * pitch, row_text(paths[size_t(current + k)]))) << "row " << k;
            }
        }
        for (int y = 0; y < list->height(); ++y) {
            // The click before this one moved the index, so the list is drawn afresh for each y.
            // The check on top makes sure the rows are where they were measured.
            ASSERT_EQ(red_rows(draw()).first, top);
            QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(100, y));
            // This is a division rounded down. Plain division rounds towards zero and would count
            // the row just above the red one as row 0. One pixel above top gives -1, and so does
            // pitch pixels above; one pixel more gives -2.
            const int k = y >= top ? (y - top) / pitch : -((top - y + pitch - 1) / pitch);
            const bool on_a_row = k >= -rows_above && k <= rows_below;
            // Pixel rows above the first drawn row or below the last one belong to no entry, and a
            // click there must leave the index alone.
            ASSERT_EQ(playlist_index(), on_a_row ? current + k : current) << "y " << y;
        }
    }
}

// A double click as a person makes it: a press (which already clicks),
// then the double click event at the same place.
void person_double_click(QWidget* w, QPoint at)
{
    const ulong t = 1000000;
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    press.setTimestamp(t);
    // sendEvent returns only after the widget has handled the event, so the list has already moved
    // to the clicked entry when the double click arrives.
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    release.setTimestamp(t + 50);
    QApplication::sendEvent(w, &release);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    dbl.setTimestamp(t + 120);
    QApplication::sendEvent(w, &dbl);
}

TEST_F(PlaylistWindow, DoubleClickLoadsTheEntryAndKeepsTheRunState)
{
    const std::vector<std::string> scores = this->scores();
    const struct {
        const char* name;
        bool playing;
        bool as_a_person;
    } cases[] = {
        {"stopped", false, false},
        {"playing", true, false},
        {"stopped, press then double click", false, true},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_playlist(scores, 3);
        // Stopping first gives each case the same start, whatever the case before left running.
        main_window->player().stop();
        if (c.playing) main_window->player().play();
        tick();
        // Row 8 with index 3 is entry 5. With a person's double click the press already makes
        // entry 5 current, which moves it to row 6 and puts entry 7 under the pointer. The double
        // click must still load entry 5.
        const QPoint at(100, click_y(8));   // two below the current row
        if (c.as_a_person) person_double_click(playlist_window->list(), at);
        else QTest::mouseDClick(playlist_window->list(), Qt::LeftButton, {}, at);
        EXPECT_EQ(playlist_index(), 5);
        const PlayerState ps = player_state();
        EXPECT_EQ(ps.display_name, file_name_of(scores[5]));
        {
            std::lock_guard lock(engine->mutex);
            EXPECT_EQ(engine->chip.playing, c.playing ? PlayState::Playing : PlayState::Stopped);
        }
        // The names of the loaded score reach this window on a tick.
        tick();
        EXPECT_EQ(playlist_window->name_field(0)->text(), QString::fromLatin1(ps.song_name.c_str()))
            << "its names show here";
        EXPECT_TRUE(pixel_is(list_canvas(*playlist_window), 400, row_top(6) + 6, ui::PlaylistWindow::kCurrentRow));
    }
    main_window->player().stop();
    // A double click below the last entry loads nothing.
    set_playlist({scores[0]}, 0);
    const std::string loaded = player_state().display_name;
    QTest::mouseDClick(playlist_window->list(), Qt::LeftButton, {}, QPoint(100, click_y(11)));
    EXPECT_EQ(player_state().display_name, loaded);
    EXPECT_EQ(dialogs.count("inform"), 0);
}

TEST_F(PlaylistWindow, NamesShowOnlyWithAPlaylist)
{
    const std::string path = intro();
    open();
    ASSERT_TRUE(load(path));
    // Loaded without a playlist, the score leaves a single blank in the field here, while the
    // score info window shows its name.
    EXPECT_EQ(playlist_window->name_field(0)->text(), QStringLiteral(" "));
    EXPECT_EQ(score_info_window->name_field(0)->text(), QStringLiteral("Intro part 4"));
    set_playlist({path}, 0);
    // The same file is loaded again, so the only difference from the first check is that the list
    // now has an entry.
    ASSERT_TRUE(load(path));
    EXPECT_EQ(playlist_window->name_field(0)->text(), QStringLiteral("Intro part 4"));
    EXPECT_TRUE(playlist_window->name_field(0)->isReadOnly());
}

TEST_F(PlaylistWindow, MainMenuShowsTheWindowAtItsPlaces)
{
    open();
    // open() leaves this window hidden; the menu action is what shows it.
    EXPECT_FALSE(playlist_window->isVisible());
    main_window->action(QStringLiteral("PlayList"))->trigger();
    EXPECT_TRUE(playlist_window->isVisible());
    EXPECT_EQ(playlist_window->windowTitle(), QStringLiteral("Playlist"));
    EXPECT_EQ(playlist_window->size(), QSize(569, 286));
    // Each rectangle is x, y, width, height. geometry() is relative to the parent widget, so these
    // are window positions only for direct children of the window.
    const struct {
        const char* name;
        QRect place;
    } places[] = {
        {"VexaPanel2", {114, 32, 425, 172}}, {"VexaPanel1", {3, 3, 420, 167}}, {"Panel24", {8, 187, 100, 17}},
        {"Panel5", {8, 157, 100, 17}},       {"Panel4", {114, 9, 425, 17}},
    };
    for (const auto& p : places)
        EXPECT_EQ(playlist_window->panel(QString::fromLatin1(p.name))->geometry(), p.place) << p.name;
    EXPECT_EQ(playlist_window->scroll_bar()->geometry(), QRect(548, 32, 10, 173));
    EXPECT_EQ(playlist_window->button(QStringLiteral("SpeedButton4"))->geometry(), QRect(86, 3, 12, 12));
    EXPECT_EQ(playlist_window->name_field(2)->geometry(), QRect(114, 259, 425, 21));
}

}  // namespace
}  // namespace korvel::test
