// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows declared as tables: one row per control (its layout name, kind,
// place, size, range, caption) built by a loop. The layout name becomes the
// control's objectName, where tests and anyone comparing with the layout
// find it.
//
// A window keeps what its controls do in its own row type, which holds a
// ControlRow as `control` beside the window's columns (a handler, the field
// a slider edits); build_controls reports every click, move and key with the
// row's index in that table.

#include <QString>
#include <QWidget>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ui/controls.h"

namespace korvel::ui {

enum class ControlKind : uint8_t {
    Panel,             // a Panel the window draws on
    Label,             // a CaptionPanel showing `caption`
    Field,             // a NameEdit: `typed` after each key release
    ReadOnlyField,     // a NameEdit that only shows
    HorizontalSlider,  // a TrackBar over `range`: `changed` at each move
    VerticalSlider,
    Button,            // a SpeedButton pushed by a click: `clicked`
    LatchButton,       // a SpeedButton that stays down (`latch`): `clicked`
    LevelBar,          // a ProgressBar over `range`
    VerticalLevelBar,  // the same, filled from the bottom
    ScrollBar,         // a vertical scroll bar over `range`: `changed`
    List,              // a ListPanel
};

struct Place {
    int x, y, w, h;
};

struct Range {
    int min = 0, max = 0;
};

// A latching button: buttons of one group among the same parent release
// each other; with allow_all_up a press on a down button lets it up.
struct Latch {
    int group = 0;
    bool allow_all_up = false;
    bool down = false;   // at start
};

struct ControlRow {
    ControlKind kind;
    const char* name;     // the layout name: the control's objectName
    const char* parent;   // the layout name of the control it lies in; "" for the window
    Place place;
    Range range = {};
    const char* caption = nullptr;   // a label's text, a button's caption
    const char* tip = nullptr;       // what a button does
    Glyph glyph = Glyph::None;
    Latch latch = {};
};

// What the controls of one table report: the row's index in the table, and
// the new position or text.
struct ControlEvents {
    std::function<void(int row)> clicked = {};
    std::function<void(int row, int value)> changed = {};
    std::function<void(int row, const QString& text)> typed = {};
};

// The controls built from one table, in the order of its rows.
class Controls {
public:
    int size() const { return static_cast<int>(widgets_.size()); }
    QWidget* at(int row) const { return widgets_[static_cast<size_t>(row)]; }
    // The control of a row, as the class its kind builds.
    template <typename T> T* get(int row) const { return static_cast<T*>(at(row)); }
    // The control with this layout name, for a window to bind once after
    // building; null when the table has none.
    template <typename T> T* named(std::string_view name) const
    {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return static_cast<T*>(widgets_[i]);
        return nullptr;
    }

    // Builds the control of `row` as the table's row `index`.
    void add(QWidget* window, const ControlRow& row, int index, const ControlEvents& events);

private:
    std::vector<QWidget*> widgets_;
    std::vector<std::string_view> names_;
};

// Builds one control per row of the table `rows` inside `window`, in row
// order; a row's parent is any control of the window built before it. A row
// is a ControlRow, or a window's row type holding one as `control`.
template <typename Row>
Controls build_controls(QWidget* window, std::span<const Row> rows, const ControlEvents& events = {})
{
    Controls controls;
    for (size_t i = 0; i < rows.size(); ++i) {
        if constexpr (std::is_same_v<Row, ControlRow>)
            controls.add(window, rows[i], static_cast<int>(i), events);
        else
            controls.add(window, rows[i].control, static_cast<int>(i), events);
    }
    return controls;
}

template <typename Row, size_t N>
Controls build_controls(QWidget* window, const Row (&rows)[N], const ControlEvents& events = {})
{
    return build_controls(window, std::span<const Row>(rows), events);
}

}  // namespace korvel::ui
