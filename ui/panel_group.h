// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One group of a window's panels. A window is built from groups, one file
// each: a group builds its panels and their controls from its own layout
// table (ui/layout.h: layout name as objectName, place, size, range,
// caption), reaches them through the table's row enum, acts through the
// core's commands, and shows the engine from the display snapshot its
// window hands it.
//
// A window keeps its groups in the order they are built (a later group may
// lie in an earlier one's panels, and the keyboard focus passes the
// controls in that order) and calls each at every refresh. A window with
// more to tell its groups derives its own interface from PanelGroup (the
// tracker window's keys and layouts: tracker/window/tracker_panel_group.h).
//
// Threading: window thread only.

#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/display_snapshot.h"
#include "ui/layout.h"

namespace korvel::ui {

class PanelGroup {
public:
    virtual ~PanelGroup() = default;

    // The display refresh with the engine as the snapshot found it. `tick`:
    // the main window's 20 ms display tick; otherwise a redraw after one of
    // the window's own commands.
    virtual void refresh(const DisplaySnapshot& snapshot, bool tick) = 0;
    // The main window's display switch faded the displays out.
    virtual void display_faded_out() {}
};

// The controls built from one layout table, reached by the table's row
// enum: one value per row in table order, then `Count`.
template <typename Row> class RowControls {
    static_assert(std::is_enum_v<Row>);

public:
    RowControls() = default;
    explicit RowControls(Controls controls) : controls_(std::move(controls)) {}

    // The control of `row`, as the class its kind builds.
    template <typename T> T* get(Row row) const { return controls_.get<T>(static_cast<int>(row)); }
    static constexpr int size() { return static_cast<int>(Row::Count); }

private:
    Controls controls_;
};

// What the controls of one table report, by row.
template <typename Row> struct RowEvents {
    std::function<void(Row row)> clicked = {};
    std::function<void(Row row, int value)> changed = {};
    std::function<void(Row row, const QString& text)> typed = {};
};

// Builds the controls of the table `rows` inside `window` in row order (as
// build_controls), the table's rows named by `Row`.
template <typename Row, typename Entry, size_t N>
RowControls<Row> build_rows(QWidget* window, const Entry (&rows)[N], const RowEvents<Row>& events = {})
{
    static_assert(N == static_cast<size_t>(Row::Count), "the row enum names every row of its table");
    ControlEvents by_index;
    if (events.clicked) by_index.clicked = [f = events.clicked](int row) { f(static_cast<Row>(row)); };
    if (events.changed)
        by_index.changed = [f = events.changed](int row, int value) { f(static_cast<Row>(row), value); };
    if (events.typed)
        by_index.typed = [f = events.typed](int row, const QString& text) { f(static_cast<Row>(row), text); };
    return RowControls<Row>(build_controls(window, rows, by_index));
}

}  // namespace korvel::ui
