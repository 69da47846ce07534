// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The places of the instrument panels: the instrument name and type, the
// main panel, the envelope, the amplitude and synth wave graph, the step
// editor, and the noise and tone bends, each at its place and size with its
// title. Their controls belong to their own groups (instrument_list.h,
// instrument_graphs.h, instrument_panels.h).

#include <QObject>

#include "tracker/window/tracker_panel_group.h"
#include "ui/layout.h"

namespace korvel::ui {

class TrackerWindow;

class InstrumentOutline : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit InstrumentOutline(TrackerWindow& window);

    void refresh(const DisplaySnapshot&, bool) override {}

private:
    Controls controls_;
};

}  // namespace korvel::ui
