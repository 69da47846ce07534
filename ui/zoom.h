// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The zoom of a window's panels (75 % to 200 %). Every control keeps its
// place in layout pixels, those of the layout tables, and stands at that
// place times the zoom of the panels it lies in. The kit's controls draw
// in layout pixels on a scaled painter (a Panel's Canvas has the zoom as
// its pixel ratio), so that a window's drawing code never sees the zoom;
// only where it reads a mouse position does it turn it into layout pixels.
//
// Threading: window thread only.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace korvel::ui {

// The zoom `w` is drawn at: that of the nearest widget holding it (set_zoom)
// among `w` and its parents; 1 when none does.
double zoom_of(const QWidget* w);

// Gives `root` and what lies in it the zoom `zoom`: every control with a
// layout place is placed anew, and the controls that do not draw themselves
// (fields, scroll bars) get fonts and sizes to match. `root` itself keeps
// its size; its owner sizes it.
void set_zoom(QWidget* root, double zoom);

// Places a control at `place` in layout pixels, at the zoom it is drawn at.
void set_place(QWidget* w, const QRect& place);
// A control's place in layout pixels: the one set_place gave it, or its
// geometry at its zoom.
QRect place_of(const QWidget* w);
// The size a control is drawn at in layout pixels.
QSize layout_size(const QWidget* w);
// A position in a control's pixels (where a mouse event says) in layout
// pixels.
QPointF layout_point(const QWidget* w, QPointF at);
// The layout pixel a position in a control's pixels falls in.
QPoint layout_pixel(const QWidget* w, QPointF at);

// `r` in layout pixels scaled by `zoom`: its edges are scaled, so that
// controls side by side stay side by side.
QRect zoomed(const QRect& r, double zoom);

// The style sheet of the windows' scroll bars at `zoom`.
QString scroll_bar_style(double zoom);

}  // namespace korvel::ui
