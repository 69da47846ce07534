#pragma once
// The playlist's list area: a panel that hands its presses and double
// clicks to the window.

#include <functional>

#include "app/vexa_panel.h"

class QMouseEvent;

namespace korvel::ui {

class ListPanel : public TVexaPanel {
    Q_OBJECT
public:
    explicit ListPanel(QWidget* parent = nullptr) : TVexaPanel(parent) {}

    std::function<void(QMouseEvent*)> on_press;
    std::function<void(QMouseEvent*)> on_double_click;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

}  // namespace korvel::ui
