// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One group of panels of the tracker window: the score view, the transport,
// "Editor functions", the meters, the song fields, and the instrument list
// and panels. A group builds its panels and their controls from its own
// layout table (layout name as objectName, place, size, range, caption,
// action), acts through the core's commands, and shows the tracker from the
// display snapshot the window hands it.
//
// A new group derives from PanelGroup, builds its table in its constructor
// (parents may be any panel built before it) and is added to the window's
// list of groups (TrackerWindow::TrackerWindow); the window then calls it at
// every refresh and after each key.
//
// Threading: window thread only.

#include "engine/display_snapshot.h"
#include "tracker/commands/score_editor.h"

namespace korvel::ui {

class PanelGroup {
public:
    virtual ~PanelGroup() = default;

    // The display refresh with the engine as the snapshot found it. `tick`:
    // the main window's 20 ms refresh (meters advance only then); otherwise
    // a redraw after one of the window's own commands.
    virtual void refresh(const DisplaySnapshot& snapshot, bool tick) = 0;
    // A key of the score keyboard was handled: what it asks beyond the
    // refresh (a new instrument, the diagnostic column, ...).
    virtual void key_handled(const tracker::KeyResult&) {}
    // The compact layout was entered (true) or left.
    virtual void layout_changed(bool) {}
    // The instrument panels were switched on or off (also when the window
    // is shown, on).
    virtual void instrument_panels_switched(bool) {}
    // The main window's display switch faded the displays out.
    virtual void display_faded_out() {}
};

}  // namespace korvel::ui
