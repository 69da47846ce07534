// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the score information and playlist windows appear: beside the main
// window the first time, then where the user left them, which the settings
// keep from one run to the next.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "engine/engine.h"

class QWidget;

namespace korvel::ui {

// The place for a window of outer size `size` beside a window whose frame is
// `anchor`, `below` pixels under its top, on the screen area `area`: to its
// right, or to its left where only the left has room, and kept on the area.
QPoint place_beside(const QRect& anchor, const QSize& size, int below, const QRect& area);

class WindowPlaces : public QObject {
public:
    WindowPlaces(Engine& engine, QWidget& main_window) : engine_(engine), main_(main_window) {}

    // The two windows; either may be absent. Their moves are remembered from
    // the time they are first shown.
    void set_windows(QWidget* score_info, QWidget* playlist);

    // Shows `w` (one of the two): at its place when it has one this run or
    // from the settings and that place is on a screen, else beside the main
    // window: the score information window to its right (or left, where the
    // right has no room) level with its top, the playlist window below it.
    void show(QWidget* w);

    // The place beside the main window for the window of `which`.
    QPoint beside_main(PlacedWindow which) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool which_of(const QObject* w, PlacedWindow& which) const;

    Engine& engine_;
    QWidget& main_;
    QWidget* score_info_ = nullptr;
    QWidget* playlist_ = nullptr;
    bool shown_[2] = {};
};

}  // namespace korvel::ui
