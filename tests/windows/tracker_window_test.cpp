// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker window: showing and closing it, its layouts and sizes, the
// menu, "Editor functions", the song fields, the score view as drawn, and
// the meters.
#include "tests/windows/tracker_fixture.h"

#include <QAction>
#include <QLineEdit>

#include "tracker/window/editor_functions.h"
#include "tracker/window/song_fields.h"
#include "tracker/window/transport_panel.h"
#include "ui/fields.h"

namespace korvel::test {
namespace {

namespace sc = score_colour;

using TrackerShell = TrackerWindowTest;

// The search goes through the whole tree below the window and gives null when no object bears the
// name. The tests use the result at once, so an object renamed in the window has to be renamed
// here too.
QWidget* child(TrackerWindow* w, const char* name) { return w->findChild<QWidget*>(QString::fromLatin1(name)); }
// The type takes part in the search as well: an object of the right name that is not a SpeedButton
// is not found, and the result is null.
SpeedButton* button(TrackerWindow* w, const char* name)
{
    return w->findChild<SpeedButton*>(QString::fromLatin1(name));
}

TEST_F(TrackerShell, SoundTrackerShowsTheWindowInChargeOfTheChip)
{
    open_tracker();
    EXPECT_TRUE(tracker_window->isVisible());
    EXPECT_FALSE(main_window->isEnabled()) << "the main window rests while the tracker is open";
    EXPECT_FALSE(score_info_window->isVisible());
    EXPECT_FALSE(playlist_window->isVisible());
    const TrackerState s = state();
    EXPECT_TRUE(s.instrument_edit);
    // 1 while the tracker has the chip, 0 once it has quit; the quit test below checks the way
    // back.
    EXPECT_EQ(engine->chip.hook.tracker_mode, 1);
    EXPECT_TRUE(button(tracker_window.get(), "SpeedButton6")->Down());
    EXPECT_EQ(tracker_window->window_size(), WindowSize::Full);
    // The widest of the three sizes these tests expect: 1024 by 724 with the instrument panels,
    // 645 by 569 in the narrow layout without them, and 645 by 330 in the compact one.
    EXPECT_EQ(tracker_window->centralWidget()->size(), QSize(1024, 724));
    EXPECT_TRUE(tracker_window->score_focused());
    EXPECT_EQ(tracker_window->windowTitle().toStdString(), "Untitled - Tracker");
}

// A tick that changes nothing paints nothing in the tracker window; a
// cursor step repaints the score grid.
TEST_F(TrackerShell, AnUnchangedTickPaintsNothing)
{
    open_tracker();
    // One round of the window's work. An update asked for during the tick is only queued by Qt, so
    // the events must run before the paints can be counted.
    auto settle = [&] {
        tick();
        QCoreApplication::processEvents();
    };
    // Two rounds let the paints left over from opening the window pass before anything is
    // recorded.
    settle();
    settle();
    {
        // This recorder lives only as long as the block, so the paints of the idle ticks and those
        // of the cursor step land in separate lists.
        PaintRecorder recorder(tracker_window.get());
        for (int i = 0; i < 5; ++i) settle();
        // The message is built only when the check fails, that is when the list holds something,
        // so front() is not reached on an empty list.
        EXPECT_TRUE(recorder.paints.empty()) << recorder.paints.size() << " paints, the first of "
                                             << recorder.paints.front().widget->objectName().toStdString();
    }
    PaintRecorder recorder(tracker_window.get());
    type(keys::Down);
    settle();
    // Other widgets may repaint on a cursor step too; the check asks only that the score grid is
    // among those that did.
    EXPECT_TRUE(std::any_of(recorder.paints.begin(), recorder.paints.end(),
                            [](const PaintRecorder::Paint& p) { return p.widget->objectName() == "VexaPanel1"; }))
        << "the cursor moved down a line";
}

TEST_F(TrackerShell, QuitTrackerClosesButAltF4DoesNot)
{
    open_tracker();
    shortcut(Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(tracker_window->isVisible()) << "Alt+F4 is an Alt key of the score keyboard";
    // Switched on first so that the check after quitting shows the quit turning it off, and not
    // merely a value that was false all along.
    edit([](Tracker& t, Chip&) { t.state.score_follow = true; });
    shortcut(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(tracker_window->isVisible());
    EXPECT_TRUE(main_window->isEnabled());
    EXPECT_FALSE(state().score_follow);
    EXPECT_EQ(engine->chip.hook.tracker_mode, 0) << "the player gets the chip back";
}

TEST_F(TrackerShell, InstrumentEditAndTheCompactLayout)
{
    open_tracker();
    QWidget* score = child(tracker_window.get(), "VexaPanel1");
    // Taken in the full layout and compared again after each return from the compact one: neither
    // the narrow nor the full layout may shift the score panel.
    const QRect score_place = score->geometry();
    // Entering the compact layout with the panels shown switches them off.
    tracker_window->action(QStringLiteral("Minimize1"))->trigger();
    EXPECT_EQ(tracker_window->window_size(), WindowSize::Compact);
    EXPECT_EQ(tracker_window->centralWidget()->size(), QSize(645, 330));
    EXPECT_EQ(tracker_window->action(QStringLiteral("Minimize1"))->text().toStdString(), "Maximize");
    EXPECT_FALSE(state().instrument_edit);
    EXPECT_FALSE(button(tracker_window.get(), "SpeedButton6")->Down());
    // The cursor line sits in row 10 of the 20 rows here, and the row check after the scroll below
    // relies on that.
    EXPECT_EQ(state().cursor_row, 10);
    EXPECT_EQ(score->geometry(), QRect(8, 3, 369, 313));
    EXPECT_FALSE(child(tracker_window.get(), "VexaPanel6")->isVisible()) << "the spectrum is out of view";
    EXPECT_FALSE(child(tracker_window.get(), "Edit2")->isVisible());
    tracker_window->scroll_to(30);
    tick();
    int rows = 0;
    for (const ScoreRow& r : view().rows()) rows += r.kind == ScoreRow::Kind::Line;
    EXPECT_EQ(rows, 20) << "20 rows in the compact layout";
    EXPECT_EQ(view().rows()[10].line, 30);
    // Leaving it does not switch the panels on again.
    tracker_window->action(QStringLiteral("Minimize1"))->trigger();
    EXPECT_EQ(tracker_window->window_size(), WindowSize::Narrow);
    EXPECT_EQ(tracker_window->centralWidget()->size(), QSize(645, 569));
    EXPECT_FALSE(state().instrument_edit);
    // The way back gives 15, while a freshly opened window has its cursor line in row 16 of the
    // view, as the drawing tests further down expect.
    EXPECT_EQ(state().cursor_row, 15);
    EXPECT_EQ(score->geometry(), score_place);
    EXPECT_TRUE(child(tracker_window.get(), "VexaPanel6")->isVisible());
    // "Instrument Edit" from the compact layout leaves it first, then widens.
    tracker_window->action(QStringLiteral("Minimize1"))->trigger();
    // The panels are off at this point, so the click has to do two things: leave the compact
    // layout and open the panels. The checks that follow cover both, and the menu text that must
    // turn back to Minimize.
    QTest::mouseClick(button(tracker_window.get(), "SpeedButton6"), Qt::LeftButton);
    EXPECT_EQ(tracker_window->window_size(), WindowSize::Full);
    EXPECT_FALSE(state().compact_layout);
    EXPECT_TRUE(state().instrument_edit);
    EXPECT_EQ(score->geometry(), score_place);
    EXPECT_EQ(tracker_window->action(QStringLiteral("Minimize1"))->text().toStdString(), "Minimize");
    // The Pause key switches the panels as the button does.
    type(keys::named(119, Qt::Key_Pause));
    // The panels were on before the key, so it switches them off and the window goes from full to
    // narrow.
    EXPECT_EQ(tracker_window->window_size(), WindowSize::Narrow);
    EXPECT_FALSE(state().instrument_edit);
}

TEST_F(TrackerShell, BlockButtonThreeTimesWithoutMovingTheCursor)
{
    open_tracker();
    tracker_window->scroll_to(5);
    SpeedButton* block = button(tracker_window.get(), "SpeedButton9");
    const struct {
        BlockState state;
        int start, end;
        const char* text;
    } steps[] = {{BlockState::Begun, 5, 0, ":  Begin Set  "},
                 {BlockState::Marked, 5, 5, ":  Mark Set   "},
                 {BlockState::None, 0, 0, ":  OFF          "}};
    for (const auto& step : steps) {
        QTest::mouseClick(block, Qt::LeftButton);
        const TrackerState s = state();
        EXPECT_EQ(s.block_state, step.state);
        EXPECT_EQ(s.block_start, step.start);
        EXPECT_EQ(s.block_end, step.end);
        // Row 4 of the panel is the block's. The padding blanks are part of the text and are
        // compared too.
        EXPECT_EQ(EditorFunctions::value_text(4, tracker_window->snapshot().tracker).toStdString(), step.text);
    }
}

TEST_F(TrackerShell, EditorFunctionButtonsStopAtTheirLimits)
{
    open_tracker();
    // The pointer to a member lets one loop drive four different counters of the state through
    // their pairs of buttons.
    struct Case {
        const char* minus;
        const char* plus;
        int TrackerState::*field;
        int low, high;
        int row;
    };
    const Case cases[] = {
        {"SpeedButton3", "SpeedButton4", &TrackerState::bar_size, 1, 48, 5},
        {"SpeedButton10", "SpeedButton11", &TrackerState::key_jump, 0, 24, 6},
        {"SpeedButton12", "SpeedButton13", &TrackerState::octave, 0, 6, 7},
        {"SpeedButton19", "SpeedButton21", &TrackerState::sound_speed, 1, 6, 8},
    };
    for (const Case& c : cases) {
        // 60 clicks are more than the widest range needs at one step a click (bar size, 1 to 48,
        // takes 47), so the counter meets its limit from wherever it starts. A range wider than 60
        // would need more clicks.
        for (int i = 0; i < 60; ++i) QTest::mouseClick(button(tracker_window.get(), c.minus), Qt::LeftButton);
        EXPECT_EQ(state().*c.field, c.low) << c.minus;
        for (int i = 0; i < 60; ++i) QTest::mouseClick(button(tracker_window.get(), c.plus), Qt::LeftButton);
        EXPECT_EQ(state().*c.field, c.high) << c.plus;
    }
    // The loop has left every counter at its upper limit, the sound speed at 6. The division is a
    // whole-number one: 40106 / 6 gives 6684 and drops the remainder of 2.
    EXPECT_EQ(engine->chip.hook.engine_tick_length, 40106 / 6);
    EXPECT_EQ(score_bar()->pageStep(), 48) << "the bar size is the scroll bar's page step";
    const TrackerView& v = tracker_window->snapshot().tracker;
    EXPECT_EQ(EditorFunctions::value_text(5, v).toStdString(), ":  48");
    EXPECT_EQ(EditorFunctions::value_text(7, v).toStdString(), ":  6");
    EXPECT_EQ(EditorFunctions::value_text(8, v).toStdString(), "x  6");
    // The checks above only ask for the strings; these look for them in the panel as drawn, at the
    // place the row number gives.
    Panel* panel = tracker_window->findChild<Panel*>(QStringLiteral("VexaPanel10"));
    EXPECT_TRUE(shows_text(panel, EditorFunctions::kValueX, EditorFunctions::row_y(5), QStringLiteral(":  48")));
    EXPECT_TRUE(shows_text(panel, EditorFunctions::kLabelX, EditorFunctions::row_y(7), QStringLiteral("Octav Nummer")));
}

TEST_F(TrackerShell, RunShortcutsWorkWhileASongFieldHasTheFocus)
{
    open_tracker();
    QLineEdit* name = tracker_window->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    // The events are run so that the change of focus has arrived before the flag is read. The rest
    // of the test means nothing without it, so a failure there ends the test.
    name->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(state().typing_in_field);
    // Typed letters go into the field, not into the score.
    edit([](Tracker& t, Chip&) { t.state.score_edit = true; });
    for (char c : std::string("Tune")) QTest::keyClick(name, c);
    EXPECT_EQ(name->text().toStdString(), "Tune");
    // Score edit was switched on before typing, so a note key that slipped through to the score
    // could have left a note here. With it off the cell would stay empty in either case.
    EXPECT_EQ(cell(0, 0).note, 0);
    // Read before Enter is pressed: the field passes the name on as it is typed.
    EXPECT_EQ(std::string(tracker::song_names(*engine).song_name.view()), "Tune");
    shortcut(Qt::Key_F1);
    EXPECT_EQ(engine->chip.playing, PlayState::Playing);
    shortcut(Qt::Key_F3);
    EXPECT_EQ(engine->chip.playing, PlayState::Stopped);
    // Enter hands the focus back to the score.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(tracker_window->score_focused());
    EXPECT_FALSE(state().typing_in_field);
}

TEST_F(TrackerShell, MenuHoldsEveryItemWithItsShortcut)
{
    open_tracker();
    // The first column is the name the action is looked up by, the second the text shown. Texts
    // are compared letter for letter, with their spelling and the blank at the end of the decimal
    // item, so a change in the menu needs the same change here. An empty key sequence means the
    // item has no shortcut.
    const struct {
        const char* name;
        const char* text;
        QKeySequence shortcut;
        bool enabled;
    } items[] = {
        {"NewScore1", "New Score", QKeySequence(Qt::Key_F7), true},
        {"NewScoreInstrumentBAnk1", "Clear All", QKeySequence(Qt::ALT | Qt::Key_F7), true},
        {"LoadScore1", "Load Score", QKeySequence(Qt::Key_F12), true},
        {"SaveSCore1", "Save Score", QKeySequence(Qt::ALT | Qt::Key_F12), true},
        {"LoadModul1", "Load Modul", QKeySequence(), false},
        {"SaveModul1", "Save Modul", QKeySequence(), false},
        {"NewInstrumentBank1", "New Instrument Bank", QKeySequence(Qt::Key_F8), true},
        {"LoadInstrument1", "Load Instrument", QKeySequence(Qt::Key_F9), true},
        {"SaveInstrument1", "Save Instrument", QKeySequence(Qt::ALT | Qt::Key_F9), true},
        {"LoadInstrumentsBank1", "Load Instruments Bank", QKeySequence(Qt::Key_F10), true},
        {"SaveInstrumentsBank1", "Save Instruments Bank", QKeySequence(Qt::ALT | Qt::Key_F10), true},
        {"QuitTracker1", "Quit Tracker", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q), true},
        {"CopyInstruments1", "Copy Instruments", QKeySequence(Qt::Key_F5), true},
        {"DeleteInstrument1", "Delete Instrument", QKeySequence(Qt::ALT | Qt::Key_F5), true},
        {"InsertBar1", "Insert Bar", QKeySequence(Qt::Key_F4), true},
        {"CopyMark1", "Insert Mark", QKeySequence(Qt::Key_F6), true},
        {"DeleteMark1", "Delete Mark", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F6), true},
        {"View1", "View Line number as Hex", QKeySequence(), true},
        {"ViewLineNumberas1", "View line number as decimal ", QKeySequence(), true},
        {"Play1", "Play From Start", QKeySequence(Qt::Key_F1), true},
        {"Playformmarkstart1", "Play form mark start", QKeySequence(Qt::ALT | Qt::Key_F1), true},
        {"PlayFrom1", "Play From Cursor", QKeySequence(Qt::Key_F2), true},
        {"Playfromcursormark1", "Play from cursor mark", QKeySequence(Qt::ALT | Qt::Key_F2), true},
        {"StopPlayning1", "Stop Playning", QKeySequence(Qt::Key_F3), true},
        {"Minimize1", "Minimize", QKeySequence(), true},
    };
    for (const auto& item : items) {
        QAction* a = tracker_window->action(QString::fromLatin1(item.name));
        // Ends the test at a missing item, since the pointer is used on the next line.
        ASSERT_NE(a, nullptr) << item.name;
        EXPECT_EQ(a->text().toStdString(), item.text);
        EXPECT_EQ(a->shortcut(), item.shortcut) << item.name;
        EXPECT_EQ(a->isEnabled(), item.enabled) << item.name;
    }
    // The dim levels: two radio groups, each checked at the stored level (2).
    EXPECT_TRUE(tracker_window->action(QStringLiteral("Light6751"))->isChecked());
    // The last digit of the name tells the groups apart: Light501 belongs with Light6751, and
    // Light6752 is in the other group.
    EXPECT_TRUE(tracker_window->action(QStringLiteral("Light6752"))->isChecked());
    tracker_window->action(QStringLiteral("Light501"))->trigger();
    EXPECT_TRUE(tracker_window->action(QStringLiteral("Light501"))->isChecked());
    EXPECT_FALSE(tracker_window->action(QStringLiteral("Light6751"))->isChecked());
    EXPECT_TRUE(tracker_window->action(QStringLiteral("Light6752"))->isChecked()) << "the other group stays";
    // The choice must reach the settings and not only the menu's check mark: Light501 is stored as
    // level 3, one above the level 2 it started from.
    EXPECT_EQ(engine->settings_copy().score_dim_level, 3);
}

TEST_F(TrackerShell, InsertBarAndNewScoreThroughTheMenu)
{
    open_tracker();
    shortcut(Qt::Key_F4);
    // A new score has 64 lines, and 64 + 16 makes 80.
    EXPECT_EQ(state().score_length, 80) << "one bar of 16 lines";
    // The maximum is the length itself and not the last line, 79, so the bar can also stand one
    // place past the last line.
    EXPECT_EQ(score_bar()->maximum(), 80);
    tracker_window->scroll_to(30);
    // Both answers must be set before the key is sent, because the questions come up while it is
    // being handled. The one about unsaved work comes first and the one about clearing last, which
    // is why calls.back() is the latter.
    dialogs.ask_answer = true;
    dialogs.unsaved_answer = Dialogs::Unsaved::Discard;
    shortcut(Qt::Key_F7);
    EXPECT_EQ(dialogs.count("unsaved"), 1) << "the inserted bar is not saved";
    ASSERT_EQ(dialogs.count("ask"), 1);
    EXPECT_EQ(dialogs.calls.back().text.toStdString(), "Clear Score                 ");
    EXPECT_EQ(dialogs.calls.back().caption.toStdString(), "New Score");
    EXPECT_EQ(state().score_length, 64);
    EXPECT_EQ(state().cursor_line, 0);
    EXPECT_EQ(score_bar()->value(), 0);
}

// ---- The score view as drawn ------------------------------------------------------

using ScoreViewDrawn = TrackerWindowTest;

// Counts the pixels of exactly this colour. QRect's bottom() and right() are the last row and
// column inside the area, hence the <= in both loops. The area has to lie within the image.
int count_colour(const QImage& img, const QRect& area, const QColor& c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += QColor(img.pixel(x, y)) == c;
    return n;
}

TEST_F(ScoreViewDrawn, CursorOnLineZeroAtRow16)
{
    open_tracker();
    tick();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view().rows()[size_t(i)].kind, ScoreRow::Kind::Blank) << i;
    const ScoreRow& r = view().rows()[16];
    EXPECT_EQ(r.number.toStdString(), "0000  ");
    EXPECT_EQ(r.background, sc::kCursorBarLine);
    const QImage grid = view().grid()->Canvas();
    // Rows are 14 pixels high, so this is the top of row 16. The y - 10 below falls in row 15,
    // four pixels under its top.
    const int y = ScoreView::kFirstRowY + 14 * 16;
    // Characters are 8 pixels wide. The note takes columns 0 to 2 of a channel, so column 3 is a
    // blank that shows the bare background of the line.
    EXPECT_TRUE(pixel_is(grid, ScoreView::kCellsX + 3 * 8 + 2, y + 2, sc::kCursorBarLine)) << "a blank between fields";
    EXPECT_TRUE(pixel_is(grid, ScoreView::kNumberX + 1, y - 10, sc::kBackground)) << "row 15 is blank";
    // The cursor box around the note field of channel A: yellow inside white.
    EXPECT_TRUE(pixel_is(grid, 46, 14 * 16 + 25, sc::kYellow));
    EXPECT_TRUE(pixel_is(grid, 45, 14 * 16 + 25, sc::kWhite));
}

TEST_F(ScoreViewDrawn, BarNumbersInHexAndDecimal)
{
    open_tracker();
    edit([](Tracker& t, Chip&) {
        t.state.bar_size = 1;
        t.state.score_length = 400;
    });
    tracker_window->redraw();
    const struct {
        int line;
        const char* hex;
        const char* decimal;
    } cases[] = {{300, "012C  ", "300  "}, {7, "0007  ", "007  "}};
    for (const auto& c : cases) {
        // Each case starts in hex, gets its number in decimal and goes back to hex for the next
        // one. 300 is 12C in hex, filled up to four digits, while the decimal form fills up to
        // three, so 7 reads 0007 and 007. The menu items act at once, without a tick between.
        tracker_window->scroll_to(c.line);
        tick();
        EXPECT_EQ(view().rows()[16].number.toStdString(), c.hex);
        tracker_window->action(QStringLiteral("ViewLineNumberas1"))->trigger();
        EXPECT_EQ(view().rows()[16].number.toStdString(), c.decimal);
        tracker_window->action(QStringLiteral("View1"))->trigger();
    }
}

TEST_F(ScoreViewDrawn, TheEndRowOfAnEmptyScore)
{
    open_tracker();
    // With no lines at all, the cursor's place in row 16 is already the end of the song.
    edit([](Tracker& t, Chip&) { t.state.score_length = 0; });
    tick();
    for (int i = 0; i < kScoreViewRows; ++i)
        EXPECT_EQ(view().rows()[size_t(i)].kind, i == 16 ? ScoreRow::Kind::End : ScoreRow::Kind::Blank) << i;
    // The three boxes around "End".
    const QImage grid = view().grid()->Canvas();
    // One box for each channel, 104 pixels apart: 13 columns of 8 pixels, 12 for the cell and a
    // blank after it.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(pixel_is(grid, 78 + 104 * k, 14 * 16 + 25, sc::kYellow)) << k;
}

TEST_F(ScoreViewDrawn, AClickMovesTheCursorAndABlankKeepsTheColumn)
{
    open_tracker();
    // The points clicked are worked out as column times 8 and row times 14 from the first cell,
    // plus a few pixels to land inside the character.
    QWidget* grid = view().grid();
    // Row 18, column 15 (the third character of channel B's note).
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(ScoreView::kCellsX + 8 * 15 + 3, 20 + 14 * 18 + 5));
    TrackerState s = state();
    EXPECT_EQ(s.cursor_line, 2);
    EXPECT_EQ(s.cursor_row, 18);
    EXPECT_EQ(s.cursor_column, 15);
    EXPECT_EQ(score_bar()->value(), 2);
    // Row 20, the blank between channel A's instrument and command (column 6).
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(ScoreView::kCellsX + 8 * 6 + 3, 20 + 14 * 20 + 5));
    s = state();
    EXPECT_EQ(s.cursor_line, 4);
    EXPECT_EQ(s.cursor_row, 20);
    EXPECT_EQ(s.cursor_column, 15) << "a blank column does not move the cursor's column";
    // Above the song nothing moves.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(100, 20 + 14 * 1 + 5));
    EXPECT_EQ(state().cursor_line, 4);
}

TEST_F(ScoreViewDrawn, ChannelHeadersMuteOnAClick)
{
    open_tracker();
    QTest::mouseClick(view().channel_header(1), Qt::LeftButton);
    // The mute takes effect with the click; the header's picture is looked at only after a tick.
    EXPECT_EQ(engine->chip.channel_mute[1], 1);
    tick();
    const QImage header = view().channel_header(1)->Canvas();
    EXPECT_TRUE(pixel_is(header, 10, 2, QColor(255, 0, 0))) << "the red cross";
    QTest::mouseClick(view().channel_header(1), Qt::LeftButton);
    tick();
    EXPECT_EQ(engine->chip.channel_mute[1], 0);
    // The canvas is fetched again, since the image held above still shows the header as it was
    // before the second click.
    EXPECT_TRUE(pixel_is(view().channel_header(1)->Canvas(), 10, 2, sc::kBackground));
}

TEST_F(ScoreViewDrawn, DimLevel3DrawsLimeAsHalfGreenWhenTheScoreLacksTheFocus)
{
    open_tracker();
    tracker_window->action(QStringLiteral("Light501"))->trigger();
    tick();
    // Twelve rows from row 17 on, just below the cursor row, so that the cursor bar's own colours
    // stay out of the count. The width of 312 is three channels of 13 columns at 8 pixels.
    const QRect rows(ScoreView::kCellsX, ScoreView::kFirstRowY + 14 * 17, 312, 14 * 12);
    // The pictures are of the whole window, so the area has to be moved by the grid's place in it.
    const QPoint at = view().grid()->mapTo(tracker_window.get(), QPoint(0, 0));
    QImage shot = tracker_window->grab().toImage();
    EXPECT_GT(count_colour(shot, rows.translated(at), QColor(0x00, 0xFF, 0x00)), 0) << "focused: not dimmed";
    // The score's keyboard focus sits on its scroll bar, so taking it from there is what leaves
    // the score without focus.
    score_bar()->clearFocus();
    tick();
    shot = tracker_window->grab().toImage();
    // Two checks are needed: the first alone would also hold if no text were drawn. Half of 255 is
    // 127, which is 7F.
    EXPECT_EQ(count_colour(shot, rows.translated(at), QColor(0x00, 0xFF, 0x00)), 0);
    EXPECT_GT(count_colour(shot, rows.translated(at), QColor(0x00, 0x7F, 0x00)), 0);
}

TEST_F(ScoreViewDrawn, TimesOfPositionAndLength)
{
    open_tracker();
    edit([](Tracker& t, Chip&) { t.state.line_speed = 4; });
    tracker_window->scroll_to(10);
    tick();
    auto* transport = tracker_window->findChild<Panel*>(QStringLiteral("VexaPanel8"));
    ASSERT_NE(transport, nullptr);
    // Line 10 at 5 frames per line: 50 frames, one second; 63 lines: 315 frames.
    EXPECT_TRUE(shows_text(transport, TransportPanel::kValueX, 4, QStringLiteral("00:01:00")));
    // The last field is in hundredths of a second. At 50 frames a second, 315 frames are 6 seconds
    // and 15 frames over, and 15 / 50 is 0.30.
    EXPECT_TRUE(shows_text(transport, TransportPanel::kValueX, 18, QStringLiteral("00:06:30")));
    EXPECT_TRUE(shows_text(transport, 8, 4, QStringLiteral("Score Position : ")));
}

// ---- Meters ---------------------------------------------------------------------------

using TrackerMeters = TrackerWindowTest;

TEST_F(TrackerMeters, LevelBarsSpectrumAndDiagnosticFollowTheRegisters)
{
    open_tracker();
    edit([](Tracker&, Chip& chip) {
        chip.hook.tracker_mode = 0;   // the registers stay as written
        // The value is split over two registers, 232 in the low one and 3 in the high one: 3 * 256
        // + 232 = 1000, the number the diagnostic panel must show again.
        chip.write(0, 1000 & 0xFF);
        chip.write(1, 1000 >> 8);
        chip.write(7, 0x3E);
        chip.write(8, 15);
        chip.write(9, 0x10);   // on the envelope: a full bar
        chip.write(10, 5);
    });
    tick();
    auto* bar1 = tracker_window->findChild<ProgressBar*>(QStringLiteral("ProgressBar1"));
    auto* bar2 = tracker_window->findChild<ProgressBar*>(QStringLiteral("ProgressBar2"));
    auto* bar3 = tracker_window->findChild<ProgressBar*>(QStringLiteral("ProgressBar3"));
    // The bars run up to 15 and follow registers 8, 9 and 10 in turn. The second register holds
    // 16, yet its bar stops at the full 15.
    EXPECT_EQ(bar1->Position(), 15);
    EXPECT_EQ(bar2->Position(), 15);
    EXPECT_EQ(bar3->Position(), 5);
    Panel* diagnostic = tracker_window->findChild<Panel*>(QStringLiteral("VexaPanel30"));
    EXPECT_TRUE(shows_text(diagnostic, 8, 8, QStringLiteral("1000 ")));
    // Band 6 of the spectrum: 46 pixels high, from H - 46 - 1 down to H.
    Panel* spectrum = tracker_window->findChild<Panel*>(QStringLiteral("VexaPanel6"));
    const QImage img = spectrum->Canvas();
    const int h = spectrum->height() - 8;
    EXPECT_TRUE(pixel_is(img, 8 * 6 + 6, h - 46, kBrightGreen));
    EXPECT_TRUE(pixel_is(img, 8 * 6 + 6, h - 49, kBlack));
    // Bands 5 and 6 both stand (57 and 46 high); a black column keeps them apart.
    EXPECT_TRUE(pixel_is(img, 8 * 5 + 10, h - 20, kBrightGreen));
    // The three points checked are neighbours, x = 50, 51 and 52: the last column of band 5, the
    // gap, and the first column of band 6. At 20 above the base both bars are lit, so only the gap
    // can be black.
    EXPECT_TRUE(pixel_is(img, 8 * 5 + 11, h - 20, kBlack)) << "the gap between two bars";
    EXPECT_TRUE(pixel_is(img, 8 * 6 + 4, h - 20, kBrightGreen));
    // A Ctrl key writes the cursor column into the diagnostic panel.
    type(keys::Right, Qt::ControlModifier);
    // Column 7 is the first of channel A's command field, after the note in 0 to 2 and the
    // instrument in 4 and 5, each followed by a blank.
    EXPECT_TRUE(shows_text(diagnostic, 10, 70, QStringLiteral("7 ")));
}

}  // namespace
}  // namespace korvel::test
