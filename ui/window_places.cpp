// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_places.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvel::ui {

namespace {

// Room between the main window and the windows beside it.
constexpr int kGap = 8;

// A window's outer size: its frame once shown, else the size of its client
// area with the frame the main window has around its own.
QSize outer_size(const QWidget& w, const QWidget& main)
{
    // A frame no larger than the client area is taken as not yet known, and the estimate below is
    // used instead.
    if (w.isVisible() || w.testAttribute(Qt::WA_WState_Created)) {
        const QSize frame = w.frameGeometry().size();
        if (frame != w.size()) return frame;
    }
    // A main window of 800 by 600 in a frame of 816 by 639 adds 16 by 39; a negative difference
    // counts as 0.
    const QSize decoration = main.frameGeometry().size() - main.size();
    return w.size() + decoration.expandedTo(QSize(0, 0));
}

// True when a window at `place` would show its title bar on some screen.
bool on_a_screen(QPoint place) { return QGuiApplication::screenAt(place + QPoint(24, 8)) != nullptr; }

}  // namespace

void WindowPlaces::set_windows(QWidget* score_info, QWidget* playlist)
{
    for (QWidget* w : {score_info_, playlist_})
        if (w) w->removeEventFilter(this);
    score_info_ = score_info;
    playlist_ = playlist;
    // The next show() of either window places it anew and installs the event filter again.
    shown_[0] = shown_[1] = false;
}

bool WindowPlaces::which_of(const QObject* w, PlacedWindow& which) const
{
    // An absent window is stored as null, so a null w would otherwise match it.
    if (!w) return false;
    if (w == score_info_) {
        which = PlacedWindow::ScoreInformation;
        return true;
    }
    if (w == playlist_) {
        which = PlacedWindow::Playlist;
        return true;
    }
    return false;
}

QPoint place_beside(const QRect& anchor, const QSize& size, int below, const QRect& area)
{
    // right() is the last column inside, hence the + 1. For an anchor at 100, 400 wide, x is 508;
    // a window 300 wide would end at 807. On an area of 0 to 799 that is too far, the left side
    // would need -208, and the clamp below settles on 500.
    int x = anchor.right() + 1 + kGap;
    if (x + size.width() - 1 > area.right() && anchor.left() - kGap - size.width() >= area.left())
        x = anchor.left() - kGap - size.width();
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
    // not allow; a window wider than the area starts at its left edge.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int y = std::clamp(anchor.top() + below, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    return {x, y};
}

QPoint WindowPlaces::beside_main(PlacedWindow which) const
{
    const QRect anchor = main_.frameGeometry();
    const QScreen* screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : anchor;
    QWidget* w = which == PlacedWindow::Playlist ? playlist_ : score_info_;
    // The playlist window goes below the score information window's place.
    const int below =
        which == PlacedWindow::Playlist && score_info_ ? outer_size(*score_info_, main_).height() + kGap : 0;
    return place_beside(anchor, w ? outer_size(*w, main_) : QSize(), below, area);
}

void WindowPlaces::show(QWidget* w)
{
    PlacedWindow which{};
    if (!which_of(w, which)) return;
    const int slot = which == PlacedWindow::Playlist ? 1 : 0;
    // Only the first showing places the window; later ones leave it where the user moved it.
    if (!shown_[slot]) {
        const WindowPlace stored = engine_.window_place(which);
        const QPoint place = stored.known && on_a_screen({stored.x, stored.y}) ? QPoint(stored.x, stored.y)
                                                                             : beside_main(which);
        w->move(place);
        shown_[slot] = true;
        w->installEventFilter(this);
        // The filter was installed after move(), so the first place is recorded here and not left
        // to a move event.
        engine_.remember_window_place(which, {true, place.x(), place.y()});
    }
    w->show();
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* e)
{
    PlacedWindow which{};
    if (e->type() == QEvent::Move && which_of(watched, which)) {
        // pos() counts from the window's frame, as move() does, so a remembered place can be
        // handed back to move() unchanged.
        const QPoint at = static_cast<QWidget*>(watched)->pos();
        engine_.remember_window_place(which, {true, at.x(), at.y()});
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace korvel::ui
