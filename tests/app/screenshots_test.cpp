// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the main window, stopped and playing, and of the About window,
// written into the build folder for a person to look at; each is checked for
// what it must show.
#include "tests/app/window_fixture.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

using Screenshots = MainWindowTest;

QImage save(QWidget& w, const char* name)
{
    const QImage image = w.grab().toImage();
    const std::string path = std::string(KORVEL_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path))) << path;
    return image;
}

// The rows of the oscilloscope's box that hold the trace's colour.
std::pair<int, int> trace_rows(const QImage& box)
{
    const QColor trace(0, 238, 0);
    int top = box.height(), bottom = -1;
    for (int x = 6; x <= 398; ++x)
        for (int y = 2; y < box.height() - 2; ++y)
            if (QColor(box.pixel(x, y)) == trace) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

TEST_F(Screenshots, MainWindowStoppedAndPlayingAndTheAboutWindow)
{
    MainWindow& f = open_form();
    f.show();
    QCoreApplication::processEvents();
    f.on_display_tick();
    const QImage stopped = save(f, "korvel-main-stopped.png");
    EXPECT_EQ(stopped.size(), f.size());
    Panel* scope = f.panel(QStringLiteral("VexaPanel1"));
    const auto [flat_top, flat_bottom] = trace_rows(scope->grab().toImage());
    EXPECT_EQ(flat_top, flat_bottom) << "stopped: a flat trace";
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("Panel24")), 4, 2, QStringLiteral("Atari ST!.   ")));

    about->show_about();
    QCoreApplication::processEvents();
    const QImage about_shot = save(*about, "korvel-about.png");
    const QRect title = about->text_panel()->geometry().adjusted(100, 4, -100, -200);
    EXPECT_GT(lit_pixels(about_shot, title), 50) << "the title stands at the top of the text";

    f.start_with_file(dir.write("intro.ym", intro_ym5()));
    ASSERT_TRUE(run_until([&] {
        f.on_display_tick();
        const auto [top, bottom] = trace_rows(scope->grab().toImage());
        return f.trackbar(QStringLiteral("TrackBar1"))->Position() > 50 && bottom - top > 10;
    })) << "the score plays and the oscilloscope swings";
    save(f, "korvel-main-playing.png");
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("Intro part 4 / A. Composer / Converted by the tests")));
    EXPECT_FALSE(shows_text(f.panel(QStringLiteral("VexaPanel11")), 4, 2, QStringLiteral("00:00:00")));
}

}  // namespace
}  // namespace korvel::test
