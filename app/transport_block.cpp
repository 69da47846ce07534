// SPDX-License-Identifier: GPL-3.0-or-later
// The player's transport block, the seek bar, the time texts and the
// format tag.
#include "app/transport_block.h"

#include <QFontMetrics>

#include "app/main_window.h"
#include "player/time_text.h"
#include "tracker/commands/score_commands.h"
#include "ui/controls.h"
#include "ui/look.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
using Row = TransportBlock::Row;

// Turns clicks and seek bar moves into player commands and shows the player's state in the same
// controls. A click finds its method through the row's place in kLayout; the method commands the
// player and then calls the window's sync_player. In the other direction, refresh takes a
// DisplaySnapshot and sets the format tag, the pressed button, the bar and the time texts.
// syncing_ separates the two directions, so a position set by refresh is not taken for a seek.
struct TransportRow {
    ControlRow control;
    void (TransportBlock::*on_click)() = nullptr;
};

// The rows must stand in the order of TransportBlock::Row, because the enum value is the index:
// Row::Previous is 4, and so is the place of SpeedButton16, counted from 0. A new row goes into
// both at the same place.
const TransportRow kLayout[] = {
    {{K::Panel, "VexaPanel10", "", {8, 116, 89, 66}}},
    {{K::Panel, "VexaPanel11", "", {8, 188, 89, 29}}},
    {{K::Panel, "Panel29", "", {8, 222, 89, 17}}},
    {{K::LatchButton, "SpeedButton12", "VexaPanel11", {78, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {3, true}},
     &TransportBlock::on_remaining_time},
    {{K::Button, "SpeedButton16", "VexaPanel10", {2, 2, 26, 22}, {}, nullptr, nullptr, Glyph::Previous},
     &TransportBlock::on_previous},
    {{K::LatchButton, "SpeedButton17", "VexaPanel10", {28, 1, 33, 22}, {}, nullptr, nullptr, Glyph::Stop,
      {4, false, true}},
     &TransportBlock::on_stop},
    {{K::Button, "SpeedButton20", "VexaPanel10", {61, 2, 26, 22}, {}, nullptr, nullptr, Glyph::Next},
     &TransportBlock::on_next},
    {{K::LatchButton, "SpeedButton15", "VexaPanel10", {20, 25, 26, 22}, {}, nullptr, nullptr, Glyph::Play, {4}},
     &TransportBlock::on_play},
    {{K::LatchButton, "SpeedButton18", "VexaPanel10", {46, 25, 26, 22}, {}, nullptr, nullptr, Glyph::Pause, {4}},
     &TransportBlock::on_pause},
    {{K::HorizontalSlider, "TrackBar1", "VexaPanel10", {3, 49, 83, 12}, {0, 0}}},
};

}  // namespace

TransportBlock::TransportBlock(MainWindow& window) : window_(window)
{
    RowEvents<Row> events;
    events.clicked = [this](Row row) {
        // The panels and the seek bar have no on_click, so a null entry is skipped.
        if (const auto on_click = kLayout[static_cast<int>(row)].on_click) (this->*on_click)();
    };
    // The row is ignored because the seek bar is the only slider in the table.
    events.changed = [this](Row, int position) {
        if (!syncing_) on_seek_bar_moved(position);
    };
    // Needs the window's client area, so the block can be made only once that exists.
    controls_ = build_rows<Row>(window.client(), kLayout, events);
    controls_.get<Panel>(Row::FormatTag)->setCaption(QStringLiteral("YM:---"));
    controls_.get<Panel>(Row::TimeBox)->OnPaint = [this](Panel*) { draw_time_panel(); };
}

void TransportBlock::on_previous()
{
    window_.player().previous();
    window_.sync_player();
}

void TransportBlock::on_stop()
{
    window_.player().stop();
    window_.sync_player();
}

void TransportBlock::on_next()
{
    window_.player().next();
    window_.sync_player();
}

void TransportBlock::on_play()
{
    // Instrument edit is touched only when play() reports true, while the sync runs either way.
    if (window_.player().play()) tracker::switch_instrument_edit_on(window_.engine());
    window_.sync_player();
}

void TransportBlock::on_pause()
{
    window_.player().pause();
    window_.sync_player();
}

void TransportBlock::on_remaining_time()
{
    // Passes on the button's present state, so the player does not have to keep count of clicks.
    window_.player().set_remaining_time(controls_.get<SpeedButton>(Row::RemainingTime)->Down());
    window_.sync_player();
}

void TransportBlock::on_seek_bar_moved(int position)
{
    // Positions the player reports are only shown (syncing_); a move by the
    // user seeks.
    window_.player().seek(position);
    window_.sync_player();
}

void TransportBlock::refresh(const DisplaySnapshot& s, bool tick)
{
    // A count, not a flag, shows a new load even when the same format is loaded again. shown_load_
    // starts at 0, so the tag stays "YM:---" until the count differs from that.
    if (s.load_count != shown_load_) {
        shown_load_ = s.load_count;
        controls_.get<Panel>(Row::FormatTag)->setCaption(QString::fromLatin1(("YM:" + s.format_tag).c_str()));
    }
    // The transport shows the run state, also when a command did not start
    // (nothing readable to play) or the player stopped on its own.
    const Row shown = s.playing == PlayState::Playing  ? Row::Play
                      : s.playing == PlayState::Paused ? Row::Pause
                                                       : Row::Stop;
    controls_.get<SpeedButton>(shown)->setDown(true);
    TrackBar* seek_bar = controls_.get<TrackBar>(Row::SeekBar);
    // Covers setMax and setPosition together; without it, a change event from either would come
    // back through on_seek_bar_moved as a seek.
    syncing_ = true;
    if (tick) seek_bar->setMax(s.frame_count);
    // While the user holds the bar, it stays where the user put it.
    if (!seek_bar->held()) seek_bar->setPosition(s.position);
    syncing_ = false;
    // These four numbers are all that the two texts are made from, so equal numbers mean the texts
    // can stay. The starting values of -1 make the first ordinary snapshot build them.
    const std::array<int, 4> times = {s.position, s.frame_count, s.remaining_time, static_cast<int>(s.record_rate)};
    if (times != shown_times_) {
        shown_times_ = times;
        time_text_ = QString::fromLatin1(
            position_time_text(s.position, s.frame_count, s.remaining_time, s.record_rate).c_str());
        length_text_ = QString::fromLatin1(record_time_text(s.frame_count, s.record_rate).c_str());
    }
    Panel* time_box = controls_.get<Panel>(Row::TimeBox);
    // While the box is off screen neither record is asked, so both go on standing for what was
    // last drawn.
    if (on_screen(time_box)) {
        const std::array<int, 2> length = {s.frame_count, static_cast<int>(s.record_rate)};
        // Worked out before the test below, because inside the || it would be skipped whenever the
        // time had changed, and the length line would miss its turn.
        const bool length_changed = length_drawn_.changed(time_box, length);
        if (time_drawn_.changed(time_box, times) || length_changed) draw_time_panel(length_changed);
    }
}

void TransportBlock::draw_time_panel(bool with_length)
{
    CanvasPainter c(controls_.get<Panel>(Row::TimeBox));
    // A font taller than the line spacing clears the top of the second line
    // with the first: both are drawn then.
    with_length = with_length || QFontMetrics(c.font()).height() > 11;
    // The first line comes first: a tall font clears part of the second line, which is then drawn
    // over it.
    text_out(c, 4, 2, time_text_);
    if (with_length) text_out(c, 4, 13, length_text_);
}

}  // namespace korvel::ui
