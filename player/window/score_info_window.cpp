// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/window/score_info_window.h"

#include <algorithm>
#include <cmath>

#include "player/player.h"
#include "player/time_text.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "ui/panel_group.h"

namespace korvel::ui {

namespace {

// The window is 524 x 214 with its frame: a tool window's 3-pixel border
// and 18-pixel caption leave this much inside.
constexpr int kClientWidth = 518;
constexpr int kClientHeight = 190;

const char kCaption[] = "Edit.....";

using K = ControlKind;

// A layout row with what the constructor's event lambdas look up in it. They call on_click without
// a null check, so each button row must name a handler and each field row an index from 0 to 2.
struct ScoreInfoRow {
    ControlRow control;
    void (ScoreInfoWindow::*on_click)() = nullptr;   // a button's
    int name = -1;                                    // a field's: 0 song, 1 author, 2 converter
};

// The rows of the window's layout table.
enum class Row {
    // These values index kLayout, so both lists must keep the same order: LoopFromPosition is 9,
    // and kLayout[9] is SpeedButton3 with on_loop_to_position. A row added to one list alone would
    // send clicks and texts to the wrong handler.
    SongLabel, SongField, AuthorLabel, AuthorField, ConverterLabel, ConverterField,
    SeekBox, SeekBar,
    LoopBox, LoopFromPosition, LoopEarlier, LoopLater, CutBeforePosition,
    PositionLabel,
    LengthBox, Shorter, Longer, EndAtPosition,
    SubtuneLabel, SubtuneBox, SubtuneBefore, SubtuneAfter,
    Count
};

// The window's controls, in the order they are created.
const ScoreInfoRow kLayout[] = {
    {{K::Label, "Panel1", "", {12, 16, 89, 21}, {}, "Song Name."}},
    {{K::Field, "Edit1", "", {108, 16, 393, 21}}, nullptr, 0},
    {{K::Label, "Panel2", "", {12, 40, 89, 21}, {}, "Author."}},
    {{K::Field, "Edit2", "", {108, 40, 393, 21}}, nullptr, 1},
    {{K::Label, "Panel3", "", {13, 65, 89, 21}, {}, "Converter Name."}},
    {{K::Field, "Edit3", "", {108, 64, 393, 21}}, nullptr, 2},
    {{K::Panel, "VexaPanel1", "", {13, 93, 489, 41}}},
    {{K::HorizontalSlider, "TrackBar1", "VexaPanel1", {8, 8, 473, 17}, {0, 0}}},
    {{K::Panel, "VexaPanel3", "", {14, 140, 105, 17}}},
    {{K::Button, "SpeedButton3", "VexaPanel3", {3, 3, 10, 12}, {}, "L", "Loop from the position"},
     &ScoreInfoWindow::on_loop_to_position},
    {{K::Button, "SpeedButton12", "VexaPanel3", {14, 3, 10, 12}, {}, "-", "Loop one frame earlier"},
     &ScoreInfoWindow::on_loop_minus},
    {{K::Button, "SpeedButton13", "VexaPanel3", {25, 3, 10, 12}, {}, "+", "Loop one frame later"},
     &ScoreInfoWindow::on_loop_plus},
    {{K::Button, "SpeedButton11", "VexaPanel3", {93, 3, 10, 12}, {}, "X", "Cut everything before the position"},
     &ScoreInfoWindow::on_cut_before_position},
    {{K::Label, "Panel6", "", {232, 140, 73, 17}, {}, "00:00:00"}},
    {{K::Panel, "VexaPanel2", "", {405, 140, 97, 17}}},
    {{K::Button, "SpeedButton9", "VexaPanel2", {3, 3, 12, 12}, {}, "-", "One frame shorter"},
     &ScoreInfoWindow::on_length_minus},
    {{K::Button, "SpeedButton2", "VexaPanel2", {15, 3, 12, 12}, {}, "+", "Eleven frames longer"},
     &ScoreInfoWindow::on_length_plus_11},
    {{K::Button, "SpeedButton10", "VexaPanel2", {85, 3, 10, 12}, {}, "E", "End at the position"},
     &ScoreInfoWindow::on_end_to_position},
    {{K::Label, "Panel7", "", {12, 164, 89, 21}, {}, "Subtune."}},
    {{K::Panel, "VexaPanel4", "", {108, 164, 393, 21}}},
    {{K::Button, "SpeedButton14", "VexaPanel4", {3, 4, 12, 12}, {}, "-", "The subtune before"},
     &ScoreInfoWindow::on_subtune_before},
    {{K::Button, "SpeedButton15", "VexaPanel4", {15, 4, 12, 12}, {}, "+", "The next subtune"},
     &ScoreInfoWindow::on_subtune_after},
};

// Where the loop time, the length and the subtune stand in their panels.
constexpr QPoint kLoopTextAt(43, 2);
constexpr QPoint kLengthTextAt(35, 2);
constexpr QPoint kSubtuneTextAt(35, 4);
// The markers: vertical lines from y 15 to 38; clearing reaches y 38.
constexpr int kMarkerTop = 15;
constexpr int kMarkerBottom = 38;
constexpr int kMarkerLeft = 15;

}  // namespace

// Builds the controls from kLayout, ties their events and painting to this object, then takes the
// player's times so that the seek bar has its range and the texts are made before the first
// drawing. The player is held by reference and must outlive the window.
ScoreInfoWindow::ScoreInfoWindow(LiveSession& session, QWidget* parent)
    : Backdrop(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), player_(session.player())
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(panel_font());
    setFixedSize(kClientWidth, kClientHeight);

    RowEvents<Row> events;
    events.clicked = [this](Row row) { (this->*kLayout[static_cast<int>(row)].on_click)(); };
    events.changed = [this](Row, int position) { on_seek_bar_moved(position); };
    events.typed = [this](Row row, const QString& text) { on_name_typed(kLayout[static_cast<int>(row)].name, text); };
    const RowControls<Row> controls = build_rows<Row>(this, kLayout, events);
    seek_box_ = controls.get<Panel>(Row::SeekBox);
    length_box_ = controls.get<Panel>(Row::LengthBox);
    loop_box_ = controls.get<Panel>(Row::LoopBox);
    position_label_ = controls.get<CaptionPanel>(Row::PositionLabel);
    seek_bar_ = controls.get<TrackBar>(Row::SeekBar);
    name_fields_[0] = controls.get<NameEdit>(Row::SongField);
    name_fields_[1] = controls.get<NameEdit>(Row::AuthorField);
    name_fields_[2] = controls.get<NameEdit>(Row::ConverterField);
    subtune_box_ = controls.get<Panel>(Row::SubtuneBox);

    seek_box_->OnPaint = [this](Panel*) { draw_seek_box(); };
    length_box_->OnPaint = [this](Panel*) { draw_length(); };
    // Painting the loop box reads the player again and also draws the length and the markers; the
    // length box's own painting uses the text already kept.
    loop_box_->OnPaint = [this](Panel*) { redraw_times(); };
    subtune_box_->OnPaint = [this](Panel*) { draw_subtune(); };
    take_times(player_.score_times());
}

// The comparison has to come before the assignments, since it looks at the values kept last;
// times_taken_ forces the first texts even when the times equal the fields' initial values. The
// loop and length texts are not drawn here, only made ready for draw_times and draw_length.
void ScoreInfoWindow::take_times(const Player::ScoreTimes& t)
{
    // The texts are made again only when what they show changed.
    if (!times_taken_ || t.loop_frame != loop_frame_ || t.frame_count != frame_count_ || t.record_rate != record_rate_) {
        loop_text_ = QString::fromLatin1(record_time_text(t.loop_frame, t.record_rate).c_str());
        length_text_ = QString::fromLatin1(record_time_text(t.frame_count, t.record_rate).c_str());
        times_taken_ = true;
    }
    loop_frame_ = t.loop_frame;
    frame_count_ = t.frame_count;
    position_ = t.position;
    record_rate_ = t.record_rate;
    // While syncing_ is set, on_seek_bar_moved ignores change reports, so bringing the bar to the
    // player's position does not turn into a seek.
    syncing_ = true;
    // A negative length counts as 0, which also keeps the divisor in marker_x at 1 or more.
    seek_bar_->setMax(std::max(frame_count_, 0));
    // A held bar keeps its place; otherwise a refresh would move it back to the reported position.
    if (!seek_bar_->held()) seek_bar_->setPosition(position_);
    syncing_ = false;
}

// ---- The seek bar and the names ----------------------------------------------

void ScoreInfoWindow::on_seek_bar_moved(int position)
{
    // Positions the player reports are only shown; while a score is paused
    // nothing else changes.
    if (syncing_ || !player_.seek_and_hold(position)) return;
    // The times are read back after the seek, so the label shows where the player ended up, not
    // the position asked for.
    const Player::ScoreTimes t = player_.score_times();
    position_ = t.position;
    position_label_->setText(QString::fromLatin1(position_time_text(t.position, t.frame_count, t.remaining_time, t.record_rate).c_str()));
}

void ScoreInfoWindow::on_name_typed(int index, const QString& text)
{
    // Names are Latin-1 both here and in refresh; a character outside it cannot be carried.
    player_.set_name(index, text.toLatin1().toStdString());
}

// ---- Loop and length -------------------------------------------------------------

void ScoreInfoWindow::on_loop_to_position()
{
    // As with the other loop and length buttons, the player changes the score first and its times
    // are then read back, so the display follows without waiting for the next refresh.
    player_.loop_to_position();
    redraw_times();
}

void ScoreInfoWindow::on_loop_minus()
{
    player_.loop_minus();
    redraw_times();
}

void ScoreInfoWindow::on_loop_plus()
{
    player_.loop_plus();
    redraw_times();
}

void ScoreInfoWindow::on_cut_before_position()
{
    player_.cut_before_position();
    redraw_times();
}

void ScoreInfoWindow::on_length_minus()
{
    player_.length_minus();
    redraw_times();
}

void ScoreInfoWindow::on_length_plus_11()
{
    player_.length_plus_11();
    redraw_times();
}

void ScoreInfoWindow::on_end_to_position()
{
    player_.end_to_position();
    redraw_times();
}

// ---- The subtune -------------------------------------------------------------------

void ScoreInfoWindow::on_subtune_before() { choose_subtune(subtune_.index - 1); }

// Steps from the subtune last taken from a snapshot, so a second click before the next refresh
// asks for the same subtune again.
void ScoreInfoWindow::on_subtune_after() { choose_subtune(subtune_.index + 1); }

void ScoreInfoWindow::choose_subtune(int32_t subsong)
{
    // The player refuses a subtune the song does not have; the next display
    // tick shows the one chosen.
    player_.select_subsong(subsong);
}

void ScoreInfoWindow::take_subtune(const DisplaySnapshot& s)
{
    const ShownSubtune now{s.load_count, s.subsong, s.subsong_count, s.frame_count, s.record_rate};
    if (now == subtune_) return;
    // Must be worked out before subtune_ is overwritten. The name is asked of the player only for
    // another load or index; a change of count, length or rate alone just makes the text again.
    const bool other = now.load != subtune_.load || now.index != subtune_.index;
    subtune_ = now;
    if (other) subtune_name_ = QString::fromLatin1(player_.subsong_name(now.index).c_str());
    subtune_text_ = subtune_text(now.index, now.count, subtune_name_,
                                 QString::fromLatin1(record_time_text(now.length, now.rate).c_str()));
    draw_subtune();
}

QString ScoreInfoWindow::subtune_text(int32_t index, int32_t count, const QString& name, const QString& length)
{
    // Indices start at 0 but are shown from 1, in at least two digits: index 1 with count 4 gives
    // "02 of 04". The name is appended instead of going through arg(), so a "%1" inside it stays
    // as it is.
    QString text = QStringLiteral("%1 of %2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(count, 2, 10, QLatin1Char('0'));
    if (!name.isEmpty()) text += QStringLiteral("   ") + name;
    return text + QStringLiteral("   ") + length;
}

void ScoreInfoWindow::draw_subtune()
{
    CanvasPainter c(subtune_box_);
    // A shorter text would leave the tail of the old one, so the area is cleared first. QRect
    // includes both corners: in a box of 393 x 21 this fills x 35 to 390 and y 2 to 18, which
    // spares the buttons at the left.
    c.fillRect(QRect(QPoint(kSubtuneTextAt.x(), 2), QPoint(subtune_box_->width() - 3, subtune_box_->height() - 3)), kBlack);
    text_out(c, kSubtuneTextAt.x(), kSubtuneTextAt.y(), subtune_text_);
}

// ---- Drawing -------------------------------------------------------------------------

int ScoreInfoWindow::marker_x(int64_t frame, int width, int32_t maximum)
{
    // Pixels per frame in ten-thousandths. For width 473 and maximum 999, k is 458 / 1000 * 10000
    // = 4580, so frame 500 lands at 229 + 15 = 244. The added 1 keeps a maximum of 0 from dividing
    // by zero.
    const double k = std::round((double(width) - kMarkerLeft) / (double(maximum) + 1.0) * 10000.0);
    const double x = std::round(double(frame) * k / 10000.0) + kMarkerLeft;
    // Frames far beyond the maximum can give values an int does not hold, so the clamp comes
    // before the cast.
    return static_cast<int>(std::clamp(x, -1.0e6, 1.0e6));
}

void ScoreInfoWindow::redraw_times()
{
    take_times(player_.score_times());
    draw_times();
}

void ScoreInfoWindow::draw_times()
{
    {
        CanvasPainter c(loop_box_);
        text_out(c, kLoopTextAt.x(), kLoopTextAt.y(), loop_text_);
    }
    draw_length();
    draw_markers(true);
}

void ScoreInfoWindow::draw_length()
{
    CanvasPainter c(length_box_);
    text_out(c, kLengthTextAt.x(), kLengthTextAt.y(), length_text_);
}

void ScoreInfoWindow::draw_seek_box()
{
    take_times(player_.score_times());
    draw_markers(false);
}

void ScoreInfoWindow::draw_markers(bool clear)
{
    CanvasPainter c(seek_box_);
    if (clear) c.fillRect(QRect(QPoint(2, 2), QPoint(seek_box_->width() - 3, kMarkerBottom)), kBlack);
    c.setPen(kBrightGreen);
    const int width = seek_bar_->width();
    // The scale comes from the bar itself, so the markers stay in step with its range.
    const int32_t maximum = seek_bar_->Max();
    for (const int32_t frame : {loop_frame_, frame_count_}) {
        const int x = marker_x(frame, width, maximum);
        c.drawLine(x, kMarkerTop, x, kMarkerBottom);
    }
}

// ---- What the main window hands on ---------------------------------------------------

void ScoreInfoWindow::refresh(const DisplaySnapshot& s, bool)
{
    // Names are set on a new load only, so that ticks do not overwrite what the user is typing.
    // This comes before the visibility test, so a hidden window still gets them.
    if (s.load_count != shown_load_) {
        shown_load_ = s.load_count;
        name_fields_[0]->setText(QString::fromLatin1(s.song_name.c_str()));
        name_fields_[1]->setText(QString::fromLatin1(s.author.c_str()));
        name_fields_[2]->setText(QString::fromLatin1(s.converter_name.c_str()));
    }
    // Nothing is worked out for a window that cannot be seen (hidden,
    // minimised or covered): the first tick it can be seen brings it up to
    // date.
    if (!on_screen(this)) {
        behind_ = true;
        return;
    }
    // Must be worked out before take_times, which overwrites the values compared. behind_ forces a
    // redraw after unseen ticks even if the times match the kept ones.
    const bool times_changed =
        behind_ || s.loop_frame != loop_frame_ || s.frame_count != frame_count_ || s.record_rate != record_rate_;
    const Player::ScoreTimes times{s.loop_frame, s.frame_count, s.position, s.remaining_time, s.record_rate};
    take_times(times);
    if (s.show_load || times_changed) draw_times();
    take_subtune(s);
    show_position(times);
    behind_ = false;
}

void ScoreInfoWindow::show_position(const Player::ScoreTimes& t)
{
    const std::array<int64_t, 4> shown = {t.position, t.frame_count, t.remaining_time ? 1 : 0, t.record_rate};
    if (position_shown_ && shown == shown_position_) return;
    position_shown_ = true;
    shown_position_ = shown;
    position_label_->setText(
        QString::fromLatin1(position_time_text(t.position, t.frame_count, t.remaining_time, t.record_rate).c_str()));
}

void ScoreInfoWindow::showEvent(QShowEvent* e)
{
    Backdrop::showEvent(e);
    // While the window is hidden, refresh skips times and position, so both are read from the
    // player here instead of waiting for the next tick.
    redraw_times();
    show_position(player_.score_times());
}

}  // namespace korvel::ui
