// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours, fonts and text drawing shared by every window of the program:
// bright green on black, text placed by the top-left corner of its cell.

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QPoint;
class QRect;

namespace korvel::ui {

inline const QColor kBlack(0, 0, 0);
inline const QColor kBrightGreen(0, 255, 0);
inline const QColor kDarkGreen(0, 85, 0);
inline const QColor kMidGreen(0, 150, 0);
inline const QColor kBevelShadow(128, 128, 128);
inline const QColor kBevelLight(255, 255, 255);
inline const QColor kButtonFace(24, 40, 24);

// The windows' small sans-serif font (8 point on a 96 dpi screen).
QFont panel_font();
// A larger font of the same family at `pixels` pixels.
QFont panel_font(int pixels);
// The fixed-pitch text grid: one character per 8 x 14 cell, the baseline
// 11 pixels below the cell's top.
inline constexpr int kGridCellWidth = 8;
inline constexpr int kGridCellHeight = 14;
inline constexpr int kGridBaseline = 11;
// The fixed-pitch font: 13 px, spaced to exactly one character per cell.
QFont fixed_font();
// Draws `text` in the fixed font on the grid, starting in the cell whose
// top-left corner is (x, y): the cells are filled with `background`, the
// characters drawn in the painter's pen.
void grid_text(QPainter& p, int x, int y, const QString& text, const QColor& background);

// Draws `text` with its cell's top-left corner at (x, y), first filling the
// cell with the painter's background colour (so a value overwrites the one
// drawn before it), in the painter's pen colour and font.
void text_out(QPainter& p, int x, int y, const QString& text);

// text_out centred across a panel `width` pixels wide: a panel's title.
void title_out(QPainter& p, int width, int y, const QString& text);

// QPainter::drawPolyline of a trace (an oscilloscope's: its points one
// pixel column apart) in the painter's 1-pixel pen, with the same pixels.
// Qt fills a long line in pieces on its worker threads, and waking them costs
// more than the line: the trace is drawn as several shorter lines, each
// ending and starting again where the pixels come out the same.
void draw_trace(QPainter& p, const QPoint* points, int count);

// QPainter::drawImage of the part `source` of `image` with its top-left
// corner at `at`, in bands of rows few enough for Qt to copy on the calling
// thread (a taller copy goes to its worker threads in pieces, which costs
// more than it saves).
void draw_image(QPainter& p, QPoint at, const QImage& image, const QRect& source);

// The windows' background picture: a dark green sky with scan lines.
void paint_background(QPainter& p, const QRect& r);

// `value` in decimal with leading zeros up to `width` digits; wider values
// are written as they are.
QString zero_padded(long value, int width);

}  // namespace korvel::ui
