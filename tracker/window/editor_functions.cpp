// "Editor functions": mode switches, block, and the editor's settings.
#include "tracker/window/editor_functions.h"

#include <QScrollBar>

#include "tracker/window/tracker_window.h"
#include "tracker/window_commands.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
using E = EditorFunctions;

constexpr int kRowPitch = 15;
constexpr int kFirstRowY = 18;
constexpr int kToggleX = 180;
constexpr int kMinusX = 172;
constexpr int kPlusX = 191;

struct EditorRow {
    ControlRow control;
    void (EditorFunctions::*on_click)() = nullptr;
    int mode = -1;   // a mode switch: 0 score edit, 1 instrument edit, 2 score follow, 3 instrument follow
};

constexpr Place toggle_at(int k) { return {kToggleX, kFirstRowY + kRowPitch * k, 28, 13}; }
constexpr Place minus_at(int k) { return {kMinusX, kFirstRowY + kRowPitch * k, 17, 13}; }
constexpr Place plus_at(int k) { return {kPlusX, kFirstRowY + kRowPitch * k, 17, 13}; }

const EditorRow kLayout[] = {
    {{K::Panel, "VexaPanel10", "", {408, 303, 214, 157}}},
    {{K::LatchButton, "SpeedButton5", "VexaPanel10", toggle_at(0), {}, nullptr, "Score edit on or off (Backspace)",
      Glyph::Dot, {1, true}}, &E::on_score_edit, 0},
    {{K::LatchButton, "SpeedButton6", "VexaPanel10", toggle_at(1), {}, nullptr, "Instrument panels on or off (Pause)",
      Glyph::Dot, {2, true}}, &E::on_instrument_edit, 1},
    {{K::LatchButton, "SpeedButton7", "VexaPanel10", toggle_at(2), {}, nullptr,
      "The score follows the music (Scroll Lock)", Glyph::Dot, {3, true}}, &E::on_score_follow, 2},
    {{K::LatchButton, "SpeedButton8", "VexaPanel10", toggle_at(3), {}, nullptr,
      "The instrument follows the music (Alt+Scroll Lock)", Glyph::Dot, {4, true}}, &E::on_instrument_follow, 3},
    {{K::Button, "SpeedButton9", "VexaPanel10", toggle_at(4), {}, nullptr, "Block begin, end, off", Glyph::Dot},
     &E::on_block},
    {{K::Button, "SpeedButton3", "VexaPanel10", minus_at(5), {}, "-", "Bar size down"}, &E::on_bar_size_minus},
    {{K::Button, "SpeedButton4", "VexaPanel10", plus_at(5), {}, "+", "Bar size up"}, &E::on_bar_size_plus},
    {{K::Button, "SpeedButton10", "VexaPanel10", minus_at(6), {}, "-", "Key jump down"}, &E::on_key_jump_minus},
    {{K::Button, "SpeedButton11", "VexaPanel10", plus_at(6), {}, "+", "Key jump up"}, &E::on_key_jump_plus},
    {{K::Button, "SpeedButton12", "VexaPanel10", minus_at(7), {}, "-", "Octave down"}, &E::on_octave_minus},
    {{K::Button, "SpeedButton13", "VexaPanel10", plus_at(7), {}, "+", "Octave up"}, &E::on_octave_plus},
    {{K::Button, "SpeedButton19", "VexaPanel10", minus_at(8), {}, "-", "Sound speed down"}, &E::on_sound_speed_minus},
    {{K::Button, "SpeedButton21", "VexaPanel10", plus_at(8), {}, "+", "Sound speed up"}, &E::on_sound_speed_plus},
};

const char* const kLabels[9] = {
    "Score Edit", "Instrument Edit", "Score Follow", "Instrument Follow", "Block",
    "Bar Size",   "Key Jump",        "Octav Nummer", "Sound Speed   50Hz",
};

QString on_off(uint8_t flag) { return QString::fromLatin1(flag ? ":  ON " : ":  OFF"); }

QString two_digits(int n) { return QStringLiteral(":  ") + (n < 10 ? QStringLiteral("0") : QString()) + QString::number(n); }

}  // namespace

EditorFunctions::EditorFunctions(TrackerWindow& window) : window_(window)
{
    ControlEvents events;
    events.clicked = [this](int row) {
        if (kLayout[row].on_click) (this->*kLayout[row].on_click)();
    };
    controls_ = build_controls(window.client(), kLayout, events);
    panel_ = controls_.named<Panel>("VexaPanel10");
    for (int row = 0; row < controls_.size(); ++row)
        if (kLayout[row].mode >= 0) mode_buttons_[kLayout[row].mode] = controls_.get<SpeedButton>(row);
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
        static const char* const kBlock[3] = {":  OFF          ", ":  Begin Set  ", ":  Mark Set   "};
        return QString::fromLatin1(kBlock[std::clamp(v.block_state, 0, 2)]);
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
    const QString title = QStringLiteral("Editor functions");
    text_out(c, (panel_->width() - c.fontMetrics().horizontalAdvance(title)) / 2, 2, title);
    for (int k = 0; k < 9; ++k) text_out(c, kLabelX, row_y(k), QString::fromLatin1(kLabels[k]));
}

void EditorFunctions::refresh(const DisplaySnapshot& s, bool)
{
    const TrackerView& v = s.tracker;
    {
        CanvasPainter c(panel_);
        c.setPen(kBrightGreen);
        for (int k = 0; k < 9; ++k) text_out(c, k == 8 ? kSpeedValueX : kValueX, row_y(k), value_text(k, v));
    }
    const uint8_t modes[4] = {v.score_edit, v.instrument_edit, v.score_follow, v.instrument_follow};
    for (int m = 0; m < 4; ++m) mode_buttons_[m]->setDown(modes[m] != 0);
}

void EditorFunctions::after_command() { window_.redraw(); }

void EditorFunctions::on_score_edit()
{
    tracker::toggle_score_edit(window_.engine());
    after_command();
}

void EditorFunctions::on_instrument_edit()
{
    window_.set_instrument_panels(mode_buttons_[1]->Down());
}

void EditorFunctions::on_score_follow()
{
    tracker::toggle_score_follow(window_.engine());
    after_command();
}

void EditorFunctions::on_instrument_follow()
{
    tracker::toggle_instrument_follow(window_.engine());
    after_command();
}

void EditorFunctions::on_block()
{
    tracker::block_button(window_.engine());
    after_command();
}

void EditorFunctions::on_bar_size_minus()
{
    window_.score_bar()->setPageStep(tracker::step_bar_size(window_.engine(), -1));
    after_command();
}

void EditorFunctions::on_bar_size_plus()
{
    window_.score_bar()->setPageStep(tracker::step_bar_size(window_.engine(), +1));
    after_command();
}

void EditorFunctions::on_key_jump_minus()
{
    tracker::step_key_jump(window_.engine(), -1);
    after_command();
}

void EditorFunctions::on_key_jump_plus()
{
    tracker::step_key_jump(window_.engine(), +1);
    after_command();
}

void EditorFunctions::on_octave_minus()
{
    tracker::step_octave(window_.engine(), -1);
    after_command();
}

void EditorFunctions::on_octave_plus()
{
    tracker::step_octave(window_.engine(), +1);
    after_command();
}

void EditorFunctions::on_sound_speed_minus()
{
    tracker::step_sound_speed(window_.engine(), -1);
    after_command();
}

void EditorFunctions::on_sound_speed_plus()
{
    tracker::step_sound_speed(window_.engine(), +1);
    after_command();
}

}  // namespace korvel::ui
