// SPDX-License-Identifier: GPL-3.0-or-later
// Where the score information and playlist windows open: beside the main
// window, then where the user left them, from one run to the next.
#include <QGuiApplication>
#include <QScreen>
#include <fstream>
#include <sstream>

#include "ui/window_places.h"
#include "tests/windows/windows_fixture.h"

namespace korvel::test {
namespace {

// Checks the placing arithmetic on plain rectangles, without opening a window, so the result does
// not depend on the screen the tests run on.
TEST(PlaceBeside, RightOfTheAnchorOrLeftWhereOnlyTheLeftHasRoomAndOnTheScreen)
{
    const QRect full_hd(0, 0, 1920, 1080);
    struct Case {
        const char* name;
        QRect anchor;
        QSize size;
        int below;
        QRect area;
        QPoint place;
    };
    // The expected places follow from a gap of 8 pixels. To the right, x is 100 + 530 + 8 = 638,
    // and `below` adds to the anchor's top, 100 + 222 = 322. From 1300 the right side would end at
    // 1838 + 524 = 2362, past 1920, so x is 1300 - 8 - 524 = 768. With room on neither side x is
    // 800 - 524 = 276, and the lifted window's y is 1080 - 310 = 770.
    const Case cases[] = {
        {"to the right, level with its top", {100, 100, 530, 290}, {524, 214}, 0, full_hd, {638, 100}},
        {"below the first window", {100, 100, 530, 290}, {569, 310}, 222, full_hd, {638, 322}},
        {"at the screen's right edge: to the left", {1300, 100, 530, 290}, {524, 214}, 0, full_hd, {768, 100}},
        {"room on neither side: kept on the screen", {141, 0, 518, 290}, {524, 214}, 0, {0, 0, 800, 800},
         {276, 0}},
        {"below the screen's bottom: lifted", {100, 900, 530, 290}, {569, 310}, 222, full_hd, {638, 770}},
        {"on a second screen", {2000, 50, 530, 290}, {524, 214}, 0, {1920, 0, 1280, 1024}, {2538, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::place_beside(c.anchor, c.size, c.below, c.area), c.place) << c.name;
}

using Places = WindowsTest;

// A file that cannot be opened gives an empty string, so a search in it fails the expectation
// instead of stopping the test.
std::string settings_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Places, TheWindowsOpenBesideTheMainWindowAndComeBackWhereTheyWereLeft)
{
    open();
    main_window->move(0, 0);
    main_window->show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    main_window->show_score_info();
    main_window->show_playlist();
    const QRect anchor = main_window->frameGeometry();
    EXPECT_EQ(score_info_window->pos(), ui::place_beside(anchor, score_info_window->frameGeometry().size(), 0, area));
    EXPECT_EQ(playlist_window->pos(),
              ui::place_beside(anchor, playlist_window->frameGeometry().size(),
                               score_info_window->frameGeometry().height() + 8, area));
    EXPECT_GT(playlist_window->y(), score_info_window->y()) << "the playlist below the score information";

    // Moved by the user, hidden, shown again: where it was left.
    playlist_window->move(40, 500);
    QCoreApplication::processEvents();
    playlist_window->hide();
    main_window->show_playlist();
    EXPECT_EQ(playlist_window->pos(), QPoint(40, 500));
    // Taken now because close() destroys the window, and both the file and the next run are
    // compared with it.
    const QPoint score_info_place = score_info_window->pos();

    // The next run: the settings file keeps both places.
    const std::string ini = dir.path() + "/" + kSettingsFileName;
    close();
    EXPECT_NE(settings_text(ini).find("[Windows]\nScore Information=" + std::to_string(score_info_place.x()) + "," +
                                      std::to_string(score_info_place.y()) + "\nPlaylist=40,500\n"),
              std::string::npos)
        << settings_text(ini);
    open();
    // The main window stands elsewhere in this run and the two windows open in the other order, so
    // places worked out afresh beside it would not pass for the remembered ones.
    main_window->move(200, 300);
    main_window->show();
    main_window->show_playlist();
    main_window->show_score_info();
    EXPECT_EQ(playlist_window->pos(), QPoint(40, 500));
    EXPECT_EQ(score_info_window->pos(), score_info_place);
}

TEST_F(Places, APlaceOnNoScreenIsForgotten)
{
    open();
    // Stored before the window is first shown in this run, so that opening it has to deal with a
    // place far outside the screen.
    engine->remember_window_place(PlacedWindow::ScoreInformation, {true, 20000, -9000});
    main_window->show();
    main_window->show_score_info();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(score_info_window->pos(),
              ui::place_beside(main_window->frameGeometry(), score_info_window->frameGeometry().size(), 0, area));
    EXPECT_TRUE(area.contains(score_info_window->pos()));
}

}  // namespace
}  // namespace korvel::test
