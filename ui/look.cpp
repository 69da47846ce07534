// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRect>

namespace korvel::ui {

QFont panel_font() { return panel_font(10); }

QFont panel_font(int pixels)
{
    // The condensed face keeps labels inside the narrow panels; plain
    // "DejaVu Sans" stands in where it is not installed.
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont fixed_font()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(13);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    // The face's own advance is a fraction of a pixel short of the cell;
    // the spacing makes up the rest, so that column n starts at 8n.
    const qreal advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('M'));
    f.setLetterSpacing(QFont::AbsoluteSpacing, kGridCellWidth - advance);
    return f;
}

void grid_text(QPainter& p, int x, int y, const QString& text, const QColor& background)
{
    p.fillRect(x, y, kGridCellWidth * static_cast<int>(text.size()), kGridCellHeight, background);
    p.drawText(x, y + kGridBaseline, text);
}

void text_out(QPainter& p, int x, int y, const QString& text)
{
    const QFontMetrics m(p.font());
    p.fillRect(x, y, m.horizontalAdvance(text), m.height(), p.background());
    p.drawText(x, y + m.ascent(), text);
}

void title_out(QPainter& p, int width, int y, const QString& text)
{
    text_out(p, (width - QFontMetrics(p.font()).horizontalAdvance(text)) / 2, y, text);
}

void paint_background(QPainter& p, const QRect& r)
{
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, QColor(0, 34, 0));
    g.setColorAt(1, kBlack);
    p.fillRect(r, g);
    p.setPen(QColor(0, 44, 0));
    for (int y = r.top(); y <= r.bottom(); y += 4) p.drawLine(r.left(), y, r.right(), y);
}

QString zero_padded(long value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

}  // namespace korvel::ui
