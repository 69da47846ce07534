// SPDX-License-Identifier: GPL-3.0-or-later
// The panel component and the dialogs' filters.
#include "tests/ui/ui_fixture.h"

namespace korvel::test {
namespace {

// Grabs small panels as images and compares single pixels, the outer frame or a text drawn afresh,
// to pin down what a panel paints by itself, when OnPaint runs and how long drawing from outside
// lasts. The canvas keeps its content between grabs; Invalidate() or being shown again rebuilds
// it, the frame first and the owner's drawing on top. The last test stands apart and converts
// dialog filter strings without a widget.
struct PanelTest : ::testing::Test {
    void SetUp() override { ensure_qt_app(); }
};

// Walks the top and bottom rows and then the left and right columns, leaving the inside out so
// that an owner's drawing there does not count. The size is taken from `a`, so `b` has to be at
// least as large.
bool same_frame(const QImage& a, const QImage& b)
{
    const int w = a.width();
    const int h = a.height();
    for (int x = 0; x < w; ++x)
        for (int y : {0, h - 1})
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    for (int y = 0; y < h; ++y)
        for (int x : {0, w - 1})
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

TEST_F(PanelTest, WithoutOnPaintItPaintsAPlainPanel)
{
    Panel plain;
    plain.resize(60, 20);
    const QImage img = plain.grab().toImage();
    EXPECT_EQ(QColor(img.pixel(0, 0)), kBevelShadow) << "lowered bevel: dark top-left";
    EXPECT_EQ(QColor(img.pixel(59, 19)), kBevelLight) << "light bottom-right";
    EXPECT_EQ(QColor(img.pixel(30, 10)), kBlack);

    plain.setCaption(QStringLiteral("YM:---"));
    const QImage captioned = plain.grab().toImage();
    int green = 0;
    // The loops leave out the outermost pixels so that the bevel cannot be counted as caption.
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 59; ++x) green += QColor(captioned.pixel(x, y)).green() > 128;
    EXPECT_GT(green, 10) << "the caption is drawn";
}

TEST_F(PanelTest, OwnerDrawingFollowsThePanelsOwnPainting)
{
    Panel plain;
    plain.resize(60, 20);
    Panel owned;
    owned.resize(60, 20);
    int paints = 0;
    owned.OnPaint = [&paints](Panel* p) {
        ++paints;
        CanvasPainter c(p);
        text_out(c, 4, 2, QStringLiteral("Label"));
    };
    const QImage a = plain.grab().toImage();
    const QImage b = owned.grab().toImage();
    EXPECT_TRUE(same_frame(a, b)) << "the owner draws on top of an untouched frame";
    EXPECT_TRUE(shows_text(&owned, 4, 2, QStringLiteral("Label")));
    // One grab and one look at the canvas add up to a single paint: reading the canvas afterwards
    // does not run OnPaint again.
    EXPECT_EQ(paints, 1);
}

TEST_F(PanelTest, CanvasDrawingLastsUntilTheNextRepaint)
{
    Panel p;
    p.resize(60, 20);
    p.OnPaint = [](Panel* panel) {
        CanvasPainter c(panel);
        text_out(c, 4, 2, QStringLiteral("A"));
    };
    {
        // The painter lives in its own block so that it has finished before the panel is grabbed.
        CanvasPainter c(&p);   // as a timer would
        c.fillRect(30, 5, 10, 10, kBrightGreen);
    }
    EXPECT_EQ(QColor(p.grab().toImage().pixel(35, 10)), kBrightGreen) << "shown, and kept by a plain redraw";
    EXPECT_EQ(QColor(p.grab().toImage().pixel(35, 10)), kBrightGreen);
    p.Invalidate();
    const QImage after = p.grab().toImage();
    EXPECT_EQ(QColor(after.pixel(35, 10)), kBlack) << "a repaint wipes what timers drew";
    EXPECT_TRUE(shows_text(&p, 4, 2, QStringLiteral("A"))) << "and runs OnPaint again";
    EXPECT_EQ(QColor(after.pixel(0, 0)), kBevelShadow);

    {
        CanvasPainter c(&p);
        c.fillRect(30, 5, 10, 10, kBrightGreen);
    }
    p.show();   // uncovered: frame and owner's drawing come back
    p.hide();
    p.show();
    const QImage shown = p.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(0, 0)), kBevelShadow);
    EXPECT_TRUE(shows_text(&p, 4, 2, QStringLiteral("A")));
}

TEST_F(PanelTest, DialogFiltersInQtForm)
{
    EXPECT_EQ(qt_filter(QStringLiteral("Ym Korvel Files|*.ymk|Ym Bin Files|*.bin")),
              QStringLiteral("Ym Korvel Files (*.ymk);;Ym Bin Files (*.bin)"));
    // Patterns within one entry are separated by a semicolon on the way in and by a blank on the
    // way out.
    EXPECT_EQ(qt_filter(QStringLiteral("Ymk ym Files|*.ymk; *.bin")), QStringLiteral("Ymk ym Files (*.ymk *.bin)"));
    EXPECT_EQ(qt_filter(QStringLiteral("Playlist|*.pls")), QStringLiteral("Playlist (*.pls)"));
    // The save dialog's extension follows the chosen filter's first pattern.
    EXPECT_EQ(filter_suffix(QStringLiteral("M3U Playlist (*.m3u)")), QStringLiteral("m3u"));
    EXPECT_EQ(filter_suffix(QStringLiteral("M3U8 Playlist (*.m3u8)")), QStringLiteral("m3u8"));
    EXPECT_EQ(filter_suffix(QStringLiteral("YM Files (*.ym *.YM)")), QStringLiteral("ym"));
    EXPECT_EQ(filter_suffix(QStringLiteral("All Files (*)")), QString());
}

}  // namespace
}  // namespace korvel::test
