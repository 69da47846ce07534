// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The top of the main window's left column: the machine selector (Atari
// ST, Amstrad, ZX Spectrum: the chip clock) and the clock-skip and buffer
// sliders with their labels.

#include "app/main_panel_group.h"
#include "engine/records/player_state.h"

namespace korvel::ui {

class MainWindow;

class MachinePanel : public MainPanelGroup {
public:
    // The rows of its layout table.
    enum class Row { MachineBox, ClockSkipBox, BufferBox, AtariSt, Amstrad, Spectrum, ClockSkip, Buffers, Count };

    explicit MachinePanel(MainWindow& window);

    // The sliders at what the engine started with, and their labels.
    void show_start(int clock_skip, int buffer_count);
    // The clock-skip slider at a frequency setup's bound and value.
    void show_clock_skip(int bound, int clock_skip);
    int clock_skip() const;

    // A machine button: the player's chip clock.
    void select_machine(Machine machine);

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;

private:
    void draw_machine();
    void draw_tuning_label(Row box, int value);
    void on_moved(Row row, int value);

    MainWindow& window_;
    RowControls<Row> controls_;
    Machine shown_machine_ = Machine::AtariST;
    bool syncing_ = false;   // sliders set from the engine: no command runs
};

}  // namespace korvel::ui
