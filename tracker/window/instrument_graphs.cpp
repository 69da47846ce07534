// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope graph, the 16-step graph with the synth wave generators, and
// the step editor.
#include "tracker/window/instrument_graphs.h"

#include <QMouseEvent>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "tracker/commands/instrument_commands.h"
#include "tracker/instrument_texts.h"
#include "tracker/window/tracker_window.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "ui/zoom.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
using Action = InstrumentGraphs::Action;
using tracker::WaveShape;

// Keys that join the steps of one gesture (a held handle, a drawn line)
// into one step of the history.
constexpr uint32_t kStepMerge = 0x02000000;
// Differs from the step key in the top byte, so a drawn line never joins a held handle. The step
// key has the column added, which keeps handles apart: column 5 gives 0x02000005. Drawing has one
// key for all columns, since a line runs across them.
constexpr uint32_t kDrawMerge = 0x03000000;

}  // namespace

// The values index `kLayout`, so the order here and there must agree. `show_views` and `on_button`
// both go from one to the other by position.
enum class InstrumentGraphs::Row {
    Envelope, StepGraph, SpeedPanel,
    AmpSteps, SynthWave, VibratoTable, ArpeggioTable,
    Sinus, Square, Ramp, Triangle, RotateRight, Merge, Invert, MirrorX, MirrorXY, RotateLeft,
    Count
};

namespace {

struct GraphRow {
    ControlRow control;
    // None marks the panels and the four option latches. A click on an option only changes its
    // button, and the state is read when a generator or the mouse next needs it.
    Action action = Action::None;
    // Cast back to the enum that belongs to `action`, so it has to come from that same enum; for
    // Rotate it is +1 for right and -1 for left.
    int arg = 0;   // the table, the view, the shape or the direction
};

// The rows are 15 pixels apart, which leaves one pixel between buttons. The left column covers x 3
// to 86 and the right one 89 to 172.
constexpr int kGw = 84, kGh = 14;   // a generator button
constexpr int kGx0 = 3, kGx1 = 89;  // its two columns
constexpr Latch kOption = {1, true};

// The right button column and the speed panel occupy nearly the same area of their parent, from y
// 86 down. `show_views` therefore shows one and hides the other.
const GraphRow kLayout[] = {
    {{K::Panel, "VexaPanel14", "VexaPanel13", {2, 2, 176, 74}}},
    {{K::Panel, "VexaPanel16", "VexaPanel12", {1, 1, 174, 70}}},
    {{K::Panel, "VexaPanel19", "VexaPanel12", {90, 86, 84, 76}}},
    // What the graph and the step editor show.
    {{K::LatchButton, "SpeedButton57", "VexaPanel18", {136, 2, 19, 12}, {}, "A", "Amplitude steps", Glyph::None,
      {1, false, true}},
     Action::WaveView, static_cast<int>(WaveView::AmpSteps)},
    {{K::LatchButton, "SpeedButton58", "VexaPanel18", {156, 2, 19, 12}, {}, "W", "The synth wave", Glyph::None,
      {1}},
     Action::WaveView, static_cast<int>(WaveView::SynthWave)},
    {{K::LatchButton, "SpeedButton65", "VexaPanel31", {2, 1, 30, 12}, {}, "Vib", "The vibrato table", Glyph::None,
      {1, false, true}},
     Action::StepTable, static_cast<int>(StepTable::Vibrato)},
    {{K::LatchButton, "SpeedButton66", "VexaPanel31", {34, 1, 30, 12}, {}, "Arp", "The arpeggio table",
      Glyph::None, {1}},
     Action::StepTable, static_cast<int>(StepTable::Arpeggio)},
    // The synth wave's generators and their options.
    {{K::Button, "SpeedButton24", "VexaPanel12", {kGx0, 86, kGw, kGh}, {}, "Sinus Curve"}, Action::Generate,
     static_cast<int>(WaveShape::Sinus)},
    {{K::Button, "SpeedButton26", "VexaPanel12", {kGx0, 101, kGw, kGh}, {}, "Square Wave"}, Action::Generate,
     static_cast<int>(WaveShape::Square)},
    {{K::Button, "SpeedButton99", "VexaPanel12", {kGx0, 116, kGw, kGh}, {}, "Ramp"}, Action::Generate,
     static_cast<int>(WaveShape::Ramp)},
    {{K::Button, "SpeedButton100", "VexaPanel12", {kGx0, 131, kGw, kGh}, {}, "Triangle"}, Action::Generate,
     static_cast<int>(WaveShape::Triangle)},
    {{K::Button, "SpeedButton106", "VexaPanel12", {kGx0, 146, kGw, kGh}, {}, "Scroll", "Rotate the wave right"},
     Action::Rotate, 1},
    {{K::LatchButton, "SpeedButton101", "VexaPanel12", {kGx1, 86, kGw, kGh}, {}, "Merge",
      "The next generator merges with the wave", Glyph::None, kOption}},
    {{K::LatchButton, "SpeedButton102", "VexaPanel12", {kGx1, 101, kGw, kGh}, {}, "Invert", nullptr, Glyph::None,
      {2, true}}},
    {{K::LatchButton, "SpeedButton103", "VexaPanel12", {kGx1, 116, kGw, kGh}, {}, "Mirror X axe", nullptr,
      Glyph::None, {3, true}}},
    {{K::LatchButton, "SpeedButton104", "VexaPanel12", {kGx1, 131, kGw, kGh}, {}, "Mirror X-Y axe", nullptr,
      Glyph::None, {4, true}}},
    {{K::Button, "SpeedButton105", "VexaPanel12", {kGx1, 146, kGw, kGh}, {}, "Scroll", "Rotate the wave left"},
     Action::Rotate, -1},
};

// The generator buttons and their options: shown with the synth wave.
bool is_wave_control(const GraphRow& r)
{
    // Options are recognised as latch buttons without an action. The panels have no action either,
    // but are of another kind, and the view latches do have one. A new latch with no action would
    // thus be shown and hidden with the wave controls.
    return r.action == Action::Generate || r.action == Action::Rotate ||
           (r.action == Action::None && r.control.kind == K::LatchButton);
}

// The 16-step graph.
constexpr int kStepWidth = 11;
// The 16 rows take 4 pixels each, 64 of the panel's 70, and the strip is the remaining 6.
constexpr int kGraphStrip = 6;   // the count slider's strip under row 15
// The step editor.
constexpr int kEditorRight = 356;
constexpr int kColumnPitch = tracker::StepGrid::kColumnPitch;
const QColor kHandle(255, 255, 0);

// The graph's row under y; the top pixels belong to row 0 and the strip's
// edge to row 15, so no click stores a level outside 0..15.
int row_at(int y) { return std::clamp((y + 2) / 4 - 1, 0, 15); }

}  // namespace

InstrumentGraphs::InstrumentGraphs(TrackerWindow& window) : window_(window)
{
    RowEvents<Row> events;
    events.clicked = [this](Row row) { on_button(row); };
    controls_ = build_rows<Row>(window.client(), kLayout, events);
    envelope_ = controls_.get<Panel>(Row::Envelope);
    step_graph_ = controls_.get<Panel>(Row::StepGraph);
    speed_panel_ = controls_.get<Panel>(Row::SpeedPanel);
    // This panel and the two title panels are not in the table above. They have to exist under the
    // window's client before this constructor runs, for a failed look-up gives null and the
    // pointers are used without a check.
    step_editor_ = window.client()->findChild<Panel*>(QStringLiteral("VexaPanel27"));
    graph_title_ = window.client()->findChild<CaptionPanel*>(QStringLiteral("VexaPanel18"));
    editor_title_ = window.client()->findChild<CaptionPanel*>(QStringLiteral("VexaPanel31"));
    merge_ = controls_.get<SpeedButton>(Row::Merge);
    invert_ = controls_.get<SpeedButton>(Row::Invert);
    mirror_x_ = controls_.get<SpeedButton>(Row::MirrorX);
    mirror_xy_ = controls_.get<SpeedButton>(Row::MirrorXY);

    envelope_->OnPaint = [this](Panel* p) { paint_envelope(p); };
    step_graph_->OnPaint = [this](Panel* p) { paint_step_graph(p); };
    step_editor_->OnPaint = [this](Panel* p) { paint_step_editor(p); };
    // Without tracking, Qt sends moves only while a button is held, and the level under the
    // pointer would not follow a plain hover.
    step_graph_->setMouseTracking(true);
    step_graph_->installEventFilter(this);
    step_editor_->installEventFilter(this);
    // Comes last because it needs the controls and titles found above. It brings them in line with
    // the starting modes before the first refresh.
    show_views();
}

void InstrumentGraphs::on_button(Row row)
{
    const GraphRow& r = kLayout[static_cast<int>(row)];
    Engine& engine = window_.engine();
    switch (r.action) {
    // Leaves before the edit is reported and the window redrawn, since an option alone changes
    // nothing in the wave.
    case Action::None: return;
    case Action::StepTable: tracker::set_step_table(engine, static_cast<StepTable>(r.arg)); break;
    case Action::WaveView: tracker::set_wave_view(engine, static_cast<WaveView>(r.arg)); break;
    case Action::Generate:
        // Merge and Invert are read here, before Merge is let up on the next line. Invert stays as
        // it is, so it also applies to the following generators.
        tracker::generate_synth_wave(engine, static_cast<WaveShape>(r.arg), merge_->Down(), invert_->Down());
        merge_->setDown(false);   // every generator lets Merge up
        break;
    case Action::Rotate: tracker::rotate_synth_wave(engine, r.arg); break;
    }
    window_.edited("Synth Wave");
    window_.redraw();
}

void InstrumentGraphs::instrument_panels_switched(bool on)
{
    // While the panels are off, `refresh` returns early and the kept copies grow old. Clearing the
    // flag makes the next refresh count everything as changed, whatever the copies hold.
    if (on) drawn_ = false;
}

// Works from the kept modes, not from the snapshot, so `refresh` has to store the new modes before
// calling it.
void InstrumentGraphs::show_views()
{
    const bool wave = wave_view_ == WaveView::SynthWave;
    for (int row = 0; row < controls_.size(); ++row)
        if (is_wave_control(kLayout[row])) controls_.get<QWidget>(static_cast<Row>(row))->setVisible(wave);
    speed_panel_->setVisible(!wave);
    controls_.get<SpeedButton>(wave ? Row::SynthWave : Row::AmpSteps)->setDown(true);
    controls_.get<SpeedButton>(step_table_mode_ == StepTable::Arpeggio ? Row::ArpeggioTable : Row::VibratoTable)
        ->setDown(true);
    namespace lb = tracker::labels;
    const std::string_view graph = tracker::label(lb::kGraphTitle, wave ? 1 : 0);
    const std::string_view editor = tracker::label(lb::kStepTitle, static_cast<int>(step_table_mode_));
    // A string view need not end in a zero byte, so its size is passed along with the pointer.
    graph_title_->setText(QString::fromLatin1(graph.data(), static_cast<qsizetype>(graph.size())));
    editor_title_->setText(QString::fromLatin1(editor.data(), static_cast<qsizetype>(editor.size())));
}

void InstrumentGraphs::refresh(const DisplaySnapshot& s, bool tick)
{
    const TrackerView& v = s.tracker;
    // Returns before the kept copies are touched; `instrument_panels_switched` makes up for this
    // when the panels come back.
    if (!v.instrument_edit) return;
    // The three comparisons need the old copies and so stand before the assignments below. The
    // painters read only the copies, so those in turn must be up to date before anything is
    // invalidated.
    const bool views_changed = !drawn_ || step_table_mode_ != v.step_table_mode || wave_view_ != v.wave_view;
    // Compares the whole record byte by byte, so a change to a field that no graph shows also
    // causes a redraw.
    const bool record_changed = !drawn_ || std::memcmp(&shown_, &v.instrument, sizeof shown_) != 0;
    const bool wave_changed = !drawn_ || std::memcmp(wave_, v.synth_wave, sizeof wave_) != 0;
    shown_ = v.instrument;
    std::memcpy(wave_, v.synth_wave, sizeof wave_);
    step_table_mode_ = v.step_table_mode;
    wave_view_ = v.wave_view;
    drawn_ = true;
    if (views_changed) show_views();
    if (record_changed || views_changed) envelope_->Invalidate();
    // The wave bytes appear only in this graph, so a change in them alone leaves the envelope as
    // it is.
    if (record_changed || views_changed || wave_changed) step_graph_->Invalidate();

    // The step editor: at once after a change of its own, else at every
    // fourth refresh, when a held handle also moves its step.
    if (!tick) {
        // Refreshes that are not ticks leave before `redraw_due`, so they neither move a held
        // handle nor disturb its count.
        if (record_changed || views_changed) step_editor_->Invalidate();
        return;
    }
    if (!grid_.redraw_due()) return;
    const int d = grid_.take_step();
    if (d != 0) {
        // An empty result means no step was changed: the copy stays as it is and no edit is
        // reported.
        if (const auto value = tracker::nudge_step(window_.engine(), grid_.column(), d)) {
            // The snapshot in hand was taken before this change. Writing the new value into the
            // kept copy lets the repaint below show it at once, and the next snapshot holding the
            // same value then counts as unchanged.
            int8_t* table = step_table_mode_ == StepTable::Arpeggio ? shown_.arp_steps : shown_.vib_steps;
            table[grid_.column()] = *value;
            // A handle held is one step.
            window_.edited("Step", kStepMerge + uint32_t(grid_.column()));
        }
    }
    // Drawn again while the mouse works on it and once after; left alone,
    // the editor shows what it showed.
    const bool active = grid_.active();
    // The flag from the previous round gives one more redraw after the mouse lets go, which puts
    // the handle back in its resting place.
    if (d != 0 || active || editor_was_active_) step_editor_->Invalidate();
    editor_was_active_ = active;
}

// ---- Mouse ------------------------------------------------------------------------

bool InstrumentGraphs::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Leave:
        if (watched == step_graph_) graph_mouse(e);
        else if (watched == step_editor_) editor_mouse(e);
        break;
    default: break;
    }
    // The mouse events are only observed: the base class returns false, so the panels still
    // receive them.
    return QObject::eventFilter(watched, e);
}

void InstrumentGraphs::graph_mouse(QEvent* e)
{
    // A leave event is not a mouse event and carries no position, so it must be dealt with before
    // the cast below. The negative x tells `paint_step_graph` to draw no level.
    if (e->type() == QEvent::Leave) {
        hover_ = {-1, -1};
        step_graph_->Invalidate();
        return;
    }
    const auto* m = static_cast<QMouseEvent*>(e);
    const QPoint at = layout_pixel(step_graph_, m->position());
    hover_ = at;
    // For a press, `button()` names the button that caused it. A move has no such button, so there
    // the set of held buttons is tested.
    const bool drawing = e->type() == QEvent::MouseButtonPress ? m->button() == Qt::LeftButton
                                                               : (m->buttons() & Qt::LeftButton) != 0;
    // Drawing takes y 1 to 63 of the 70-pixel panel and leaves out the strip below. Row v covers y
    // 4v + 2 to 4v + 5 around its line at 4v + 3: y 7 gives row 1, y 63 gives row 15, and y 1 is
    // clamped to row 0.
    if (drawing && e->type() != QEvent::MouseButtonRelease && at.y() > 0 &&
        at.y() < layout_size(step_graph_).height() - kGraphStrip) {
        // Pressing draws, and so does moving with the button held.
        if (tracker::draw_on_graph(window_.engine(), at.x() / kStepWidth, row_at(at.y()), mirror_x_->Down(),
                                   mirror_xy_->Down())) {
            window_.edited("Drawing", kDrawMerge);
            window_.redraw();
            return;
        }
    }
    // Reached when nothing was drawn: the panel is still repainted, because the level has to
    // follow the pointer.
    step_graph_->Invalidate();
}

void InstrumentGraphs::editor_mouse(QEvent* e)
{
    // As in `graph_mouse`, a leave event must not reach the cast. A handle being held is not let
    // go by it.
    if (e->type() == QEvent::Leave) return;
    const auto* m = static_cast<QMouseEvent*>(e);
    const QPoint at = layout_pixel(step_editor_, m->position());
    // Counted afresh for each event from the kept record, since the table shown and its length can
    // change between a press and its release.
    const int used = tracker::step_count(shown_, step_table_mode_);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (m->button() == Qt::LeftButton) grid_.press(at.x(), at.y(), used);
        break;
    case QEvent::MouseMove: grid_.move(at.y()); break;
    case QEvent::MouseButtonRelease:
        // Qt sends the release to the panel that was pressed even if the pointer has left it, so
        // the grid is told whether the point still lies inside.
        if (m->button() == Qt::LeftButton)
            grid_.release(at.x(), at.y(), used, QRect(QPoint(0, 0), layout_size(step_editor_)).contains(at));
        break;
    default: break;
    }
}

// ---- Pictures ---------------------------------------------------------------------

void InstrumentGraphs::paint_envelope(Panel* p)
{
    CanvasPainter c(p);
    c.fillRect(QRect(QPoint(3, 3), QPoint(174, 70)), kBlack);
    c.setPen(kDarkGreen);
    for (int k = 0; k < 9; ++k) c.drawLine(3, 4 + 8 * k, 174, 4 + 8 * k);
    // The second condition ends the loop, at k = 15 (x 165), long before k reaches 36.
    for (int k = 1; k <= 36 && 11 * k <= 174; ++k) c.drawLine(11 * k, 3, 11 * k, 70);
    const InstrumentRecord& r = shown_;
    // With the buzzer on, only the empty grid is shown.
    if (r.buzzer_on) return;
    QPolygon line;
    // Larger attack, decay and release values make steeper lines, since each is taken off a full
    // width of 40 pixels. Levels are divided by 4 and measured up from y 67. Start volume 0,
    // attack 30, decay 20, sustain 128 with hold and release 10 give the points (8,67), (18,4),
    // (38,35), (79,35) and (109,67).
    line << QPoint(8, 67 - r.start_volume / 4) << QPoint(48 - r.attack, 4);
    line << QPoint(line.last().x() + 40 - r.decay, 67 - r.sustain / 4);
    // Hold adds a level stretch of 41 pixels; without it the release starts where the decay ends.
    if (r.sustain_hold) line << QPoint(line.last().x() + 41, line.last().y());
    line << QPoint(line.last().x() + 40 - r.release, 67);
    c.setPen(kBrightGreen);
    c.drawPolyline(line);
}

void InstrumentGraphs::paint_step_graph(Panel* p)
{
    CanvasPainter c(p);
    const QSize size = layout_size(p);
    c.fillRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1), kBlack);
    c.setPen(kDarkGreen);
    for (int k = 1; k <= 8; ++k) c.drawLine(1, 8 * k, size.width() - 2, 8 * k);
    for (int k = 1; 11 * k < size.width(); ++k) c.drawLine(11 * k, 1, 11 * k, 66);
    const InstrumentRecord& r = shown_;
    const bool wave = wave_view_ == WaveView::SynthWave;
    // The wave is drawn dark when the instrument is not of the synth type.
    const bool dim = r.buzzer_on || (wave && r.inst_type != kInstSynth);
    const int count = wave ? kWaveLength : tracker::amp_step_count(r);
    c.setPen(dim ? kDarkGreen : kBrightGreen);
    for (int s = 0; s < count; ++s) {
        // Row 0 is the top. A wave value counts upwards and is turned over, so 15 lands at y 3 and
        // 0 at y 63. An amplitude step already counts down from the top, so 0 is the highest line.
        // The mask keeps both within the 16 rows.
        const int v = r.buzzer_on ? 0 : wave ? 15 - (wave_[s] & 15) : (r.amp_steps[s] & 15);
        const int y = 4 * v + 3;
        c.drawLine(s == 0 ? 2 : kStepWidth * s, y, kStepWidth * s + kStepWidth, y);
    }
    // Marks where the amplitude steps end; at full length the panel's edge does that.
    if (!wave && count < kWaveLength) c.drawLine(kStepWidth * count, 1, kStepWidth * count, 66);
    // The level under the pointer.
    if (hover_.x() >= 0 && !r.buzzer_on && hover_.y() < size.height() - kGraphStrip) {
        // The number shown counts upwards, the reverse of the row: the pointer at y 7 is on row 1
        // and reads 14.
        const int level = 15 - row_at(hover_.y());
        // From x 53 on the number stands left of the pointer, before that to its right, which
        // keeps it inside the panel at both sides.
        const int x = hover_.x() >= 53 ? hover_.x() - 16 : hover_.x() + 8;
        c.setPen(kBrightGreen);
        c.setBackground(kBlack);
        text_out(c, x, std::max(0, hover_.y() - 7), QString::number(level));
    }
}

void InstrumentGraphs::paint_step_editor(Panel* p)
{
    CanvasPainter c(p);
    c.fillRect(QRect(QPoint(4, 2), QPoint(kEditorRight, 80)), kBlack);
    const bool arpeggio = step_table_mode_ == StepTable::Arpeggio;
    // The smaller of the table's own size, 8 or 16, and the number of steps in use. Columns from n
    // on are drawn dark.
    const int n = std::min(arpeggio ? 8 : 16, tracker::step_count(shown_, step_table_mode_));
    for (int y = tracker::StepGrid::kTopLine; y <= tracker::StepGrid::kBottomLine; y += 6) {
        c.setPen(kBrightGreen);
        c.drawLine(4, y, 4 + kColumnPitch * n, y);
        c.setPen(kDarkGreen);
        c.drawLine(4 + kColumnPitch * n, y, kEditorRight, y);
    }
    // In arpeggio mode the dimmed columns 8..15 show the record's bytes after the table.
    const uint8_t* steps =
        shown_.bytes() + (arpeggio ? offsetof(InstrumentRecord, arp_steps) : offsetof(InstrumentRecord, vib_steps));
    c.setBackground(kBlack);
    for (int j = 0; j < 16; ++j) {
        const int x = kColumnPitch * j + 4;
        // Cuts a two-pixel gap into the level lines at the left of each column, which sets the
        // columns apart. It has to come after the lines.
        c.fillRect(x, 2, 2, 66, kBlack);
        const uint8_t v = steps[j];
        // A step holding 0x80 is dark even within the steps in use.
        c.setPen(j >= n || v == 0x80 ? kDarkGreen : kBrightGreen);
        text_out(c, x, 68, QString::fromStdString(tracker::step_text(v)).leftJustified(4));
        // Only the column being held has its handle at the mouse's height; the others rest at the
        // top of the band.
        const int hy = grid_.active() && grid_.column() == j ? grid_.handle_y() : tracker::StepGrid::kBandTop;
        c.fillRect(x + 2, hy, 20, 5, kHandle);
    }
}

}  // namespace korvel::ui
