// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each row of the score view shows: the line number field, the cells
// of the three channels, and the colours, worked out from the tracker's part
// of the display snapshot. The score view paints these rows; tests read them.

#include <QColor>
#include <QString>
#include <array>

#include "tracker/tracker_view.h"

namespace korvel::ui {

// The view's fixed colours.
namespace score_colour {
inline const QColor kBackground(0x00, 0x00, 0x00);
inline const QColor kBeatLine(0x18, 0x18, 0x18);
inline const QColor kBarLine(0x00, 0x70, 0x99);
inline const QColor kEvenText(0x00, 0xFF, 0x00);
inline const QColor kOddText(0x00, 0x55, 0x00);
inline const QColor kYellow(0xFF, 0xFF, 0x00);   // bar lines, the cursor line, "End"
inline const QColor kCursorLine(0xFF, 0x00, 0x00);
inline const QColor kCursorBarLine(0xAA, 0x50, 0x66);
inline const QColor kBlock(0x00, 0x40, 0x66);
inline const QColor kBlockBeatLine(0x00, 0x30, 0x55);
inline const QColor kBlockBarLine(0xFF, 0xFF, 0x00);
inline const QColor kBlockEvenText(0xEE, 0xEE, 0x00);
inline const QColor kBlockOddText(0xAA, 0xAA, 0x00);
inline const QColor kBlockBarText(0x20, 0x40, 0x2A);
inline const QColor kWhite(0xFF, 0xFF, 0xFF);
}  // namespace score_colour

// A colour dimmed by a level 0..3: each channel v becomes, with h = v / 2,
// v (level 0), h + h / 2 (75 %), h + h / 4 (62.5 %) or h (50 %).
QColor dimmed(const QColor& c, int level);

struct ScoreRow {
    enum class Kind { Blank, End, Line };
    Kind kind = Kind::Blank;
    int line = 0;       // the score line shown (Line rows)
    QString number;     // bar number or line in the bar, from x 8 (Line rows)
    QString cells;      // the three channels' cells, from x 48 (Line rows)
    QColor background{0x00, 0x00, 0x00};
    QColor text{0x00, 0xFF, 0x00};
    bool operator==(const ScoreRow&) const = default;
};

// The texts of rows that are not score lines, 44 characters from x 8.
inline constexpr const char kEndRowText[] = "         End          End          End      ";
inline constexpr const char kBlankRowText[] = "                                            ";

// The 39 characters of a score line's cells.
QString cells_text(const ScoreLine& line);
// The number field: the bar number on a bar line (e = 0), else the line in
// the bar, hexadecimal or decimal.
QString number_field(int bar, int line_in_bar, bool decimal);

// The rows of the view (30, or 20 in the compact layout). `dim_level`
// applies when the score scroll bar lacks the focus (-1: not dimmed).
std::array<ScoreRow, kScoreViewRows> score_rows(const TrackerView& view, bool decimal, int dim_level);

}  // namespace korvel::ui
