// SPDX-License-Identifier: GPL-3.0-or-later
// The shared drawing helpers draw what plain QPainter calls draw.
#include <cmath>
#include <random>

#include "tests/ui/ui_fixture.h"
#include "ui/look.h"

namespace korvel::test {
namespace {

struct LookTest : ::testing::Test {
    void SetUp() override { ensure_qt_app(); }
};

// An oscilloscope's trace: one point a pixel column from 6 on, after a
// first point at 4, around the middle of a 75-pixel screen.
enum class Wave { Noise, Sine, Square, NoisySine, Clicks, Silence };

std::vector<QPoint> trace(Wave wave, int swing, std::mt19937& random)
{
    std::vector<QPoint> points{{4, 36}};
    const double step = 0.02 + double(random() % 1000) / 2500.0;
    auto noise = [&](int n) { return static_cast<int>(random() % uint32_t(n + 1)) - n / 2; };
    for (int j = 0; j <= 392; ++j) {
        const double phase = step * j;
        int y = 0;
        switch (wave) {
        case Wave::Noise: y = noise(swing); break;
        case Wave::Sine: y = static_cast<int>(swing / 2 * std::sin(phase)); break;
        case Wave::Square: y = static_cast<int>(phase) % 2 ? swing / 2 : -swing / 2; break;
        case Wave::NoisySine: y = static_cast<int>(swing / 2 * std::sin(phase)) + noise(4); break;
        case Wave::Clicks: y = random() % 8 == 0 ? noise(swing) : 0; break;
        case Wave::Silence: break;
        }
        points.emplace_back(6 + j, 36 + y);
    }
    return points;
}

TEST_F(LookTest, ATraceHasThePixelsOfOneLine)
{
    std::mt19937 random(7);
    const QRect clip(QPoint(2, 2), QPoint(399, 72));
    for (const Wave wave : {Wave::Noise, Wave::Sine, Wave::Square, Wave::NoisySine, Wave::Clicks, Wave::Silence}) {
        // Quiet, loud, and loud enough to swing past the clip.
        for (const int swing : {3, 20, 60, 140}) {
            for (int trial = 0; trial < 8; ++trial) {
                const std::vector<QPoint> points = trace(wave, swing, random);
                QImage whole(402, 75, QImage::Format_RGB32), pieces(402, 75, QImage::Format_RGB32);
                for (QImage* image : {&whole, &pieces}) {
                    image->fill(QColor(0, 40, 0));
                    QPainter p(image);
                    p.setClipRect(clip);
                    p.setPen(QColor(0, 238, 0));
                    if (image == &whole) p.drawPolyline(points.data(), static_cast<int>(points.size()));
                    else draw_trace(p, points.data(), static_cast<int>(points.size()));
                }
                ASSERT_EQ(whole, pieces) << "wave " << int(wave) << ", swing " << swing << ", trial " << trial;
            }
        }
    }
}

// What text_out draws, the plain way.
void plain_text(QPainter& p, int x, int y, const QString& text)
{
    const QFontMetrics m(p.font());
    p.fillRect(x, y, m.horizontalAdvance(text), m.height(), p.background());
    p.drawText(x, y + m.ascent(), text);
}

TEST_F(LookTest, ATextDrawnAgainLooksAsDrawnTheFirstTime)
{
    // The second and later times a text comes from a kept picture; a
    // slanted one reaches out of its cell and is always drawn in place.
    QFont slanted = panel_font(14);
    slanted.setItalic(true);
    const struct {
        QFont font;
        QColor pen, background;
        QString text;
    } cases[] = {
        {panel_font(), kBrightGreen, kBlack, QStringLiteral("0815")},
        {panel_font(), QColor(0, 85, 0), QColor(24, 40, 24), QStringLiteral("Clk. Skips : 045")},
        {panel_font(20), kBrightGreen, kBlack, QStringLiteral("00:12:34")},
        {slanted, kBrightGreen, kBlack, QStringLiteral("ffff")},
        {fixed_font(), kBrightGreen, kBlack, QStringLiteral("--- 00 00000")},
    };
    for (const auto& c : cases) {
        QImage ours(200, 120, QImage::Format_RGB32), plain(200, 120, QImage::Format_RGB32);
        for (QImage* image : {&ours, &plain}) {
            // Something under the text that the cell does not cover.
            image->fill(QColor(0, 60, 0));
            QPainter p(image);
            p.fillRect(QRect(0, 0, 200, 60), QColor(90, 0, 0));
            p.setFont(c.font);
            p.setPen(c.pen);
            p.setBackground(c.background);
            for (int k = 0; k < 4; ++k) {
                if (image == &ours) text_out(p, 3 + 7 * k, 2 + 28 * k, c.text);
                else plain_text(p, 3 + 7 * k, 2 + 28 * k, c.text);
            }
        }
        EXPECT_EQ(ours, plain) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace korvel::test
