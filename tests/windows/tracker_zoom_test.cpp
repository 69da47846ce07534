// SPDX-License-Identifier: GPL-3.0-or-later
// View -> Zoom: the score grid and every panel scale at once, the window's
// size follows, a click lands where the zoomed grid shows the row, and the
// zoom is kept in the settings for the next start. Pictures of each zoom are
// written into the build folder for a person to look at.
#include "tests/windows/tracker_fixture.h"

#include <QAction>
#include <QScrollArea>
#include <fstream>
#include <sstream>

#include "tracker/window/score_rows.h"
#include "ui/zoom.h"

namespace korvel::test {
namespace {

namespace sc = score_colour;
using TrackerZoom = TrackerWindowTest;

// Whether `c` is within `reach` pixels of (x, y).
bool colour_near(const QImage& img, int x, int y, int reach, const QColor& c)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (img.rect().contains(x + dx, y + dy) && QColor(img.pixel(x + dx, y + dy)) == c) return true;
    return false;
}

// The controls of the client area that it shows only in part, by layout
// name. One beyond its edges belongs to another layout; so does one that
// shows a sliver of its edge (the instrument name's panel, a pixel into the
// narrow layouts).
std::vector<std::string> cut_off(QWidget* client)
{
    std::vector<std::string> out;
    for (QWidget* w : client->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(client) || w->objectName().isEmpty()) continue;
        const QRect r(w->mapTo(client, QPoint(0, 0)), w->size());
        const QRect shown = client->rect().intersected(r);
        if (shown.width() > 2 && shown.height() > 2 && shown != r) out.push_back(w->objectName().toStdString());
    }
    return out;
}

TEST_F(TrackerZoom, EveryZoomScalesTheWindowAndShowsEveryControl)
{
    open_tracker();
    QWidget* client = tracker_window->client();
    const struct {
        int percent;
        QSize full;
        QSize compact;
    } zooms[] = {
        {75, {768, 543}, {484, 248}},
        {100, {1024, 724}, {645, 330}},
        {125, {1280, 905}, {806, 413}},
        {150, {1536, 1086}, {968, 495}},
        {175, {1792, 1267}, {1129, 578}},
        {200, {2048, 1448}, {1290, 660}},
    };
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.percent);
        tracker_window->action(QStringLiteral("Zoom%1").arg(z.percent))->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(tracker_window->action(QStringLiteral("Zoom%1").arg(z.percent))->isChecked());
        EXPECT_DOUBLE_EQ(zoom_of(view().grid()), z.percent / 100.0);
        EXPECT_EQ(client->size(), z.full);
        EXPECT_EQ(tracker_window->centralWidget()->size(), z.full) << "the window follows the zoom";
        EXPECT_EQ(cut_off(client), std::vector<std::string>{});
        tick();
        const QImage full = tracker_window->grab().toImage();
        EXPECT_TRUE(full.save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/tracker_zoom_%1.png").arg(z.percent)));

        tracker_window->toggle_compact_layout();
        QCoreApplication::processEvents();
        EXPECT_EQ(client->size(), z.compact);
        EXPECT_EQ(cut_off(client), std::vector<std::string>{}) << "the compact layout shows every control";
        tick();
        const QImage compact = tracker_window->grab().toImage();
        EXPECT_TRUE(compact.save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/tracker_zoom_%1_compact.png").arg(z.percent)));
        tracker_window->toggle_compact_layout();
        tracker_window->set_instrument_panels(true);
    }
}

// At 150 % a click on a row of the grid as drawn moves the cursor to that
// row, and the cursor box is drawn there.
TEST_F(TrackerZoom, AClickLandsOnTheRowDrawnUnderIt)
{
    open_tracker();
    tracker_window->action(QStringLiteral("Zoom150"))->trigger();
    QWidget* grid = view().grid();
    const double zoom = 1.5;
    const auto drawn_y = [&](int row) { return int((ScoreView::kFirstRowY + kGridCellHeight * row) * zoom); };
    // Row 18, channel B's note (column 15), clicked a pixel inside its top
    // and its bottom edge as drawn: both are row 18.
    for (const int y : {drawn_y(18) + 1, drawn_y(19) - 1}) {
        SCOPED_TRACE(y);
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(int((ScoreView::kCellsX + 8 * 15 + 3) * zoom), y));
        const TrackerState s = state();
        EXPECT_EQ(s.cursor_row, 18);
        EXPECT_EQ(s.cursor_column, 15);
        edit([](Tracker& t, Chip&) { t.state.cursor_row = 16; });
        tracker_window->scroll_to(0);
    }
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(int((ScoreView::kCellsX + 8 * 15 + 3) * zoom), drawn_y(18) + 1));
    ASSERT_EQ(state().cursor_row, 18);
    tick();
    const QImage shot = grid->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(554, 674));
    // The cursor box's yellow line around channel B's note: its top edge
    // one pixel above row 18's cell, its left edge beside the note.
    const int box_x = int((8 * 13 + 47) * zoom);
    EXPECT_TRUE(colour_near(shot, box_x + 8, int((14 * 18 + 19) * zoom), 1, sc::kYellow));
    EXPECT_FALSE(colour_near(shot, box_x + 8, int((14 * 17 + 19) * zoom), 1, sc::kYellow));
    EXPECT_FALSE(colour_near(shot, box_x + 8, int((14 * 19 + 19 + 16) * zoom) + 3, 1, sc::kYellow));
}

TEST_F(TrackerZoom, TheZoomIsKeptForTheNextStart)
{
    open_tracker();
    tracker_window->action(QStringLiteral("Zoom175"))->trigger();
    tracker_window.reset();
    close();
    std::ifstream in(dir.path() + "/" + kSettingsFileName);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Zoom=175"), std::string::npos) << text.str();

    open_tracker();
    EXPECT_TRUE(tracker_window->action(QStringLiteral("Zoom175"))->isChecked());
    EXPECT_EQ(tracker_window->client()->size(), QSize(1792, 1267));
}

// A window made smaller than the zoomed layout scrolls to show the rest.
TEST_F(TrackerZoom, AWindowSmallerThanTheLayoutScrolls)
{
    open_tracker();
    tracker_window->action(QStringLiteral("Zoom200"))->trigger();
    tracker_window->resize(900, 700);
    QCoreApplication::processEvents();
    auto* scroller = qobject_cast<QScrollArea*>(tracker_window->centralWidget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    // The client's bottom right corner has come into the window.
    const QPoint corner = tracker_window->client()->mapTo(scroller->viewport(), QPoint(2047, 1447));
    EXPECT_TRUE(scroller->viewport()->rect().contains(corner));
}

}  // namespace
}  // namespace korvel::test
