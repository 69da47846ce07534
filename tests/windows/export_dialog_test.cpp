// SPDX-License-Identifier: GPL-3.0-or-later
// "Export Sound..." of the main window and of the tracker window, and the
// tracker's "Export YM...": the dialog renders on its worker while the live
// playback goes on, shows its progress, and a cancel leaves no file.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>

#include <sndfile.h>

#include "export/window/sound_export_dialog.h"
#include "tests/export/export_fixture.h"
#include "tests/windows/tracker_fixture.h"

namespace korvel::test {
namespace {

// Drives the sound export dialog from the main window and the tracker window, and the tracker's YM
// export, through clicks and menu actions. Scripted answers replace the file and question boxes,
// so a test sets save_answer or ask_answer before the click and reads dialogs.calls after it. The
// click returns while a worker renders; run_until() then waits for running() to turn false.
// Finished exports are judged by reading the files back, cancelled or refused ones by comparing
// the folder's contents before and after.
class ExportDialog : public TrackerWindowTest {
protected:
    // Looks a child up by object name and type. A miss is recorded as a non-fatal failure and null
    // is returned, because a fatal assertion cannot be used in a function that returns a value.
    // The callers use the pointer at once, so the names must match the dialog's own.
    template <typename T> T* control(SoundExportDialog* d, const char* name)
    {
        T* w = d->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Clicks "Export..." and waits for the worker to finish.
    bool export_now(SoundExportDialog* d)
    {
        // True means that the worker has stopped within a minute, not that a file was written: a
        // refused or dismissed save leaves running() false too, so callers check the file or the
        // status text as well.
        QTest::mouseClick(control<QPushButton>(d, "export"), Qt::LeftButton);
        return run_until([d] { return !d->running(); }, 60000);
    }
    // The test folder's files but the sound driver's output.
    std::map<std::string, Bytes> files()
    {
        // sound.raw grows while the live playback runs and would make two snapshots differ, so it
        // is dropped before any comparison.
        auto out = folder_contents(dir);
        out.erase("sound.raw");
        return out;
    }
    void save_screenshot(QWidget* w, const char* file)
    {
        const QString path = QStringLiteral(KORVEL_SCREENSHOT_DIR "/") + QString::fromLatin1(file);
        EXPECT_TRUE(w->grab().toImage().save(path)) << path.toStdString();
    }
};

TEST_F(ExportDialog, MainWindowExportsTheLoadedScoreInStereoWithStemsWhileItPlays)
{
    open();
    // No score is loaded yet, so the action answers with a message box and creates no dialog. The
    // null check below holds because nothing has opened the dialog earlier in this window.
    main_window->action(QStringLiteral("Export Sound..."))->trigger();
    EXPECT_EQ(dialogs.calls.back().text.toStdString(), "Load a score first: there is nothing to export.");
    EXPECT_EQ(main_window->findChild<SoundExportDialog*>(), nullptr);

    const std::string intro_path = intro();
    ASSERT_TRUE(load(intro_path));
    main_window->transport().on_play();
    main_window->action(QStringLiteral("44100 Hz Ox2"))->trigger();
    main_window->action(QStringLiteral("Export Sound..."))->trigger();
    auto* d = main_window->findChild<SoundExportDialog*>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(control<QLabel>(d, "score")->text(), QStringLiteral("Intro part 4  (intro.ym)"));
    EXPECT_EQ(control<QLabel>(d, "duration")->text(), QStringLiteral("0:48.0 to render"));
    control<QComboBox>(d, "channels")->setCurrentIndex(1);   // stereo ABC
    control<QCheckBox>(d, "stems")->setChecked(true);
    control<QDoubleSpinBox>(d, "fadeOut")->setValue(2);
    control<QSpinBox>(d, "loops")->setValue(2);   // 48 s, then 43.2 s from the loop frame
    EXPECT_EQ(control<QLabel>(d, "duration")->text(), QStringLiteral("1:31.2 to render"));

    dialogs.save_answer = QString::fromStdString(dir.file("intro out.wav"));
    ASSERT_TRUE(export_now(d));
    // This reference points into the calls vector, which may move its elements when another dialog
    // call is recorded, so it is read before anything else can ask.
    const DialogCall& save = dialogs.calls.back();
    EXPECT_EQ(save.kind, "save");
    EXPECT_EQ(save.text, QStringLiteral("intro.wav")) << "the score's name proposed";
    EXPECT_EQ(save.folder.toStdString(), dir.path());
    EXPECT_EQ(d->status_text(), QStringLiteral("Written: intro out.wav, intro out-A.wav, intro out-B.wav, intro out-C.wav"));
    EXPECT_EQ(d->progress_bar()->value(), d->progress_bar()->maximum());

    const SoundRead mix = read_sound_file(dir.file("intro out.wav"));
    EXPECT_EQ(mix.rate, 44100);
    EXPECT_EQ(mix.channels, 2);
    // 91.2 seconds at 50 score frames a second are 4560 frames, each 44100 / 50 = 882 samples
    // long, which makes 4,021,920 samples a side.
    EXPECT_EQ(mix.frames(), 4560 * 882);
    EXPECT_EQ(mix.title, "Intro part 4");
    EXPECT_EQ(mix.artist, "A. Composer");
    // The stems add up to the mix on both sides, and the fade ends in silence.
    std::array<SoundRead, 3> stems;
    for (int v = 0; v < 3; ++v) stems[size_t(v)] = read_sound_file(dir.file(std::string("intro out-") + "ABC"[v] + ".wav"));
    int64_t mismatches = 0;
    // Looking at each seventh sample keeps the loop short. The sums are compared as exact
    // integers, so the stems have to carry the same fade and levels as the mix, with no rounding
    // difference.
    for (int64_t i = 0; i < mix.frames(); i += 7)
        for (int c = 0; c < 2; ++c)
            mismatches += mix.at(i, c) != stems[0].at(i, c) + stems[1].at(i, c) + stems[2].at(i, c);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(mix.at(mix.frames() - 1, 0), 0);

    // The live playback went on with its own score and setup.
    {
        // The engine's state is read under its mutex, since playback is still running.
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->chip.playing, PlayState::Playing);
        EXPECT_EQ(engine->settings.oversampling_code, 4);
    }
    d->close();
}

TEST_F(ExportDialog, CancelMidWayLeavesNoFileAndTheOldOneWhole)
{
    open();
    ASSERT_TRUE(load(intro()));
    main_window->action(QStringLiteral("Export Sound..."))->trigger();
    auto* d = main_window->findChild<SoundExportDialog*>();
    ASSERT_NE(d, nullptr);
    control<QRadioButton>(d, "bySeconds")->setChecked(true);
    // Four hours, 14400 seconds, give the worker far more to do than it can finish before the test
    // presses Cancel.
    control<QDoubleSpinBox>(d, "seconds")->setValue(4 * 3600);
    EXPECT_EQ(control<QLabel>(d, "duration")->text(), QStringLiteral("4:00:00.0 to render"));
    control<QComboBox>(d, "format")->setCurrentIndex(1);

    // The old file is written before the snapshot, so `before` holds its three bytes and a
    // half-replaced or deleted target would show up in the comparison.
    const std::string out = dir.write("long.flac", {'o', 'l', 'd'});
    const auto before = files();
    dialogs.save_answer = QString::fromStdString(out);
    dialogs.ask_answer = true;   // replace it
    QTest::mouseClick(control<QPushButton>(d, "export"), Qt::LeftButton);
    EXPECT_EQ(dialogs.calls.back().kind, "ask");
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("long.flac already exists. Replace it?"));
    ASSERT_TRUE(d->running());
    EXPECT_EQ(control<QPushButton>(d, "close")->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(control<QComboBox>(d, "format")->isEnabled());
    // Waiting for visible progress and a remaining-time text makes sure that the cancel strikes in
    // the middle of rendering and not before the work has begun.
    ASSERT_TRUE(run_until([d] { return d->progress_bar()->value() >= 20 && d->status_text().endsWith("left"); }, 60000));
    EXPECT_TRUE(d->status_text().startsWith(QStringLiteral("Rendering long.flac ... "))) << d->status_text().toStdString();
    save_screenshot(d, "export-dialog-running.png");

    QTest::mouseClick(control<QPushButton>(d, "close"), Qt::LeftButton);
    ASSERT_TRUE(run_until([d] { return !d->running(); }));
    EXPECT_TRUE(d->isVisible()) << "Cancel stops the export, not the dialog";
    EXPECT_EQ(d->status_text(), QStringLiteral("Cancelled: nothing was written."));
    EXPECT_EQ(d->progress_bar()->value(), 0);
    EXPECT_EQ(files(), before) << "no half file, and the old one whole";
    EXPECT_TRUE(control<QComboBox>(d, "format")->isEnabled());
    save_screenshot(d, "export-dialog-cancelled.png");

    // Escape, or closing the window, while it renders cancels too.
    QTest::mouseClick(control<QPushButton>(d, "export"), Qt::LeftButton);
    // The scripted answers are still those of the first attempt, so this export aims at long.flac
    // again and is told to replace it.
    ASSERT_TRUE(d->running());
    QTest::keyClick(d, Qt::Key_Escape);
    ASSERT_TRUE(run_until([d] { return !d->running(); }));
    EXPECT_EQ(files(), before);
    d->close();
}

TEST_F(ExportDialog, RefusedOutputsAreShownAndLeaveEveryFileAsItWas)
{
    open();
    const std::string tune = intro();
    ASSERT_TRUE(load(tune));
    main_window->action(QStringLiteral("Export Sound..."))->trigger();
    auto* d = main_window->findChild<SoundExportDialog*>();
    ASSERT_NE(d, nullptr);
    const auto before = files();
    // One name has an ending the dialog does not write, the other is the loaded score itself. Both
    // are turned down before a worker starts, with a message that mentions .wav.
    for (const std::string& name : {std::string("intro.aiff"), std::string("intro.ym")}) {
        dialogs.save_answer = QString::fromStdString(dir.file(name));
        QTest::mouseClick(control<QPushButton>(d, "export"), Qt::LeftButton);
        EXPECT_FALSE(d->running()) << name;
        EXPECT_EQ(dialogs.calls.back().kind, "inform") << name;
        EXPECT_TRUE(dialogs.calls.back().text.contains(QStringLiteral(".wav"))) << name;
        EXPECT_EQ(files(), before) << name;
    }
    // Cancel in the save dialog does nothing.
    dialogs.save_answer.clear();
    const size_t calls = dialogs.calls.size();
    QTest::mouseClick(control<QPushButton>(d, "export"), Qt::LeftButton);
    // One more call is the save dialog itself: an empty answer brings no message and no question
    // after it.
    EXPECT_EQ(dialogs.calls.size(), calls + 1);
    EXPECT_FALSE(d->running());
    d->close();
}

TEST_F(ExportDialog, TrackerWindowExportsItsScoreAsSoundAndAsYm)
{
    open_tracker();
    tracker_window->open_score_at_start(write_demo_song("song"));
    QAction* sound = tracker_window->findChild<QAction*>(QStringLiteral("ExportSound1"));
    QAction* ym = tracker_window->findChild<QAction*>(QStringLiteral("ExportYM1"));
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(ym, nullptr);
    EXPECT_EQ(sound->text(), QStringLiteral("Export Sound..."));
    EXPECT_EQ(ym->text(), QStringLiteral("Export YM..."));

    sound->trigger();
    auto* d = tracker_window->findChild<SoundExportDialog*>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(control<QLabel>(d, "score")->text(), QStringLiteral("Demo Song")) << "the song name once";
    dialogs.save_answer = QString::fromStdString(dir.file("song.flac"));
    control<QComboBox>(d, "format")->setCurrentIndex(1);
    ASSERT_TRUE(export_now(d));
    EXPECT_EQ(dialogs.calls.back().text, QStringLiteral("Demo Song.flac"));
    EXPECT_EQ(dialogs.calls.back().default_ext, QStringLiteral("flac"));
    const SoundRead r = read_sound_file(dir.file("song.flac"));
    EXPECT_EQ(r.channels, 1);
    EXPECT_EQ(r.title, "Demo Song");
    EXPECT_GT(r.frames(), 44100);
    // The file is mono, so it has as many samples as frames, and more than a quarter of them must
    // be non-zero.
    int64_t loud = 0;
    for (int16_t s : r.samples) loud += s != 0;
    EXPECT_GT(loud, r.frames() / 4) << "the instruments play";
    d->close();

    // "Export YM...": a YM6! file Korvel's own player loads, named after the song.
    dialogs.save_answer = QString::fromStdString(dir.file("song.ym"));
    ym->trigger();
    // The note about the synth instrument comes after the save dialog, so the last call is not the
    // wanted one and the search runs backwards.
    const auto save = std::find_if(dialogs.calls.rbegin(), dialogs.calls.rend(),
                                   [](const DialogCall& c) { return c.kind == "save"; });
    EXPECT_EQ(save->text, QStringLiteral("Demo Song.ym"));
    EXPECT_EQ(save->filter, QStringLiteral("YM Files|*.ym|Ym Korvel Files|*.ymk"));
    const Bytes file = read_bytes(dir.file("song.ym"));
    // The length is asserted first, as the string below reads four bytes from the start.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "YM6!");
    // The demo song's synth-wave instrument cannot be a register dump.
    EXPECT_EQ(dialogs.calls.back().kind, "inform");
    EXPECT_TRUE(dialogs.calls.back().text.contains(QStringLiteral("song.ym was written")));
    EXPECT_TRUE(dialogs.calls.back().text.contains(QStringLiteral("synth")));
    ASSERT_TRUE(main_window->player().LoadYMFile(dir.file("song.ym")));
    EXPECT_EQ(player_state().song_name, "Demo Song");

    // An unknown kind is refused and writes nothing.
    const auto before = files();
    dialogs.save_answer = QString::fromStdString(dir.file("song.txt"));
    ym->trigger();
    EXPECT_EQ(dialogs.calls.back().kind, "inform");
    EXPECT_EQ(files(), before);
}

TEST_F(ExportDialog, OffersTheFormatsRatesAndSampleSizesOfTheCommandLine)
{
    open();
    const std::string tune = intro();
    ASSERT_TRUE(load(tune));
    main_window->action(QStringLiteral("Export Sound..."))->trigger();
    auto* d = main_window->findChild<SoundExportDialog*>();
    ASSERT_NE(d, nullptr);
    auto* format = control<QComboBox>(d, "format");
    auto* rate = control<QComboBox>(d, "rate");
    auto* bits = control<QComboBox>(d, "bits");
    ASSERT_EQ(format->count(), 5);
    EXPECT_EQ(format->itemText(3), QStringLiteral("Opus"));
    EXPECT_TRUE(rate->itemText(0).startsWith(QStringLiteral("as rendered")));
    EXPECT_EQ(bits->count(), 2);

    // Opus at its rate, the chosen format's filter first.
    format->setCurrentIndex(3);
    // Rates are picked by their text, so their order in the list does not matter; a missing text
    // would give index -1 and leave nothing selected.
    rate->setCurrentIndex(rate->findText(QStringLiteral("48000 Hz")));
    dialogs.save_answer = QString::fromStdString(dir.file("song.opus"));
    ASSERT_TRUE(export_now(d));
    const auto save = std::find_if(dialogs.calls.rbegin(), dialogs.calls.rend(),
                                   [](const DialogCall& c) { return c.kind == "save"; });
    EXPECT_TRUE(save->filter.startsWith(QStringLiteral("Opus Files|*.opus|WAV Files|*.wav"))) << save->filter.toStdString();
    EXPECT_EQ(save->default_ext, QStringLiteral("opus"));
    SF_INFO info{};
    SNDFILE* f = sf_open(dir.file("song.opus").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    sf_close(f);

    // A WAV at 96000 Hz in 24 bits.
    format->setCurrentIndex(0);
    rate->setCurrentIndex(rate->findText(QStringLiteral("96000 Hz")));
    bits->setCurrentIndex(1);
    dialogs.save_answer = QString::fromStdString(dir.file("song.wav"));
    ASSERT_TRUE(export_now(d));
    // libsndfile expects a zero format field when a file is opened for reading, so the values left
    // by the Opus file are cleared first.
    info = SF_INFO{};
    f = sf_open(dir.file("song.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 96000);
    // The mask keeps the sample encoding and drops the container part of the format word.
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    sf_close(f);
    d->close();
}

}  // namespace
}  // namespace korvel::test
