// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QLinearGradient>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdlib>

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

namespace {

// What a text drawn on a canvas looks like, kept for the next time the same
// text is drawn the same way: the display tick draws the same few numbers
// over and over, and laying out a text costs far more than copying its
// picture.
struct TextLook {
    QString font;   // QFont::key()
    QString text;
    QRgb pen = 0;
    QRgb background = 0;
    // The cell filled with the background and the baseline below its top;
    // -1: the text's advance, the font's height and ascent.
    int width = 0;
    int height = 0;
    int baseline = 0;
    int hints = 0;
    int direction = 0;
    bool operator==(const TextLook&) const = default;
};

size_t qHash(const TextLook& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text, k.pen, k.background, k.width, k.height, k.baseline, k.hints, k.direction);
}

class TextPictures {
public:
    // The picture of `look`, made by drawing it like `like` the second time
    // it is asked for; none the first time (a text seen once, such as a
    // running time, is drawn more cheaply where it stands) or when the text
    // reaches out of its cell.
    const QImage* picture(const TextLook& look, QPainter& like)
    {
        if (const auto i = recent_.constFind(look); i != recent_.cend()) return i->isNull() ? nullptr : &*i;
        if (const auto i = older_.constFind(look); i != older_.cend()) {
            const QImage& kept = *recent_.insert(look, *i);
            return kept.isNull() ? nullptr : &kept;
        }
        if (!seen_.contains(look)) {
            if (seen_.size() >= kKept) seen_.clear();
            seen_.insert(look);
            return nullptr;
        }
        seen_.remove(look);
        if (recent_.size() >= kKept) {   // the older half goes
            older_ = std::move(recent_);
            recent_.clear();
        }
        const QImage& made = *recent_.insert(look, draw(look, like));
        return made.isNull() ? nullptr : &made;
    }

private:
    static constexpr qsizetype kKept = 512;

    QImage draw(const TextLook& look, QPainter& like)
    {
        const QFontMetrics m(like.font());
        const int width = look.width >= 0 ? look.width : m.horizontalAdvance(look.text);
        const int height = look.height >= 0 ? look.height : m.height();
        const int baseline = look.baseline >= 0 ? look.baseline : m.ascent();
        if (width <= 0 || height <= 0) return QImage();
        // Drawn with a margin around the cell, in which nothing may change,
        // on one probe image kept for all (a new image's first painter costs
        // more than the text).
        const int margin = height;
        const QRect cell(margin, margin, width, height);
        const QSize size(width + 2 * margin, height + 2 * margin);
        if (probe_.width() < size.width() || probe_.height() < size.height())
            probe_ = QImage(size.expandedTo(probe_.size()).expandedTo(QSize(256, 64)), QImage::Format_RGB32);
        const QRgb blank = look.background;
        probe_.fill(blank);
        {
            QPainter q(&probe_);
            q.setRenderHints(like.renderHints());
            q.setLayoutDirection(like.layoutDirection());
            q.setFont(like.font());
            q.setPen(like.pen());
            q.fillRect(cell, QColor::fromRgba(look.background));
            q.drawText(margin, margin + baseline, look.text);
        }
        for (int y = 0; y < size.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(probe_.constScanLine(y));
            const bool in_cell = y >= cell.top() && y <= cell.bottom();
            for (int x = 0; x < size.width(); ++x) {
                if (in_cell && x == cell.left()) x = cell.right() + 1;
                if (x < size.width() && row[x] != blank) return QImage();
            }
        }
        return probe_.copy(cell);
    }

    QImage probe_;
    QHash<TextLook, QImage> recent_;
    QHash<TextLook, QImage> older_;
    QSet<TextLook> seen_;   // asked for once, not yet made
};

// Whether a text on `p` may come from a kept picture: drawn plainly, in a
// solid colour on a solid background, onto a canvas image.
bool plain_canvas_text(const QPainter& p, const QBrush& background)
{
    const QPaintDevice* d = p.device();
    return d && d->devType() == QInternal::Image && static_cast<const QImage*>(d)->format() == QImage::Format_RGB32 &&
           static_cast<const QImage*>(d)->devicePixelRatio() == 1.0 &&
           p.worldTransform().isIdentity() && !p.hasClipping() && p.opacity() == 1.0 &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver && p.layoutDirection() != Qt::RightToLeft &&
           background.style() == Qt::SolidPattern && background.color().alpha() == 255 &&
           p.pen().style() == Qt::SolidLine && p.pen().brush().style() == Qt::SolidPattern;
}

// Fills the cell at (x, y) with `background` and draws `text` on it from
// `baseline` below its top, in the painter's font and pen: from a kept
// picture where it can, else directly. A size of -1 is the text's advance,
// the font's height or its ascent.
void cell_text(QPainter& p, int x, int y, int width, int height, int baseline, const QString& text,
               const QBrush& background)
{
    if (width != 0 && height != 0 && !text.isEmpty() && plain_canvas_text(p, background)) {
        // Texts are drawn on the window thread; each thread keeps its own.
        thread_local TextPictures pictures;
        thread_local QFont last_font;
        thread_local QString last_key = last_font.key();
        if (!(p.font() == last_font)) {
            last_font = p.font();
            last_key = last_font.key();
        }
        const TextLook look{last_key, text,     p.pen().color().rgba(),           background.color().rgba(),
                            width,    height,   baseline, static_cast<int>(p.renderHints()), p.layoutDirection()};
        if (const QImage* picture = pictures.picture(look, p)) {
            p.drawImage(x, y, *picture);
            return;
        }
    }
    if (width < 0 || height < 0 || baseline < 0) {
        const QFontMetrics m(p.font());
        if (width < 0) width = m.horizontalAdvance(text);
        if (height < 0) height = m.height();
        if (baseline < 0) baseline = m.ascent();
    }
    p.fillRect(x, y, width, height, background);
    p.drawText(x, y + baseline, text);
}

}  // namespace

void grid_text(QPainter& p, int x, int y, const QString& text, const QColor& background)
{
    cell_text(p, x, y, kGridCellWidth * static_cast<int>(text.size()), kGridCellHeight, kGridBaseline, text,
              background);
}

void text_out(QPainter& p, int x, int y, const QString& text)
{
    cell_text(p, x, y, -1, -1, -1, text, p.background());
}

void title_out(QPainter& p, int width, int y, const QString& text)
{
    text_out(p, (width - QFontMetrics(p.font()).horizontalAdvance(text)) / 2, y, text);
}

namespace {

// Whether a line through a, v, b may end at v and start again there with
// the pixels it has unbroken: both steps one column wide and both flat, or
// both steep in the same direction. (Where the line turns, or eases from
// steep to flat, Qt's joint differs from two ends.)
bool seamless_at(QPoint a, QPoint v, QPoint b)
{
    if (std::abs(v.x() - a.x()) != 1 || std::abs(b.x() - v.x()) != 1) return false;
    const int in = v.y() - a.y();
    const int out = b.y() - v.y();
    return (in == 0 && out == 0) || (in >= 2 && out >= 2) || (in <= -2 && out <= -2);
}

}  // namespace

void draw_trace(QPainter& p, const QPoint* points, int count)
{
    // The joints are known in the screen's own pixels only.
    if (!p.worldTransform().isIdentity() || !p.device() || p.device()->devicePixelRatio() != 1.0) {
        p.drawPolyline(points, count);
        return;
    }
    // Qt fills a line on the calling thread while it has fewer than 96
    // pixels; the pieces stop well before.
    constexpr int kPiecePixels = 64;
    int start = 0;
    int pixels = 0;
    for (int i = 1; i + 1 < count; ++i) {
        const QPoint d = points[i] - points[i - 1];
        pixels += std::max(std::abs(d.x()), std::abs(d.y()));
        if (pixels < kPiecePixels || !seamless_at(points[i - 1], points[i], points[i + 1])) continue;
        p.drawPolyline(points + start, i - start + 1);
        start = i;
        pixels = 0;
    }
    if (count > 0) p.drawPolyline(points + start, count - start);
}

void draw_image(QPainter& p, QPoint at, const QImage& image, const QRect& source)
{
    // Qt copies an image row by row, on the calling thread below 96 rows.
    constexpr int kBandRows = 64;
    for (int y = source.top(); y <= source.bottom(); y += kBandRows) {
        const QRect band(source.left(), y, source.width(), std::min(kBandRows, source.bottom() + 1 - y));
        p.drawImage(at + (band.topLeft() - source.topLeft()), image, band);
    }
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
