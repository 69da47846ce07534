// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list area: a panel that hands its presses, double clicks and wheel
// turns to the window that draws the list on it.

#include <functional>

#include "ui/panel.h"

class QMouseEvent;

namespace korvel::ui {

class ListPanel : public Panel {
    Q_OBJECT
public:
    explicit ListPanel(QWidget* parent = nullptr) : Panel(parent) {}

    std::function<void(QMouseEvent*)> on_press;
    std::function<void(QMouseEvent*)> on_double_click;
    // Notches turned, positive away from the user.
    std::function<void(int)> on_wheel;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
};

}  // namespace korvel::ui
