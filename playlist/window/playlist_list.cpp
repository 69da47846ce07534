// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window's list: its rows, clicks and double clicks, and the
// scroll bar.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>

#include "player/player.h"
#include "playlist/window/playlist_window.h"
#include "ui/fields.h"
#include "ui/list_panel.h"
#include "ui/look.h"

namespace korvel::ui {

const QColor PlaylistWindow::kCurrentRow(255, 0, 0);

namespace {

// The redraw shows 13 rows; the paint event one more below them.
constexpr int kRedrawRows = 13;
constexpr int kPaintRows = 14;
// Rows reach from x 2 to 420.
constexpr int kRowLeft = 2;
constexpr int kRowRight = 420;
constexpr int kTextLeft = 4;

}  // namespace

void PlaylistWindow::draw_rows(const std::vector<PlaylistRow>& rows, int top)
{
    rows_top_ = top;
    rows_drawn_ = static_cast<int>(rows.size());
    CanvasPainter c(list_);
    for (size_t i = 0; i < rows.size(); ++i) {
        const PlaylistRow& row = rows[i];
        const int y = top + kRowPitch * static_cast<int>(i);
        const QColor back = row.current ? kCurrentRow : kBlack;
        c.fillRect(QRect(QPoint(kRowLeft, y), QPoint(kRowRight, y + kRowPitch)), back);
        if (row.entry < 0) continue;
        c.setBackground(back);
        text_out(c, kTextLeft, y, QString::fromLocal8Bit(row.text.c_str()));
    }
}

void PlaylistWindow::redraw_list()
{
    const PlaylistCopy copy = commands_->copy(kRedrawRows);
    {
        // What a paint event drew lower down goes too, so no half row is left.
        CanvasPainter c(list_);
        c.fillRect(QRect(QPoint(kRowLeft, 1), QPoint(kRowRight, list_->height() - 2)), kBlack);
    }
    draw_rows(copy.rows, kRedrawTop);
    repeats_label_->setText(QString::fromLatin1(repeats_caption(copy.repeats).c_str()));
    syncing_ = true;
    scroll_bar_->setRange(0, std::max(copy.count - 1, 0));
    scroll_bar_->setValue(copy.index);
    syncing_ = false;
}

void PlaylistWindow::draw_list_face() { draw_rows(commands_->copy(kPaintRows).rows, kPaintTop); }

void PlaylistWindow::on_scroll_bar_moved(int value)
{
    commands_->set_current(value);
    redraw_list();
}

// ---- Clicks ------------------------------------------------------------------------------

int32_t PlaylistWindow::click_at(int y)
{
    if (y < rows_top_) return -1;
    const int row = (y - rows_top_) / kRowPitch;
    return row < rows_drawn_ ? commands_->click_row(row) : -1;
}

void PlaylistWindow::click_list(int y)
{
    click_at(y);
    redraw_list();
}

void PlaylistWindow::double_click_list(int y)
{
    if (click_at(y) >= 0) player_.load_current_entry();
    redraw_list();
}

void PlaylistWindow::list_pressed(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    last_press_ = {true, at, e->timestamp(), click_at(at.y())};
    redraw_list();
}

void PlaylistWindow::list_double_clicked(QMouseEvent* e)
{
    const Press press = last_press_;
    last_press_.valid = false;
    const QPoint at = e->position().toPoint();
    const quint64 interval = static_cast<quint64>(QApplication::styleHints()->mouseDoubleClickInterval());
    const bool follows_press = press.valid && (at - press.at).manhattanLength() <= 4 && e->timestamp() >= press.time &&
                               e->timestamp() - press.time <= interval;
    if (!follows_press) {
        // A double click with no press of its own before it: it clicks too.
        double_click_list(at.y());
        return;
    }
    if (press.entry < 0) return;
    if (commands_->copy(0).index == press.entry) player_.load_current_entry();
    redraw_list();
}

}  // namespace korvel::ui
