// SPDX-License-Identifier: GPL-3.0-or-later
// The score information window: the names typed into it, the loop and
// length buttons, the cut, the markers and the mirrored seek bar.
#include "player/score_reader.h"
#include "player/time_text.h"
#include "tests/formats/sndh/sndh_support.h"
#include "tests/windows/windows_fixture.h"

namespace korvel::test {
namespace {

// Each test runs the windows through the fixture: it loads a small generated score, sets the
// engine's state directly or through the player, clicks a button or moves a bar, and compares the
// player's state with what the windows show. The engine is shared by both windows and is read and
// written here under its mutex. The order matters: the windows are opened before a score is
// loaded, and after a seek made through the player a tick() carries the new position to the bars
// and labels. A window that is not shown does not follow those ticks, so tests that watch it live
// begin with open_shown().
class ScoreInfo : public WindowsTest {
protected:
    // The windows, this one shown: it follows the score only while it can
    // be seen.
    void open_shown()
    {
        // This has to come first, as the next line already uses the window.
        open();
        score_info_window->show();
        // show() only asks for the window; the wait runs the event loop until it is really on the
        // screen, so that later paints and clicks reach an exposed window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(score_info_window.get()));
    }
};

// Both fields change under one lock, so another holder of the mutex cannot see the new loop with
// the old position. The values go straight into the player: nothing is sought or replayed, and no
// bar moves until something else updates it.
void set_score(Engine& e, int32_t loop, int32_t position)
{
    std::lock_guard lock(e.mutex);
    e.player.loop_frame = loop;
    e.player.position = position;
}

TEST_F(ScoreInfo, TypedNamesAreStoredAtEveryKeyAndSaved)
{
    const std::string path = intro();   // 2400 frames, loop 240
    open();
    ASSERT_TRUE(load(path));
    EXPECT_EQ(score_info_window->name_field(0)->text(), QStringLiteral("Intro part 4"));
    EXPECT_EQ(score_info_window->name_field(2)->text(), QStringLiteral("Converted by the tests"));
    score_info_window->show();

    // Each row ties a field's number to the PlayerState member it edits, so one loop can check the
    // three names.
    const struct {
        int field;
        std::string PlayerState::*name;
        const char* typed;
    } cases[] = {
        {0, &PlayerState::song_name, "Lore Ab"},
        {1, &PlayerState::author, "Stef\xe9"},   // one byte per character
        {2, &PlayerState::converter_name, "korvel"},
    };
    for (const auto& c : cases) {
        NameEdit* f = score_info_window->name_field(c.field);
        // Emptied first, so that the state must hold exactly the one character typed next, with
        // nothing left of the loaded name.
        f->clear();
        QTest::keyClick(f, c.typed[0]);
        EXPECT_EQ(player_state().*c.name, std::string(1, c.typed[0])) << "stored at the first key release";
        // setText() sends no key event. The End key adds no character but brings a key release, by
        // which the full text has to be in the state.
        f->setText(QString::fromLatin1(c.typed));   // the rest, then one more key
        QTest::keyClick(f, Qt::Key_End);
        // The last character of "Stef\xe9" must come back as the single byte E9; stored as UTF-8
        // it would take two bytes and the comparison would fail.
        EXPECT_EQ(player_state().*c.name, c.typed);
    }

    const std::string saved = dir.path() + "/typed.ymk";
    // The answer is laid ready before save_score(), which asks for the file's name.
    dialogs.save_answer = QString::fromStdString(saved);
    main_window->save_score();
    // The names are read from the file itself and not from the engine, which would still hold them
    // if nothing had been written.
    const LoadedScore back = read_score(saved);
    EXPECT_EQ(back.song_name, "Lore Ab");
    EXPECT_EQ(back.author, "Stef\xe9");
    EXPECT_EQ(back.converter_name, "korvel");
}

TEST_F(ScoreInfo, LoopAndLengthButtons)
{
    const std::string path = intro();   // 2400 frames, loop 240
    // The loop may lie from 0 up to and including the frame count, so the first two rows stand at
    // those limits. A cut at 1000 leaves 2400 - 1000 = 1400 frames and moves the loop back by as
    // much: 1500 becomes 500, while 500 lay in the part cut away and becomes 0.
    const struct {
        const char* name;
        int32_t loop, position;   // before
        const char* button;
        int32_t want_loop, want_count;
    } cases[] = {
        {"loop - 1 at 0 does nothing", 0, 0, "SpeedButton12", 0, 2400},
        {"loop + 1 at the end does nothing", 2400, 0, "SpeedButton13", 2400, 2400},
        {"loop - 1", 240, 0, "SpeedButton12", 239, 2400},
        {"loop + 1", 240, 0, "SpeedButton13", 241, 2400},
        {"loop := position", 240, 777, "SpeedButton3", 777, 2400},
        {"length - 1", 240, 0, "SpeedButton9", 240, 2399},
        {"length + 11", 240, 0, "SpeedButton2", 240, 2411},
        {"end := position", 240, 100, "SpeedButton10", 240, 100},
        {"cut at 1000, loop 500", 500, 1000, "SpeedButton11", 0, 1400},
        {"cut at 1000, loop 1500", 1500, 1000, "SpeedButton11", 500, 1400},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew in each round, because the buttons change the score: after a cut, the next
        // case would start from 1400 frames instead of 2400.
        ASSERT_TRUE(load(path));
        // Set after loading, which brings the file's own loop of 240.
        set_score(*engine, c.loop, c.position);
        click(score_info_window->button(QString::fromLatin1(c.button)));
        const PlayerState ps = player_state();
        EXPECT_EQ(ps.loop_frame, c.want_loop);
        EXPECT_EQ(ps.frame_count, c.want_count);
        // There is no tick() between the click and this check, so the button itself has to bring
        // the bar, the texts and the panels up to date.
        EXPECT_EQ(score_info_window->seek_bar()->Max(), c.want_count) << "the bar's range follows at once";
        EXPECT_EQ(score_info_window->loop_text(), QString::fromStdString(frame_time_text(c.want_loop)));
        // The text is looked for in the panel's picture as well, since a correct string could
        // still be left undrawn.
        EXPECT_TRUE(
            shows_text(score_info_window->panel(QStringLiteral("VexaPanel3")), 43, 2, score_info_window->loop_text()));
        EXPECT_TRUE(shows_text(score_info_window->panel(QStringLiteral("VexaPanel2")), 35, 2,
                               QString::fromStdString(frame_time_text(c.want_count))));
    }
}

TEST_F(ScoreInfo, CutMakesThePositionFrameZeroWithEveryRegisterSet)
{
    const std::string path = intro();   // 2400 frames, loop 240
    open();
    ASSERT_TRUE(load(path));
    main_window->player().seek(1000);
    // A copy from before the cut, because the click rewrites the stream and the position.
    const PlayerState before = player_state();   // replayed to 1000
    click(score_info_window->button(QStringLiteral("SpeedButton11")));
    const PlayerState ps = player_state();
    // A full record takes 18 bytes: two for the mask of registers, low byte first, and sixteen for
    // the values. The test stops here if the stream is shorter, as the lines below index into it.
    ASSERT_GE(ps.stream_length, 18);
    EXPECT_EQ(ps.stream[0] | (ps.stream[1] << 8), 0xFFFF) << "the first record sets all sixteen registers";
    // The values follow the mask in register order, so register r is at byte 2 + r. Registers 14
    // and 15 are covered by the mask alone.
    for (unsigned r = 0; r < 14; ++r)
        EXPECT_EQ(ps.stream[2 + r], before.register_cache[r] & 0xFF) << "register " << r;
    EXPECT_EQ(ps.position, 0);
    EXPECT_EQ(score_info_window->seek_bar()->Position(), 0);
}

TEST_F(ScoreInfo, MarkersStandWhereTheLoopAndTheEndAre)
{
    // The arguments are the frame, the bar's width and the frame count. The markers start at x =
    // 15, which leaves 473 - 15 = 458 pixels for the score; dividing by the count plus one keeps a
    // score of 0 frames from dividing by zero.
    EXPECT_EQ(ScoreInfoWindow::marker_x(0, 473, 0), 15);
    EXPECT_EQ(ScoreInfoWindow::marker_x(2400, 473, 2400), 473) << "k = round(458 / 2401 * 10000) = 1908";
    open_shown();
    score_info_window->show();
    // No score yet: 0 frames, loop 0; both markers at x = 15.
    const QImage empty = score_info_window->panel(QStringLiteral("VexaPanel1"))->Canvas();
    // Three heights, so that a marker drawn only in part is noticed.
    for (int y : {15, 30, 38}) EXPECT_TRUE(pixel_is(empty, 15, y, kBrightGreen)) << "y " << y;
    // The loop keeps clear of the panel's outermost columns and leaves out x = 15, where the two
    // markers stand on each other.
    for (int x = 2; x < 486; ++x)
        if (x != 15) {
            EXPECT_TRUE(pixel_is(empty, x, 30, kBlack)) << "x " << x;
        }

    const std::string path = intro();   // 2400 frames, loop 240
    ASSERT_TRUE(load(path));
    const QImage loaded = score_info_window->panel(QStringLiteral("VexaPanel1"))->Canvas();
    // With k = 1908, frame 240 gives 240 * 1908 / 10000 = 45.8, and 15 more is 60.8, rounded to
    // 61.
    const int loop_x = ScoreInfoWindow::marker_x(240, 473, 2400);
    const int end_x = ScoreInfoWindow::marker_x(2400, 473, 2400);
    EXPECT_EQ(loop_x, 61);
    EXPECT_TRUE(pixel_is(loaded, loop_x, 30, kBrightGreen));
    EXPECT_TRUE(pixel_is(loaded, end_x, 30, kBrightGreen));
    EXPECT_TRUE(pixel_is(loaded, 15, 30, kBlack)) << "the old markers are cleared";
}

TEST_F(ScoreInfo, SeekBarMirrorsTheMainOneAndMovesAStoppedPlayer)
{
    const std::string path = intro();   // 2400 frames, loop 240
    open_shown();
    ASSERT_TRUE(load(path));
    main_window->player().seek(500);
    // seek() moves the player; the tick then brings this window's bar and label to it.
    tick();
    EXPECT_EQ(score_info_window->seek_bar()->Max(), 2400);
    EXPECT_EQ(score_info_window->seek_bar()->Position(), 500);
    // The time is minutes, seconds and fiftieths: 500 frames at 50 a second are 10 s.
    EXPECT_EQ(score_info_window->position_label()->text(), QStringLiteral("00:10:00"));

    // Stopped: the move seeks, and the chip is left sounding frame 1500.
    score_info_window->seek_bar()->setPosition(1500);
    EXPECT_EQ(player_state().position, 1500);
    EXPECT_EQ(score_info_window->position_label()->text(), QStringLiteral("00:30:00"));
    {
        // The chip and the cache are compared under one lock, so that both values belong to the
        // same moment.
        std::lock_guard lock(engine->mutex);
        // read_register() gives the register selected last, so 7 has to be chosen first.
        engine->chip.select_register(7);
        // Rules out 0xFF on both sides, which would let the comparison below pass without a
        // replayed value.
        EXPECT_NE(engine->player.register_cache[7], 0xFF);
        EXPECT_EQ(engine->chip.read_register(), engine->player.register_cache[7]) << "replayed again after the reset";
    }
    // The main window's bar has not been looked at since the move; it takes the new position from
    // the player on a tick.
    tick();
    EXPECT_EQ(main_window->trackbar(QStringLiteral("TrackBar1"))->Position(), 1500);

    // Paused: nothing else changes, and the next tick puts the bar back.
    main_window->player().pause();
    score_info_window->seek_bar()->setPosition(100);
    EXPECT_EQ(player_state().position, 1500);
    tick();
    EXPECT_EQ(score_info_window->seek_bar()->Position(), 1500);
}

// Playing: a click on this window's bar moves the music there at the end of
// the frame, and it plays on from the target, the chip holding what a pause,
// a seek and Play give at the same frame.
TEST_F(ScoreInfo, SeekBarMovesAPlayingScore)
{
    const std::string path = intro();   // 2400 frames, loop 240
    open_shown();
    main_window->audio().stop();   // the frames come from this test
    ASSERT_TRUE(load(path));
    main_window->player().play();
    // render_next_frame() is given a pointer without a length, so the buffer must have room for
    // the longest frame. Each frame overwrites the last, as the samples are not examined.
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    auto play_frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine->render_next_frame(frame.data());
    };
    // Copies the chip's sixteen registers under the lock, so that the values can be kept and
    // compared after more frames have been rendered.
    auto registers = [&] {
        std::lock_guard lock(engine->mutex);
        return std::vector<uint8_t>(std::begin(engine->chip.state.registers), std::begin(engine->chip.state.registers) + 16);
    };
    play_frames(20);
    tick();
    TrackBar* bar = score_info_window->seek_bar();
    EXPECT_EQ(bar->Position(), 20);
    // The travel is taken to start 3 pixels in from either end. At a width of 473 it is 467 pixels
    // long, and three quarters of it is x = 3 + 350, or about frame 1799 of 2400.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3 + (bar->width() - 6) * 3 / 4, bar->height() / 2));
    // Read back from the bar, because one pixel is worth about 5 frames and the click seldom meets
    // 1800 exactly. The checks below use this value.
    const int target = bar->Position();
    EXPECT_NEAR(target, 1800, 5);
    // This frame still belongs to the old place and ends with the jump, so the registers copied
    // next are those of the target. The ten frames after it therefore lead to target + 10, not
    // target + 11.
    play_frames(1);
    const std::vector<uint8_t> jumped = registers();
    play_frames(10);
    tick();
    EXPECT_EQ(player_state().position, target + 10);
    EXPECT_EQ(bar->Position(), target + 10);
    EXPECT_EQ(main_window->trackbar(QStringLiteral("TrackBar1"))->Position(), target + 10);
    EXPECT_EQ(score_info_window->position_label()->text(),
              QString::fromStdString(position_time_text(target + 10, 2400, false, 50)));

    main_window->player().pause();
    main_window->player().seek(target);
    main_window->player().play();
    // No frame is rendered between Play and this comparison, so both sets of registers are those
    // of the target itself.
    EXPECT_EQ(registers(), jumped);
}

TEST_F(ScoreInfo, TimesOfA200HzScoreFollowItsRateInBothWindows)
{
    // 1000 records at 200 Hz: 5 s, looping from record 400 (2 s in).
    HeaderOptions o;
    o.rate = 200;
    o.loop = 400;
    const std::string path = dir.write("fast.ym", make_ym56(korvel_test_matrix(1000), o, "YM6!"));
    open_shown();
    ASSERT_TRUE(load(path));
    Panel* times = main_window->panel(QStringLiteral("VexaPanel11"));
    EXPECT_TRUE(shows_text(times, 4, 13, QStringLiteral("00:05:00"))) << "the main window's length";
    EXPECT_EQ(main_window->trackbar(QStringLiteral("TrackBar1"))->Max(), 1000) << "the seek bar counts records";
    // The last part of the text counts fiftieths of a second whatever the score's rate, so 1000
    // records at 200 Hz read as 5 s and not as 20 s.
    EXPECT_EQ(score_info_window->length_text(), QStringLiteral("00:05:00"));
    EXPECT_EQ(score_info_window->loop_text(), QStringLiteral("00:02:00"));
    EXPECT_EQ(score_info_window->seek_bar()->Max(), 1000);

    main_window->player().seek(300);   // 1.5 s in
    tick();
    // 300 / 200 = 1.5 s, which is one second and 25 fiftieths.
    EXPECT_TRUE(shows_text(times, 4, 2, QStringLiteral("00:01:25")));
    EXPECT_EQ(score_info_window->position_label()->text(), QStringLiteral("00:01:25"));
    // This is the main window's button of that name; the one in the score information window moves
    // the loop. The switch acts on both windows: 1000 - 300 = 700 records left, or 3.5 s.
    main_window->button(QStringLiteral("SpeedButton12"))->click();   // remaining time
    tick();
    EXPECT_TRUE(shows_text(times, 4, 2, QStringLiteral("00:03:25")));
    EXPECT_EQ(score_info_window->position_label()->text(), QStringLiteral("00:03:25"));

    // The score information window's own seek bar shows its move at the rate too.
    score_info_window->seek_bar()->setPosition(999);
    EXPECT_EQ(score_info_window->position_label()->text(), QStringLiteral("00:00:00"))
        << "0.005 s left: no whole frame";
    // A second click goes back to the elapsed time, so record 200 reads as 1 s.
    main_window->button(QStringLiteral("SpeedButton12"))->click();
    score_info_window->seek_bar()->setPosition(200);
    EXPECT_EQ(score_info_window->position_label()->text(), QStringLiteral("00:01:00"));
}

// Hidden, the window works nothing out and paints nothing on a tick; shown,
// it is up to date at once.
TEST_F(ScoreInfo, AHiddenWindowDoesNoWorkUntilItIsShown)
{
    const std::string path = intro();   // 2400 frames, loop 240
    open();
    ASSERT_TRUE(load(path));
    const QString label = score_info_window->position_label()->text();
    {
        // The recorder lives only in this block, so the paints that come with show() below are not
        // counted.
        PaintRecorder recorder(score_info_window.get());
        for (const int position : {500, 900, 1500}) {
            main_window->player().seek(position);
            tick();
            // Paints asked for with update() wait in the event queue. Without this call they would
            // not have been delivered yet, and the empty list would prove nothing.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(score_info_window->position_label()->text(), label) << "no text made for a hidden window";
        EXPECT_TRUE(recorder.paints.empty());
    }
    score_info_window->show();
    // Read before any tick, so show() itself must have caught up with the last seek: 1500 / 50 =
    // 30 s.
    EXPECT_EQ(score_info_window->position_label()->text(), QStringLiteral("00:30:00"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(score_info_window.get()));
    tick();
    EXPECT_EQ(score_info_window->seek_bar()->Max(), 2400);
    EXPECT_EQ(score_info_window->seek_bar()->Position(), 1500);
    EXPECT_EQ(score_info_window->length_text(), QStringLiteral("00:48:00"));
}

TEST_F(ScoreInfo, MainMenuShowsTheWindow)
{
    open();
    EXPECT_FALSE(score_info_window->isVisible());
    // The action is looked up by its caption, with the & that marks the shortcut letter.
    main_window->action(QStringLiteral("&Edit YM Score"))->trigger();
    EXPECT_TRUE(score_info_window->isVisible());
    EXPECT_EQ(score_info_window->windowTitle(), QStringLiteral("Edit....."));
    EXPECT_EQ(score_info_window->position_label()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(score_info_window->panel(QStringLiteral("VexaPanel1"))->geometry(), QRect(13, 93, 489, 41));
    // The marker tests count on this width of 473.
    EXPECT_EQ(score_info_window->seek_bar()->geometry(), QRect(8, 8, 473, 17));
    EXPECT_EQ(score_info_window->name_field(1)->geometry(), QRect(108, 40, 393, 21));
}

// An SNDH file of three subtunes, the first two named, each its own TIME.
std::string three_subtunes(TempDir& dir)
{
    using namespace std::string_literals;
    // The text has zero bytes inside, so it needs the s suffix; a plain literal would end at the
    // first. TIME holds three big-endian words of 2, 3 and 4 seconds. The words after !#SN are
    // offsets from that tag: 10 is just past the tag and its three words, 16 past "Intro" and its
    // zero, and 26 an empty name for the third subtune.
    return dir.write("three.sndh", build_sndh("TITLThree\0##03\0TIME\0\x02\0\x03\0\x04"
                                              "!#SN\0\x0a\0\x10\0\x1aIntro\0Level one\0\0"s,
                                              {0x4e75}));
}

// The subtune field and its buttons, and the transport's previous and next
// in the main window, which go through the subtunes of a file first.
TEST_F(ScoreInfo, TheSubtuneFieldShowsAndChoosesTheSubtune)
{
    open_shown();
    ASSERT_TRUE(load(three_subtunes(dir)));
    SpeedButton* before = score_info_window->button(QStringLiteral("SpeedButton14"));
    SpeedButton* after = score_info_window->button(QStringLiteral("SpeedButton15"));
    SpeedButton* previous = main_window->findChild<SpeedButton*>(QStringLiteral("SpeedButton16"));
    SpeedButton* next = main_window->findChild<SpeedButton*>(QStringLiteral("SpeedButton20"));
    ASSERT_TRUE(before && after && previous && next);
    // The steps build on one another: each starts at the subtune the step before it left, so their
    // order cannot be changed. A null button means that nothing is clicked.
    const struct {
        const char* what;
        SpeedButton* button;
        int32_t subsong;
        const char* text;
    } steps[] = {
        {"as loaded", nullptr, 0, "01 of 03   Intro   00:02:00"},
        {"none before the first", before, 0, "01 of 03   Intro   00:02:00"},
        {"+", after, 1, "02 of 03   Level one   00:03:00"},
        {"+ to one of no name", after, 2, "03 of 03   00:04:00"},
        {"none after the last", after, 2, "03 of 03   00:04:00"},
        {"-", before, 1, "02 of 03   Level one   00:03:00"},
        {"the main window's previous, in the subtune's first seconds", previous, 0, "01 of 03   Intro   00:02:00"},
        {"the main window's next", next, 1, "02 of 03   Level one   00:03:00"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.button) click(step.button);
        tick();
        EXPECT_EQ(player_state().subsong, step.subsong);
        // The subtunes last 2, 3 and 4 s, at 50 frames a second: 100, 150 and 200 frames.
        EXPECT_EQ(player_state().frame_count, (step.subsong + 2) * 50);
        EXPECT_EQ(score_info_window->subtune_text(), QString::fromLatin1(step.text));
        // The last eight characters of the text are the time, which the length field must show
        // too.
        EXPECT_EQ(score_info_window->length_text(), QString::fromLatin1(step.text).right(8));
    }

    // What a person sees: the field's text drawn in its panel.
    const QImage image = score_info_window->grab().toImage();
    EXPECT_EQ(image.size(), QSize(518, 190));
    EXPECT_TRUE(image.save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/score_information_window_subtunes.png")));
    // The last step above left the second subtune chosen.
    EXPECT_TRUE(shows_text(score_info_window->panel(QStringLiteral("VexaPanel4")), 35, 4,
                           QStringLiteral("02 of 03   Level one   00:03:00")));

    // A file of one song: one of one, the buttons do nothing.
    ASSERT_TRUE(load(intro()));
    click(after);
    tick();
    EXPECT_EQ(player_state().subsong, 0);
    EXPECT_EQ(score_info_window->subtune_text(), QStringLiteral("01 of 01   00:48:00"));
}

}  // namespace
}  // namespace korvel::test
