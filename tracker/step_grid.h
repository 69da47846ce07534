// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The step editor's mouse: which step column it works on, whether a drag
// or a click is under way, and how often the editor is redrawn. The editor
// is redrawn at every fourth display refresh; each redraw while the button
// is held moves the step by the pointer's distance from the middle band
// (faster the further away), and a click moves it by one. Pointer positions
// are in the editor panel's pixels.
//
// Threading: none; the window owns one and applies the steps it gives
// through the core's commands.

namespace korvel::tracker {

class StepGrid {
public:
    // Where the editor's rows and columns lie.
    static constexpr int kColumnPitch = 22;
    static constexpr int kFirstColumnX = 9;
    static constexpr int kBandTop = 35;      // the handles' middle band
    static constexpr int kBandBottom = 39;
    static constexpr int kTopLine = 7;       // the handle's highest and lowest place
    static constexpr int kBottomLine = 67;
    static constexpr int kRefreshes = 3;     // refreshes between two redraws, minus 1

    // The column under x (the pointer may be left of the first).
    static int column_at(int x) { return (x - kFirstColumnX) / kColumnPitch; }

    // The button pressed at (x, y); `used` columns respond (the table's used
    // steps, at most 8 for the arpeggio). In the middle band a drag starts.
    void press(int x, int y, int used);
    // The pointer moved (while the button is held).
    void move(int y) { mouse_y_ = y; }
    // The button released at (x, y); `inside` when over the editor, which
    // makes it a click that queues one step up (above the band) or down.
    void release(int x, int y, int used, bool inside);

    // At a display refresh: true when the editor is redrawn now, which
    // reloads the countdown; otherwise it counts down.
    bool redraw_due();
    // At a redraw: the change of the selected step (0 none). A drag gives
    // (35 - y) div 4 above the band and -((y - 39) div 4) below it; a click
    // gives +1 or -1 and ends.
    int take_step();

    int column() const { return column_; }
    bool active() const { return state_ != State::Idle; }
    // Where the selected column's handle is drawn while the mouse works on it.
    int handle_y() const;

private:
    enum class State { Idle, Dragging, ClickPending };

    int column_ = 0;
    State state_ = State::Idle;
    int countdown_ = 0;
    int mouse_y_ = 0;
};

}  // namespace korvel::tracker
