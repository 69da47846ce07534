// SPDX-License-Identifier: GPL-3.0-or-later
// The window's sizes, the zoom and the compact layout's moves.
#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QMoveEvent>
#include <QGuiApplication>
#include <QScreen>

#include "tracker/commands/song_options.h"
#include "tracker/window/tracker_window.h"
#include "ui/backdrop.h"
#include "ui/zoom.h"

namespace korvel::ui {

namespace {

// The client area below the menu bar in layout pixels (times the zoom on
// the screen): everything (1024 wide); without the instrument panels the
// left 645 pixels, down to the level bars; the compact layout only the
// score, the transport and "Editor functions" (all of it, its lower edge
// included).
constexpr QSize kClientSizes[] = {{1024, 724}, {645, 569}, {645, 330}};

// The smallest the window may be made; below its layout's size it scrolls.
constexpr QSize kSmallest{320, 240};

// What the compact layout moves, by layout name, to places in layout pixels;
// a place of width 0 hides the control.
struct CompactMove {
    const char* name;
    QRect compact;
};

const QRect kHidden;

const CompactMove kCompactMoves[] = {
    {"VexaPanel1", {8, 3, 369, 313}},
    {"VexaPanel39", {408, 3, 202, 99}},
    {"VexaPanel2", {28, 18, 132, 74}},
    {"VexaPanel8", {408, 105, 214, 65}},
    {"VexaPanel10", {408, 170, 214, 157}},
    {"ScrollBar1", {383, 22, 10, 281}},
    {"SpeedButton22", {383, 8, 10, 12}},
    {"ScrollBar2", {612, 18, 10, 76}},
    {"VexaPanel6", kHidden},
    {"ProgressBar1", kHidden},
    {"ProgressBar2", kHidden},
    {"ProgressBar3", kHidden},
    {"SongNameTitle", kHidden},
    {"ComposerTitle", kHidden},
    {"ConverterNameTitle", kHidden},
    {"VexaPanel5", kHidden},
    {"VexaPanel21", kHidden},
    {"VexaPanel23", kHidden},
};

}  // namespace

void TrackerWindow::apply_window_size(WindowSize size)
{
    size_ = size;
    const QSize client = zoomed(QRect(QPoint(0, 0), kClientSizes[static_cast<int>(size)]), zoom_of(client_)).size();
    client_->setFixedSize(client);
    // The layout's size, or what the screen has room for (a small screen,
    // a large desktop scale): the panels then scroll in the window.
    const QSize whole(client.width(), client.height() + menuBar()->sizeHint().height());
    QSize fit = whole;
    // The offscreen platform's screen is a stand-in without a size of its
    // own: there the window keeps its layout's size.
    const QScreen* s = QGuiApplication::platformName() == QStringLiteral("offscreen") ? nullptr : screen();
    if (s) {
        const QSize frame = frameGeometry().size() - geometry().size();
        fit = fit.boundedTo(s->availableGeometry().size() - frame);
    }
    setMinimumSize(kSmallest.boundedTo(fit));
    setMaximumSize(whole);
    resize(fit);
}

void TrackerWindow::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    // The window manager framed the window after it was sized for the
    // screen: fitted again with its frame, so that nothing runs off.
    if (!framed_ && frameGeometry().size() != geometry().size()) {
        framed_ = true;
        apply_window_size(size_);
    }
}

void TrackerWindow::set_zoom_percent(int percent)
{
    percent = tracker::set_zoom(engine_, percent);
    set_zoom(client_, percent / 100.0);
    apply_window_size(size_);
    if (zoom_group_)
        for (QAction* a : zoom_group_->actions()) a->setChecked(a->data().toInt() == percent);
    redraw();
}

void TrackerWindow::move_panels(bool compact)
{
    normal_places_.resize(std::size(kCompactMoves));
    for (size_t i = 0; i < std::size(kCompactMoves); ++i) {
        const CompactMove& m = kCompactMoves[i];
        QWidget* w = client_->findChild<QWidget*>(QString::fromLatin1(m.name));
        if (!w) continue;
        const bool hide = m.compact.isNull();
        if (compact) {
            normal_places_[i] = place_of(w);
            if (hide) w->hide();
            else set_place(w, m.compact);
        } else {
            if (hide) w->show();
            else if (!normal_places_[i].isNull()) set_place(w, normal_places_[i]);
        }
    }
}

}  // namespace korvel::ui
