// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One group of panels of the tracker window: the score view, the transport,
// "Editor functions", the meters, the song fields, and the instrument list
// and panels. A group is a panel group of the window kit (ui/panel_group.h):
// it builds its panels from its own layout table, acts through the core's
// commands and shows the tracker from the display snapshot; beyond the
// refresh, the tracker window tells its groups about keys and layouts.
//
// A new group derives from TrackerPanelGroup, builds its table in its
// constructor (parents may be any panel built before it) and is added to
// the window's list of groups (TrackerWindow::TrackerWindow); the window
// then calls it at every refresh and after each key.
//
// Threading: window thread only.

#include "tracker/commands/score_editor.h"
#include "ui/panel_group.h"

namespace korvel::ui {

class TrackerPanelGroup : public PanelGroup {
public:
    // A key of the score keyboard was handled: what it asks beyond the
    // refresh (a new instrument, the diagnostic column, ...).
    virtual void key_handled(const tracker::KeyResult&) {}
    // The compact layout was entered (true) or left.
    virtual void layout_changed(bool) {}
    // The instrument panels were switched on or off (also when the window
    // is shown, on).
    virtual void instrument_panels_switched(bool) {}
};

}  // namespace korvel::ui
