// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/step_grid.h"

#include <algorithm>

namespace korvel::tracker {

namespace {

// column_at divides toward zero, so x from -12 to 8 still lands on column 0; only x of -13 or less
// gives a negative column to reject.
bool responds(int column, int used) { return column >= 0 && column < used; }

}  // namespace

void StepGrid::press(int x, int y, int used)
{
    const int c = column_at(x);
    if (!responds(c, used)) return;
    column_ = c;
    mouse_y_ = y;
    if (y >= kBandTop && y <= kBandBottom) {
        state_ = State::Dragging;
        countdown_ = kRefreshes;
    }
}

void StepGrid::release(int x, int y, int used, bool inside)
{
    if (state_ == State::Dragging) state_ = State::Idle;
    // With the countdown at 0 the next redraw_due returns true, so a queued click is shown without
    // waiting out the remaining refreshes.
    countdown_ = 0;
    if (!inside) return;
    const int c = column_at(x);
    if (!responds(c, used)) return;
    column_ = c;
    if (y > 0 && y < kBottomLine + 1) {
        mouse_y_ = y;
        state_ = State::ClickPending;
    }
}

bool StepGrid::redraw_due()
{
    if (countdown_ > 0) {
        --countdown_;
        return false;
    }
    countdown_ = kRefreshes;
    return true;
}

int StepGrid::take_step()
{
    if (state_ == State::Idle) return 0;
    const int y = handle_y();
    int d = 0;
    // Integer division leaves a dead zone: y 32 to 42 gives 0, 31 gives 1 and 43 gives -1;
    // handle_y's clamp limits the result to 7 either way.
    if (y < kBandBottom - 1) d = std::max(0, (kBandTop - y) / 4);
    else d = -std::max(0, (y - kBandBottom) / 4);
    if (state_ == State::ClickPending) {
        // A click must not yield 0, so y 32 and everything lower on the panel counts as -1.
        d = d >= 1 ? 1 : -1;
        state_ = State::Idle;
    }
    return d;
}

int StepGrid::handle_y() const { return std::clamp(mouse_y_, kTopLine, kBottomLine); }

}  // namespace korvel::tracker
