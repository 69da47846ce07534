// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QFontMetrics>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/look.h"
#include "ui/zoom.h"

namespace korvel::ui {

// Keeps a panel's picture in an image and sends the screen what changed in it. Setters mark the
// picture stale and ask for a paint event; there, or in Canvas() when size or scale no longer
// match, repaint_canvas draws the plain panel, runs OnPaint and copies the result to shown_. Later
// drawing goes through a CanvasPainter, whose destructor has present() compare the image with
// shown_. DrawnValues reads the repaint count to learn that a drawing was wiped.
Panel::Panel(QWidget* parent)
    : QWidget(parent), color_(kBlack), font_color_(kBrightGreen)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(panel_font());
}

QImage& Panel::Canvas()
{
    // repaint_canvas leaves shown_ equal to the canvas, so present() would find nothing of this
    // repaint to send; the update() asks for it.
    if (!canvas_fits()) {
        repaint_canvas();
        update();
    }
    return canvas_;
}

QSize Panel::canvas_pixels() const
{
    const qreal screen = devicePixelRatioF();
    // At scale 1.25 a width of 101 gives 126 pixels. The 1 by 1 minimum avoids a null image, which
    // cannot be painted on.
    return QSize(static_cast<int>(std::lround(width() * screen)), static_cast<int>(std::lround(height() * screen)))
        .expandedTo(QSize(1, 1));
}


bool Panel::canvas_fits() const
{
    // The size alone is not enough: 200 wide at scale 1 and 100 wide at scale 2 both take 200
    // pixels.
    return canvas_.size() == canvas_pixels() && canvas_.devicePixelRatio() == devicePixelRatioF();
}

void Panel::setColor(const QColor& c)
{
    color_ = c;
    Invalidate();
}

void Panel::setFontColor(const QColor& c)
{
    font_color_ = c;
    Invalidate();
}

void Panel::setCaption(const QString& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
}

void Panel::setBevelOuter(Bevel b)
{
    outer_ = b;
    Invalidate();
}

void Panel::setBevelInner(Bevel b)
{
    inner_ = b;
    Invalidate();
}

void Panel::setBevelWidth(int w)
{
    bevel_width_ = w;
    Invalidate();
}

// The repaint waits for the paint event, so several calls before it cost one repaint.
void Panel::Invalidate()
{
    dirty_ = true;
    update();
}

void Panel::present(const QRect& area)
{
    if (painting_) return;   // the repaint under way shows it
    if (shown_.size() != canvas_.size()) {
        shown_ = canvas_.copy();
        update();
        return;
    }
    // Only the pixels that changed since the last time go to the screen:
    // a value drawn again as it stood changes nothing there.
    const qreal screen = canvas_.devicePixelRatio();
    const QRect part = (area.isNull() ? canvas_.rect() : area) & canvas_.rect();
    if (part.isEmpty()) return;
    const qsizetype now_stride = canvas_.bytesPerLine();
    const qsizetype was_stride = shown_.bytesPerLine();
    const uchar* now_row = canvas_.constBits() + part.top() * now_stride;
    uchar* was_row = shown_.bits() + part.top() * was_stride;
    const size_t row_bytes = sizeof(QRgb) * size_t(part.width());
    int left = part.right() + 1, right = -1, top = -1, bottom = -1;
    for (int y = part.top(); y <= part.bottom(); ++y, now_row += now_stride, was_row += was_stride) {
        const auto* now = reinterpret_cast<const QRgb*>(now_row);
        auto* was = reinterpret_cast<QRgb*>(was_row);
        // A row that gets past this test holds a differing pixel, which ends both searches below
        // without a bounds check. With pixels 3 and 7 changed, x0 is 3, x1 is 7 and five pixels
        // are copied.
        if (std::memcmp(now + part.left(), was + part.left(), row_bytes) == 0) continue;
        int x0 = part.left(), x1 = part.right();
        while (now[x0] == was[x0]) ++x0;
        while (now[x1] == was[x1]) --x1;
        std::memcpy(was + x0, now + x0, sizeof(QRgb) * size_t(x1 - x0 + 1));
        left = std::min(left, x0);
        right = std::max(right, x1);
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return;
    const QRectF changed(QPointF(left, top), QPointF(right + 1, bottom + 1));
    // update() takes widget pixels, so the bounds are divided by the scale and rounded outwards:
    // columns 10 to 19 at 1.5 become 6 to 13.
    update(screen == 1.0 ? changed.toRect() : QRectF(changed.topLeft() / screen, changed.size() / screen).toAlignedRect());
}

void Panel::paintEvent(QPaintEvent* e)
{
    ++paints_;
    if (dirty_ || !canvas_fits()) repaint_canvas();
    QPainter p(this);
    // Pixel for pixel: the Canvas has the screen's scale as its pixel ratio.
    if (canvas_.devicePixelRatio() != 1.0) {
        p.drawImage(0, 0, canvas_);
        return;
    }
    // Only what the window system asks for.
    for (const QRect& r : e->region()) {
        const QRect part = r & canvas_.rect();
        if (!part.isEmpty()) draw_image(p, part.topLeft(), canvas_, part);
    }
}

// A showing starts from a fresh repaint, so OnPaint runs again and what handlers drew before is
// lost.
void Panel::showEvent(QShowEvent*) { dirty_ = true; }

void Panel::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::EnabledChange) Invalidate();
    QWidget::changeEvent(e);
}

void Panel::draw_bevel(QPainter& p, QRect& r, Bevel b) const
{
    if (b == Bevel::None) return;
    const QColor top_left = b == Bevel::Lowered ? kBevelShadow : kBevelLight;
    const QColor bottom_right = b == Bevel::Lowered ? kBevelLight : kBevelShadow;
    // Each turn draws one ring and shrinks the caller's r, so the inner bevel lies inside the
    // outer one: 100 by 40 with width 2 leaves 96 by 36.
    for (int i = 0; i < bevel_width_ && r.width() > 1 && r.height() > 1; ++i) {
        p.fillRect(r.left(), r.top(), r.width(), 1, top_left);
        p.fillRect(r.left(), r.top(), 1, r.height(), top_left);
        p.fillRect(r.left(), r.bottom(), r.width(), 1, bottom_right);
        p.fillRect(r.right(), r.top(), 1, r.height(), bottom_right);
        r.adjust(1, 1, -1, -1);
    }
}

void Panel::repaint_canvas()
{
    ++generation_;
    // Must precede OnPaint: a CanvasPainter there calls Canvas(), which would start another
    // repaint if the size did not fit yet.
    if (canvas_.size() != canvas_pixels()) canvas_ = QImage(canvas_pixels(), QImage::Format_RGB32);
    canvas_.setDevicePixelRatio(devicePixelRatioF());
    dirty_ = false;
    {
        // This painter has to end before OnPaint, since an image takes one painter at a time.
        QPainter p(&canvas_);
        p.fillRect(canvas_.rect(), color_);
        // Drawn on in layout pixels, at the zoom.
        const double zoom = zoom_of(this);
        p.scale(zoom, zoom);
        QRect r(QPoint(0, 0), layout_size(this));
        draw_bevel(p, r, outer_);
        draw_bevel(p, r, inner_);
        if (!caption_.isEmpty()) {
            p.setFont(font());
            p.setPen(font_color_);
            p.drawText(r, Qt::AlignCenter, caption_);
        }
    }
    if (OnPaint) {
        painting_ = true;
        OnPaint(this);
        painting_ = false;
    }
    shown_ = canvas_.copy();
}

bool on_screen(const QWidget* w)
{
    if (!w || !w->isVisible()) return false;
    const QWidget* top = w->window();
    if (top->isMinimized()) return false;
    const QWindow* handle = top->windowHandle();
    return handle && handle->isExposed();
}

bool DrawnValues::changed(const Panel* panel, std::span<const int> values)
{
    const uint32_t generation = panel->canvas_generation();
    // Without drawn_, a first call with no values on an unpainted panel would match the initial
    // state and report no change.
    if (drawn_ && generation == generation_ && std::equal(values.begin(), values.end(), values_.begin(), values_.end()))
        return false;
    drawn_ = true;
    generation_ = generation;
    values_.assign(values.begin(), values.end());
    return true;
}

// Canvas() runs first and may repaint the panel. With a zoom or screen scale other than 1, area_
// stays null and present() compares the whole canvas.
CanvasPainter::CanvasPainter(Panel* panel, const QRect& area)
    : QPainter(&panel->Canvas()), panel_(panel)
{
    const double zoom = zoom_of(panel);
    scale(zoom, zoom);
    // The area in the Canvas's pixels, where they are the layout's.
    if (zoom == 1.0 && panel->Canvas().devicePixelRatio() == 1.0) area_ = area;
    setFont(panel->font());
    setPen(panel->fontColor());
    setBackground(panel->color());
}

CanvasPainter::~CanvasPainter()
{
    // Left to the base destructor, the painter would end only after present() had read the image.
    end();
    panel_->present(area_);
}

}  // namespace korvel::ui
