// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument list, its scroll bar and the instrument's name field.
#include "tracker/window/instrument_list.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <cstring>

#include "tracker/commands/instrument_commands.h"
#include "tracker/instrument_texts.h"
#include "tracker/commands/score_editor.h"
#include "tracker/window/score_rows.h"
#include "tracker/window/tracker_window.h"
#include "ui/fields.h"
#include "ui/list_panel.h"
#include "ui/look.h"
#include "ui/zoom.h"

namespace korvel::ui {

namespace {

using K = ControlKind;

}  // namespace

// The values count through kLayout from 0 in table order, Frame to NameField, and the constructor
// fetches controls by them. A row added or moved in the table needs the same change here, before
// Count.
enum class InstrumentList::Row { Frame, Rows, ScrollBar, NameField, Count };

namespace {

// The list panel's place is relative to the frame it lies in, where it covers x 28 to 159. The
// name field's parent, VexaPanel36, is not in this table but in the one in instrument_outline.cpp.
const ControlRow kLayout[] = {
    {K::Panel, "VexaPanel39", "", {408, 54, 202, 169}},
    {K::List, "VexaPanel2", "VexaPanel39", {28, 18, 132, 148}},
    {K::ScrollBar, "ScrollBar2", "", {612, 70, 10, 153}, {1, kLastEditorInstrument}},
    {K::Field, "Edit1", "VexaPanel36", {2, 2, 174, 16}},
};

// Where the frame's parts of a row stand.
constexpr int kFrameRowOffset = 18;   // the inner panel's top in the frame
// Columns in the frame, on both sides of the inner panel: number and colon start left of its x 28,
// and the tag starts at 162, just right of its edge at 160.
constexpr int kNumberX = 4;
constexpr int kColonX = 18;
constexpr int kTagX = 162;

QString latin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

InstrumentList::InstrumentList(TrackerWindow& window) : window_(window)
{
    RowEvents<Row> events;
    events.changed = [this](Row, int value) { on_scroll(value); };
    controls_ = build_rows<Row>(window.client(), kLayout, events);
    frame_ = controls_.get<Panel>(Row::Frame);
    rows_panel_ = controls_.get<ListPanel>(Row::Rows);
    scroll_bar_ = controls_.get<QScrollBar>(Row::ScrollBar);
    name_field_ = controls_.get<NameEdit>(Row::NameField);

    frame_->OnPaint = [this](Panel* p) { paint_frame(p); };
    rows_panel_->OnPaint = [this](Panel* p) { paint_rows(p); };
    rows_panel_->on_press = [this](QMouseEvent* e) { on_press(e); };
    // The wheel scrolls the list; the next note keeps its instrument until
    // a click chooses another.
    rows_panel_->on_wheel = [this](int notches) {
        tracker::scroll_instrument_list(window_.engine(), notches);
        window_.redraw();
    };
    name_field_->setMaxLength(kMaxNameLength);
    name_field_->setAlignment(Qt::AlignCenter);
    name_field_->setFrame(false);
    name_field_->installEventFilter(this);
    // Setting the bar can signal a change, and on_scroll would then select instrument 1 in the
    // engine. The flag makes on_scroll return at once.
    refreshing_ = true;
    scroll_bar_->setValue(1);
    refreshing_ = false;
}

void InstrumentList::on_press(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    const int row = layout_pixel(rows_panel_, e->position()).y() / kRowHeight;
    // When the command returns false, the focus stays where it is and no redraw is asked for.
    if (!tracker::click_instrument_list(window_.engine(), row)) return;
    window_.focus_score();
    window_.redraw();
}

void InstrumentList::on_scroll(int value)
{
    // refresh moves the bar to follow the engine; passing that move on as a selection would send
    // back what has just come from there.
    if (refreshing_) return;
    tracker::select_instrument(window_.engine(), value);
    window_.redraw();
}

void InstrumentList::show_name()
{
    if (name_field_->hasFocus()) return;   // the user is typing a name
    name_field_->setText(latin1(name_.view()).left(kMaxNameLength));
}

// The snapshot's values are compared with the copies kept here, and the panels are repainted only
// on a difference. The paint handlers read those copies, not the snapshot, so a new value drawn in
// the list needs both a copy and a term in the comparison, or its change stays invisible.
void InstrumentList::refresh(const DisplaySnapshot& s, bool)
{
    const TrackerView& v = s.tracker;
    // list_shown_instrument_ starts at -1, so the first refresh counts as a move and fills the
    // scroll bar and the name field.
    const bool moved = v.current_instrument != list_shown_instrument_;
    const bool changed = !drawn_ || moved || v.list_row != list_row_ || v.list_rows != list_rows_ ||
                         v.copy_instrument_mode != copy_mode_ || v.list_dim_level != dim_level_ ||
                         std::memcmp(rows_, v.list, sizeof rows_) != 0 ||
                         std::memcmp(&name_, &v.instrument_name, sizeof name_) != 0;
    if (!changed) return;
    drawn_ = true;
    current_ = v.current_instrument;
    list_row_ = v.list_row;
    list_rows_ = v.list_rows;
    copy_mode_ = v.copy_instrument_mode;
    dim_level_ = v.list_dim_level;
    std::memcpy(rows_, v.list, sizeof rows_);
    // This must be worked out before the next line overwrites name_, or a rename would go
    // unnoticed and the field would keep the old text.
    const bool renamed = std::memcmp(&name_, &v.instrument_name, sizeof name_) != 0;
    name_ = v.instrument_name;
    if (moved) {
        // Keys, the follow mode and the commands change the instrument too:
        // the scroll bar and the name follow without a command of their own.
        list_shown_instrument_ = current_;
        refreshing_ = true;
        scroll_bar_->setValue(current_);
        refreshing_ = false;
    }
    if (moved || renamed) show_name();
    // Both panels are repainted, since the frame draws the numbers and tags and the inner panel
    // the names of the same rows.
    frame_->Invalidate();
    rows_panel_->Invalidate();
}

// Stripes go by instrument number, not by row, so they move with the list. With instrument 1 at
// row 5, row 4 gives n = 1 - 5 + 4 = 0, which is even, and row 3 gives -1, which is odd.
void InstrumentList::row_colours(int k, QColor& background, QColor& text) const
{
    // The instrument the row stands for, also where there is none (a blank
    // row above 1 or below 254 keeps the rows' alternation).
    const int n = current_ - list_row_ + k;
    if (k == list_row_ && rows_[k].number != 0) {
        // The early return also keeps the highlighted row out of the dimming below, so in copy
        // mode it stands out at full colour.
        background = copy_mode_ ? list_colour::kCurrentCopying : list_colour::kCurrent;
        text = list_colour::kCurrentText;
        return;
    }
    // In C++ -1 % 2 is -1, so comparing with 0 also catches negative odd numbers, where a test for
    // 1 would miss them.
    if (n % 2 != 0) {
        background = kBlack;
        text = list_colour::kOddText;
    } else {
        background = list_colour::kEven;
        text = list_colour::kEvenText;
    }
    if (copy_mode_) {
        background = dimmed(background, dim_level_);
        text = dimmed(text, dim_level_);
    }
}

void InstrumentList::paint_frame(Panel* p)
{
    CanvasPainter c(p);
    c.setPen(kBrightGreen);
    title_out(c, layout_size(p).width(), 3, QStringLiteral("Instruments"));
    for (int k = 0; k < list_rows_; ++k) {
        QColor background, text;
        row_colours(k, background, text);
        // The inner panel's top is added so that these bands meet those of paint_rows: row 2 gives
        // 6 + 28 + 18 = 52 here and 34 in the inner panel, which itself starts at 18.
        const int y = kFirstRowY + kRowHeight * k + kFrameRowOffset;
        c.fillRect(2, y, layout_size(p).width() - 4, kRowHeight, background);
        const int n = rows_[k].number;
        if (n == 0) continue;
        c.setBackground(background);
        c.setPen(text);
        // Two hexadecimal digits in capitals: instrument 26 reads 1A and instrument 5 reads 05.
        text_out(c, kNumberX, y, QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper());
        text_out(c, kColonX, y, QStringLiteral(":  "));
        text_out(c, kTagX, y, latin1(tracker::label(tracker::labels::kListTags, rows_[k].tag)));
    }
}

void InstrumentList::paint_rows(Panel* p)
{
    CanvasPainter c(p);
    for (int k = 0; k < list_rows_; ++k) {
        QColor background, text;
        row_colours(k, background, text);
        const int y = kFirstRowY + kRowHeight * k;
        c.fillRect(0, y, layout_size(p).width(), kRowHeight, background);
        // A blank row or an unnamed instrument still gets its band, which also wipes a name
        // painted there before.
        if (rows_[k].number == 0 || rows_[k].name.empty()) continue;
        c.setBackground(background);
        c.setPen(text);
        text_out(c, 0, y, latin1(rows_[k].name.view()));
    }
}

// Installed on the name field alone, so watched is not checked. A key answered with true does not
// reach the field; other events go on to it, because the base class filters nothing.
bool InstrumentList::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusIn: tracker::set_typing_in_field(window_.engine(), true); break;
    case QEvent::FocusOut:
        tracker::set_typing_in_field(window_.engine(), false);
        rows_panel_->Invalidate();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Characters outside Latin-1 do not survive this conversion.
            tracker::set_instrument_name(window_.engine(), name_field_->text().toLatin1().toStdString());
            window_.edited("Instrument Name");
            window_.focus_score();
            window_.redraw();
            return true;
        }
        if (key == Qt::Key_Escape) {
            window_.focus_score();
            // The text is set directly because show_name does nothing while the field has the
            // focus. A later refresh would not restore it either, as the stored name has not
            // changed.
            name_field_->setText(latin1(name_.view()).left(kMaxNameLength));
            return true;
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace korvel::ui
