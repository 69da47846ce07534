// TForm4's list: its rows, clicks and double clicks, and the scroll bar.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <mutex>

#include "app/look.h"
#include "engine/engine.h"
#include "player/player.h"
#include "player/window/window_parts.h"
#include "playlist/window/list_panel.h"
#include "playlist/window/playlist_window.h"

namespace korvel::ui {

const QColor TForm4::kCurrentRow(255, 0, 0);

namespace {

// The redraw shows 13 rows; the paint event one more below them.
constexpr int kRedrawRows = 13;
constexpr int kPaintRows = 14;
// Rows reach from x 2 to 420.
constexpr int kRowLeft = 2;
constexpr int kRowRight = 420;
constexpr int kTextLeft = 4;

}  // namespace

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
    const int notches = e->angleDelta().y() / 120;
    if (notches != 0 && on_wheel) on_wheel(notches);
    e->accept();
}

TForm4::ListCopy TForm4::copy_list(int rows)
{
    ListCopy copy;
    std::lock_guard lock(engine_.mutex);
    const PlaylistState& pl = engine_.playlist;
    copy.rows = korvel::scroll_playlist(pl, rows);
    copy.count = pl.playlist_count;
    copy.index = pl.playlist_index;
    copy.repeats = current_repeats(pl);
    copy.mode = pl.play_mode;
    return copy;
}

void TForm4::draw_rows(const std::vector<PlaylistRow>& rows, int top)
{
    CanvasPainter c(VexaPanel1);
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

void TForm4::scroll_playlist()
{
    const ListCopy copy = copy_list(kRedrawRows);
    {
        // What a paint event drew lower down goes too, so no half row is left.
        CanvasPainter c(VexaPanel1);
        c.fillRect(QRect(QPoint(kRowLeft, 1), QPoint(kRowRight, VexaPanel1->height() - 2)), kBlack);
    }
    draw_rows(copy.rows, kRedrawTop);
    Panel5->setText(QString::fromLatin1(repeats_caption(copy.repeats).c_str()));
    syncing_ = true;
    ScrollBar1->setRange(0, std::max(copy.count - 1, 0));
    ScrollBar1->setValue(copy.index);
    syncing_ = false;
}

void TForm4::VexaPanel1Paint() { draw_rows(copy_list(kPaintRows).rows, kPaintTop); }

void TForm4::ScrollBar1Change()
{
    {
        std::lock_guard lock(engine_.mutex);
        PlaylistState& pl = engine_.playlist;
        pl.playlist_index = std::clamp(ScrollBar1->value(), 0, std::max(pl.playlist_count - 1, 0));
    }
    scroll_playlist();
}

// ---- Clicks ------------------------------------------------------------------------------

void TForm4::VexaPanel1Click(int y)
{
    commands_->click(y);
    list_dirty_ = false;
    scroll_playlist();
}

void TForm4::VexaPanel1DblClick(int y)
{
    int32_t entry = -1;
    {
        const bool moved = commands_->click(y);
        std::lock_guard lock(engine_.mutex);
        if (moved) entry = engine_.playlist.playlist_index;
    }
    list_dirty_ = false;
    if (entry >= 0) player_.load_current_entry();
    scroll_playlist();
}

void TForm4::list_pressed(QMouseEvent* e)
{
    const int y = e->position().toPoint().y();
    const bool moved = commands_->click(y);
    list_dirty_ = false;
    last_press_ = {true, e->position().toPoint(), e->timestamp(), -1};
    if (moved) {
        std::lock_guard lock(engine_.mutex);
        last_press_.entry = engine_.playlist.playlist_index;
    }
    scroll_playlist();
}

void TForm4::list_double_clicked(QMouseEvent* e)
{
    const Press press = last_press_;
    last_press_.valid = false;
    const QPoint at = e->position().toPoint();
    const quint64 interval = static_cast<quint64>(QApplication::styleHints()->mouseDoubleClickInterval());
    const bool follows_press = press.valid && (at - press.at).manhattanLength() <= 4 && e->timestamp() >= press.time &&
                               e->timestamp() - press.time <= interval;
    if (!follows_press) {
        // A double click with no press of its own before it: it clicks too.
        VexaPanel1DblClick(at.y());
        return;
    }
    if (press.entry < 0) return;
    bool still_current;
    {
        std::lock_guard lock(engine_.mutex);
        still_current = engine_.playlist.playlist_index == press.entry;
    }
    if (still_current) player_.load_current_entry();
    scroll_playlist();
}

}  // namespace korvel::ui
