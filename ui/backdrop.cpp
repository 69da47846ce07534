// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/backdrop.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "ui/look.h"

namespace korvel::ui {

void Backdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_background(p, rect());
}

ShellWindow::ShellWindow(const QString& caption, QSize client, QWidget* parent)
    : Backdrop(parent, Qt::Tool | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFixedSize(client);
}

void centre_on_screen(QWidget* w)
{
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace korvel::ui
