// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout.h"

#include <QScrollBar>

#include "ui/fields.h"
#include "ui/list_panel.h"
#include "ui/panel.h"
#include "ui/zoom.h"

namespace korvel::ui {

namespace {

// Builds a window's widgets from table rows: Controls::add picks the class by the row's kind,
// attaches the handlers, then gives the widget its name and place. The names set at the end of one
// call are what parent_in searches in later ones, so a parent's row must come before its
// children's. Handlers carry the row's index, which matches at() only while rows are added in
// order from 0.
QWidget* parent_in(QWidget* window, const char* parent)
{
    if (!parent || !*parent) return window;
    QWidget* found = window->findChild<QWidget*>(QString::fromLatin1(parent));
    // An unknown or not yet built parent does not stop the build; the control becomes a direct
    // child of the window.
    return found ? found : window;
}

QString text_of(const char* text) { return text ? QString::fromLatin1(text) : QString(); }

}  // namespace

void Controls::add(QWidget* window, const ControlRow& row, int index, const ControlEvents& events)
{
    QWidget* parent = parent_in(window, row.parent);
    QWidget* w = nullptr;
    switch (row.kind) {
    case ControlKind::Panel: w = new Panel(parent); break;
    case ControlKind::Label: {
        auto* label = new CaptionPanel(parent);
        label->setText(text_of(row.caption));
        w = label;
        break;
    }
    case ControlKind::Field:
    case ControlKind::ReadOnlyField: {
        auto* field = new NameEdit(parent);
        if (row.kind == ControlKind::ReadOnlyField) {
            field->setReadOnly(true);
        } else if (events.typed) {
            // The handler is copied into the lambda, because `events` is only borrowed for the
            // build while the lambda stays with the field.
            field->OnKeyUp = [field, index, typed = events.typed] { typed(index, field->text()); };
        }
        w = field;
        break;
    }
    case ControlKind::HorizontalSlider:
    case ControlKind::VerticalSlider: {
        auto* slider = new TrackBar(row.kind == ControlKind::HorizontalSlider ? Qt::Horizontal : Qt::Vertical, parent);
        slider->setRange(row.range.min, row.range.max);
        if (events.changed)
            slider->OnChange = [slider, index, changed = events.changed] { changed(index, slider->Position()); };
        w = slider;
        break;
    }
    case ControlKind::Button:
    case ControlKind::LatchButton: {
        const bool latch = row.kind == ControlKind::LatchButton;
        auto* button = new SpeedButton(row.glyph, latch ? row.latch.group : 0, latch && row.latch.allow_all_up, parent);
        if (row.caption) button->setCaption(text_of(row.caption));
        if (row.tip) button->setToolTip(text_of(row.tip));
        // Set before OnClick is attached, so the starting state is not reported as a click.
        if (latch) button->setDown(row.latch.down);
        if (events.clicked) button->OnClick = [index, clicked = events.clicked] { clicked(index); };
        w = button;
        break;
    }
    case ControlKind::LevelBar: w = new ProgressBar(row.range.min, row.range.max, parent); break;
    case ControlKind::VerticalLevelBar:
        w = new ProgressBar(row.range.min, row.range.max, parent, Qt::Vertical);
        break;
    case ControlKind::ScrollBar: {
        auto* bar = new QScrollBar(Qt::Vertical, parent);
        bar->setStyleSheet(scroll_bar_style(1.0));
        // The range comes before the connection: with a minimum of 5 the value moves from 0 to 5
        // here, and `changed` must not hear of it.
        bar->setRange(row.range.min, row.range.max);
        if (events.changed)
            QObject::connect(bar, &QScrollBar::valueChanged, bar,
                             [index, changed = events.changed](int value) { changed(index, value); });
        w = bar;
        break;
    }
    case ControlKind::List: w = new ListPanel(parent); break;
    }
    w->setObjectName(QString::fromLatin1(row.name));
    set_place(w, QRect(row.place.x, row.place.y, row.place.w, row.place.h));
    widgets_.push_back(w);
    // Only a view of the name is kept, so the table's strings must outlive this object.
    names_.emplace_back(row.name);
}

}  // namespace korvel::ui
