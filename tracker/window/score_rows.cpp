// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/window/score_rows.h"

#include <algorithm>

#include "tracker/commands/score_editor.h"

namespace korvel::ui {

namespace {

namespace sc = score_colour;

// Keeps the low byte, so 10 gives "0A" and 256 gives "00"; a wider number needs one call for each
// byte, as in number_field.
QString hex2(int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }
QString hex1(int v) { return QString::number(v & 0x0F, 16).toUpper(); }

// Integer steps: 255 has h = 127 and gives 190, 158 and 127 for levels 1, 2 and 3. Other levels,
// -1 included, return the value unchanged.
int dim_channel(int v, int level)
{
    const int h = v / 2;
    switch (level) {
    case 1: return h + h / 2;
    case 2: return h + h / 4;
    case 3: return h;
    default: return v;
    }
}

// The colours of score line t, line e of its bar, on view row `row`.
void colour_line(const TrackerView& v, int t, int e, int row, ScoreRow& out)
{
    // Both ends belong to the block. A start after the end marks nothing.
    const bool in_block = v.block_state == BlockState::Marked && v.block_start <= v.block_end && v.block_start <= t &&
                          t <= v.block_end;
    if (e == 0) {
        out.background = in_block ? sc::kBlockBarLine : sc::kBarLine;
        out.text = in_block ? sc::kBlockBarText : sc::kYellow;
    } else {
        if (e % 4 == 0)
            out.background = in_block ? sc::kBlockBeatLine : sc::kBeatLine;
        else
            out.background = in_block ? sc::kBlock : sc::kBackground;
        if (e % 2 == 1)
            out.text = in_block ? sc::kBlockOddText : sc::kOddText;
        else
            out.text = in_block ? sc::kBlockEvenText : sc::kEvenText;
    }
    // Comes last because the cursor row overrides the block and beat colours set above.
    if (row == v.cursor_row) {
        out.text = sc::kYellow;
        out.background = e == 0 ? sc::kCursorBarLine : sc::kCursorLine;
    }
}

}  // namespace

QColor dimmed(const QColor& c, int level)
{
    return QColor(dim_channel(c.red(), level), dim_channel(c.green(), level), dim_channel(c.blue(), level));
}

QString cells_text(const ScoreLine& line)
{
    QString s;
    // Three cells of 13 characters: a three-character note, the instrument, five digits of command
    // and parameters, and three spaces.
    s.reserve(39);
    for (const ScoreCell& c : line.cell) {
        s += QString::fromStdString(tracker::note_text(c.note));
        s += QLatin1Char(' ') + hex2(c.instrument) + QLatin1Char(' ') + hex1(c.command) + hex2(c.param1)
             + hex2(c.param2) + QLatin1Char(' ');
    }
    return s;
}

QString number_field(int bar, int e, bool decimal)
{
    const QString gap = QStringLiteral("  ");
    if (e == 0) {
        if (!decimal)
            return hex2(bar >> 8) + hex2(bar) + gap;
        // Pads to three digits: bar 7 gives "007", while in hexadecimal bar 300 gives "012C".
        const QString lead = bar < 10 ? QStringLiteral("00") : bar < 100 ? QStringLiteral("0") : QString();
        return lead + QString::number(bar) + gap;
    }
    if (!decimal)
        return gap + hex2(e) + gap;
    return gap + (e > 9 ? QString() : QStringLiteral("0")) + QString::number(e) + gap;
}

std::array<ScoreRow, kScoreViewRows> score_rows(const TrackerView& v, bool decimal, int dim_level)
{
    // The array has its full size in either layout; rows past row_count stay Blank.
    std::array<ScoreRow, kScoreViewRows> rows{};
    const int row_count = v.compact_layout ? kCompactScoreViewRows : kScoreViewRows;
    // At least 1, as the next lines divide by it.
    const int bar_size = std::max(v.bar_size, 1);
    int t = v.first_line;
    int bar = t / bar_size;   // both truncate toward zero, as the line walk expects
    int e = t - bar * bar_size;
    for (int i = 0; i < row_count; ++i) {
        ScoreRow& r = rows[static_cast<size_t>(i)];
        r.line = t;
        if (t == v.score_length) {
            r.kind = ScoreRow::Kind::End;
            r.text = sc::kYellow;
        } else if (t >= 0 && t < v.score_length) {
            r.kind = ScoreRow::Kind::Line;
            r.number = number_field(bar, e, decimal);
            // v.rows is indexed by view row, not by score line.
            r.cells = cells_text(v.rows[i]);
            colour_line(v, t, e, i, r);
            // Dimming follows colour_line, so it reaches the cursor and block colours too. The end
            // row keeps its full yellow.
            if (dim_level > 0) {
                r.background = dimmed(r.background, dim_level);
                r.text = dimmed(r.text, dim_level);
            }
        }
        ++t;
        if (++e == bar_size) {
            e = 0;
            ++bar;
        }
    }
    return rows;
}

}  // namespace korvel::ui
