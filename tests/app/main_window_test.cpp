// SPDX-License-Identifier: GPL-3.0-or-later
// The program's shell: settings between runs, the menu and its shortcuts,
// the other windows, loading and playing a score through the window.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/window_fixture.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

using Shell = MainWindowTest;

// A file that cannot be opened reads as an empty string, so a settings file that was never written
// fails the comparisons below instead of throwing.
std::string read_text(const std::string& path)
{
    // Binary mode keeps line ends as they are on disk, which the byte-for-byte comparisons with
    // the settings text depend on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the next open_form() can read it. Any earlier content is replaced.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }


TEST_F(Shell, FirstRunPlaysAt44100WithThirtyBuffersAndWritesEveryKey)
{
    MainWindow& f = open_form();
    {
        // The engine is shared with the sound thread, so its fields are read under its mutex. The
        // block releases the lock before the test goes back to the window.
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->settings.sample_rate, 44100);
        EXPECT_EQ(engine->settings.oversampling_code, 0);
        EXPECT_EQ(engine->settings.buffer_count, 30);
    }
    EXPECT_TRUE(f.audio().sound_running());
    EXPECT_TRUE(f.action(QStringLiteral("44100 Hz"))->isChecked());
    // The default clock skip of 45 appears padded to three digits.
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel9")), 4, 2, QStringLiteral("Clk. Skips : 045")));
    close_form();
    // The expected text is what default settings produce from an empty file. The whole file is
    // compared, so a key that is missing, added or moved fails, and so does any value the run has
    // changed from its default.
    EXPECT_EQ(read_text(ini_path()), update_settings_text("", Settings()));
}

TEST_F(Shell, StoredSettingsPickTheSetupAndSurviveTheRun)
{
    // The values are chosen to clash: 22050 contradicts the oversampling code, 40 is above the
    // clock skip bound of 10 for Ox4, and 500 buffers are more than the slider takes. The comment
    // and the foreign section are there to be preserved.
    write_text(ini_path(),
               "; mine\n[AudioSettings]\nSampleRate=22050\nOverSamples=8\nClock Skips=40\nBuffers=500\n"
               "[Tracker Init]\nInstruments Windows Dim=1\n[Elsewhere]\nkeep=this line\n");
    MainWindow& f = open_form();
    EXPECT_TRUE(f.action(QStringLiteral("44100 Hz Ox4"))->isChecked()) << "OverSamples 8, whatever the rate";
    EXPECT_EQ(f.trackbar(QStringLiteral("TrackBar2"))->Max(), 10);
    EXPECT_EQ(f.trackbar(QStringLiteral("TrackBar2"))->Position(), 10);
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->settings.clock_skip, 10);
        EXPECT_EQ(engine->settings.buffer_count, 127) << "clamped by the slider";
        EXPECT_EQ(engine->settings.list_dim_level, 1);
        // Changed straight in the engine, behind the window's back: the second run finds 3 only if
        // closing saves the engine's current settings rather than those read at the start.
        engine->settings.list_dim_level = 3;
    }
    close_form();
    // The file is updated in place: the comment line and the unknown section are still there, and
    // the clamped 127 has replaced the 500.
    const std::string text = read_text(ini_path());
    EXPECT_NE(text.find("; mine\n"), std::string::npos);
    EXPECT_NE(text.find("[Elsewhere]\nkeep=this line\n"), std::string::npos);
    EXPECT_NE(text.find("Buffers=127\n"), std::string::npos);

    open_form();
    // This lock lasts until the test body ends, so no call into the window may follow it.
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->settings.list_dim_level, 3);
    EXPECT_EQ(engine->settings.clock_skip, 10);
}

TEST_F(Shell, ChipOptionsAreOptionMenuCheckItemsKeptBetweenRuns)
{
    MainWindow& f = open_form();
    // The menu is found by its exact text, ampersand included. The assertion has to stop the test
    // when it is missing, because the pointer is dereferenced next.
    QMenu* option = nullptr;
    for (QAction* a : f.menuBar()->actions())
        if (a->text() == QStringLiteral("&Option")) option = a->menu();
    ASSERT_NE(option, nullptr);
    // Comparing whole lists fixes the order as well as the names. A separator would show up as an
    // empty string, so the list also says that there is none.
    QStringList items;
    for (QAction* a : option->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"Sound Tracker", "&Edit YM Score", "PlayList", "Classic Output", "Exact Chip Timing",
                                  "Play YM Effects", "Freque&ncy"}));

    // First run: the hi-fi stage, exact timing on, effects on.
    QAction* classic = f.action(QStringLiteral("Classic Output"));
    QAction* exact = f.action(QStringLiteral("Exact Chip Timing"));
    QAction* effects = f.action(QStringLiteral("Play YM Effects"));
    ASSERT_TRUE(classic && exact && effects);
    EXPECT_TRUE(classic->isCheckable());
    EXPECT_TRUE(exact->isCheckable());
    EXPECT_TRUE(effects->isCheckable());
    EXPECT_FALSE(classic->isChecked());
    EXPECT_TRUE(exact->isChecked());
    EXPECT_TRUE(effects->isChecked());

    // Each click switches the chip at once, while the sound runs.
    classic->trigger();
    exact->trigger();
    effects->trigger();
    EXPECT_TRUE(classic->isChecked());
    EXPECT_FALSE(exact->isChecked());
    EXPECT_FALSE(effects->isChecked());
    {
        // One trigger each has inverted the first-run state: classic off, exact on and effects on
        // have become on, off and off.
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->chip.options.output_stage, OutputStage::Classic);
        EXPECT_FALSE(engine->chip.options.exact_timing);
        EXPECT_FALSE(engine->chip.options.play_effects);
    }
    close_form();
    const std::string text = read_text(ini_path());
    // Searching for the four lines as one string also checks that the three chip keys stand
    // together, in this order, directly after the clock skip.
    EXPECT_NE(text.find("Clock Skips=45\nExact Chip Timing=0\nPlay YM Effects=0\nClassic Output=1\n"), std::string::npos)
        << text;

    // The next run starts with them, checked as stored.
    MainWindow& again = open_form();
    // The pointers from the first run belong to the window that was closed, so they are fetched
    // again from the new one before use.
    classic = again.action(QStringLiteral("Classic Output"));
    exact = again.action(QStringLiteral("Exact Chip Timing"));
    effects = again.action(QStringLiteral("Play YM Effects"));
    EXPECT_TRUE(classic->isChecked());
    EXPECT_FALSE(exact->isChecked());
    EXPECT_FALSE(effects->isChecked());
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->chip.options.output_stage, OutputStage::Classic);
        EXPECT_FALSE(engine->chip.options.exact_timing);
        EXPECT_FALSE(engine->chip.options.play_effects);
    }
    // A second trigger of each item undoes the first, so the file must end up equal to one written
    // from default settings, with nothing left over from the first run.
    classic->trigger();
    exact->trigger();
    effects->trigger();
    close_form();
    EXPECT_EQ(read_text(ini_path()), update_settings_text("", Settings())) << "back to the defaults";
}

TEST_F(Shell, SettingsThatMatchNoSetupStartSilentUntilARateIsChosen)
{
    // An oversampling code no setup has (a rate none has reads as 44100).
    write_text(ini_path(), "[AudioSettings]\nOverSamples=3\nClock Skips=0\n");
    MainWindow& f = open_form();
    EXPECT_FALSE(f.audio().sound_running());
    {
        // The slider works even though no sound runs: its lower bound is 1, so the stored 0 is
        // raised in the engine as well.
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->settings.clock_skip, 1) << "a stored 0 is clamped by the slider";
    }
    // Choosing a rate is enough to start the sound; the window does not have to be opened again.
    f.choose_rate(FrequencySetup::Hz22050);
    EXPECT_TRUE(f.audio().sound_running());
    EXPECT_TRUE(f.action(QStringLiteral("22050 Hz"))->isChecked());
}

TEST_F(Shell, MenuShortcutsReachTheirCommands)
{
    MainWindow& f = open_form();
    f.show();
    // Qt delivers window shortcuts only to an active window, so the key clicks would go nowhere
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    dialogs.open_answer.clear();
    QTest::keyClick(&f, Qt::Key_L, Qt::AltModifier);
    // The dialogs object logs the calls made to it: count() counts one kind and calls.back() is
    // the latest. The assertion guards the back() below, which needs a call to be there.
    ASSERT_EQ(dialogs.count("open"), 1);
    EXPECT_EQ(qt_filter(dialogs.calls.back().filter),
              QStringLiteral("YM Files (*.ym *.YM);;Ym Korvel Files (*.ymk);;Ym Bin Files (*.bin);;All Files (*)"))
        << "YM music first, so that a folder of .ym files never looks empty";
    EXPECT_EQ(dialogs.calls.back().default_ext, QStringLiteral("ymk"));
    QTest::keyClick(&f, Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(dialogs.count("save"), 1);
    // This is the filter as the window passes it on, with a bar between name and pattern. The open
    // filter above was first put through qt_filter, which gives Qt's own form with double
    // semicolons.
    EXPECT_EQ(dialogs.calls.back().filter, QStringLiteral("Ym Korvel Files|*.ymk"));

    QTest::keyClick(&f, Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(score_info->isVisible());
    QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(playlist->isVisible());
    QTest::keyClick(&f, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->isEnabled());
    // The windows just opened may have taken the activation, so the main window is made active
    // again before the function keys are sent to it.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    struct Rate {
        Qt::Key key;
        const char* item;
        int32_t sample_rate, oversampling_code, clock_skip_bound;
    };
    // The order matters. The clock skip starts at 45 and is pulled down by each lower bound: 44 at
    // F5, still 44 at F6, then 20, 10 and 5. F7 comes last and raises the bound to 45 again, to
    // show that the position stays at 5.
    const Rate rates[] = {
        {Qt::Key_F5, "11025", 11025, 0, 44},         {Qt::Key_F6, "22050 Hz", 22050, 0, 45},
        {Qt::Key_F8, "44100 Hz Ox2", 44100, 4, 20},  {Qt::Key_F9, "44100 Hz Ox4", 44100, 8, 10},
        {Qt::Key_F10, "44100 Hz Ox8", 44100, 12, 5}, {Qt::Key_F7, "44100 Hz", 44100, 0, 45},
    };
    for (const Rate& r : rates) {
        QTest::keyClick(&f, r.key);
        EXPECT_TRUE(f.action(QString::fromLatin1(r.item))->isChecked()) << r.item;
        EXPECT_EQ(f.trackbar(QStringLiteral("TrackBar2"))->Max(), r.clock_skip_bound) << r.item;
        // Taken after the window checks and released at the end of each round, so the lock is not
        // held while the next key click is handled.
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->settings.sample_rate, r.sample_rate) << r.item;
        EXPECT_EQ(engine->settings.oversampling_code, r.oversampling_code) << r.item;
    }
    EXPECT_EQ(f.trackbar(QStringLiteral("TrackBar2"))->Position(), 5) << "Ox8 pulled the clock skip down";

    // Quitting from the main window also has to take down the About window, which is still open
    // from the shortcut above.
    QTest::keyClick(&f, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(about->isVisible());
}

TEST_F(Shell, SoundTrackerShowsOnlyTheTrackerWindowAndSetsTheShape)
{
    MainWindow& f = open_form();
    // Two other windows are opened first so that show_tracker() has something to hide; without
    // them the checks below would pass trivially.
    f.show_about();
    f.show_playlist();
    f.show_tracker();
    EXPECT_TRUE(tracker->isVisible());
    EXPECT_FALSE(about->isVisible());
    EXPECT_FALSE(playlist->isVisible());
    EXPECT_FALSE(score_info->isVisible());
    // Register 13 of the YM2149 holds the envelope shape, so opening the tracker window also acts
    // on the chip.
    EXPECT_EQ(reg(13), 8);
}

TEST_F(Shell, AboutWindowShowsAgainAndAgainAndEscClosesIt)
{
    MainWindow& f = open_form();
    f.show();
    // Rounds 0 and 2 close the window with Esc, rounds 1 and 3 with close(), so the window is
    // shown again after both ways of closing. The enabled flag has to follow visibility each time,
    // or a window shown again would not react to input.
    for (int round = 0; round < 4; ++round) {
        f.show_about();
        EXPECT_TRUE(about->isVisible());
        EXPECT_TRUE(about->isEnabled());
        if (round % 2) {
            about->close();
        } else {
            // Esc with a modifier is not Esc.
            QTest::keyClick(about.get(), Qt::Key_Escape, Qt::ShiftModifier);
            EXPECT_TRUE(about->isVisible());
            QTest::keyClick(about.get(), Qt::Key_Escape);
        }
        EXPECT_FALSE(about->isVisible()) << round;
        EXPECT_FALSE(about->isEnabled()) << round;
    }
    EXPECT_TRUE(f.isVisible());
}

// The x on the seek bar where a press lands on `frame`.
int seek_x(TrackBar* bar, int frame)
{
    // The bar keeps a margin of 3 pixels at each end. With a width of 206 and a maximum of 1000,
    // 200 pixels are usable, and frame 400 lands on 3 + 80 = 83. The maximum must not be 0, so a
    // score has to be loaded and a display tick done first.
    const int usable = bar->width() - 6;
    return 3 + int(double(frame) * usable / bar->Max() + 0.5);
}

// The registers as a playing score has them now.
std::array<uint8_t, 16> registers_of(Engine& engine)
{
    // Takes the engine's lock itself, so a caller must not already hold it. The copy is made in
    // one go under the lock, so that it cannot mix two frames.
    std::lock_guard lock(engine.mutex);
    std::array<uint8_t, 16> r{};
    std::copy(std::begin(engine.chip.state.registers), std::begin(engine.chip.state.registers) + 16, r.begin());
    return r;
}

// Clicking and dragging the seek bar while a score plays: the music jumps
// at the end of the frame and plays on from the target, the chip holding
// what a seek while paused and Play give at the same frame; while the bar
// is held, the display leaves its thumb where the user put it.
TEST_F(Shell, TheSeekBarMovesAPlayingScore)
{
    const std::string path = dir.write("loop-tune.ym", looping_ym3b());
    MainWindow& f = open_form();
    f.audio().stop();   // the frames come from this test
    dialogs.open_answer = QString::fromStdString(path);
    f.load_score();
    // The bar gets its maximum only at a display tick after the load, and seek_x() divides by that
    // maximum.
    f.on_display_tick();
    TrackBar* seek = f.trackbar(QStringLiteral("TrackBar1"));
    f.button(QStringLiteral("SpeedButton15"))->click();   // Play
    // One buffer large enough for the longest frame is reused for each call; the samples
    // themselves are not looked at.
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    auto play_frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine->render_next_frame(frame.data());
    };
    play_frames(10);
    f.on_display_tick();
    EXPECT_EQ(seek->Position(), 10);

    QTest::mouseClick(seek, Qt::LeftButton, {}, QPoint(seek_x(seek, 400), seek->height() / 2));
    // A pixel can cover several frames, so the click may land slightly off 400. The position
    // actually reached is read back, and the rest of the test counts from it.
    const int target = seek->Position();
    EXPECT_NEAR(target, 400, 3);
    // This frame still belongs to the old place and the jump happens at its end, so the registers
    // copied next are those of the target.
    play_frames(1);
    const std::array<uint8_t, 16> jumped = registers_of(*engine);
    play_frames(5);
    f.on_display_tick();
    // Six frames were rendered since the click: the first one completed the jump and the other
    // five moved on from the target.
    EXPECT_EQ(seek->Position(), target + 5) << "plays on from the target";
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->chip.playing, PlayState::Playing);
    }

    // Held: the thumb stays; let go: it follows the music again.
    QTest::mousePress(seek, Qt::LeftButton, {}, QPoint(seek_x(seek, 100), seek->height() / 2));
    const int held_at = seek->Position();
    // The music goes on under the held thumb: the first of these four frames completes the jump to
    // the pressed place, the other three play on from there. That shows only after the release.
    play_frames(4);
    f.on_display_tick();
    EXPECT_EQ(seek->Position(), held_at);
    QTest::mouseRelease(seek, Qt::LeftButton, {}, QPoint(seek_x(seek, 100), seek->height() / 2));
    f.on_display_tick();
    EXPECT_EQ(seek->Position(), held_at + 3) << "jumped after the first frame, three more since";

    // The same frame reached from a pause.
    f.button(QStringLiteral("SpeedButton18"))->click();   // Pause
    // While paused, the position is set directly, without the mouse. No frame is rendered here
    // between Play and the comparison, so Play itself must bring the chip to the state of the
    // target frame.
    seek->setPosition(target);
    f.button(QStringLiteral("SpeedButton15"))->click();   // Play
    EXPECT_EQ(registers_of(*engine), jumped);
}

TEST_F(Shell, MissingFileChosenInTheOpenDialogIsReported)
{
    MainWindow& f = open_form();
    dialogs.open_answer = QString::fromStdString(dir.path() + "/nothing.ym");
    f.load_score();
    ASSERT_EQ(dialogs.count("inform"), 1);
    EXPECT_EQ(dialogs.calls.back().caption, QStringLiteral("Load File"));
    // The trailing spaces are part of the message and are compared too.
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("file was not found                   "));
    EXPECT_EQ(f.panel(QStringLiteral("Panel29"))->caption(), QStringLiteral("YM:---"));
}

TEST_F(Shell, LoadedScorePlaysPausesAndStops)
{
    const std::string path = dir.write("loop-tune.ym", looping_ym3b());
    MainWindow& f = open_form();
    dialogs.open_answer = QString::fromStdString(path);
    f.load_score();
    EXPECT_EQ(dialogs.count("inform"), 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("YM-2149 Korvel....")) << "the caption changes at the next tick";
    // Loading does not touch the caption or the seek bar's range; both wait for the next display
    // tick.
    EXPECT_EQ(f.trackbar(QStringLiteral("TrackBar1"))->Max(), 0);
    f.on_display_tick();
    EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("YM-2149 Korvel....   ")));
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("loop-tune.ym")));
    EXPECT_EQ(dialogs.calls.front().folder, QString()) << "no folder remembered yet";
    {
        std::lock_guard lock(engine->mutex);
        // The folder of the chosen file is remembered in the settings, where it was empty when the
        // dialog opened.
        EXPECT_EQ(engine->settings.ym_files_dir, std::filesystem::path(path).parent_path().string());
    }
    EXPECT_EQ(f.panel(QStringLiteral("Panel29"))->caption(), QStringLiteral("YM:YM3b"));
    TrackBar* seek = f.trackbar(QStringLiteral("TrackBar1"));
    EXPECT_GT(seek->Max(), 0);

    f.button(QStringLiteral("SpeedButton15"))->click();   // Play
    EXPECT_TRUE(seek->isEnabled()) << "the bar seeks while playing";
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_TRUE(engine->tracker.state.instrument_edit) << "Play switches the instrument editor on";
    }
    // Here the sound thread renders the frames, so the test polls instead of counting. The tick is
    // inside the condition because the bar follows the music only when the display is refreshed.
    ASSERT_TRUE(run_until([&] {
        f.on_display_tick();
        return seek->Position() > 10;
    })) << "the score plays on the sound thread";
    EXPECT_FALSE(shows_text(f.panel(QStringLiteral("VexaPanel11")), 4, 2, QStringLiteral("00:00:00")));

    f.button(QStringLiteral("SpeedButton18"))->click();   // Pause
    const int paused_at = seek->Position();
    // Waiting for more than ten further frames makes the next check meaningful: a score that was
    // still running would have moved the bar by then.
    const uint64_t frames_at_pause = frames_rendered();
    ASSERT_TRUE(run_until([&] { return frames_rendered() > frames_at_pause + 10; })) << "the sound goes on";
    f.on_display_tick();
    EXPECT_EQ(seek->Position(), paused_at);
    EXPECT_TRUE(seek->isEnabled());

    f.button(QStringLiteral("SpeedButton17"))->click();   // Stop
    f.on_display_tick();
    EXPECT_EQ(seek->Position(), 0);
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel11")), 4, 2, QStringLiteral("00:00:00")));
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->chip.playing, PlayState::Stopped);
    // Registers 8 to 10 are the three channel volumes, with the level in the low four bits.
    // Selecting and reading are two steps on shared chip state, so both happen under the one lock.
    for (unsigned r : {8u, 9u, 10u}) {
        engine->chip.select_register(r);
        EXPECT_EQ(engine->chip.read_register() & 15, 0) << "silent after Stop, register " << r;
    }
}

// A file whose archive header had to be rebuilt loads and plays without a
// question or a message box; what was mended goes to stderr.
TEST_F(Shell, RecoveredFileLoadsWithoutADialog)
{
    // Only bytes around the LHA method id are spoiled; the id itself, in bytes 2 to 6, stays
    // whole.
    Bytes recovered = make_lha_stored(intro_ym5(), 0);
    for (size_t i : {0, 1, 7, 8})
        recovered[i] = 'x';
    const std::string path = dir.write("recovered.ym", recovered);
    MainWindow& f = open_form();
    dialogs.open_answer = QString::fromStdString(path);
    ::testing::internal::CaptureStderr();
    f.load_score();
    // Only the load runs between the start of the capture and this call. The capture has to end
    // before the checks, or their own failure output could be swallowed.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialogs.count("inform"), 0);
    EXPECT_EQ(dialogs.count("ask"), 0);
    EXPECT_NE(err.find(path + ": recovered a damaged archive header\n"), std::string::npos) << err;
    f.on_display_tick();
    EXPECT_EQ(f.panel(QStringLiteral("Panel29"))->caption(), QStringLiteral("YM:YM5!"));
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->player.display_name, "recovered.ym");
    EXPECT_EQ(engine->player.frame_count, 2400);
}

TEST_F(Shell, SaveWritesTheOwnFileAndAsksBeforeOverwriting)
{
    const std::string path = dir.write("loop-tune.ym", looping_ym3b());
    MainWindow& f = open_form();
    // Loaded through the player directly, so the dialog log holds nothing but what saving adds.
    ASSERT_TRUE(f.player().LoadYMFile(path));
    const std::string saved = dir.path() + "/looping.ymk";
    dialogs.save_answer = QString::fromStdString(saved);
    f.save_score();
    ASSERT_EQ(dialogs.count("save"), 1);
    // The proposed name is that of the loaded file without its extension.
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("loop-tune")) << "the proposed name";
    EXPECT_EQ(dialogs.calls.back().default_ext, QStringLiteral("ymk"));
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(read_text(saved).substr(0, 4), "ABE!");

    dialogs.ask_answer = false;
    // The same answer now names a file that exists. The count of one question shows that the first
    // save, to a new name, asked nothing.
    f.save_score();
    ASSERT_EQ(dialogs.count("ask"), 1);
    EXPECT_EQ(dialogs.calls.back().caption, QStringLiteral("Save Ym Score"));
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("Overwrite old file                  "));
}

TEST_F(Shell, MenuLoadsAPlaylist)
{
    MainWindow& f = open_form();
    PlaylistEntry entry;
    entry.set_path("/music/a.ym");
    entry.repeats = 2;
    const std::string pls = dir.path() + "/list.pls";
    // A .pls file is the entries' memory image written one after the other, so the test writes the
    // struct as raw bytes. A change to the layout of PlaylistEntry changes the file format.
    std::ofstream(pls, std::ios::binary).write(reinterpret_cast<const char*>(&entry), sizeof entry);
    dialogs.open_answer = QString::fromStdString(pls);
    f.load_playlist();
    ASSERT_EQ(dialogs.count("open"), 1);
    EXPECT_EQ(qt_filter(dialogs.calls.back().filter),
              QStringLiteral("Playlists (*.pls *.m3u *.m3u8);;Playlist (*.pls);;M3U Playlist (*.m3u *.m3u8);;"
                             "All Files (*)"));
    std::lock_guard lock(engine->mutex);
    ASSERT_EQ(engine->playlist.playlist_count, 1);
    EXPECT_EQ(engine->playlist.playlist[0].path(), "/music/a.ym");
    EXPECT_EQ(engine->settings.playlist_dir, dir.path());
}

TEST_F(Shell, DroppedFilesLoadAndPlay)
{
    MainWindow& f = open_form();
    const std::string tune = dir.write("loop-tune.ym", looping_ym3b());
    // Of several files the first plays; dropped anywhere on the window.
    EXPECT_TRUE(drag_and_drop(f.panel(QStringLiteral("VexaPanel1")),
                              local_files({tune, dir.write("other.ym", intro_ym5())})));
    f.on_display_tick();
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("loop-tune.ym")));
    EXPECT_TRUE(f.button(QStringLiteral("SpeedButton15"))->Down());
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->chip.playing, PlayState::Playing);
        EXPECT_EQ(engine->player.display_name, "loop-tune.ym");
        EXPECT_TRUE(engine->tracker.state.instrument_edit);
    }

    // A playlist becomes the playlist and plays from its first readable entry.
    PlaylistEntry entries[2];
    // This file is never created, so the entry cannot be loaded and playing has to move on to the
    // next one. The index counts from 0, so 1 below is the second entry.
    entries[0].set_path(dir.path() + "/gone.ym");
    entries[1].set_path(dir.write("listed.ym", intro_ym5()));
    const std::string pls = dir.path() + "/list.pls";
    std::ofstream(pls, std::ios::binary).write(reinterpret_cast<const char*>(entries), sizeof entries);
    EXPECT_TRUE(drag_and_drop(&f, local_files({pls})));
    // The list was still empty although two scores had been dropped before: dropping scores plays
    // the first without adding them to the playlist, unlike open_files().
    EXPECT_EQ(dialogs.count("ask"), 0) << "an empty list is replaced without a question";
    EXPECT_EQ(dialogs.count("inform"), 1) << "the unreadable entry, once";
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->playlist.playlist_count, 2);
        EXPECT_EQ(engine->playlist.playlist_index, 1);
        EXPECT_EQ(engine->player.display_name, "listed.ym");
        EXPECT_EQ(engine->chip.playing, PlayState::Playing);
    }

    // Dropped again over a list: asked first; No keeps everything.
    dialogs.ask_answer = false;
    // The drop counts as taken even though the question is answered with No; the return value
    // tells whether the window accepts the data, not whether the list changed.
    EXPECT_TRUE(drag_and_drop(&f, local_files({pls})));
    EXPECT_EQ(dialogs.count("ask"), 1);
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("Clear Playlist            "));
    // Nothing but a web address: not taken.
    EXPECT_FALSE(drag_and_drop(&f, {QUrl(QStringLiteral("https://example.invalid/tune.ym"))}));
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->player.display_name, "listed.ym");
}

TEST_F(Shell, PlayWithNothingLoadedDoesNothing)
{
    MainWindow& f = open_form();
    f.on_display_tick();
    // The sliders are set to values of their own first, so that a reset or a jump caused by Play
    // would be seen at the next tick.
    f.trackbar(QStringLiteral("slidebar1"))->setPosition(7);
    f.trackbar(QStringLiteral("slidebar2"))->setPosition(300);
    // Read after the sliders have been moved, so the later comparison covers only what Play does.
    const uint8_t r7 = reg(7);
    f.button(QStringLiteral("SpeedButton15"))->click();
    f.on_display_tick();
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar1"))->Position(), 7);
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar2"))->Position(), 300);
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar7"))->Position(), 0) << "no slider jumps to its maximum";
    EXPECT_EQ(reg(7), r7);
    EXPECT_TRUE(f.button(QStringLiteral("SpeedButton17"))->Down()) << "the transport stays on Stop";
    EXPECT_FALSE(f.button(QStringLiteral("SpeedButton15"))->Down());
    EXPECT_EQ(dialogs.calls.size(), 0u);
}

TEST_F(Shell, FileOnTheCommandLineStartsPlaying)
{
    MainWindow& f = open_form();
    f.start_with_file(dir.path() + "/missing.ym");
    EXPECT_EQ(dialogs.count("inform"), 1) << "a missing file is reported and the program goes on";
    EXPECT_FALSE(f.button(QStringLiteral("SpeedButton15"))->Down());

    f.start_with_file(dir.write("intro.ym", intro_ym5()));
    EXPECT_TRUE(f.button(QStringLiteral("SpeedButton15"))->Down());
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->chip.playing, PlayState::Playing);
        EXPECT_TRUE(engine->tracker.state.instrument_edit);
    }

    // A playlist is no score: it becomes the playlist and plays from its
    // first readable entry, relative paths from its folder.
    f.transport().on_stop();
    // Playback is stopped and the log emptied so that the message count and the playing state
    // checked below can come only from the playlist.
    dialogs.calls.clear();
    std::filesystem::create_directories(dir.path() + "/lists");
    dir.write("lists/listed.ym", looping_ym3b());
    const std::string m3u = dir.path() + "/lists/start.m3u";
    // Both names are relative, and listed.ym exists only inside the lists folder, so it is found
    // only if paths are resolved from the folder of the playlist.
    std::ofstream(m3u) << "#EXTM3U\ngone.ym\nlisted.ym\n";
    f.start_with_file(m3u);
    EXPECT_EQ(dialogs.count("inform"), 1) << "the unreadable entry, once";
    EXPECT_TRUE(f.button(QStringLiteral("SpeedButton15"))->Down());
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->playlist.playlist_count, 2);
    EXPECT_EQ(engine->playlist.playlist_index, 1);
    EXPECT_EQ(engine->player.display_name, "listed.ym");
    EXPECT_EQ(engine->chip.playing, PlayState::Playing);
}


TEST_F(Shell, SeveralFilesJoinThePlaylistAndTheFirstPlays)
{
    MainWindow& f = open_form();
    const std::string a = dir.write("first.ym", intro_ym5());
    const std::string b = dir.write("second.ym", looping_ym3b());
    // Both files go into the playlist here, whereas a single file given to start_with_file() is
    // simply played.
    f.open_files({a, b});
    EXPECT_EQ(dialogs.count("inform"), 0);
    EXPECT_TRUE(f.button(QStringLiteral("SpeedButton15"))->Down());
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->playlist.playlist_count, 2);
        EXPECT_EQ(engine->player.display_name, "first.ym");
        EXPECT_EQ(engine->chip.playing, PlayState::Playing);
    }
    // Handed over later: before the current entry, the first of them played.
    const std::string c = dir.write("third.ym", looping_ym3b());
    f.open_files({c});
    std::lock_guard lock(engine->mutex);
    // The new file joins the two already there instead of replacing them, and playing switches to
    // it at once.
    EXPECT_EQ(engine->playlist.playlist_count, 3);
    EXPECT_EQ(engine->player.display_name, "third.ym");
}

// A machine without a sound card: every open fails.
class NoSoundCard final : public WaveDevice {
public:
    int device_count() override { return 0; }
    bool device_caps(int, WaveCaps&) override { return false; }
    // A non-empty text means failure, and it turns up word for word in the status line checked
    // below; close() returns an empty one for success.
    WaveError open(int, int32_t) override { return "no such card"; }
    bool is_open() const override { return false; }
    void prepare(WaveHeader&) override {}
    // No buffer is ever accepted, which is why preparing, unpreparing and collecting have nothing
    // to do.
    bool queue(WaveHeader&) override { return false; }
    void unprepare(WaveHeader&) override {}
    void reset() override {}
    WaveError close() override { return {}; }
    void collect_done() override {}
};

TEST_F(Shell, NoSoundDeviceIsAStatusLineNotAMessageBox)
{
    NoSoundCard none;
    SessionOptions session_options;
    session_options.noise_seed = 1;
    // The session refers to the device and the window to the session, so they are declared in this
    // order and destroyed in reverse.
    LiveSession silent(Settings{}, none, main_window_prompts(), session_options);
    StartOptions options;
    options.settings_path = ini_path();
    MainWindow window(silent, options, dialogs);
    EXPECT_EQ(dialogs.calls.size(), 0u) << "no box holds back the window";
    EXPECT_EQ(window.status_line(),
              QStringLiteral("Sound: no audio output device: no such card; playing silently"));
    EXPECT_GT(window.height(), window.menuBar()->sizeHint().height() + 244) << "the line has its own room";
    // For a person to look at.
    window.grab().toImage().save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/korvel-main-no-sound.png"));

    // With sound there is no status line, and the window keeps its size.
    MainWindow& f = open_form();
    EXPECT_TRUE(f.status_line().isEmpty());
}

TEST_F(Shell, TabPassesTheSlidersInTheLayoutsOrder)
{
    // The groups are built in this order: the tuning sliders, the seek bar,
    // then the front panel's register sliders; no button takes the focus.
    MainWindow& f = open_form();
    // Object names are compared exactly, including the capital in Slidebar4.
    const char* const order[] = {"TrackBar2", "TrackBar3", "TrackBar1", "slidebar1", "slidebar2", "slidebar3",
                                 "Slidebar4", "slidebar5", "slidebar6", "slidebar7", "slidebar8", "slidebar9"};
    QWidget* w = f.trackbar(QStringLiteral("TrackBar2"));
    for (const char* name : order) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName().toStdString(), name);
        // Qt's focus chain is a ring that also holds widgets that take no focus and may hold the
        // window itself, so both are skipped. The step comes before the test because the current
        // slider would itself satisfy it.
        do w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !f.isAncestorOf(w));
    }
    // Arriving back here after twelve steps shows that no other focusable widget stands between
    // the sliders.
    EXPECT_EQ(w->objectName().toStdString(), "TrackBar2") << "and round to the first";
}

}  // namespace
}  // namespace korvel::test
