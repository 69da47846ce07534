// SPDX-License-Identifier: GPL-3.0-or-later
// A panel group's table reached by its row enum: each row's control under
// its value, and every click, move and key reported as the row.
#include <QTest>
#include <utility>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/panel_group.h"

namespace korvel::test {
namespace {

using K = ControlKind;

// Builds five controls from one table under a bare window and checks the link in both directions:
// a row's value finds its widget, and a user's act on that widget comes back as the same value.
// The three callbacks append to local vectors, so the checks at the end see not just which row
// reported but also how often, and a second or misdirected report would fail them.
enum class Row { Box, Speed, Start, Stop, Name, Count };

struct GroupRow {
    ControlRow control;
    int column = 0;   // a group's own column beside the control
};

// The rows stand in the order of Row's values, so the entry at index 3 answers to Row::Stop; a new
// row needs its value at the same place in the enum. Start and Stop share latch group 1, and Start
// begins down.
const GroupRow kRows[] = {
    {{K::Panel, "Box", "", {10, 10, 200, 100}}},
    {{K::HorizontalSlider, "Speed", "Box", {5, 30, 100, 12}, {1, 6}}, 1},
    {{K::LatchButton, "Start", "Box", {30, 50, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1, false, true}}, 2},
    {{K::LatchButton, "Stop", "Box", {40, 50, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1}}, 3},
    {{K::Field, "Name", "", {10, 120, 150, 21}}, 4},
};

TEST(PanelGroupRows, EachRowIsReachedByItsValueAndReportsItself)
{
    ensure_qt_app();
    QWidget window;
    std::vector<Row> clicked;
    std::vector<std::pair<Row, int>> changed;
    std::vector<std::pair<Row, QString>> typed;
    RowEvents<Row> events;
    events.clicked = [&](Row row) { clicked.push_back(row); };
    events.changed = [&](Row row, int value) { changed.emplace_back(row, value); };
    events.typed = [&](Row row, const QString& text) { typed.emplace_back(row, text); };
    const RowControls<Row> controls = build_rows<Row>(&window, kRows, events);
    static_assert(RowControls<Row>::size() == 5);

    const struct {
        Row row;
        const char* name;
        const char* parent;
    } expected[] = {
        {Row::Box, "Box", ""}, {Row::Speed, "Speed", "Box"}, {Row::Start, "Start", "Box"},
        {Row::Stop, "Stop", "Box"}, {Row::Name, "Name", ""},
    };
    for (const auto& e : expected) {
        const QWidget* w = controls.get<QWidget>(e.row);
        ASSERT_NE(w, nullptr) << e.name;
        EXPECT_EQ(w->objectName().toStdString(), e.name);
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), e.parent) << e.name;
    }

    window.show();
    // Since Start is down at first, pressing Stop also has to release it through their common
    // group, without a click being reported for Start.
    QTest::mouseClick(controls.get<SpeedButton>(Row::Stop), Qt::LeftButton);
    controls.get<TrackBar>(Row::Speed)->setPosition(4);
    QTest::keyClick(controls.get<NameEdit>(Row::Name), Qt::Key_A);
    EXPECT_EQ(clicked, std::vector<Row>{Row::Stop});
    EXPECT_EQ(changed, (std::vector<std::pair<Row, int>>{{Row::Speed, 4}}));
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].first, Row::Name);
    EXPECT_EQ(typed[0].second, QStringLiteral("a"));
    EXPECT_FALSE(controls.get<SpeedButton>(Row::Start)->Down()) << "a latch of the same group let it up";
}

}  // namespace
}  // namespace korvel::test
