// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker window as a musician uses it: notes typed on the keyboard and
// played with F1 reach the chip and the sound output; a score and its bank
// loaded from the menu and from the command line; pictures of the window.
#include "tests/windows/tracker_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <cmath>
#include <fstream>
#include <vector>

#include <sys/wait.h>
#include "ui/fields.h"

namespace korvel::test {
namespace {

using TrackerPlay = TrackerWindowTest;

struct ShellRun {
    int exit_code = -1;
    std::string output;
};

// Runs a shell command line and collects what it prints.
ShellRun run_shell(const std::string& command)
{
    ShellRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    const int status = pclose(pipe);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The pitch of a stretch of sound in Hz, from the time between its first
// and last rising zero crossing (interpolated), the mean taken as zero;
// 0 when it is (nearly) silent.
double pitch(const int16_t* s, size_t n, int rate)
{
    double mean = 0;
    int lo = 32767, hi = -32768;
    for (size_t i = 0; i < n; ++i) {
        mean += s[i];
        lo = std::min<int>(lo, s[i]);
        hi = std::max<int>(hi, s[i]);
    }
    mean /= double(n);
    if (hi - lo < 1000) return 0;
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < n; ++i) {
        const double a = s[i - 1] - mean, b = s[i] - mean;
        if (a < 0 && b >= 0) {
            const double t = double(i - 1) + a / (a - b);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings < 3 ? 0 : (crossings - 1) * rate / (last - first);
}


TEST_F(TrackerPlay, TypedNotesPlayWithF1ThroughTheChipAndTheSoundOutput)
{
    open_tracker();
    // The pitch below is the classic stage's, whole steps of the clock skip.
    engine->set_classic_output(true);
    engine->set_exact_chip_timing(false);
    // Instrument 1 sounds a plain, steady tone.
    edit([](Tracker& t, Chip&) { make_steady_tone(t.instrument(1)); });
    // As a musician would: score edit on, a key jump of 8, C-4 and G-4, and
    // the score cut after two notes of 8 lines each.
    type(keys::Backspace);
    for (int i = 0; i < 7; ++i) type(keys::Right, Qt::AltModifier);
    ASSERT_EQ(state().key_jump, 8);
    type(keys::Q);                        // C of octave 3 + 12: note 49, C-4
    type(keys::letter(0x14, 't', 't'));   // note 56, G-4
    EXPECT_EQ(state().cursor_line, 16);
    type(keys::End, Qt::ControlModifier);
    ASSERT_EQ(state().score_length, 16);
    EXPECT_EQ(cell(0, 0).note, 49);
    EXPECT_EQ(cell(8, 0).note, 56);

    const std::string raw = dir.path() + "/sound.raw";
    const auto size_at_play = std::streamoff(std::filesystem::file_size(raw));
    shortcut(Qt::Key_F1);
    ASSERT_EQ(engine->chip.playing, PlayState::Playing);
    // Both periods reach the chip's tone registers of channel A.
    const auto period_a = [&] {
        std::lock_guard lock(engine->mutex);
        return engine->chip.state.registers[0] | (engine->chip.state.registers[1] & 0x0F) << 8;
    };
    bool first = false, second = false;
    ASSERT_TRUE(run_until([&] {
        first |= period_a() == note_periods[48];
        second |= period_a() == note_periods[55];
        return first && second;
    }));
    // Let the sound output play on for two more seconds.
    ASSERT_TRUE(run_until_written(raw, std::streamoff(std::filesystem::file_size(raw)), 2 * 44100));

    // Skip the frames queued before F1 (30 buffers, 0.6 s) and look at the
    // pitch of every tenth of a second.
    const std::vector<int16_t> s = read_raw(raw, size_at_play);
    const int rate = 44100;
    // The chip flips a tone's output when its counter, advanced by the clock
    // skip per step, reaches the half period of the tone table.
    const auto note_hz = [&](uint8_t note) {
        std::lock_guard lock(engine->mutex);
        const uint32_t skip = uint32_t(engine->settings.clock_skip);
        const uint32_t half = engine->chip.state.tone_table[note_periods[note - 1]];
        return double(kUnitsPerSecond) / (2.0 * double((half + skip - 1) / skip * skip));
    };
    int low = 0, high = 0;
    for (size_t at = size_t(0.7 * rate); at + rate / 10 <= s.size(); at += rate / 10) {
        const double hz = pitch(&s[at], rate / 10, rate);
        low += std::abs(hz - note_hz(49)) < 0.01 * note_hz(49);
        high += std::abs(hz - note_hz(56)) < 0.01 * note_hz(56);
    }
    EXPECT_GE(low, 3) << "C-4 at " << note_hz(49) << " Hz";
    EXPECT_GE(high, 3) << "G-4 at " << note_hz(56) << " Hz";
}

TEST_F(TrackerPlay, SaveAndLoadAScoreWithItsBankThroughTheMenu)
{
    open_tracker();
    type(keys::Backspace);
    type(keys::Q);
    type(keys::Y);   // by position: US Y, German Z
    QLineEdit* name = tracker_window->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    name->setFocus();
    QCoreApplication::processEvents();
    for (char c : std::string("My Tune")) QTest::keyClick(name, c);
    QTest::keyClick(name, Qt::Key_Return);

    const QString path = QString::fromStdString(dir.path() + "/tune.Sco");
    dialogs.save_answer = path;
    dialogs.ask_answer = true;   // and save the bank of the same name
    shortcut(Qt::Key_F12, Qt::AltModifier);
    ASSERT_TRUE(std::filesystem::exists(dir.path() + "/tune.Sco"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/tune.bnk"));
    EXPECT_EQ(dialogs.calls[0].filter.toStdString(), "Save Score |*.Sco");

    dialogs.ask_answer = true;
    shortcut(Qt::Key_F7);   // New Score
    EXPECT_EQ(cell(0, 0).note, 0);
    EXPECT_TRUE(name->text().isEmpty());

    dialogs.open_answer = path;
    shortcut(Qt::Key_F12);
    EXPECT_EQ(dialogs.calls.back().text.toStdString(), "Load matching SoundBank           ");
    EXPECT_EQ(cell(0, 0).note, 49);
    EXPECT_EQ(cell(1, 0).note, 58);
    EXPECT_EQ(name->text().toStdString(), "My Tune");
    EXPECT_EQ(score_bar()->value(), 0);
}

TEST_F(TrackerPlay, AScoreNamedAtStartLoadsWithItsBankReadyToPlay)
{
    const std::string song = write_demo_song("song");
    open_tracker();
    tracker_window->open_score_at_start(song);
    EXPECT_EQ(dialogs.count("ask"), 0) << "the bank comes without a question";
    EXPECT_EQ(state().score_length, 32);
    EXPECT_EQ(std::string(engine->tracker.instrument_name(2).view()), "buzz bass");
    EXPECT_EQ(tracker_window->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text().toStdString(), "Demo Song");
    shortcut(Qt::Key_F1);
    EXPECT_EQ(engine->chip.playing, PlayState::Playing);
}

TEST_F(TrackerPlay, AScoreDroppedOnTheMainWindowOpensInTheTracker)
{
    const std::string song = write_demo_song("dropped");
    open_tracker();
    tracker_window->quit_tracker();
    ASSERT_FALSE(tracker_window->isVisible());
    EXPECT_TRUE(drag_and_drop(main_window.get(), local_files({song})));
    EXPECT_TRUE(tracker_window->isVisible());
    EXPECT_EQ(dialogs.count("ask"), 0) << "the bank comes without a question";
    EXPECT_EQ(dialogs.count("inform"), 0);
    EXPECT_EQ(state().score_length, 32);
    EXPECT_EQ(std::string(engine->tracker.instrument_name(2).view()), "buzz bass");
    activate();
    shortcut(Qt::Key_F1);
    EXPECT_EQ(engine->chip.playing, PlayState::Playing);
}

TEST_F(TrackerPlay, TheProgramStartedWithAScoreOpensIt)
{
    const std::string song = write_demo_song("song");
    // A copy of the program in the test folder keeps its settings file there.
    const std::string program = dir.path() + "/korvel";
    std::filesystem::copy_file(KORVEL_GUI, program);
    const ShellRun r = run_shell("cd " + dir.path() + " && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=disk "
                                  "SDL_DISKAUDIOFILE=out.raw timeout --preserve-status -s TERM 3 ./korvel " + song +
                                  " 2>&1");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::ifstream ini(dir.path() + "/YM2149.INI");
    std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    // The score and its bank were loaded from the song's folder.
    EXPECT_NE(text.find("Tracker=" + dir.path() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Instruments Bank=" + dir.path() + "\n"), std::string::npos) << text;
}

// ---- Pictures ----------------------------------------------------------------------

TEST_F(TrackerPlay, ScreenshotsOfTheFullAndTheCompactLayout)
{
    const std::string song = write_demo_song("song");
    open_tracker();
    dialogs.open_answer = QString::fromStdString(song);
    dialogs.ask_answer = true;
    shortcut(Qt::Key_F12);
    tracker_window->scroll_to(6);
    edit([](Tracker& t, Chip&) {
        t.state.block_state = BlockState::Marked;
        t.state.block_start = 8;
        t.state.block_end = 11;
        t.state.score_edit = true;
    });
    tracker_window->redraw();
    tick();
    QCoreApplication::processEvents();
    const QImage full = tracker_window->grab().toImage();
    const int menu = tracker_window->height() - tracker_window->centralWidget()->height();
    EXPECT_EQ(full.size(), QSize(1024, 724 + menu));
    EXPECT_TRUE(full.save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/tracker_window_full.png")));
    // The cursor line in red on its view row.
    const QPoint full_grid = view().grid()->mapTo(tracker_window.get(), QPoint(0, 0));
    EXPECT_TRUE(pixel_is(full, full_grid.x() + ScoreView::kCellsX + 3 * 8 + 3,
                         full_grid.y() + ScoreView::kFirstRowY + 14 * state().cursor_row + 3, score_colour::kCursorLine))
        << "view row " << state().cursor_row;

    tracker_window->action(QStringLiteral("Minimize1"))->trigger();
    tick();
    QCoreApplication::processEvents();
    const QImage compact = tracker_window->grab().toImage();
    EXPECT_EQ(compact.size(), QSize(645, 330 + menu));
    EXPECT_TRUE(compact.save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/tracker_window_compact.png")));
    // The cursor line on row 10 in red, the block below it.
    const QPoint grid = view().grid()->mapTo(tracker_window.get(), QPoint(0, 0));
    EXPECT_TRUE(pixel_is(compact, grid.x() + ScoreView::kCellsX + 3 * 8 + 3, grid.y() + 20 + 14 * 10 + 3,
                         score_colour::kCursorLine));
}

}  // namespace
}  // namespace korvel::test
