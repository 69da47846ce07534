// SPDX-License-Identifier: GPL-3.0-or-later
// The layout builder: a table of rows becomes named, placed controls, and
// every click, move and key comes back with the row's index.
#include <QScrollBar>
#include <QTest>

#include "tests/ui/ui_fixture.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/layout.h"
#include "ui/list_panel.h"

namespace korvel::test {
namespace {

using K = ControlKind;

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
    Layout() { controls = build_controls(&window, kRows, events.handlers()); }
    // Made before the window.
    struct App {
        App() { ensure_qt_app(); }
    } app;
    QWidget window;
    Events events;
    Controls controls;
};

TEST_F(Layout, EveryRowBecomesANamedPlacedControlOfItsKind)
{
    ASSERT_EQ(controls.size(), int(std::size(kRows)));
    for (int i = 0; i < controls.size(); ++i) {
        const ControlRow& row = kRows[i];
        QWidget* w = controls.at(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(w->geometry(), QRect(row.place.x, row.place.y, row.place.w, row.place.h));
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
    EXPECT_TRUE(events.clicked.empty() && events.changed.empty()) << "building reports nothing";
}

TEST_F(Layout, ClicksMovesAndKeysComeBackWithTheRow)
{
    window.show();
    QTest::mouseClick(controls.named<SpeedButton>("Push"), Qt::LeftButton);
    QTest::mouseClick(controls.named<SpeedButton>("Second"), Qt::LeftButton);
    EXPECT_EQ(events.clicked, (std::vector<int>{6, 8}));
    EXPECT_FALSE(controls.named<SpeedButton>("First")->Down()) << "a latch releases its group";

    controls.named<TrackBar>("Up")->setPosition(9);
    controls.named<QScrollBar>("Scroll")->setValue(4);
    EXPECT_EQ(events.changed, (std::vector<std::pair<int, int>>{{5, 9}, {10, 4}}));

    NameEdit* name = controls.named<NameEdit>("Name");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("ab"));
    ASSERT_EQ(events.typed.size(), 2u) << "at every key release";
    EXPECT_EQ(events.typed.back(), (std::pair<int, QString>{2, QStringLiteral("ab")}));
}

}  // namespace
}  // namespace korvel::test
