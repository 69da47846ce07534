// SPDX-License-Identifier: GPL-3.0-or-later
// The song in the tracker window as a musician keeps it: notes undone and
// redone from the keyboard, saved in place, unsaved work asked about before
// it is lost, a recovery copy offered back, the clipboard, and sound from
// the first note of a new song.
#include "tests/windows/tracker_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>

#include "tracker/commands/recovery.h"
#include "tracker/tracker_score_file.h"

namespace korvel::test {
namespace {

using TrackerSong = TrackerWindowTest;

QString action_text(TrackerWindow& w, const char* name) { return w.action(QString::fromLatin1(name))->text(); }

TEST_F(TrackerSong, TwoNotesUndoneRedoneAndSavedInPlaceWithoutADialog)
{
    const std::string path = write_demo_song("tune");
    open_tracker();
    tracker_window->open_score_at_start(path);
    EXPECT_EQ(tracker_window->windowTitle().toStdString(), "tune.Sco - Tracker");
    type(keys::Backspace);   // score edit on
    tracker_window->scroll_to(1);
    type(keys::Q);           // C-4 on line 1, E-4 on line 2
    type(keys::E);
    EXPECT_EQ(cell(1, 0).note, 49);
    EXPECT_EQ(cell(2, 0).note, 53);
    EXPECT_EQ(tracker_window->windowTitle().toStdString(), "tune.Sco* - Tracker");
    EXPECT_EQ(action_text(*tracker_window, "Undo1").toStdString(), "Undo Note");

    shortcut(Qt::Key_Z, Qt::ControlModifier);
    shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(1, 0).note, 0);
    EXPECT_EQ(cell(2, 0).note, 0);
    EXPECT_EQ(tracker_window->windowTitle().toStdString(), "tune.Sco - Tracker") << "back as loaded";
    EXPECT_FALSE(tracker_window->action(QStringLiteral("Undo1"))->isEnabled());
    shortcut(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(cell(1, 0).note, 49);
    EXPECT_EQ(cell(2, 0).note, 0);
    EXPECT_EQ(action_text(*tracker_window, "Redo1").toStdString(), "Redo Note");

    const auto calls = dialogs.calls.size();
    shortcut(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.calls.size(), calls) << "no dialog, no question";
    EXPECT_EQ(tracker_window->windowTitle().toStdString(), "tune.Sco - Tracker");
    tracker::ScoreImage saved;
    ASSERT_TRUE(!tracker::read_score_file(path, saved));
    EXPECT_EQ(saved.lines[1].cell[0].note, 49);
    EXPECT_EQ(saved.lines[2].cell[0].note, 0);
    // The redo of the second note is still there after the save.
    shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cell(2, 0).note, 53);
}

TEST_F(TrackerSong, UnsavedWorkIsAskedAboutAndCancelKeepsEverything)
{
    open_tracker();
    type(keys::Backspace);
    type(keys::Q);
    ASSERT_EQ(cell(0, 0).note, 49);
    dialogs.unsaved_answer = Dialogs::Unsaved::Cancel;

    shortcut(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);   // Quit Tracker
    EXPECT_EQ(dialogs.count("unsaved"), 1);
    EXPECT_TRUE(tracker_window->isVisible());
    main_window->close();   // Exit
    EXPECT_EQ(dialogs.count("unsaved"), 2);
    EXPECT_TRUE(main_window->isVisible());
    shortcut(Qt::Key_F12);   // Load Score
    shortcut(Qt::Key_F7, Qt::AltModifier);   // Clear All
    EXPECT_EQ(dialogs.count("unsaved"), 4);
    EXPECT_EQ(dialogs.count("open"), 0) << "Cancel: no dialog opens";
    EXPECT_EQ(cell(0, 0).note, 49);
    EXPECT_TRUE(tracker_window->isVisible());

    // Discard lets it close; the player may play its score again.
    dialogs.unsaved_answer = Dialogs::Unsaved::Discard;
    shortcut(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(tracker_window->isVisible());
    EXPECT_EQ(engine->chip.hook.tracker_mode, 0);
}

TEST_F(TrackerSong, SaveFromTheQuestionSavesAndGoesOn)
{
    open_tracker();
    type(keys::Backspace);
    type(keys::Q);
    const QString path = QString::fromStdString(dir.path() + "/new.Sco");
    dialogs.save_answer = path;
    dialogs.ask_answer = true;   // the bank of the same name too
    dialogs.unsaved_answer = Dialogs::Unsaved::Save;
    shortcut(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(tracker_window->isVisible());
    EXPECT_TRUE(std::filesystem::exists(path.toStdString()));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/new.bnk"));
    EXPECT_EQ(tracker_window->song_files().score, path.toStdString());
}

// What a stop signal leaves is offered at the next start and restores the
// song, names of its files included, as unsaved work.
TEST_F(TrackerSong, ARecoveryCopyIsOfferedAndRestoresTheSong)
{
    const std::string folder = dir.path() + "/state/korvel";
    const std::string path = write_demo_song("tune");
    open_tracker();
    tracker_window->set_recovery_folder(folder);
    tracker_window->open_score_at_start(path);
    type(keys::Backspace);
    tracker_window->scroll_to(1);
    type(keys::Q);
    tracker_window->keep_unsaved_work_for_recovery();   // what SIGTERM does
    ASSERT_TRUE(tracker::recovery_exists(folder));
    tracker_window.reset();
    close();

    open_tracker();   // the next start
    edit([](Tracker& t, Chip&) { EXPECT_EQ(t.score_lines[1].cell[0].note, 0); });
    tracker_window->set_recovery_folder(folder);
    dialogs.ask_answer = true;
    EXPECT_TRUE(tracker_window->offer_recovery());
    EXPECT_EQ(dialogs.calls.back().caption.toStdString(), "Recover Song");
    EXPECT_EQ(cell(1, 0).note, 49);
    EXPECT_EQ(tracker_window->song_files().score, path);
    EXPECT_EQ(tracker_window->windowTitle().toStdString(), "tune.Sco* - Tracker");
    // Saving it removes the copy.
    shortcut(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(tracker::recovery_exists(folder));
    EXPECT_FALSE(tracker_window->offer_recovery());
}

TEST_F(TrackerSong, TheClipboardCarriesABlockAsTextAndBack)
{
    const std::string path = write_demo_song("tune");
    open_tracker();
    tracker_window->open_score_at_start(path);
    type(keys::Backspace);
    edit([](Tracker& t, Chip&) {
        t.state.block_start = 0;
        t.state.block_end = 3;
        t.state.block_state = BlockState::Marked;
    });
    shortcut(Qt::Key_C, Qt::ControlModifier);
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Korvel tracker block, 3 channels, 4 lines\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("C-4 01 10002"))) << text.toStdString();

    // Pasted over lines 20..23, they read the same.
    tracker_window->action(QStringLiteral("PasteOver1"))->trigger();
    tracker_window->scroll_to(20);
    shortcut(Qt::Key_V, Qt::ControlModifier);
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) {
            const ScoreCell a = cell(k, c), b = cell(20 + k, c);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << k << " " << c;
        }
    EXPECT_EQ(action_text(*tracker_window, "Undo1").toStdString(), "Undo Paste");
    // Text from elsewhere that is no block leaves the score alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
    shortcut(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(action_text(*tracker_window, "Undo1").toStdString(), "Undo Paste");
}

// Help -> Keys lists the menus as they are and the score keyboard's table.
TEST_F(TrackerSong, TheKeyListComesFromTheMenusAndTheKeyboard)
{
    open_tracker();
    const std::string text = tracker_window->keys_text().toStdString();
    for (const char* expected : {"Z=C ", "Q=C+", ",=C+", "Alt+Enter", "the current instrument into the cell",
                                 "Edit > Undo", "Ctrl+Z", "Edit > Paste Mode > Over Lines", "Run > Play From Start",
                                 "Option > Tuning > Equal Temperament, A = 440 Hz"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // An item renamed by the history shows as it stands.
    type(keys::Backspace);
    type(keys::Q);
    EXPECT_NE(tracker_window->keys_text().toStdString().find("Edit > Undo Note"), std::string::npos);
}

// A new song: instrument 1 sounds as soon as a note key is pressed, and F1
// plays what was typed.
TEST_F(TrackerSong, ANewSongSoundsFromTheFirstNote)
{
    open_tracker();
    EXPECT_EQ(state().current_instrument, 1);
    const std::string raw = dir.path() + "/sound.raw";
    type(keys::Backspace);
    const auto before = std::streamoff(std::filesystem::file_size(raw));
    type(keys::Q);
    type(keys::E);
    shortcut(Qt::Key_F1);
    ASSERT_EQ(engine->chip.playing, PlayState::Playing);
    ASSERT_TRUE(run_until_written(raw, before, 44100 + 30 * 882));
    const std::vector<int16_t> s = read_raw(raw, before);
    int lo = 0, hi = 0;
    for (int16_t v : s) {
        lo = std::min<int>(lo, v);
        hi = std::max<int>(hi, v);
    }
    EXPECT_GT(hi - lo, 4000);
}

}  // namespace
}  // namespace korvel::test
