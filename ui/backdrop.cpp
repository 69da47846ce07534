// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/backdrop.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "ui/look.h"
#include "ui/zoom.h"

namespace korvel::ui {

void Backdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The picture's scan lines at the zoom of the panels on it.
    const double zoom = zoom_of(this);
    p.scale(zoom, zoom);
    // Rounded up so that a part pixel at the edge is still painted: 101 pixels at zoom 2 are 50.5,
    // painted as 51.
    const QSize area(static_cast<int>(std::ceil(width() / zoom)), static_cast<int>(std::ceil(height() / zoom)));
    paint_background(p, QRect(QPoint(0, 0), area));
}

ShellWindow::ShellWindow(const QString& caption, QSize client, QWidget* parent)
    : Backdrop(parent, Qt::Tool | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFixedSize(client);
}

void centre_on_screen(QWidget* w)
{
    // A widget without a screen takes the primary one; with no screen at all it stays where it is.
    // The available area leaves out the space of task bars and docks.
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace korvel::ui
