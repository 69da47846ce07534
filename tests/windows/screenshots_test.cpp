// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the two windows with a score loaded and a playlist, written
// into the build folder for a person to look at; each is checked for what it
// must show.
#include "tests/windows/windows_fixture.h"

namespace korvel::test {
namespace {

using Screenshots = WindowsTest;

TEST_F(Screenshots, BothWindowsWithAScoreAndAPlaylist)
{
    open();
    set_playlist(scores(), 0);
    dialogs.files_answer.clear();
    {
        std::lock_guard lock(engine->mutex);
        engine->playlist.playlist_index = 4;
        engine->playlist.playlist[4].repeats = 7;
    }
    ASSERT_TRUE(main_window->player().load_current_entry());
    main_window->player().seek(400);
    tick();
    main_window->show_score_info();
    main_window->show_playlist();
    click(playlist_window->button(QStringLiteral("SpeedButton13")));   // Repeat play
    tick();
    QCoreApplication::processEvents();

    const struct {
        QWidget* window;
        const char* file;
        QSize size;
    } shots[] = {
        {score_info_window.get(), "score_information_window.png", QSize(518, 190)},
        {playlist_window.get(), "playlist_window.png", QSize(569, 286)},
    };
    std::vector<QImage> images;
    for (const auto& s : shots) {
        const QImage image = s.window->grab().toImage();
        EXPECT_EQ(image.size(), s.size);
        const QString path = QStringLiteral(KORVEL_SCREENSHOT_DIR "/") + QString::fromLatin1(s.file);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        images.push_back(image);
    }

    // The score information window: the entry's name in its field, and the
    // end marker below the seek bar (700 frames).
    EXPECT_EQ(score_info_window->name_field(0)->text(), QStringLiteral("Tune 4"));
    const QRect seek_box = score_info_window->panel(QStringLiteral("VexaPanel1"))->geometry();
    const int end_x = ScoreInfoWindow::marker_x(700, score_info_window->seek_bar()->width(), 700);
    EXPECT_TRUE(pixel_is(images[0], seek_box.x() + end_x, seek_box.y() + 30, kBrightGreen));
    EXPECT_TRUE(shows_text(score_info_window->position_label(), score_info_window->position_label()->text_origin().x(),
                           score_info_window->position_label()->text_origin().y(), QStringLiteral("00:08:00")));

    // The playlist window: the current entry's red row in the middle of the
    // list, with its repeat count beside the list.
    const QRect list =
        playlist_window->list()->geometry().translated(playlist_window->panel(QStringLiteral("VexaPanel2"))->pos());
    EXPECT_TRUE(pixel_is(images[1], list.x() + 400, list.y() + PlaylistWindow::kRedrawTop + 6 * PlaylistWindow::kRowPitch + 6,
                         PlaylistWindow::kCurrentRow));
    EXPECT_EQ(playlist_window->caption_panel(QStringLiteral("Panel5"))->text(), QStringLiteral("Repeats : 07        "));
    EXPECT_TRUE(playlist_window->button(QStringLiteral("SpeedButton13"))->Down());
}

}  // namespace
}  // namespace korvel::test
