// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The score view: the grid of score lines around the cursor on its black
// panel (30 rows, 20 in the compact layout, on an 8 x 14 character grid),
// the header strip with the three channel headers that mute a channel on a
// click, the score scroll bar whose position is the cursor line, and the
// two small buttons that move the cursor's row on the screen.
//
// Every refresh paints every row; the cursor box shows, and the dimming is
// left out, while the score scroll bar has the keyboard focus.

#include <QObject>
#include <QPoint>
#include <array>

#include "tracker/window/tracker_panel_group.h"
#include "tracker/window/score_rows.h"
#include "ui/layout.h"
#include "ui/panel.h"

class QScrollBar;

namespace korvel::ui {

class CaptionPanel;
class ListPanel;
class Panel;
class TrackerWindow;

class ScoreView : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit ScoreView(TrackerWindow& window);

    // Where the grid's rows and characters lie in the grid panel.
    static constexpr int kFirstRowY = 20;
    static constexpr int kNumberX = 8;
    static constexpr int kCellsX = 48;

    QScrollBar* scroll_bar() const { return scroll_bar_; }
    ListPanel* grid() const { return grid_; }
    Panel* channel_header(int channel) const { return headers_[static_cast<size_t>(channel)]; }

    // Line numbers in decimal (true) or hexadecimal.
    void set_decimal(bool decimal);
    bool decimal() const { return decimal_; }
    // A click into the grid at `at` (grid panel coordinates).
    void click(QPoint at);

    // What the last refresh drew on each row.
    const std::array<ScoreRow, kScoreViewRows>& rows() const { return rows_; }

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;
    void key_handled(const tracker::KeyResult& r) override;

private:
    void draw_grid(const TrackerView& v, bool focused);
    void draw_cursor_box(QPainter& p, const TrackerView& v);
    void draw_header(int channel);
    void on_scroll_bar_moved(int value);
    void on_header_pressed(int channel);

    enum class Row;   // of the layout table
    TrackerWindow& window_;
    RowControls<Row> controls_;
    ListPanel* grid_ = nullptr;
    QScrollBar* scroll_bar_ = nullptr;
    std::array<Panel*, 3> headers_{};

    bool decimal_ = false;
    std::array<ScoreRow, kScoreViewRows> rows_{};
    DrawnValues grid_drawn_;   // the cursor box and layout the grid was drawn with
    // The lines, number mode and dimming rows_ were worked out from.
    ScoreLine shown_lines_[kScoreViewRows] = {};
    bool rows_decimal_ = false;
    int rows_dim_ = -2;
    std::array<bool, 3> shown_mute_{};
};

}  // namespace korvel::ui
