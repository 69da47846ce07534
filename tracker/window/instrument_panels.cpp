// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument panels' controls: one change handler and one refresh for
// every row of the table, and the panels' labels and value texts.
#include "tracker/window/instrument_panels.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>

#include "tracker/commands/instrument_commands.h"
#include "tracker/instrument_texts.h"
#include "tracker/window/tracker_window.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

// A value's field: wide enough to cover the longest value drawn there.
constexpr int kValueWidth = 34;
constexpr int kWideValueWidth = 104;

QString latin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

bool is_slider(ControlKind k) { return k == ControlKind::HorizontalSlider || k == ControlKind::VerticalSlider; }

// The width of the strip paint_panel clears before it writes a value. A kind of text whose longest
// value needs more than 34 needs a case here, or remains of the old value stay beside the new one.
int text_width(ValueText t)
{
    switch (t) {
    case ValueText::WaveField: return kWideValueWidth;
    default: return kValueWidth;
    }
}

}  // namespace

// A row's index in instrument_control_rows() ties the parts together: controls_, texts_ and the
// row handed to on_control use the same number. The table must therefore keep its order and length
// for as long as this object lives.
InstrumentPanels::InstrumentPanels(TrackerWindow& window) : window_(window)
{
    const auto rows = instrument_control_rows();
    ControlEvents events;
    // A click has no position, so 0 is passed in its place.
    events.clicked = [this](int row) { on_control(row, 0); };
    events.changed = [this](int row, int value) { on_control(row, value); };
    controls_ = build_controls(window.client(), rows, events);
    // The vertical sliders have their minimum at the top: the rules that
    // make "up" mean "more" store the maximum minus the position.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].control.kind == ControlKind::VerticalSlider) controls_.get<TrackBar>(static_cast<int>(i))->setInverted(true);
    // on_control labels the slider's edits with the same name, so the tooltip and the edit's label
    // agree.
    for (size_t i = 0; i < rows.size(); ++i)
        if (is_slider(rows[i].control.kind))
            controls_.at(static_cast<int>(i))->setToolTip(QString::fromLatin1(instrument_slider_name(rows[i].control.name)));
    texts_.resize(rows.size());

    // Every panel a row or a label lies in paints its labels and values.
    const auto add_panel = [this, &window](const char* name) {
        // Panels are looked up by name, and only in this constructor. One that does not exist yet
        // is skipped for good and would never get its labels, so the panels must be built first.
        // Many rows share a parent; the search in panels_ keeps it from being listed, and later
        // repainted, twice.
        auto* p = window.client()->findChild<Panel*>(QString::fromLatin1(name));
        if (!p || std::find(panels_.begin(), panels_.end(), p) != panels_.end()) return;
        panels_.push_back(p);
        p->OnPaint = [this](Panel* panel) { paint_panel(panel); };
    };
    for (const InstrumentControlRow& r : rows) add_panel(r.control.parent);
    for (const PanelLabel& l : instrument_panel_labels()) add_panel(l.panel);
}

// Sliders and buttons take the same path: the edit runs in the engine, the window is told of it
// under a name, and the next refresh is made to rewrite the controls. shown_ is not touched here;
// it changes only when a snapshot arrives.
void InstrumentPanels::on_control(int row, int position)
{
    if (refreshing_) return;   // the refresh moving a control is no edit
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    const InstrumentControlRow& r = instrument_control_rows()[static_cast<size_t>(row)];
    tracker::edit_instrument(window_.engine(), r.edit, position, ctrl);
    // A slider dragged over many positions is one step; every click one.
    const uint32_t drag =
        is_slider(r.control.kind) ? uint32_t(window_.snapshot().tracker.current_instrument) << 16 | uint32_t(row + 1) : 0;
    const char* slider = is_slider(r.control.kind) ? instrument_slider_name(r.control.name) : "";
    // The label is the slider's name, else the control's tip, else a general one. drag tells edits
    // apart: instrument 5 and row 2 give 5 << 16 | 3 = 0x50003, so another slider or instrument
    // has another key. The + 1 keeps a slider's key from being 0, the value buttons pass.
    window_.edited(*slider ? slider : r.control.tip ? r.control.tip : "Instrument Setting", drag);
    // The control goes back in line with the record even when the edit left
    // it unchanged (a step count beyond the table, a control that does not apply).
    drawn_ = false;
    window_.redraw();
}

void InstrumentPanels::instrument_panels_switched(bool on)
{
    // The next refresh then sets the controls afresh, even if the record equals the one shown
    // before the panels were switched off.
    if (on) drawn_ = false;
}

bool InstrumentPanels::is_on_show(const InstrumentControlRow& row) const
{
    // AmpEnabled falls under the default: such a control stays visible, and refresh only disables
    // it.
    switch (row.shown) {
    case Shown::AmpView: return wave_view_ == WaveView::AmpSteps;
    case Shown::Arpeggio: return step_table_mode_ == StepTable::Arpeggio;
    default: return true;
    }
}

void InstrumentPanels::refresh(const DisplaySnapshot& s, bool)
{
    const TrackerView& v = s.tracker;
    // Leaving before the comparison keeps shown_ and drawn_ as they were, so they go on describing
    // what the controls last showed.
    if (!v.instrument_edit) return;   // the panels are not on show
    const bool changed = !drawn_ || std::memcmp(&shown_, &v.instrument, sizeof shown_) != 0 ||
                         step_table_mode_ != v.step_table_mode || wave_view_ != v.wave_view;
    if (!changed) return;
    // These three are stored before the loop because is_on_show and text_of read the members, not
    // the snapshot.
    shown_ = v.instrument;
    step_table_mode_ = v.step_table_mode;
    wave_view_ = v.wave_view;
    drawn_ = true;

    // Moving a slider or its maximum can signal a change, which would arrive in on_control as if
    // the user had made an edit.
    refreshing_ = true;
    const auto rows = instrument_control_rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const InstrumentControlRow& row = rows[i];
        QWidget* w = controls_.at(static_cast<int>(i));
        const bool on_show = is_on_show(row);
        w->setVisible(on_show);
        w->setEnabled(tracker::applies(row.edit, shown_, step_table_mode_) &&
                      (row.shown != Shown::AmpEnabled || wave_view_ == WaveView::AmpSteps));
        const int position = tracker::control_position(row.edit, shown_, step_table_mode_);
        if (is_slider(row.control.kind)) {
            auto* slider = static_cast<TrackBar*>(w);
            // The maximum can depend on the record, so it is brought up to date before the
            // position is set against it. A result of 0 or less leaves the slider's range alone.
            if (const int max = tracker::slider_max(row.edit, shown_); max > 0 && max != slider->Max())
                slider->setMax(max);
            slider->setPosition(position);
        } else if (row.control.kind == ControlKind::LatchButton) {
            static_cast<SpeedButton*>(w)->setDown(position == 1);
        }
        // A hidden row gets an empty text, so paint_panel clears its strip and writes nothing
        // there.
        texts_[i] = on_show ? text_of(row) : QString();
    }
    refreshing_ = false;
    // The texts are painted on the panels rather than held by the controls, so new ones appear
    // only after a repaint.
    for (Panel* p : panels_) p->Invalidate();
}

// Turns a row's value into the text beside its control, from shown_ and the step table mode.
// refresh calls it once per visible row and keeps the result in texts_.
QString InstrumentPanels::text_of(const InstrumentControlRow& row) const
{
    namespace lb = tracker::labels;
    const InstrumentRecord& r = shown_;
    const int value = tracker::shown_value(row.edit, r, step_table_mode_);
    switch (row.text) {
    case ValueText::None: return {};
    case ValueText::Number: return QString::number(value);
    case ValueText::Signed: return QString::fromStdString(tracker::signed_add_text(value));
    case ValueText::OnOff:
        // A key lock row shows the key_lock field itself; other on/off rows show the value worked
        // out above.
        return QString::fromStdString(tracker::on_off_text(row.edit.rule == tracker::Rule::KeyLock ? r.key_lock : value));
    case ValueText::Finetune: return QString::fromStdString(tracker::finetune_text(value));
    case ValueText::Transpose:
        return QString::fromStdString(
            tracker::transpose_text(static_cast<uint8_t>(value), tracker::uses_note_form(row.edit, r)));
    case ValueText::Pwm: return QString::fromStdString(tracker::pwm_text(r, value));
    case ValueText::WaveField: return QString::fromStdString(tracker::wave_field_text(r));
    case ValueText::Buzzer:
        // The value is ignored for other instrument types; paint_panel greys the text under the
        // same condition.
        return r.inst_type == kInstStandard ? QString::fromStdString(tracker::on_off_text(value))
                                            : latin1(lb::kNotApplicable);
    case ValueText::NoiseMode: return latin1(tracker::label(lb::kNoiseBendMode, value));
    case ValueText::ToneMode: return latin1(tracker::label(lb::kToneBendMode, value));
    case ValueText::Way: return latin1(tracker::label(lb::kWay, value));
    case ValueText::AddMode: return latin1(tracker::label(lb::kAddMode, value));
    case ValueText::OffOnName: return latin1(tracker::label(lb::kOffOn, value));
    }
    // Reached only with a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new ValueText lacks a case.
    return {};
}

// The one paint handler of the panels in panels_: the panel's object name picks out its labels and
// rows from the tables. Labels are drawn first, so a label that reaches into a value's strip is
// covered by it.
void InstrumentPanels::paint_panel(Panel* panel)
{
    namespace lb = tracker::labels;
    // Until a refresh has filled shown_ and texts_ there is nothing to draw.
    if (!drawn_) return;
    const InstrumentRecord& r = shown_;
    const bool buzzer = r.buzzer_on != 0;
    const QString name = panel->objectName();
    CanvasPainter c(panel);
    c.setBackground(kBlack);

    for (const PanelLabel& l : instrument_panel_labels()) {
        if (name != QLatin1String(l.panel)) continue;
        // The table may leave the text null for kinds that take it from the instrument type in the
        // switch below.
        QString text = l.text ? QString::fromLatin1(l.text) : QString();
        bool dim = false;
        switch (l.kind) {
        case LabelKind::Fixed: break;
        case LabelKind::NoBuzzer: dim = buzzer; break;
        case LabelKind::AmpView:
            // continue acts on the loop, not the switch, so the label is left out altogether
            // rather than dimmed.
            if (wave_view_ != WaveView::AmpSteps) continue;
            break;
        case LabelKind::Arpeggio:
            if (step_table_mode_ != StepTable::Arpeggio) continue;
            break;
        case LabelKind::TypeDimmed: dim = r.inst_type != kInstStandard; break;
        case LabelKind::InstType: text = latin1(tracker::label(lb::kInstType, r.inst_type)); break;
        case LabelKind::WaveTranspose: text = latin1(tracker::label(lb::kWaveTranspose, r.inst_type)); break;
        case LabelKind::WaveFinetune:
            text = latin1(tracker::label(lb::kWaveFinetune, r.inst_type));
            // The reverse of TypeDimmed: this label is dark for a standard instrument and bright
            // for the other types.
            dim = r.inst_type == kInstStandard;
            break;
        case LabelKind::WaveField: text = latin1(tracker::label(lb::kWaveField, r.inst_type)); break;
        case LabelKind::Restart: text = latin1(tracker::label(lb::kRestart, r.inst_type)); break;
        }
        c.setPen(dim ? kDarkGreen : kBrightGreen);
        text_out(c, l.x, l.y, text);
    }

    const auto rows = instrument_control_rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const InstrumentControlRow& row = rows[i];
        if (row.text == ValueText::None || name != QLatin1String(row.control.parent)) continue;
        // A shorter value erases a longer one.
        c.fillRect(row.text_x, row.text_y, text_width(row.text), kGridCellHeight, kBlack);
        // The strip is already cleared at this point, so a text that has become empty disappears
        // from the panel.
        if (texts_[i].isEmpty()) continue;
        // Switched off (the envelope under the buzzer) or not applicable.
        const bool grey = !tracker::applies(row.edit, r, step_table_mode_) ||
                          (row.text == ValueText::Buzzer && r.inst_type != kInstStandard) ||
                          (row.text == ValueText::Pwm && r.inst_type != kInstSynth);
        c.setPen(grey ? kDarkGreen : kBrightGreen);
        text_out(c, row.text_x, row.text_y, texts_[i]);
    }
}

}  // namespace korvel::ui
