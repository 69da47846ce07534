// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fields.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include "ui/look.h"
#include "ui/zoom.h"

namespace korvel::ui {

// Draws a caption panel and a green-on-black line edit, and hands their input to the window
// through optional callbacks. The paint hook measures the caption afresh each time, so a text
// change needs only a repaint request.
CaptionPanel::CaptionPanel(QWidget* parent) : Panel(parent)
{
    OnPaint = [this](Panel*) {
        if (text_.isEmpty()) return;
        CanvasPainter c(this);
        const QPoint at = text_origin();
        text_out(c, at.x(), at.y(), text_);
    };
}

void CaptionPanel::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    Invalidate();
}

QPoint CaptionPanel::text_origin() const
{
    // The advance counts trailing blanks: a 120-pixel caption in a 200-pixel panel starts at x =
    // 40, and one wider than the panel starts at a negative x.
    const QFontMetrics m(font());
    const QSize size = layout_size(this);
    return {(size.width() - m.horizontalAdvance(text_)) / 2, (size.height() - m.height()) / 2};
}

void CaptionPanel::mousePressEvent(QMouseEvent* e)
{
    // Accepting the press brings the matching release here even if the pointer has left the panel,
    // which is why the release tests rect().
    if (OnClick && e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    Panel::mousePressEvent(e);
}

void CaptionPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        OnClick();
        return;
    }
    Panel::mouseReleaseEvent(e);
}

NameEdit::NameEdit(QWidget* parent) : QLineEdit(parent)
{
    setFont(panel_font());
    QPalette p = palette();
    // A palette keeps its colours per group, so each group has to be set.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, kBlack);
        p.setColor(g, QPalette::Window, kBlack);
        p.setColor(g, QPalette::Text, g == QPalette::Disabled ? kDarkGreen : kBrightGreen);
        p.setColor(g, QPalette::Highlight, kMidGreen);
        p.setColor(g, QPalette::HighlightedText, kBlack);
    }
    setPalette(p);
    setTextMargins(2, 0, 2, 0);
}

void NameEdit::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    if (OnKeyUp) OnKeyUp();
}

}  // namespace korvel::ui
