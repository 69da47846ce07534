// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument view's pictures and their mouse: the envelope graph, the
// 16-step graph (amplitude steps, or the synth wave with its generators) and
// the step editor for the vibrato or arpeggio table, with the buttons that
// switch what the graph and the editor show.
//
// The step editor is redrawn at every fourth display refresh; while the
// mouse holds a step's handle each redraw moves the step (StepGrid).
//
// Threading: window thread only; changes go through tracker/commands/instrument_commands.h.

#include <QObject>
#include <QPoint>

#include "tracker/step_grid.h"
#include "tracker/window/tracker_panel_group.h"
#include "ui/layout.h"

class QMouseEvent;

namespace korvel::ui {

class CaptionPanel;
class Panel;
class SpeedButton;
class TrackerWindow;

class InstrumentGraphs : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit InstrumentGraphs(TrackerWindow& window);

    // What a button of the graphs' table does.
    enum class Action : uint8_t { None, StepTable, WaveView, Generate, Rotate };

    Panel* envelope() const { return envelope_; }
    Panel* step_graph() const { return step_graph_; }
    Panel* step_editor() const { return step_editor_; }
    const tracker::StepGrid& grid() const { return grid_; }

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;
    void instrument_panels_switched(bool on) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Row;   // of the layout table
    void on_button(Row row);
    void graph_mouse(QEvent* e);
    void editor_mouse(QEvent* e);
    void paint_envelope(Panel* p);
    void paint_step_graph(Panel* p);
    void paint_step_editor(Panel* p);
    void show_views();

    TrackerWindow& window_;
    RowControls<Row> controls_;
    Panel* envelope_ = nullptr;
    Panel* step_graph_ = nullptr;
    Panel* step_editor_ = nullptr;
    Panel* speed_panel_ = nullptr;
    CaptionPanel* graph_title_ = nullptr;
    CaptionPanel* editor_title_ = nullptr;
    SpeedButton* merge_ = nullptr;
    SpeedButton* invert_ = nullptr;
    SpeedButton* mirror_x_ = nullptr;
    SpeedButton* mirror_xy_ = nullptr;

    tracker::StepGrid grid_;
    bool editor_was_active_ = false;   // the mouse worked on the editor at the last redraw
    bool drawn_ = false;
    // What the pictures show now.
    InstrumentRecord shown_ = {};
    uint8_t wave_[kWaveLength] = {};
    StepTable step_table_mode_ = StepTable::Vibrato;
    WaveView wave_view_ = WaveView::AmpSteps;
    // The pointer over the 16-step graph, or (-1, -1).
    QPoint hover_{-1, -1};
};

}  // namespace korvel::ui
