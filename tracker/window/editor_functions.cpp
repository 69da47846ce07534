// SPDX-License-Identifier: GPL-3.0-or-later
// "Editor functions": mode switches, block, and the editor's settings.
#include "tracker/window/editor_functions.h"

#include "tracker/window/tracker_window.h"
#include "tracker/commands/editor_commands.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "ui/zoom.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
using E = EditorFunctions;

// Row k starts at 18 + 15 * k, so row 8 is at 138 and its 13-pixel buttons end at 151, inside the
// panel's 157. The toggles (180 + 28) and the plus buttons (191 + 17) share the right edge 208.
constexpr int kRowPitch = 15;
constexpr int kFirstRowY = 18;
constexpr int kToggleX = 180;
constexpr int kMinusX = 172;
constexpr int kPlusX = 191;

// A -/+ button's command: one step of a setting, within its limits.
using Step = int (*)(Engine&, int);

}  // namespace

// The values are indexes into `kLayout`, so both must keep the same order: a row added or moved in
// one has to be added or moved in the other, or clicks run another row's action.
enum class EditorFunctions::Row {
    Box, ScoreEdit, InstrumentEdit, ScoreFollow, InstrumentFollow, Block,
    BarSizeDown, BarSizeUp, KeyJumpDown, KeyJumpUp, OctaveDown, OctaveUp, SoundSpeedDown, SoundSpeedUp,
    Count
};

namespace {

// A row's action is one of: a handler of the panel, a command of the core,
// or a step of a setting.
struct EditorRow {
    ControlRow control;
    // Also the index into `mode_buttons_` and into the `modes` array of `refresh`; -1 keeps a row
    // out of both.
    int mode = -1;   // a mode switch: 0 score edit, 1 instrument edit, 2 score follow, 3 instrument follow
    // When set, it takes the whole click: the command, the step and the redraw after them are
    // skipped.
    void (EditorFunctions::*on_click)() = nullptr;
    void (*command)(Engine&) = nullptr;
    Step step = nullptr;
    // The signed amount handed to `step`; the two buttons of a pair share one function and differ
    // only in this sign.
    int delta = 0;
};

// The three helpers take the label row k, not the index in the table: both bar size buttons use k
// = 5, next to the label and value of row 5.
constexpr Place toggle_at(int k) { return {kToggleX, kFirstRowY + kRowPitch * k, 28, 13}; }
constexpr Place minus_at(int k) { return {kMinusX, kFirstRowY + kRowPitch * k, 17, 13}; }
constexpr Place plus_at(int k) { return {kPlusX, kFirstRowY + kRowPitch * k, 17, 13}; }

// Three of the mode switches call a command of the core. Instrument edit goes through a handler of
// the panel instead, since the window's size has to change with it.
const EditorRow kLayout[] = {
    {{K::Panel, "VexaPanel10", "", {408, 303, 214, 157}}},
    {{K::LatchButton, "SpeedButton5", "VexaPanel10", toggle_at(0), {}, nullptr, "Score edit on or off (Backspace)",
      Glyph::Dot, {1, true}}, 0, nullptr, tracker::toggle_score_edit},
    {{K::LatchButton, "SpeedButton6", "VexaPanel10", toggle_at(1), {}, nullptr, "Instrument panels on or off (Pause)",
      Glyph::Dot, {2, true}}, 1, &E::on_instrument_edit},
    {{K::LatchButton, "SpeedButton7", "VexaPanel10", toggle_at(2), {}, nullptr,
      "The score follows the music (Scroll Lock)", Glyph::Dot, {3, true}}, 2, nullptr, tracker::toggle_score_follow},
    {{K::LatchButton, "SpeedButton8", "VexaPanel10", toggle_at(3), {}, nullptr,
      "The instrument follows the music (Alt+Scroll Lock)", Glyph::Dot, {4, true}},
     3, nullptr, tracker::toggle_instrument_follow},
    {{K::Button, "SpeedButton9", "VexaPanel10", toggle_at(4), {}, nullptr, "Block begin, end, off", Glyph::Dot},
     -1, nullptr, tracker::block_button},
    {{K::Button, "SpeedButton3", "VexaPanel10", minus_at(5), {}, "-", "Bar size down"},
     -1, nullptr, nullptr, tracker::step_bar_size, -1},
    {{K::Button, "SpeedButton4", "VexaPanel10", plus_at(5), {}, "+", "Bar size up"},
     -1, nullptr, nullptr, tracker::step_bar_size, +1},
    {{K::Button, "SpeedButton10", "VexaPanel10", minus_at(6), {}, "-", "Key jump down"},
     -1, nullptr, nullptr, tracker::step_key_jump, -1},
    {{K::Button, "SpeedButton11", "VexaPanel10", plus_at(6), {}, "+", "Key jump up"},
     -1, nullptr, nullptr, tracker::step_key_jump, +1},
    {{K::Button, "SpeedButton12", "VexaPanel10", minus_at(7), {}, "-", "Octave down"},
     -1, nullptr, nullptr, tracker::step_octave, -1},
    {{K::Button, "SpeedButton13", "VexaPanel10", plus_at(7), {}, "+", "Octave up"},
     -1, nullptr, nullptr, tracker::step_octave, +1},
    {{K::Button, "SpeedButton19", "VexaPanel10", minus_at(8), {}, "-", "Sound speed down"},
     -1, nullptr, nullptr, tracker::step_sound_speed, -1},
    {{K::Button, "SpeedButton21", "VexaPanel10", plus_at(8), {}, "+", "Sound speed up"},
     -1, nullptr, nullptr, tracker::step_sound_speed, +1},
};

// Indexed by the same k as `row_y` and `value_text`. The last label ends in the base rate, and its
// value continues it, as in "50Hz" followed by "x  6".
const char* const kLabels[9] = {
    "Score Edit", "Instrument Edit", "Score Follow", "Instrument Follow", "Block",
    "Bar Size",   "Key Jump",        "Octav Nummer", "Sound Speed   50Hz",
};

// Both texts are six characters long. `refresh` draws a new value over the old one without
// clearing first, so a shorter text could leave the end of the longer one standing.
QString on_off(bool flag) { return QString::fromLatin1(flag ? ":  ON " : ":  OFF"); }

// 7 gives ":  07" and 16 gives ":  16", so values from 0 to 99 keep one length.
QString two_digits(int n)
{
    return QStringLiteral(":  ") + (n < 10 ? QStringLiteral("0") : QString()) + QString::number(n);
}

}  // namespace

EditorFunctions::EditorFunctions(TrackerWindow& window) : window_(window)
{
    RowEvents<Row> events;
    events.clicked = [this](Row row) {
        const EditorRow& r = kLayout[static_cast<int>(row)];
        // Returns before the redraw below, which leaves any repainting to the handler.
        if (r.on_click) return (this->*r.on_click)();
        if (r.command) r.command(window_.engine());
        if (r.step) r.step(window_.engine(), r.delta);
        window_.redraw();
    };
    controls_ = build_rows<Row>(window.client(), kLayout, events);
    panel_ = controls_.get<Panel>(Row::Box);
    // Files the buttons by mode number rather than table position. `refresh` uses all four slots
    // without a null check, so the table must hold one row for each mode 0 to 3.
    for (int row = 0; row < controls_.size(); ++row)
        if (kLayout[row].mode >= 0)
            mode_buttons_[kLayout[row].mode] = controls_.get<SpeedButton>(static_cast<Row>(row));
    // Painting the panel draws the title and labels only; the values are drawn by `refresh`.
    panel_->OnPaint = [this](Panel*) { draw_labels(); };
}

int EditorFunctions::row_y(int k) { return kFirstRowY + kRowPitch * k; }

QString EditorFunctions::value_text(int k, const TrackerView& v)
{
    switch (k) {
    case 0: return on_off(v.score_edit);
    case 1: return on_off(v.instrument_edit);
    case 2: return on_off(v.score_follow);
    case 3: return on_off(v.instrument_follow);
    case 4: {
        // Padded for drawing over one another: the OFF text is at least as long as the two others
        // and so reaches past their ends.
        const char* const text = v.block_state == BlockState::Marked  ? ":  Mark Set   "
                                 : v.block_state == BlockState::Begun ? ":  Begin Set  "
                                                                      : ":  OFF          ";
        return QString::fromLatin1(text);
    }
    case 5: return two_digits(v.bar_size);
    case 6: return two_digits(v.key_jump);
    case 7: return QStringLiteral(":  ") + QString::number(v.octave);
    default: return QStringLiteral("x  ") + QString::number(v.sound_speed);
    }
}

void EditorFunctions::draw_labels()
{
    CanvasPainter c(panel_);
    c.setPen(kBrightGreen);
    title_out(c, layout_size(panel_).width(), 2, QStringLiteral("Editor functions"));
    for (int k = 0; k < 9; ++k) text_out(c, kLabelX, row_y(k), QString::fromLatin1(kLabels[k]));
}

void EditorFunctions::refresh(const DisplaySnapshot& s, bool)
{
    const TrackerView& v = s.tracker;
    // Must hold everything that `value_text` reads. A setting left out here could change without
    // its text being drawn again.
    const int values[9] = {v.score_edit, v.instrument_edit, v.score_follow, v.instrument_follow,
                           static_cast<int>(v.block_state), v.bar_size, v.key_jump, v.octave, v.sound_speed};
    if (values_drawn_.changed(panel_, values)) {
        CanvasPainter c(panel_);
        c.setPen(kBrightGreen);
        // One changed value redraws all nine. The speed text starts two pixels further left than
        // the others, at 108 instead of 110.
        for (int k = 0; k < 9; ++k) text_out(c, k == 8 ? kSpeedValueX : kValueX, row_y(k), value_text(k, v));
    }
    const bool modes[4] = {v.score_edit, v.instrument_edit, v.score_follow, v.instrument_follow};
    // Runs on every refresh, outside the check for changes, so a switch whose button no longer
    // agrees with the mode in the snapshot is put right.
    for (int m = 0; m < 4; ++m) mode_buttons_[m]->setDown(modes[m]);
}

// Reads the button rather than the snapshot: the latch has already switched when the click
// arrives, so its state is the one wanted.
void EditorFunctions::on_instrument_edit() { window_.set_instrument_panels(mode_buttons_[1]->Down()); }

}  // namespace korvel::ui
