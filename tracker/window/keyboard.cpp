// SPDX-License-Identifier: GPL-3.0-or-later
// Keys: every key pressed or released in the window goes to the score
// keyboard (tracker/commands/score_editor.h) before the control that has the focus,
// which gets only what the score keyboard passes on. Menu shortcuts (the
// F-keys) are taken by the menu first and never arrive here.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "tracker/window/key_translation.h"
#include "tracker/window/tracker_panel_group.h"
#include "tracker/window/score_view.h"
#include "tracker/window/tracker_window.h"

namespace korvel::ui {

namespace {

// The scroll bar's move for a key the score keyboard passes on to it.
std::optional<QAbstractSlider::SliderAction> score_bar_action(uint16_t code)
{
    namespace key = tracker::key;
    switch (code) {
    case key::Up: return QAbstractSlider::SliderSingleStepSub;
    case key::Down: return QAbstractSlider::SliderSingleStepAdd;
    case key::PageUp: return QAbstractSlider::SliderPageStepSub;
    case key::PageDown: return QAbstractSlider::SliderPageStepAdd;
    case key::Home: return QAbstractSlider::SliderToMinimum;
    case key::End: return QAbstractSlider::SliderToMaximum;
    default: return std::nullopt;
    }
}

}  // namespace

bool TrackerWindow::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::MouseButtonRelease) {
        // A drag ends: the next edit is a step of its own.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == this) seal_edit();
        return QMainWindow::eventFilter(watched, e);
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QMainWindow::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this || !isVisible()) return false;
    // A key goes first to the focused control, then, if that leaves it, to
    // its parents: only its first stop counts.
    QWidget* first = focusWidget() ? focusWidget() : this;
    if (w != first) return false;
    return handle_key(static_cast<QKeyEvent*>(e), type == QEvent::KeyPress);
}

bool TrackerWindow::handle_key(QKeyEvent* e, bool down)
{
    const tracker::KeyPress press = key_press_of(*e);
    const tracker::Focus focus = score_focused() ? tracker::Focus::Score : tracker::Focus::Elsewhere;
    const tracker::KeyResult r =
        down ? tracker::key_down(engine_, press, focus) : tracker::key_up(engine_, press, focus);
    apply_key_result(r);
    if (down) edited(r.edit);
    if (!r.pass_on) return true;
    if (down && focus == tracker::Focus::Score) {
        if (const auto action = score_bar_action(press.key)) {
            score_bar()->triggerAction(*action);
            return true;
        }
    }
    return false;
}

void TrackerWindow::apply_key_result(const tracker::KeyResult& r)
{
    key_echo_ = r.apply_caption(key_echo_);
    update_title();
    QScrollBar* bar = score_bar();
    if (r.scroll_page_step) bar->setPageStep(*r.scroll_page_step);
    if (r.scroll_maximum) bar->setMaximum(*r.scroll_maximum);
    if (r.scroll_position) scroll_to(*r.scroll_position);
    for (auto& g : groups_) g->key_handled(r);
    redraw();
    if (r.instrument_edit_switched) set_instrument_panels(snapshot_.tracker.instrument_edit);
}

}  // namespace korvel::ui
