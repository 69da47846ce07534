#pragma once
// The places of the instrument list and the instrument panels: the list
// with its scroll bar, the instrument name and type, the main panel, the
// envelope, the amplitude and synth wave graph, the step editor, and the
// noise and tone bends, each at its place and size with its title. Their
// controls belong to their own groups.

#include <QObject>

#include "tracker/window/panel_group.h"
#include "ui/layout.h"

namespace korvel::ui {

class TrackerWindow;

class InstrumentOutline : public QObject, public PanelGroup {
    Q_OBJECT
public:
    explicit InstrumentOutline(TrackerWindow& window);

    void refresh(const DisplaySnapshot&, bool) override {}

private:
    Controls controls_;
};

}  // namespace korvel::ui
