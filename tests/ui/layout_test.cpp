// SPDX-License-Identifier: GPL-3.0-or-later
// The layout builder: a table of rows becomes named, placed controls, and
// every click, move and key comes back with the row's index.
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "tests/ui/ui_fixture.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/layout.h"
#include "ui/list_panel.h"
#include "ui/zoom.h"

namespace korvel::test {
namespace {

using K = ControlKind;

// A row's index is what the events carry, so the tests below expect fixed numbers: 2 for "Name", 5
// for "Up", 6 for "Push", 8 for "Second" and 10 for "Scroll". A row put in between shifts them. An
// empty parent stands for the window, and a place is relative to the parent.
const ControlRow kRows[] = {
    {K::Panel, "Box", "", {10, 10, 200, 100}},
    {K::Label, "Caption", "Box", {2, 2, 80, 17}, {}, "Label.   "},
    {K::Field, "Name", "", {10, 120, 150, 21}},
    {K::ReadOnlyField, "Shown", "", {10, 150, 150, 21}},
    {K::HorizontalSlider, "Across", "Box", {5, 30, 100, 12}, {3, 127}},
    {K::VerticalSlider, "Up", "Box", {150, 20, 14, 60}, {0, 15}},
    {K::Button, "Push", "Box", {5, 50, 20, 12}, {}, "+", "One more"},
    {K::LatchButton, "First", "Box", {30, 50, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1, false, true}},
    {K::LatchButton, "Second", "Box", {40, 50, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1}},
    {K::LevelBar, "Level", "", {10, 180, 100, 13}, {0, 47}},
    {K::ScrollBar, "Scroll", "", {220, 10, 10, 100}, {0, 9}},
    {K::List, "Rows", "Box", {100, 60, 90, 30}},
};

// Records what the controls report, in order. The handlers hold a pointer to this object, so it
// must not be copied or moved between building the controls and reading the lists.
struct Events {
    std::vector<int> clicked;
    std::vector<std::pair<int, int>> changed;
    std::vector<std::pair<int, QString>> typed;
    ControlEvents handlers()
    {
        ControlEvents e;
        e.clicked = [this](int row) { clicked.push_back(row); };
        e.changed = [this](int row, int value) { changed.emplace_back(row, value); };
        e.typed = [this](int row, const QString& text) { typed.emplace_back(row, text); };
        return e;
    }
};

class Layout : public ::testing::Test {
protected:
    // The body runs after the members are made, so the window and the event lists exist when the
    // controls are built on them.
    Layout() { controls = build_controls(&window, kRows, events.handlers()); }
    // Made before the window.
    struct App {
        // Members are made in the order they are declared, and Qt ends the program when a widget
        // is created without an application. Moving `app` below `window` would do just that.
        App() { ensure_qt_app(); }
    } app;
    QWidget window;
    Events events;
    Controls controls;
};

TEST_F(Layout, EveryRowBecomesANamedPlacedControlOfItsKind)
{
    // A wrong count must stop the test here, because the loop uses the same index for the controls
    // and for kRows.
    ASSERT_EQ(controls.size(), int(std::size(kRows)));
    for (int i = 0; i < controls.size(); ++i) {
        const ControlRow& row = kRows[i];
        QWidget* w = controls.at(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(w->geometry(), QRect(row.place.x, row.place.y, row.place.w, row.place.h));
        // An empty parent name starts with the terminating zero, so the test on its first
        // character picks the window.
        QWidget* parent = *row.parent ? window.findChild<QWidget*>(QString::fromLatin1(row.parent)) : &window;
        EXPECT_EQ(w->parentWidget(), parent);
        EXPECT_EQ(controls.named<QWidget>(row.name), w);
    }
    EXPECT_EQ(controls.named<QWidget>("Nothing"), nullptr);

    EXPECT_EQ(controls.named<CaptionPanel>("Caption")->text(), QStringLiteral("Label.   "));
    EXPECT_FALSE(controls.named<NameEdit>("Name")->isReadOnly());
    EXPECT_TRUE(controls.named<NameEdit>("Shown")->isReadOnly());
    TrackBar* across = controls.named<TrackBar>("Across");
    EXPECT_EQ(across->Min(), 3);
    EXPECT_EQ(across->Max(), 127);
    EXPECT_EQ(controls.named<ProgressBar>("Level")->Max(), 47);
    EXPECT_EQ(controls.named<QScrollBar>("Scroll")->maximum(), 9);
    SpeedButton* push = controls.named<SpeedButton>("Push");
    EXPECT_EQ(push->text(), QStringLiteral("+"));
    EXPECT_EQ(push->toolTip(), QStringLiteral("One more"));
    EXPECT_FALSE(push->isCheckable());
    EXPECT_TRUE(controls.named<SpeedButton>("First")->Down()) << "down at start";
    EXPECT_FALSE(controls.named<SpeedButton>("Second")->Down());
    EXPECT_NE(dynamic_cast<ListPanel*>(controls.named<QWidget>("Rows")), nullptr);
    // Building sets ranges and puts "First" down; neither may reach the handlers as if the user
    // had done it.
    EXPECT_TRUE(events.clicked.empty() && events.changed.empty()) << "building reports nothing";
}

TEST_F(Layout, ClicksMovesAndKeysComeBackWithTheRow)
{
    // The window is shown first, as a field in a hidden window cannot take the keyboard focus
    // needed for the typing below.
    window.show();
    QTest::mouseClick(controls.named<SpeedButton>("Push"), Qt::LeftButton);
    QTest::mouseClick(controls.named<SpeedButton>("Second"), Qt::LeftButton);
    // There are two entries for two clicks: "First" coming up when "Second" goes down is not
    // reported as a click of its own.
    EXPECT_EQ(events.clicked, (std::vector<int>{6, 8}));
    EXPECT_FALSE(controls.named<SpeedButton>("First")->Down()) << "a latch releases its group";

    // Moves made by the program are reported like those of the user, so a handler that sets a
    // control has to expect its own event back.
    controls.named<TrackBar>("Up")->setPosition(9);
    controls.named<QScrollBar>("Scroll")->setValue(4);
    EXPECT_EQ(events.changed, (std::vector<std::pair<int, int>>{{5, 9}, {10, 4}}));

    NameEdit* name = controls.named<NameEdit>("Name");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("ab"));
    // keyClicks sends a press and a release for each letter, which makes two events; each carries
    // the whole text of the field, not just the new letter.
    ASSERT_EQ(events.typed.size(), 2u) << "at every key release";
    EXPECT_EQ(events.typed.back(), (std::pair<int, QString>{2, QStringLiteral("ab")}));
}

// At a zoom every control stands at its place times the zoom (side by side
// stays side by side), draws in layout pixels, and reads the mouse in them;
// the fields and scroll bars grow with it. Back at 100 % all is as built.
TEST_F(Layout, AtAZoomControlsKeepTheirLayoutAndDrawToScale)
{
    window.resize(400, 300);
    window.show();
    Panel* box = controls.named<Panel>("Box");
    TrackBar* across = controls.named<TrackBar>("Across");
    NameEdit* name = controls.named<NameEdit>("Name");
    // Taken before the first zoom, so each expected size comes from the original one and not from
    // a size already rounded.
    const int font_pixels = name->font().pixelSize();
    // The zooms follow each other on the same controls without a rebuild. 1.0 comes last, to show
    // that the rounding at 0.75 and 1.5 leaves no trace.
    for (const double zoom : {0.75, 1.5, 2.0, 1.0}) {
        SCOPED_TRACE(zoom);
        set_zoom(&window, zoom);
        for (int i = 0; i < controls.size(); ++i) {
            const Place p = kRows[i].place;
            // The geometry is in screen pixels, while place_of and layout_size must still give the
            // unzoomed values of the row.
            EXPECT_EQ(controls.at(i)->geometry(), zoomed(QRect(p.x, p.y, p.w, p.h), zoom)) << kRows[i].name;
            EXPECT_EQ(place_of(controls.at(i)), QRect(p.x, p.y, p.w, p.h)) << kRows[i].name;
            EXPECT_EQ(layout_size(controls.at(i)), QSize(p.w, p.h)) << kRows[i].name;
        }
        // "First" and "Second" (8 wide at 30 and 40) leave a gap of 2
        // pixels times the zoom; rows meeting at an edge keep meeting.
        EXPECT_EQ(zoomed(QRect(30, 0, 10, 1), zoom).right() + 1, zoomed(QRect(40, 0, 10, 1), zoom).left());

        // A square of 4 layout pixels drawn on the panel covers 4 x zoom.
        {
            // The inner braces end the painter before the canvas is read back.
            CanvasPainter c(box);
            c.fillRect(8, 8, 4, 4, kBrightGreen);
        }
        const QImage canvas = box->Canvas();
        EXPECT_EQ(canvas.size(), box->size());
        // Layout pixel 9 lies inside the square from 8 to 12, and 13 lies beyond it. At 1.5 the
        // square covers 12 to 18, and the points checked are 13 and 20; the extra 1 keeps clear of
        // a rounded edge.
        const int inside = int(9 * zoom), outside = int(13 * zoom) + 1;
        EXPECT_TRUE(pixel_is(canvas, inside, inside, kBrightGreen));
        EXPECT_FALSE(pixel_is(canvas, outside, outside, kBrightGreen));

        // A click at the slider's far end, in its zoomed pixels, is its top.
        QTest::mouseClick(across, Qt::LeftButton, {}, QPoint(across->width() - 1, across->height() / 2));
        EXPECT_EQ(across->Position(), 127);
        // The near end gives the minimum of 3, not 0. It also takes the slider away from the top,
        // so the click at 127 in the next round is a real move.
        QTest::mouseClick(across, Qt::LeftButton, {}, QPoint(0, across->height() / 2));
        EXPECT_EQ(across->Position(), 3);

        EXPECT_EQ(name->font().pixelSize(), int(std::lround(font_pixels * zoom)));
        // The scroll bar gets its width from its style sheet, so the zoom must be written there
        // too; at 0.75 its 10 pixels become 7.5, rounded to 8.
        EXPECT_TRUE(controls.named<QScrollBar>("Scroll")->styleSheet().contains(
            QStringLiteral("width: %1px").arg(std::lround(10 * zoom))));
    }
}

}  // namespace
}  // namespace korvel::test
