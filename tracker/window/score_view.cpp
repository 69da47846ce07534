// SPDX-License-Identifier: GPL-3.0-or-later
// The score view: grid, cursor box, channel headers, scroll bar, clicks.
#include "tracker/window/score_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstring>

#include "engine/engine.h"
#include "tracker/window/tracker_window.h"
#include "tracker/commands/editor_commands.h"
#include "ui/fields.h"
#include "ui/list_panel.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "ui/zoom.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
namespace sc = score_colour;

}  // namespace

// The values index kLayout directly, in the click handler and in the header loop of the
// constructor, so both must keep the same order.
enum class ScoreView::Row { Grid, Heading, HeaderA, HeaderB, HeaderC, ScrollBar, RowUp, RowDown, Count };

namespace {

// Adds to a control what the constructor needs to wire it. The defaults, -1 and 0, mark a row that
// is neither a channel header nor a cursor-row button.
struct ScoreViewRow {
    ControlRow control;
    int channel = -1;       // a channel header: 0, 1, 2
    int row_step = 0;       // a cursor-row button: -1 up, +1 down
};

// A panel stands before the rows that name it as their parent: the grid, then the heading strip
// inside it, then the channel headers inside the strip.
const ScoreViewRow kLayout[] = {
    {{K::List, "VexaPanel1", "", {8, 54, 369, 449}}},
    {{K::Label, "VexaPanel4", "VexaPanel1", {0, 0, 369, 18}}},
    {{K::List, "VexaPanel25", "VexaPanel4", {56, 0, 78, 17}}, 0},
    {{K::List, "VexaPanel37", "VexaPanel4", {159, 0, 78, 17}}, 1},
    {{K::List, "VexaPanel38", "VexaPanel4", {262, 0, 78, 17}}, 2},
    {{K::ScrollBar, "ScrollBar1", "", {383, 76, 10, 417}, {0, 64}}},
    {{K::Button, "SpeedButton22", "", {383, 62, 10, 12}, {}, nullptr, "Cursor one row up on the screen", Glyph::Dot},
     -1, -1},
    {{K::Button, "SpeedButton23", "", {383, 495, 10, 12}, {}, nullptr, "Cursor one row down on the screen", Glyph::Dot},
     -1, +1},
};

const char* const kChannelNames[3] = {"Channel A", "Channel B", "Channel C"};
const QColor kRed(255, 0, 0);

// Rounds down where plain division rounds toward zero. floor_div(-1, 14) is -1, so a click just
// above the grid does not count as row 0. b must be positive.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// VCL-style outline: the right and bottom edges lie one pixel inside
// (x2, y2).
void outline(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c)
{
    p.setPen(c);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen, Qt draws a rectangle one pixel wider and higher than the size it is
    // given. From x1 = 46 to x2 = 73 the size is 26 and the last column drawn is 72.
    p.drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

}  // namespace

ScoreView::ScoreView(TrackerWindow& window) : window_(window)
{
    RowEvents<Row> events;
    events.clicked = [this](Row row) {
        // The grid, labels and headers have step 0 and fall through, so a click there does nothing
        // in this handler.
        if (const int step = kLayout[static_cast<int>(row)].row_step; step != 0) {
            tracker::step_cursor_row(window_.engine(), step);
            window_.redraw();
        }
    };
    events.changed = [this](Row, int value) { on_scroll_bar_moved(value); };
    controls_ = build_rows<Row>(window.client(), kLayout, events);
    grid_ = controls_.get<ListPanel>(Row::Grid);
    scroll_bar_ = controls_.get<QScrollBar>(Row::ScrollBar);
    // The scroll bar's keyboard focus stands for the focus of the whole score, so it must accept
    // focus by both click and Tab.
    scroll_bar_->setFocusPolicy(Qt::StrongFocus);
    scroll_bar_->setSingleStep(1);
    // A starting value; refresh replaces it with the score's bar size.
    scroll_bar_->setPageStep(16);
    controls_.get<CaptionPanel>(Row::Heading)->setText(QStringLiteral("Pos") + QString(110, QLatin1Char(' ')));
    for (int row = 0; row < controls_.size(); ++row) {
        const int channel = kLayout[row].channel;
        if (channel < 0) continue;
        auto* header = controls_.get<ListPanel>(static_cast<Row>(row));
        headers_[static_cast<size_t>(channel)] = header;
        // Lets a header that repaints itself restore its mute state from shown_mute_, without
        // waiting for a refresh.
        header->OnPaint = [this, channel](Panel*) { draw_header(channel); };
        header->on_press = [this, channel](QMouseEvent*) { on_header_pressed(channel); };
    }
    grid_->setFont(fixed_font());
    const auto press = [this](QMouseEvent* e) { click(layout_pixel(grid_, e->position())); };
    grid_->on_press = press;
    // Qt sends a double click in place of the second press, so without this the second of two
    // quick clicks would be lost.
    grid_->on_double_click = press;
    // One notch is three single steps, and a positive count moves up. Going through the scroll bar
    // keeps the movement within its range.
    grid_->on_wheel = [this](int notches) {
        for (int i = 0; i < 3 * std::abs(notches); ++i)
            scroll_bar_->triggerAction(notches > 0 ? QAbstractSlider::SliderSingleStepSub
                                                   : QAbstractSlider::SliderSingleStepAdd);
    };
}

void ScoreView::set_decimal(bool decimal) { decimal_ = decimal; }

// ---- Drawing -------------------------------------------------------------------

void ScoreView::refresh(const DisplaySnapshot& s, bool)
{
    const TrackerView& v = s.tracker;
    // The maximum is the score length itself, not one less, so the cursor can stand on the end
    // row.
    if (scroll_bar_->maximum() != v.score_length) scroll_bar_->setMaximum(std::max(v.score_length, 0));
    if (scroll_bar_->pageStep() != v.bar_size) scroll_bar_->setPageStep(v.bar_size);
    for (size_t c = 0; c < 3; ++c) {
        // Headers are redrawn on a change of mute only. shown_mute_ is updated first because
        // draw_header reads it.
        if (shown_mute_[c] == v.channel_mute[c]) continue;
        shown_mute_[c] = v.channel_mute[c];
        draw_header(static_cast<int>(c));
    }
    draw_grid(v, window_.score_focused());
}

void ScoreView::draw_grid(const TrackerView& v, bool focused)
{
    // Drawn again only when a row, the cursor box or the layout changed, or
    // the view repainted itself (a playing score moves on every few ticks);
    // the rows are worked out again only when what they show changed.
    const int dim = focused ? -1 : v.score_dim_level;
    // Holds what the box, the row positions and the line colours depend on, apart from the cells,
    // number mode and dimming compared separately. A new value that affects the drawing must be
    // added here, or the test below can leave an old picture standing.
    const std::array<int, 13> box = {focused,         v.compact_layout,   v.cursor_row,    v.cursor_column,
                                     v.cursor_field_kind, v.cursor_line < v.score_length, v.cursor_line,
                                     v.first_line,    v.score_length,     v.bar_size,      v.block_start,
                                     v.block_end,     static_cast<int>(v.block_state)};
    const bool lines_changed = std::memcmp(shown_lines_, v.rows, sizeof shown_lines_) != 0;
    // Evaluated on its own line so that a change in the lines cannot short-circuit the call.
    const bool box_changed = grid_drawn_.changed(grid_, box);
    // rows_dim_ starts at -2, which is neither "not dimmed" nor a level, so the first refresh gets
    // past this test.
    if (!lines_changed && !box_changed && decimal_ == rows_decimal_ && dim == rows_dim_) return;
    std::memcpy(shown_lines_, v.rows, sizeof shown_lines_);
    rows_decimal_ = decimal_;
    rows_dim_ = dim;
    std::array<ScoreRow, kScoreViewRows> rows = score_rows(v, decimal_, dim);
    // Changed input can still give the same picture: in the compact layout, cells that change
    // below row 20 leave the rows equal.
    if (!box_changed && rows == rows_) return;
    rows_ = std::move(rows);
    const int row_count = v.compact_layout ? kCompactScoreViewRows : kScoreViewRows;
    // 20 + 14 * 30 = 440 in the full layout and 300 in the compact one. The outer cursor box on
    // the last full row reaches y 441, which is why a strip below the rows is repainted as well.
    const int bottom = kFirstRowY + kGridCellHeight * row_count;
    CanvasPainter p(grid_);
    p.setFont(fixed_font());
    // The strips above the first row and below the last, where the cursor
    // box reaches.
    p.fillRect(QRect(QPoint(8, 18), QPoint(360, kFirstRowY - 1)), sc::kBackground);
    p.fillRect(QRect(QPoint(8, bottom), QPoint(360, bottom + 3)), sc::kBackground);
    for (int i = 0; i < row_count; ++i) {
        const ScoreRow& r = rows_[static_cast<size_t>(i)];
        const int y = kFirstRowY + kGridCellHeight * i;
        switch (r.kind) {
        case ScoreRow::Kind::Blank:
            grid_text(p, kNumberX, y, QString::fromLatin1(kBlankRowText), sc::kBackground);
            break;
        case ScoreRow::Kind::End:
            p.setPen(sc::kYellow);
            grid_text(p, kNumberX, y, QString::fromLatin1(kEndRowText), sc::kBackground);
            break;
        case ScoreRow::Kind::Line:
            p.setPen(r.text);
            grid_text(p, kNumberX, y, r.number, r.background);
            // Must follow the number. A number field of six characters runs from x 8 to 55, and
            // the cells, starting at x 48, cover its last blank.
            grid_text(p, kCellsX, y, r.cells, r.background);
            break;
        }
    }
    // The box overlaps the rows above and below by two lines, so it comes after all of them. The
    // old box needs no erasing, since the rows and strips were just repainted.
    if (focused) draw_cursor_box(p, v);
}

void ScoreView::draw_cursor_box(QPainter& p, const TrackerView& v)
{
    const int y0 = kGridCellHeight * v.cursor_row;
    if (v.cursor_line < v.score_length) {
        // Field kind 0 frames three characters from the home column: for home 0 they fill x 48 to
        // 71, inside a yellow frame from 46 to 72 and a white one from 45 to 73. Other kinds frame
        // the single character at the cursor column.
        if (v.cursor_field_kind == 0) {
            const int x0 = 8 * tracker::column_info(v.cursor_column).home;
            outline(p, x0 + 46, y0 + 19, x0 + 73, y0 + 35, sc::kYellow);
            outline(p, x0 + 45, y0 + 18, x0 + 74, y0 + 36, sc::kWhite);
        } else {
            const int x0 = 8 * v.cursor_column;
            outline(p, x0 + 47, y0 + 19, x0 + 57, y0 + 35, sc::kYellow);
            outline(p, x0 + 46, y0 + 18, x0 + 58, y0 + 36, sc::kWhite);
        }
        return;
    }
    // On the end row each "End" gets a box. The words start at x 80 and repeat every 13
    // characters, or 104 pixels.
    for (int k = 0; k < 3; ++k) {
        outline(p, 78 + 104 * k, y0 + 19, 105 + 104 * k, y0 + 35, sc::kYellow);
        outline(p, 77 + 104 * k, y0 + 18, 106 + 104 * k, y0 + 36, sc::kWhite);
    }
}

void ScoreView::draw_header(int channel)
{
    Panel* header = headers_[static_cast<size_t>(channel)];
    CanvasPainter p(header);
    const QString name = QString::fromLatin1(kChannelNames[channel]);
    if (!shown_mute_[static_cast<size_t>(channel)]) {
        // Clears the area of the red cross, so an unmuted header loses it. The muted branch needs
        // no clearing, as it writes the same name darker over the old one and adds the cross.
        p.fillRect(QRect(QPoint(2, 2), QPoint(68, 14)), sc::kBackground);
        p.setPen(sc::kEvenText);
        text_out(p, 16, 2, name);
        return;
    }
    p.setPen(sc::kOddText);
    text_out(p, 16, 2, name);
    p.setPen(kRed);
    p.drawLine(10, 2, 68, 13);
    p.drawLine(10, 13, 68, 2);
}

// ---- The user ----------------------------------------------------------------------

void ScoreView::click(QPoint at)
{
    window_.focus_score();
    // Row and column may be negative or lie past the grid; they go to click_score as they are. At
    // y = 62 the row is (62 - 20) / 14 = 3.
    const int row = floor_div(at.y() - kFirstRowY, kGridCellHeight);
    const int column = floor_div(at.x() - kCellsX, kGridCellWidth);
    const tracker::ClickResult r = tracker::click_score(window_.engine(), row, column);
    // Empty when the click asks for no scrolling. The redraw comes last so that it shows the final
    // position.
    if (r.scroll_position) window_.scroll_to(*r.scroll_position);
    window_.redraw();
}

void ScoreView::on_scroll_bar_moved(int value)
{
    // The wheel over the grid can move the bar while another control has the focus. Taking the
    // focus first lets the redraw show the cursor box undimmed.
    if (!scroll_bar_->hasFocus()) window_.focus_score();
    tracker::scroll_score(window_.engine(), value);
    window_.redraw();
}

void ScoreView::on_header_pressed(int channel)
{
    // Changes the engine alone. The header follows when refresh sees that the snapshot's mute
    // differs from shown_mute_.
    tracker::toggle_channel_mute(window_.engine(), channel);
    window_.redraw();
}

void ScoreView::key_handled(const tracker::KeyResult& r)
{
    if (r.scroll_page_step) scroll_bar_->setPageStep(*r.scroll_page_step);
}

}  // namespace korvel::ui
