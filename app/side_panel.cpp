// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's left column: machine, clock skip, buffers, the display
// switch, the transport block, the time texts and the format tag; and the
// oscilloscope box.
#include <QFontMetrics>
#include <QString>
#include <QTimer>

#include "app/main_window.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

using K = ControlKind;

// Builds the left column from one table and answers its controls. The click and change handlers
// get a row number and look up in kSide what to do: a machine number for the machine buttons, a
// MainWindow method for the others. The machine name, the slider labels and the times are text
// painted on panels, by the OnPaint hooks when a panel needs repainting and directly when a value
// changes. While syncing_ is set, slider changes run no command.
struct SideControl {
    ControlRow control;
    void (MainWindow::*on_click)() = nullptr;        // a button's
    void (MainWindow::*on_move)(int) = nullptr;      // a slider's
    // The default -1 marks every other row. 0 to 2 also index kMachineNames and machine_buttons_,
    // so the three must keep the same order.
    int machine = -1;                                // a machine button's
};

// The third field names the parent panel, empty for the client area itself, and a child's
// rectangle counts from that parent: SpeedButton11 at x 62 in Panel24 at x 8 stands at x 70 of the
// column.
const SideControl kSide[] = {
    {{K::Panel, "Panel24", "", {8, 4, 89, 17}}},
    {{K::Panel, "VexaPanel9", "", {8, 25, 89, 32}}},
    {{K::Panel, "VexaPanel8", "", {8, 61, 89, 32}}},
    {{K::Panel, "VexaPanel7", "", {8, 96, 89, 17}}},
    {{K::Panel, "VexaPanel10", "", {8, 116, 89, 66}}},
    {{K::Panel, "VexaPanel11", "", {8, 188, 89, 29}}},
    {{K::Panel, "Panel29", "", {8, 222, 89, 17}}},
    {{K::Panel, "VexaPanel1", "", {106, 25, 402, 75}}},
    // The machines: Atari ST, Amstrad, ZX Spectrum.
    {{K::LatchButton, "SpeedButton11", "Panel24", {62, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1, false, true}},
     nullptr, nullptr, 0},
    {{K::LatchButton, "SpeedButton13", "Panel24", {70, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1}},
     nullptr, nullptr, 1},
    {{K::LatchButton, "SpeedButton14", "Panel24", {78, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1}},
     nullptr, nullptr, 2},
    {{K::LatchButton, "SpeedButton19", "VexaPanel7", {78, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {2, true, true}},
     &MainWindow::on_display_switch},
    {{K::LatchButton, "SpeedButton12", "VexaPanel11", {78, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {3, true}},
     &MainWindow::on_remaining_time},
    {{K::Button, "SpeedButton16", "VexaPanel10", {2, 2, 26, 22}, {}, nullptr, nullptr, Glyph::Previous},
     &MainWindow::on_previous},
    {{K::LatchButton, "SpeedButton17", "VexaPanel10", {28, 1, 33, 22}, {}, nullptr, nullptr, Glyph::Stop, {4, false, true}},
     &MainWindow::on_stop},
    {{K::Button, "SpeedButton20", "VexaPanel10", {61, 2, 26, 22}, {}, nullptr, nullptr, Glyph::Next},
     &MainWindow::on_next},
    {{K::LatchButton, "SpeedButton15", "VexaPanel10", {20, 25, 26, 22}, {}, nullptr, nullptr, Glyph::Play, {4}},
     &MainWindow::on_play},
    {{K::LatchButton, "SpeedButton18", "VexaPanel10", {46, 25, 26, 22}, {}, nullptr, nullptr, Glyph::Pause, {4}},
     &MainWindow::on_pause},
    {{K::HorizontalSlider, "TrackBar2", "VexaPanel9", {2, 13, 85, 12}, {kMinClockSkip, kMaxClockSkip}},
     nullptr, &MainWindow::on_clock_skip_moved},
    {{K::HorizontalSlider, "TrackBar3", "VexaPanel8", {2, 13, 85, 12}, {kMinBufferCount, kMaxBufferCount}},
     nullptr, &MainWindow::on_buffers_moved},
    {{K::HorizontalSlider, "TrackBar1", "VexaPanel10", {3, 49, 83, 12}, {0, 0}},
     nullptr, &MainWindow::on_seek_bar_moved},
};

// The machine names, blanks included: each overwrites the longer ones.
const char* const kMachineNames[] = {"Atari ST!.   ", "Amstrad!  ", "Spectrum!"};

}  // namespace

// The order matters: the controls are built first, then found by name, and only then are the paint
// hooks set, since those hooks use the members filled just before.
void MainWindow::build_side_panel(QWidget* client)
{
    ControlEvents events;
    events.clicked = [this](int row) {
        const SideControl& c = kSide[row];
        // The machine number is tested first because machine rows have no on_click. A row with
        // neither does nothing.
        if (c.machine >= 0) on_machine(c.machine);
        else if (c.on_click) (this->*c.on_click)();
    };
    events.changed = [this](int row, int value) {
        // on_move is called without a null test, so each slider row in kSide must name a method.
        if (!syncing_) (this->*kSide[row].on_move)(value);
    };
    side_controls_ = build_controls(client, kSide, events);
    // Files the buttons by machine number instead of by row: rows 8, 9 and 10 become entries 0, 1
    // and 2.
    for (int row = 0; row < side_controls_.size(); ++row)
        if (kSide[row].machine >= 0) machine_buttons_[static_cast<size_t>(kSide[row].machine)] = side_controls_.get<SpeedButton>(row);
    // These names must match kSide letter for letter; a renamed row needs the same change here.
    machine_box_ = side_controls_.named<Panel>("Panel24");
    clock_skip_box_ = side_controls_.named<Panel>("VexaPanel9");
    buffers_box_ = side_controls_.named<Panel>("VexaPanel8");
    display_switch_box_ = side_controls_.named<Panel>("VexaPanel7");
    time_box_ = side_controls_.named<Panel>("VexaPanel11");
    format_label_ = side_controls_.named<Panel>("Panel29");
    scope_ = side_controls_.named<Panel>("VexaPanel1");
    seek_bar_ = side_controls_.named<TrackBar>("TrackBar1");
    clock_skip_slider_ = side_controls_.named<TrackBar>("TrackBar2");
    buffers_slider_ = side_controls_.named<TrackBar>("TrackBar3");
    display_switch_ = side_controls_.named<SpeedButton>("SpeedButton19");
    remaining_time_button_ = side_controls_.named<SpeedButton>("SpeedButton12");
    play_button_ = side_controls_.named<SpeedButton>("SpeedButton15");
    stop_button_ = side_controls_.named<SpeedButton>("SpeedButton17");
    pause_button_ = side_controls_.named<SpeedButton>("SpeedButton18");

    format_label_->setCaption(QStringLiteral("YM:---"));
    machine_box_->OnPaint = [this](Panel*) { draw_machine(); };
    // Reads the slider at paint time, so a repaint shows the current value without a stored copy
    // of it.
    clock_skip_box_->OnPaint = [this](Panel* p) { draw_tuning_label(p, "Clk. Skips : ", clock_skip_slider_->Position()); };
    buffers_box_->OnPaint = [this](Panel* p) { draw_tuning_label(p, "Buffer : ", buffers_slider_->Position()); };
    display_switch_box_->OnPaint = [](Panel* p) {
        CanvasPainter c(p);
        text_out(c, 4, 2, QStringLiteral("Update Display"));
    };
    time_box_->OnPaint = [this](Panel*) { draw_time_panel(); };
}

// findChild searches the whole tree below the window and gives nullptr when no child has both this
// name and this type, so a caller with a wrong name gets a null pointer.
Panel* MainWindow::panel(const QString& name) const { return findChild<Panel*>(name); }

TrackBar* MainWindow::trackbar(const QString& name) const { return findChild<TrackBar*>(name); }

SpeedButton* MainWindow::button(const QString& name) const { return findChild<SpeedButton*>(name); }

void MainWindow::on_machine(int machine)
{
    player_.select_machine(static_cast<Machine>(machine));
    // Kept for later repaints, because draw_machine takes the number from here and not from the
    // player.
    shown_machine_ = machine;
    draw_machine();
}

void MainWindow::draw_machine()
{
    const int32_t m = shown_machine_;
    // Any other number would read outside the three entries of kMachineNames; the panel is then
    // left as it is.
    if (m < 0 || m > 2) return;
    CanvasPainter c(machine_box_);
    text_out(c, 4, 2, QString::fromLatin1(kMachineNames[m]));
}

void MainWindow::draw_tuning_label(Panel* p, const char* prefix, int value)
{
    CanvasPainter c(p);
    // Padding to three places keeps the label the same length for 7 as for 12, so a new value
    // covers the old one.
    text_out(c, 4, 2, QString::fromLatin1(prefix) + zero_padded(value, 3));
}

void MainWindow::on_clock_skip_moved(int clock_skip)
{
    // Draws the value handed in by the event at once, without waiting for a repaint of the panel.
    draw_tuning_label(clock_skip_box_, "Clk. Skips : ", clock_skip);
    audio_.set_clock_skip(clock_skip);
}

void MainWindow::on_buffers_moved(int buffers)
{
    draw_tuning_label(buffers_box_, "Buffer : ", buffers);
    audio_.set_buffer_count(buffers);   // the ring goes on at slot 0
}

void MainWindow::on_display_switch()
{
    // The flag is the reverse of the button: pressed gives false, released gives true. The timer
    // is started in both cases.
    display_switch_off_ = !display_switch_->Down();
    fade_timer_->start();
}

void MainWindow::on_remaining_time()
{
    // Sends the button's state, not a toggle, so the player follows the button even if the same
    // state is sent twice. The sync after it shows the other time text at once.
    player_.set_remaining_time(remaining_time_button_->Down());
    sync_player();
}

void MainWindow::draw_time_panel(bool with_length)
{
    CanvasPainter c(time_box_);
    // A font taller than the line spacing clears the top of the second line
    // with the first: both are drawn then.
    with_length = with_length || QFontMetrics(c.font()).height() > 11;
    // The lines stand at y 2 and y 13, 11 pixels apart. With a font 14 pixels high the first line
    // reaches into the second, so it must be drawn first and the length line after it.
    text_out(c, 4, 2, time_text_);
    if (with_length) text_out(c, 4, 13, length_text_);
}

}  // namespace korvel::ui
