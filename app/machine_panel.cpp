// SPDX-License-Identifier: GPL-3.0-or-later
// The machine selector and the clock-skip and buffer sliders.
#include "app/machine_panel.h"

#include <QString>

#include "app/main_window.h"
#include "engine/settings.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

using K = ControlKind;
using Row = MachinePanel::Row;

// Lets the user pick the chip's machine and tune clock skip and buffer count, and shows what the
// engine currently uses. Clicks and slider moves go out to the player or the audio side, while
// refresh and the show_ methods bring engine values in. Both directions meet in shown_machine_,
// which the painting reads, and in syncing_, which stops incoming values from going out again as
// commands. The rows stand in the order of Row, which is how they are looked up.
const ControlRow kLayout[] = {
    {K::Panel, "Panel24", "", {8, 4, 89, 17}},
    {K::Panel, "VexaPanel9", "", {8, 25, 89, 32}},
    {K::Panel, "VexaPanel8", "", {8, 61, 89, 32}},
    // The machines: Atari ST, Amstrad, ZX Spectrum.
    {K::LatchButton, "SpeedButton11", "Panel24", {62, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1, false, true}},
    {K::LatchButton, "SpeedButton13", "Panel24", {70, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1}},
    {K::LatchButton, "SpeedButton14", "Panel24", {78, 2, 8, 12}, {}, nullptr, nullptr, Glyph::Dot, {1}},
    {K::HorizontalSlider, "TrackBar2", "VexaPanel9", {2, 13, 85, 12}, {kMinClockSkip, kMaxClockSkip}},
    {K::HorizontalSlider, "TrackBar3", "VexaPanel8", {2, 13, 85, 12}, {kMinBufferCount, kMaxBufferCount}},
};

// The machine names, blanks included: each overwrites the longer ones.
const char* const kMachineNames[] = {"Atari ST!.   ", "Amstrad!  ", "Spectrum!"};

const char* label_of(Row box) { return box == Row::ClockSkipBox ? "Clk. Skips : " : "Buffer : "; }

// Needs the three machine rows side by side in the order of Machine: AtariSt is row 3, so machine
// value 2 gives row 5, Spectrum.
Row button_of(Machine m) { return static_cast<Row>(static_cast<int>(Row::AtariSt) + static_cast<int>(m)); }

// Guards the name table and button_of against a machine value that has no entry in them.
bool known(Machine m) { return m == Machine::AtariST || m == Machine::Amstrad || m == Machine::Spectrum; }

}  // namespace

MachinePanel::MachinePanel(MainWindow& window) : window_(window)
{
    RowEvents<Row> events;
    events.clicked = [this](Row row) {
        // The reverse of button_of: row 4 less row 3 gives machine value 1.
        select_machine(static_cast<Machine>(static_cast<int>(row) - static_cast<int>(Row::AtariSt)));
    };
    events.changed = [this](Row row, int value) {
        if (!syncing_) on_moved(row, value);
    };
    controls_ = build_rows<Row>(window.client(), kLayout, events);
    controls_.get<Panel>(Row::MachineBox)->OnPaint = [this](Panel*) { draw_machine(); };
    for (Row box : {Row::ClockSkipBox, Row::BufferBox}) {
        const Row slider = box == Row::ClockSkipBox ? Row::ClockSkip : Row::Buffers;
        controls_.get<Panel>(box)->OnPaint = [this, box, slider](Panel*) {
            // The position is read at paint time, so a repaint shows the slider's current value.
            draw_tuning_label(box, controls_.get<TrackBar>(slider)->Position());
        };
    }
}

void MachinePanel::show_start(int clock_skip, int buffer_count)
{
    TrackBar* clock_skip_slider = controls_.get<TrackBar>(Row::ClockSkip);
    TrackBar* buffers_slider = controls_.get<TrackBar>(Row::Buffers);
    syncing_ = true;
    clock_skip_slider->setPosition(clock_skip);
    buffers_slider->setPosition(buffer_count);
    syncing_ = false;
    // on_moved was held off above, so the labels are drawn here, with the positions the sliders
    // really took.
    draw_tuning_label(Row::ClockSkipBox, clock_skip_slider->Position());
    draw_tuning_label(Row::BufferBox, buffers_slider->Position());
}

void MachinePanel::show_clock_skip(int bound, int clock_skip)
{
    TrackBar* slider = controls_.get<TrackBar>(Row::ClockSkip);
    syncing_ = true;
    // The bound goes first, since a slider limits its position to its range: a value above the old
    // maximum would be cut. Both calls stay under syncing_ because a new bound can move the slider
    // too.
    slider->setMax(bound);
    slider->setPosition(clock_skip);
    syncing_ = false;
    draw_tuning_label(Row::ClockSkipBox, clock_skip);
}

int MachinePanel::clock_skip() const { return controls_.get<TrackBar>(Row::ClockSkip)->Position(); }

void MachinePanel::select_machine(Machine machine)
{
    window_.player().select_machine(machine);
    // Stored at once, so the name changes with the click and need not wait for a refresh.
    shown_machine_ = machine;
    draw_machine();
}

void MachinePanel::refresh(const DisplaySnapshot& s, bool)
{
    shown_machine_ = s.machine;
    // The machine is remembered from every snapshot, but name and button are only touched when
    // show_load is set; a repaint in between already uses the new value.
    if (!s.show_load) return;
    draw_machine();
    if (known(shown_machine_)) controls_.get<SpeedButton>(button_of(shown_machine_))->setDown(true);
}

void MachinePanel::draw_machine()
{
    if (!known(shown_machine_)) return;
    CanvasPainter c(controls_.get<Panel>(Row::MachineBox));
    text_out(c, 4, 2, QString::fromLatin1(kMachineNames[static_cast<int>(shown_machine_)]));
}

void MachinePanel::draw_tuning_label(Row box, int value)
{
    CanvasPainter c(controls_.get<Panel>(box));
    // Padding to three digits keeps the text equally long, so 7 drawn after 12 leaves no old digit
    // behind.
    text_out(c, 4, 2, QString::fromLatin1(label_of(box)) + zero_padded(value, 3));
}

void MachinePanel::on_moved(Row row, int value)
{
    if (row == Row::ClockSkip) {
        draw_tuning_label(Row::ClockSkipBox, value);
        window_.audio().set_clock_skip(value);
    } else {
        draw_tuning_label(Row::BufferBox, value);
        window_.audio().set_buffer_count(value);   // the ring goes on at slot 0
    }
}

}  // namespace korvel::ui
