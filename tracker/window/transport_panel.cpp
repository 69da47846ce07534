// SPDX-License-Identifier: GPL-3.0-or-later
// The transport panel and the score times.
#include "tracker/window/transport_panel.h"

#include "player/time_text.h"
#include "tracker/window/tracker_window.h"
#include "tracker/commands/editor_commands.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "ui/zoom.h"

namespace korvel::ui {

namespace {

using K = ControlKind;

}  // namespace

// The order must follow the rows of kLayout, because the click handler uses the enumerator's
// number as the index into that table. A new button needs both at the same place, ahead of Count.
enum class TransportPanel::Row { Box, RowMarker, Rewind, Play, Stop, Idle, FastForward, Count };

namespace {

// on_click stays null for a row that a plain click does not act on; the click handler tests for
// that before it calls.
struct TransportRow {
    ControlRow control;
    void (TransportPanel::*on_click)() = nullptr;
};

const TransportRow kLayout[] = {
    {{K::Panel, "VexaPanel8", "", {408, 233, 214, 65}}},
    // A small toggle without an action; the two time rows are taken from it.
    {{K::LatchButton, "SpeedButton1", "VexaPanel8", {196, 5, 10, 14}, {}, nullptr, nullptr, Glyph::Dot, {5, true}}},
    {{K::Button, "SpeedButton16", "VexaPanel8", {8, 38, 32, 21}, {}, nullptr, "Back to the start (or the block's)",
      Glyph::Previous},
     &TransportPanel::on_rewind},
    {{K::LatchButton, "SpeedButton15", "VexaPanel8", {44, 38, 32, 21}, {}, nullptr, "Play", Glyph::Play, {1}},
     &TransportPanel::on_play},
    {{K::LatchButton, "SpeedButton17", "VexaPanel8", {80, 38, 32, 21}, {}, nullptr, "Stop", Glyph::Stop,
      {1, false, true}},
     &TransportPanel::on_stop},
    {{K::LatchButton, "SpeedButton18", "VexaPanel8", {116, 38, 32, 21}, {}, nullptr, nullptr, Glyph::Pause, {1}}},
    {{K::Button, "SpeedButton20", "VexaPanel8", {152, 38, 32, 21}, {}, nullptr, "Fast forward while held",
      Glyph::Next}},
};

}  // namespace

TransportPanel::TransportPanel(TrackerWindow& window) : window_(window)
{
    RowEvents<Row> events;
    // One handler serves all the rows: a click on Row::Play, number 3, finds kLayout[3] and calls
    // on_play through its member pointer.
    events.clicked = [this](Row row) {
        if (const auto on_click = kLayout[static_cast<int>(row)].on_click) (this->*on_click)();
    };
    controls_ = build_rows<Row>(window.client(), kLayout, events);
    panel_ = controls_.get<Panel>(Row::Box);
    row_marker_ = controls_.get<SpeedButton>(Row::RowMarker);
    play_button_ = controls_.get<SpeedButton>(Row::Play);
    stop_button_ = controls_.get<SpeedButton>(Row::Stop);
    idle_button_ = controls_.get<SpeedButton>(Row::Idle);
    auto* fast_forward = controls_.get<SpeedButton>(Row::FastForward);
    Engine& engine = window.engine();
    // Fast forward follows the press and the release instead of the click, which comes only after
    // the button is let go. Passing this as the context drops both connections with the panel.
    connect(fast_forward, &QAbstractButton::pressed, this, [&engine] { tracker::set_fast_forward(engine, true); });
    connect(fast_forward, &QAbstractButton::released, this, [&engine] { tracker::set_fast_forward(engine, false); });
    // The paint hook draws the labels alone; the times beside them are drawn by refresh.
    panel_->OnPaint = [this](Panel*) { draw_labels(); };
}

// With the marker at its table place, y 5 and height 14, the rows are 4 and 18: QRect::bottom() is
// y + height - 1.
int TransportPanel::position_row() const { return place_of(row_marker_).y() - 1; }
int TransportPanel::length_row() const { return place_of(row_marker_).bottom(); }

void TransportPanel::draw_labels()
{
    CanvasPainter c(panel_);
    c.setPen(kBrightGreen);
    text_out(c, 8, position_row(), QStringLiteral("Score Position : "));
    text_out(c, 8, length_row(), QStringLiteral("Score Length : "));
}

void TransportPanel::on_rewind()
{
    tracker::rewind(window_.engine());
    window_.redraw();
}

void TransportPanel::on_play()
{
    const int line = tracker::play_button(window_.engine());
    // A negative line means there is nowhere to scroll to; 0 is a valid line.
    if (line >= 0) window_.scroll_to(line);
    window_.redraw();
}

void TransportPanel::on_stop() { window_.stop(); }

void TransportPanel::refresh(const DisplaySnapshot& s, bool)
{
    const TrackerView& v = s.tracker;
    const bool playing = s.playing == PlayState::Playing;
    // Stopped or paused, the position shown is the cursor's, so it follows the user through the
    // score.
    const int64_t line = playing ? v.play_line : v.cursor_line;
    const int64_t frames_per_line = v.line_speed + 1;
    const int times[3] = {static_cast<int>(line), static_cast<int>(frames_per_line), v.score_length};
    if (times_drawn_.changed(panel_, times)) {
        position_text_ = QString::fromStdString(tracker_time_text(line * frames_per_line));
        // Lines count from 0, so the length is given as the start of the last line: 100 lines of 6
        // frames give 99 * 6 = 594.
        length_text_ = QString::fromStdString(tracker_time_text((int64_t{v.score_length} - 1) * frames_per_line));
        CanvasPainter c(panel_);
        c.setPen(kBrightGreen);
        text_out(c, kValueX, position_row(), position_text_);
        text_out(c, kValueX, length_row(), length_text_);
    }
    // Naming the one button to show is enough, as SpeedButton::setDown releases the others of its
    // group. It runs no OnClick, so showing the state cannot start a command.
    SpeedButton* shown = playing ? play_button_ : s.playing == PlayState::Paused ? idle_button_ : stop_button_;
    shown->setDown(true);
}

}  // namespace korvel::ui
