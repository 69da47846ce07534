// Pictures of the two windows with a score loaded and a playlist of the
// fixtures, written into the build folder for a person to look at.
#include "tests/windows/windows_fixture.h"

namespace korvel::test {
namespace {

using Screenshots = WindowsTest;

TEST_F(Screenshots, BothWindowsWithAScoreAndAPlaylist)
{
    const std::vector<std::string> scores = loadable_fixtures();
    if (scores.empty()) GTEST_SKIP() << "no YM fixtures";
    open();
    set_playlist(scores, 0);
    dialogs.files_answer.clear();
    {
        std::lock_guard lock(engine->mutex);
        engine->playlist.playlist_index = 4;
        engine->playlist.playlist[4].repeats = 7;
    }
    ASSERT_TRUE(form1->player().load_current_entry());
    form1->player().seek(1200);
    tick();
    form1->EditYMScoreClick();
    form1->PlayListClick();
    click(form4->button(QStringLiteral("SpeedButton13")));   // Repeat play
    tick();
    QCoreApplication::processEvents();

    const struct {
        QWidget* window;
        const char* file;
        QSize size;
    } shots[] = {
        {form3.get(), "score_information_window.png", QSize(518, 166)},
        {form4.get(), "playlist_window.png", QSize(569, 286)},
    };
    for (const auto& s : shots) {
        const QImage image = s.window->grab().toImage();
        EXPECT_EQ(image.size(), s.size);
        const QString path = QStringLiteral(KORVEL_SCREENSHOT_DIR "/") + QString::fromLatin1(s.file);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

}  // namespace
}  // namespace korvel::test
