// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument panels' places and titles.
#include "tracker/window/instrument_outline.h"

#include "tracker/window/tracker_window.h"

namespace korvel::ui {

namespace {

using K = ControlKind;

const ControlRow kLayout[] = {
    // Top row, right of the song fields.
    {K::Label, "InstrumentNameTitle", "", {681, 16, 104, 15}, {}, "Instrument Name"},
    {K::Panel, "VexaPanel36", "", {644, 31, 178, 20}},
    {K::Panel, "Panel24", "", {827, 31, 177, 20}},
    // The right column.
    {K::Panel, "VexaPanel15", "", {645, 55, 359, 150}},
    {K::Label, "VexaPanel17", "", {645, 209, 180, 16}, {}, "Envelope"},
    {K::Panel, "VexaPanel13", "", {645, 227, 180, 164}},
    {K::Label, "VexaPanel18", "", {828, 209, 176, 16}, {}, " Amp Modulation "},
    {K::Panel, "VexaPanel12", "", {828, 227, 176, 164}},
    {K::Label, "VexaPanel31", "", {643, 395, 361, 14}, {}, "      Vibrato   "},
    {K::Panel, "VexaPanel27", "", {643, 411, 361, 82}},
    {K::Panel, "VexaPanel28", "", {643, 497, 180, 72}},
    {K::Panel, "VexaPanel29", "", {824, 497, 180, 72}},
    // The bottom row, right of the diagnostic panel.
    {K::Label, "VexaPanel32", "", {352, 575, 208, 14}, {}, "Noise Bend"},
    {K::Panel, "VexaPanel9", "", {352, 590, 208, 129}},
    {K::Label, "VexaPanel34", "", {568, 575, 436, 14}, {}, "Tone Bend"},
    {K::Panel, "VexaPanel33", "", {568, 590, 436, 129}},
    {K::Panel, "VexaPanel35", "VexaPanel33", {300, 2, 134, 125}},
};

}  // namespace

InstrumentOutline::InstrumentOutline(TrackerWindow& window) { controls_ = build_controls(window.client(), kLayout); }

}  // namespace korvel::ui
