// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/commands/instrument_commands.h"

#include <algorithm>
#include <mutex>

#include "engine/engine.h"

namespace korvel::tracker {

namespace {

// The reference points into the tracker's own table, so it is used only while the engine mutex is
// held, and it stays on the same record if current_instrument changes afterwards.
InstrumentRecord& current(Tracker& t) { return t.instrument(t.state.current_instrument); }

// The synth wave the current instrument plays, or null when it is not a
// synth instrument (its wave_number names a buzzer shape or a sample) or
// names no wave.
uint8_t (*current_synth_wave(Tracker& t))[kWaveLength]
{
    const InstrumentRecord& r = current(t);
    // The range test must come before the lookup, because wave_number is used directly as an index
    // into synth_waves. Several instruments can name the same wave, so an edit through the
    // returned pointer changes the sound of all of them.
    if (r.inst_type != kInstSynth || r.wave_number >= kSynthWaveCount) return nullptr;
    return &t.synth_waves[r.wave_number];
}

// Runs f on the tracker with the engine mutex held for the whole call. The plain auto return type
// copies the result out, so no reference into the tracker outlives the lock.
template <typename F>
auto locked(Engine& engine, F f)
{
    std::lock_guard lock(engine.mutex);
    return f(engine.tracker);
}

}  // namespace

std::optional<int> click_list(TrackerState& s, int row)
{
    const int rows = s.compact_layout ? kCompactInstrumentListRows : kInstrumentListRows;
    if (row < 0 || row >= rows) return std::nullopt;
    // list_row is the row of the current instrument, so current_instrument - list_row is the
    // number shown on row 0. With instrument 20 on row 5, a click on row 8 gives 8 + 20 - 5 = 23,
    // and the top stays 15 afterwards.
    const int n = row + s.current_instrument - s.list_row;
    if (n < 1 || n > kLastEditorInstrument) return std::nullopt;
    s.list_row = row;
    s.current_instrument = static_cast<uint8_t>(n);
    return n;
}

void scroll_list(TrackerState& s, int rows)
{
    const int shown = s.compact_layout ? kCompactInstrumentListRows : kInstrumentListRows;
    // top is the number on row 0. Its lower limit 2 - shown leaves instrument 1 on the bottom row:
    // with 10 rows, top -8 puts 1 on row 9. The upper limit leaves the last instrument on row 0.
    const int top = std::clamp(s.current_instrument - s.list_row - rows, 2 - shown, kLastEditorInstrument);
    // May become negative or exceed the visible rows when the current instrument scrolls away;
    // click_list still computes the right number from it.
    s.list_row = s.current_instrument - top;
}

void scroll_instrument_list(Engine& engine, int rows)
{
    locked(engine, [rows](Tracker& t) { scroll_list(t.state, rows); });
}

int select_instrument(Engine& engine, int n)
{
    return locked(engine, [n](Tracker& t) {
        // Clamped before the cast, since 300 would otherwise wrap to 44 in eight bits. list_row is
        // left alone, so the highlight keeps its row and the list moves under it.
        t.state.current_instrument = static_cast<uint8_t>(std::clamp(n, 1, kLastEditorInstrument));
        apply_type_rules(current(t));
        return int{t.state.current_instrument};
    });
}

std::optional<int> click_instrument_list(Engine& engine, int row)
{
    return locked(engine, [row](Tracker& t) {
        const std::optional<int> n = click_list(t.state, row);
        if (n) apply_type_rules(current(t));
        return n;
    });
}

void show_current_instrument(Engine& engine)
{
    locked(engine, [](Tracker& t) { apply_type_rules(current(t)); });
}

void set_instrument_name(Engine& engine, std::string_view text)
{
    locked(engine, [text](Tracker& t) { t.instrument_name(t.state.current_instrument).assign(text); });
}

bool edit_instrument(Engine& engine, const Edit& edit, int position, bool ctrl)
{
    return locked(engine, [&](Tracker& t) {
        const EditContext c{ctrl || t.state.ctrl_held, t.state.step_table_mode};
        return apply_edit(current(t), edit, position, c);
    });
}

void set_step_table(Engine& engine, StepTable table)
{
    locked(engine, [table](Tracker& t) { t.state.step_table_mode = table; });
}

void set_wave_view(Engine& engine, WaveView view)
{
    locked(engine, [view](Tracker& t) { t.state.wave_view = view; });
}

std::optional<int8_t> nudge_step(Engine& engine, int column, int delta)
{
    return locked(engine, [column, delta](Tracker& t) -> std::optional<int8_t> {
        const StepTable mode = t.state.step_table_mode;
        InstrumentRecord& r = current(t);
        // The limit depends on both the record and the table on show, so mode is read once under
        // the lock and used for the limit and the array alike.
        if (column < 0 || column >= step_count(r, mode)) return std::nullopt;
        int8_t& step = mode == StepTable::Arpeggio ? r.arp_steps[column] : r.vib_steps[column];
        step = nudged_step(step, delta);
        return step;
    });
}

bool draw_on_graph(Engine& engine, int column, int row, bool mirror_x, bool mirror_xy)
{
    return locked(engine, [=](Tracker& t) {
        InstrumentRecord& r = current(t);
        // Tested before the view is looked at, so an active buzzer blocks amplitude and synth-wave
        // drawing alike.
        if (r.buzzer_on) return false;
        if (t.state.wave_view != WaveView::SynthWave) return draw_amp_step(r, column, row);
        auto wave = current_synth_wave(t);
        if (!wave || column < 0 || column >= kWaveLength || row < 0 || row > 15) return false;
        draw_wave_level(*wave, column, row, mirror_x, mirror_xy);
        return true;
    });
}

bool generate_synth_wave(Engine& engine, WaveShape shape, bool merge, bool invert)
{
    return locked(engine, [=](Tracker& t) {
        auto wave = current_synth_wave(t);
        if (!wave) return false;
        generate_wave(*wave, shape, merge, invert);
        return true;
    });
}

bool rotate_synth_wave(Engine& engine, int direction)
{
    return locked(engine, [direction](Tracker& t) {
        auto wave = current_synth_wave(t);
        if (!wave) return false;
        rotate_wave(*wave, direction);
        return true;
    });
}

}  // namespace korvel::tracker
