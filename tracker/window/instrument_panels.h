// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument panels' controls: every slider and button that edits a
// field of the current instrument, declared as one table (instrument_table.cpp)
// with the field, the rule and where the value's text stands. One change
// handler runs a row's edit as a core command; one refresh puts every row's
// control and text back in line with the record from the display snapshot,
// and writes the panels' fixed labels.
//
// Threading: window thread only; edits go through tracker/commands/instrument_commands.h.

#include <QObject>
#include <QString>
#include <span>
#include <vector>

#include "tracker/instrument_rules.h"
#include "tracker/window/tracker_panel_group.h"
#include "ui/layout.h"

namespace korvel::ui {

class Panel;
class TrackerWindow;

// The text beside a control, and how its value reads.
enum class ValueText : uint8_t {
    None,
    Number,      // the value in decimal
    Signed,      // " :" and the signed value (the -/+ pairs of signed bytes)
    OnOff,       // ": ON  " / ": OFF"
    Finetune,    // negated: a larger period is a lower pitch
    Transpose,   // a note with key lock, else the signed offset
    Pwm,         // ": OFF" for 0, ": N/A " when not a synth instrument
    WaveField,   // the buzzer shape, or the synth or sample wave's number
    Buzzer,      // ": ON  " / ": OFF" for a standard instrument, else ": N/A"
    NoiseMode,   // the names of the radio groups
    ToneMode,
    Way,
    AddMode,
    OffOnName,   // "OFF  " / "ON   "
};

// When a row's control is on show or usable, besides the edit's own condition.
enum class Shown : uint8_t {
    Always,
    AmpView,      // hidden while the 16-step graph shows the synth wave
    AmpEnabled,   // disabled then
    Arpeggio,     // hidden while the step editor shows the vibrato table
};

struct InstrumentControlRow {
    ControlRow control;
    tracker::Edit edit;
    ValueText text = ValueText::None;
    int text_x = 0, text_y = 0;   // in the control's parent panel
    Shown shown = Shown::Always;
};

// A fixed text of a panel, drawn when the panel paints.
enum class LabelKind : uint8_t {
    Fixed,
    NoBuzzer,        // dimmed while the buzzer is on
    AmpView,         // only while the 16-step graph shows the amplitude steps
    Arpeggio,        // only while the step editor shows the arpeggio table
    TypeDimmed,      // dimmed for a synth or sample instrument ("Buzzer ")
    InstType,        // the type's name
    WaveTranspose,   // the type's labels
    WaveFinetune,
    WaveField,
    Restart,
};

struct PanelLabel {
    const char* panel;
    int x, y;
    const char* text;
    LabelKind kind = LabelKind::Fixed;
};

// The tables, in instrument_table.cpp.
std::span<const InstrumentControlRow> instrument_control_rows();
std::span<const PanelLabel> instrument_panel_labels();
// What a slider sets, by layout name: its tooltip, and the name the "Edit"
// menu gives its change ("" for a slider without one).
const char* instrument_slider_name(std::string_view layout_name);

class InstrumentPanels : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit InstrumentPanels(TrackerWindow& window);

    // The control of table row `row`.
    QWidget* control(int row) const { return controls_.at(row); }
    // The text the refresh last wrote beside row `row`'s control.
    const QString& value_text(int row) const { return texts_[static_cast<size_t>(row)]; }

    // The change handler of every row: a slider's new position or a click.
    void on_control(int row, int position);

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;
    void instrument_panels_switched(bool on) override;

private:
    // Draws the labels and value texts of one panel (its paint handler).
    void paint_panel(Panel* panel);
    QString text_of(const InstrumentControlRow& row) const;
    bool is_on_show(const InstrumentControlRow& row) const;

    TrackerWindow& window_;
    Controls controls_;
    std::vector<Panel*> panels_;     // the panels the table's rows lie in
    std::vector<QString> texts_;
    bool refreshing_ = false;
    bool drawn_ = false;
    // What the controls and texts show now.
    InstrumentRecord shown_ = {};
    StepTable step_table_mode_ = StepTable::Vibrato;
    WaveView wave_view_ = WaveView::AmpSteps;
};

}  // namespace korvel::ui
