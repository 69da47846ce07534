// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/zoom.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace korvel::ui {

namespace {

// Where the kit keeps its values on the widgets.
constexpr char kZoomProperty[] = "korvelZoom";
// A QRect in layout pixels; set_zoom passes over widgets that lack it.
constexpr char kPlaceProperty[] = "korvelPlace";
// A field's font and margins at zoom 1.
constexpr char kFontPixelsProperty[] = "korvelFontPixels";
constexpr int kFieldMargin = 2;

int scaled(int v, double zoom) { return static_cast<int>(std::lround(v * zoom)); }

void fit_to_zoom(QWidget* w, double zoom)
{
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        QVariant pixels = field->property(kFontPixelsProperty);
        // The unscaled size is kept on the first call, so zooms do not build on each other: a 12
        // pixel font goes to 18 at 1.5 and then to 24 at 2, not 36.
        if (!pixels.isValid()) {
            pixels = field->font().pixelSize();
            field->setProperty(kFontPixelsProperty, pixels);
        }
        // pixelSize() is -1 for a font set in points; such a font is left as it is.
        if (pixels.toInt() > 0) {
            QFont f = field->font();
            f.setPixelSize(std::max(1, scaled(pixels.toInt(), zoom)));
            field->setFont(f);
        }
        const int margin = scaled(kFieldMargin, zoom);
        field->setTextMargins(margin, 0, margin, 0);
    } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
        if (!bar->styleSheet().isEmpty()) bar->setStyleSheet(scroll_bar_style(zoom));
    }
}

}  // namespace

double zoom_of(const QWidget* w)
{
    // The nearest value wins, so a panel with its own zoom overrides that of the window around it.
    for (; w; w = w->parentWidget()) {
        const QVariant z = w->property(kZoomProperty);
        if (z.isValid()) return z.toDouble();
    }
    return 1.0;
}

void set_zoom(QWidget* root, double zoom)
{
    root->setProperty(kZoomProperty, zoom);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QVariant place = w->property(kPlaceProperty);
        // Geometry is relative to the parent, so each placed control can be scaled by itself, at
        // whatever depth it lies.
        if (!place.isValid()) continue;
        w->setGeometry(zoomed(place.toRect(), zoom));
        fit_to_zoom(w, zoom);
        w->update();
    }
    root->update();
}

void set_place(QWidget* w, const QRect& place)
{
    w->setProperty(kPlaceProperty, place);
    const double zoom = zoom_of(w);
    w->setGeometry(zoomed(place, zoom));
    // At zoom 1 the font stays as built, and a later set_zoom still finds the unscaled size to
    // keep.
    if (zoom != 1.0) fit_to_zoom(w, zoom);
}

QRect place_of(const QWidget* w)
{
    const QVariant place = w->property(kPlaceProperty);
    // The stored place is preferred because rounding loses pixels: a width of 2 at 0.75 stands as
    // 2 (1.5 rounded) and would come back as 3.
    if (place.isValid()) return place.toRect();
    const double zoom = zoom_of(w);
    const QRect g = w->geometry();
    return {scaled(g.x(), 1 / zoom), scaled(g.y(), 1 / zoom), scaled(g.width(), 1 / zoom),
            scaled(g.height(), 1 / zoom)};
}

QSize layout_size(const QWidget* w)
{
    const double zoom = zoom_of(w);
    // At zoom 1 the real size counts, even where it differs from the stored place.
    if (zoom == 1.0) return w->size();
    const QVariant place = w->property(kPlaceProperty);
    if (place.isValid()) return place.toRect().size();
    return {scaled(w->width(), 1 / zoom), scaled(w->height(), 1 / zoom)};
}

QPointF layout_point(const QWidget* w, QPointF at) { return at / zoom_of(w); }

QPoint layout_pixel(const QWidget* w, QPointF at)
{
    const QPointF p = layout_point(w, at);
    // Floor, not a plain cast: -0.5 falls in pixel -1, outside the control, where a cast would
    // give 0.
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

QRect zoomed(const QRect& r, double zoom)
{
    if (zoom == 1.0) return r;
    const int left = scaled(r.x(), zoom);
    const int top = scaled(r.y(), zoom);
    // At 1.5, neighbours at 0 and 3, each 3 wide, get the edges 0, 5 and 9 and so the widths 5 and
    // 4. Scaling the widths themselves would give 5 twice and end at 10.
    return {left, top, scaled(r.x() + r.width(), zoom) - left, scaled(r.y() + r.height(), zoom) - top};
}

QString scroll_bar_style(double zoom)
{
    // The width also sets the arrow buttons' height and the margins that make room for them; at
    // 1.5 the two values are 15 and 12.
    const int width = scaled(10, zoom);
    const int handle = scaled(8, zoom);
    return QStringLiteral(
               "QScrollBar:vertical { background: black; width: %1px; margin: %1px 0 %1px 0; }"
               "QScrollBar::handle:vertical { background: rgb(0, 150, 0); min-height: %2px; }"
               "QScrollBar::add-line:vertical { background: rgb(24, 40, 24); height: %1px;"
               " subcontrol-position: bottom; subcontrol-origin: margin; }"
               "QScrollBar::sub-line:vertical { background: rgb(24, 40, 24); height: %1px;"
               " subcontrol-position: top; subcontrol-origin: margin; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: black; }")
        .arg(width)
        .arg(handle);
}

}  // namespace korvel::ui
