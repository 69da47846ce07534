// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One group of panels of the main window: the machine and tuning column,
// the player's transport block, the oscilloscope with its display switch,
// and the front panel of register controls. A group is a panel group of the
// window kit (ui/panel_group.h) built from its own layout table; beyond the
// refresh, the main window tells its groups when the display switch brings
// the displays back.
//
// Threading: window thread only.

#include "ui/panel_group.h"

namespace korvel::ui {

class MainPanelGroup : public PanelGroup {
public:
    // The display switch was turned on again: each step of the fade in.
    virtual void display_coming_back() {}
};

}  // namespace korvel::ui
