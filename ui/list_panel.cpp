// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/list_panel.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace korvel::ui {

// Forwards left presses, left double clicks and whole wheel notches to whichever handlers are set.
void ListPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && on_press) on_press(e);
}

void ListPanel::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && on_double_click) on_double_click(e);
}

void ListPanel::wheelEvent(QWheelEvent* e)
{
    // Division drops the remainder: 240 gives 2, -120 gives -1, 60 gives nothing.
    const int notches = e->angleDelta().y() / 120;
    if (notches != 0 && on_wheel) on_wheel(notches);
    e->accept();
}

}  // namespace korvel::ui
