// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>
#include <algorithm>

#include "ui/look.h"
#include "ui/zoom.h"

namespace korvel::ui {

// ---------------------------------------------------------------- TrackBar

TrackBar::TrackBar(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation)
{
    // paintEvent fills the whole widget, which this attribute promises to Qt, so no background is
    // erased first. A paint that left a gap would show stale pixels there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TrackBar::setPosition(int position)
{
    position = std::clamp(position, min_, std::max(min_, max_));
    if (position == position_) return;
    // The thumb moves by whole pixels: a step within the same pixel (a long
    // score's seek bar advancing by a frame) has nothing new to draw.
    const bool moved = thumb_offset(position) != thumb_offset(position_);
    // Stored before OnChange runs, so that a handler reading Position() gets the new value. A
    // handler that sets the same position again ends at the early return and does not recurse.
    position_ = position;
    if (moved) update();
    // Runs even when the thumb stays on its pixel: only the repaint is saved, not the notice.
    if (OnChange) OnChange();
}

void TrackBar::setRange(int min, int max)
{
    // Compared with the maximum as it would be stored: setRange(5, 3) keeps 5 to 5, and the same
    // call again returns here.
    if (min == min_ && std::max(min, max) == max_) return;
    min_ = min;
    max_ = std::max(min, max);
    // Needed besides setPosition, which returns early for an unchanged position although the
    // thumb's place in the new range may differ.
    update();
    setPosition(position_);
}

void TrackBar::setInverted(bool inverted)
{
    inverted_ = inverted;
    update();
}

int TrackBar::thumb_length() const { return 6; }

// Scales the position to the track less the thumb's own length. A horizontal slider 106 long with
// range 0 to 10 has 100 usable pixels, so position 5 lies at 50. A vertical one counts from the
// bottom unless inverted: position 2 gives 20, turned into 80. The product is taken as long long
// because a long range times the pixels can exceed an int. An empty range counts as 0 before that
// turn.
int TrackBar::thumb_offset(int position) const
{
    const bool horizontal = orientation_ == Qt::Horizontal;
    const QSize size = layout_size(this);
    const int length = horizontal ? size.width() : size.height();
    const int usable = length - thumb_length();
    const int span = max_ - min_;
    int offset = span > 0 ? static_cast<int>(static_cast<long long>(position - min_) * usable / span) : 0;
    if (!horizontal && !inverted_) offset = usable - offset;
    return offset;
}

// The reverse of thumb_offset. Half the thumb is taken off so that its middle comes under the
// pointer: on the same slider of 106, a point at 53 gives 50 of 100 and so position 5. Points
// beyond the ends clamp to the minimum or maximum, which lets a drag run outside the widget.
int TrackBar::position_at(QPointF at) const
{
    const bool horizontal = orientation_ == Qt::Horizontal;
    const QSize size = layout_size(this);
    const QPointF pos = layout_point(this, at);
    const int length = horizontal ? size.width() : size.height();
    // At least 1, as a slider no longer than its thumb would otherwise divide by zero.
    const int usable = std::max(1, length - thumb_length());
    double along = (horizontal ? pos.x() : pos.y()) - thumb_length() / 2.0;
    if (!horizontal && !inverted_) along = usable - along;
    const double fraction = std::clamp(along / usable, 0.0, 1.0);
    // The half rounds to the nearest position, since the cast cuts off: 2.6 becomes 3.1 and then
    // 3.
    return min_ + static_cast<int>(fraction * (max_ - min_) + 0.5);
}

void TrackBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Filled before scaling, in the widget's own pixels, so the black reaches every edge; what
    // follows is in layout pixels.
    p.fillRect(rect(), kBlack);
    const double zoom = zoom_of(this);
    p.scale(zoom, zoom);
    const QSize size = layout_size(this);
    const int width = size.width();
    const int height = size.height();
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int offset = thumb_offset(position_);
    const QColor groove = isEnabled() ? kMidGreen : kDarkGreen;
    const QColor thumb = isEnabled() ? (hasFocus() ? QColor(160, 255, 160) : kBrightGreen) : kDarkGreen;
    if (horizontal) {
        p.fillRect(0, height / 2 - 1, width, 2, groove);
        p.fillRect(offset, 1, thumb_length(), height - 2, thumb);
    } else {
        p.fillRect(width / 2 - 1, 0, 2, height, groove);
        p.fillRect(1, offset, width - 2, thumb_length(), thumb);
    }
}

void TrackBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    // Set before the position, so that an OnChange handler already finds held() true. A press
    // anywhere on the track brings the thumb there at once.
    held_ = true;
    setPosition(position_at(e->position()));
}

void TrackBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) held_ = false;
}

void TrackBar::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton) setPosition(position_at(e->position()));
}

void TrackBar::wheelEvent(QWheelEvent* e)
{
    // A usual wheel notch reports 120, so a delta of 240 gives two steps.
    const int steps = e->angleDelta().y() / 120;   // away from the user: up
    if (steps != 0) setPosition(position_ + (inverted_ ? -steps : steps));
    // Accepted even without a step, so the wheel does not also scroll a parent.
    e->accept();
}

void TrackBar::keyPressEvent(QKeyEvent* e)
{
    // A tenth of the range, but at least 1 so that the page keys still move in a short one: 0 to
    // 64 gives 6, 0 to 5 gives 1.
    const int page = std::max(1, (max_ - min_) / 10);
    const bool horizontal = orientation_ == Qt::Horizontal;
    switch (e->key()) {
    case Qt::Key_Up: setPosition(position_ + (inverted_ ? -1 : 1)); break;
    case Qt::Key_Down: setPosition(position_ + (inverted_ ? 1 : -1)); break;
    case Qt::Key_Right: setPosition(position_ + 1); break;
    case Qt::Key_Left: setPosition(position_ - 1); break;
    case Qt::Key_PageUp: setPosition(position_ + (horizontal ? -page : page)); break;
    case Qt::Key_PageDown: setPosition(position_ + (horizontal ? page : -page)); break;
    case Qt::Key_Home: setPosition(min_); break;
    case Qt::Key_End: setPosition(max_); break;
    // Other keys go to the base class, which leaves them for the parent; returning here avoids the
    // accept below.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

// ------------------------------------------------------------- SpeedButton

SpeedButton::SpeedButton(Glyph glyph, int group_index, bool allow_all_up, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), group_index_(group_index), allow_all_up_(allow_all_up)
{
    // Only a grouped button can hold a checked state; with group index 0 it stays a push button.
    setCheckable(group_index != 0);
    setFocusPolicy(Qt::NoFocus);
    // Its face covers it whole: nothing behind it need be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(panel_font());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) OnClick();
    });
}

// Hides QAbstractButton::setDown, which is not virtual: here down means latched, while isDown()
// still tells of the mouse press. Calls through a base pointer reach Qt's version instead.
void SpeedButton::setDown(bool down)
{
    if (group_index_ == 0 || down == isChecked()) return;
    setChecked(down);
    if (down && parentWidget()) {
        // Only direct children of the same parent are searched, so an equal group index in another
        // panel is unaffected. Letting a button up never puts another down.
        for (SpeedButton* b : parentWidget()->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly))
            if (b != this && b->group_index_ == group_index_ && b->isChecked()) b->setChecked(false);
    }
}

// Qt calls this on a click, before clicked is emitted. It replaces the plain toggle: a down button
// stays down unless allow_all_up_ is set. For a push button setDown returns at once.
void SpeedButton::nextCheckState()
{
    if (isChecked()) {
        if (allow_all_up_) setChecked(false);
    } else {
        setDown(true);
    }
}

namespace {

// The shapes are offsets in layout pixels from the middle of r and do not grow with the button;
// Dot alone fills r, less a margin of 2.
void draw_glyph(QPainter& p, Glyph g, QRect r, const QColor& c)
{
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    const int cx = r.center().x();
    const int cy = r.center().y();
    switch (g) {
    case Glyph::Tone:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygon({QPoint(cx - 9, cy + 3), QPoint(cx - 6, cy + 3), QPoint(cx - 6, cy - 3),
                                 QPoint(cx - 1, cy - 3), QPoint(cx - 1, cy + 3), QPoint(cx + 4, cy + 3),
                                 QPoint(cx + 4, cy - 3), QPoint(cx + 9, cy - 3)}));
        break;
    case Glyph::Noise: {
        static constexpr int kHeights[] = {1, -3, 2, -1, 3, -2, 0, 3, -3, 1, -1, 2, -2, 3, -3, 1, 0, -2, 2};
        QPolygon line;
        // One point for each column from cx - 9 to cx + 9; the 19 must match the number of
        // heights.
        for (int i = 0; i < 19; ++i) line << QPoint(cx - 9 + i, cy + kHeights[i]);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
        break;
    }
    case Glyph::Envelope:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygon({QPoint(cx - 9, cy + 3), QPoint(cx - 3, cy - 3), QPoint(cx - 3, cy + 3),
                                 QPoint(cx + 3, cy - 3), QPoint(cx + 3, cy + 3), QPoint(cx + 9, cy - 3)}));
        break;
    case Glyph::Play:
        p.drawPolygon(QPolygon({QPoint(cx - 3, cy - 5), QPoint(cx + 3, cy), QPoint(cx - 3, cy + 5)}));
        break;
    case Glyph::Stop: p.fillRect(cx - 4, cy - 4, 9, 9, c); break;
    case Glyph::Pause:
        p.fillRect(cx - 4, cy - 4, 3, 9, c);
        p.fillRect(cx + 2, cy - 4, 3, 9, c);
        break;
    case Glyph::Previous:
        p.fillRect(cx - 6, cy - 4, 2, 9, c);
        p.drawPolygon(QPolygon({QPoint(cx + 4, cy - 4), QPoint(cx - 3, cy), QPoint(cx + 4, cy + 4)}));
        break;
    case Glyph::Next:
        p.fillRect(cx + 5, cy - 4, 2, 9, c);
        p.drawPolygon(QPolygon({QPoint(cx - 3, cy - 4), QPoint(cx + 4, cy), QPoint(cx - 3, cy + 4)}));
        break;
    case Glyph::Dot: p.fillRect(r.adjusted(2, 2, -2, -2), c); break;
    case Glyph::Restart:
    case Glyph::None: break;
    }
}

}  // namespace

void SpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Held under the mouse or latched, the button looks the same.
    const bool sunk = isChecked() || isDown();
    p.fillRect(rect(), sunk ? QColor(0, 60, 0) : kButtonFace);
    const double zoom = zoom_of(this);
    p.scale(zoom, zoom);
    const QRect face(QPoint(0, 0), layout_size(this));
    const int width = face.width();
    const int height = face.height();
    const QColor light = sunk ? kBevelShadow : QColor(90, 150, 90);
    const QColor dark = sunk ? QColor(90, 150, 90) : QColor(0, 40, 0);
    p.fillRect(0, 0, width, 1, light);
    p.fillRect(0, 0, 1, height, light);
    p.fillRect(0, height - 1, width, 1, dark);
    p.fillRect(width - 1, 0, 1, height, dark);
    const QColor ink = !isEnabled() ? kDarkGreen : sunk ? kBrightGreen : kMidGreen;
    QRect inner = face.adjusted(1, 1, -1, -1);
    // The face's contents shift with the press, by one pixel right and down.
    if (sunk) inner.translate(1, 1);
    if (glyph_ == Glyph::Dot) {
        // Drawn only while latched, and in the unshifted face: a 10 by 14 button gets a dot of 6
        // by 8.
        if (isChecked()) draw_glyph(p, glyph_, face.adjusted(0, 1, 0, -1), kBrightGreen);
    } else {
        draw_glyph(p, glyph_, inner, ink);
    }
    if (!text().isEmpty()) {
        p.setPen(ink);
        p.setFont(font());
        p.drawText(inner, Qt::AlignCenter, text());
    }
}

// ------------------------------------------------------------- ProgressBar

ProgressBar::ProgressBar(int min, int max, QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), min_(min), max_(max), orientation_(orientation)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressBar::setPosition(int position)
{
    position = std::clamp(position, min_, max_);
    if (position == position_) return;
    position_ = position;
    update();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBlack);
    const double zoom = zoom_of(this);
    p.scale(zoom, zoom);
    const QSize size = layout_size(this);
    // Keeps the divisions below from dividing by zero when both limits are equal.
    const int span = std::max(1, max_ - min_);
    if (orientation_ == Qt::Vertical) {
        // With range 0 to 50 and height 100, position 25 fills 50 pixels, starting at y 50 to grow
        // from the bottom.
        const int filled = (position_ - min_) * size.height() / span;
        p.fillRect(0, size.height() - filled, size.width(), filled, kBrightGreen);
        return;
    }
    const int filled = (position_ - min_) * size.width() / span;
    p.fillRect(0, 0, filled, size.height(), kBrightGreen);
}

}  // namespace korvel::ui
