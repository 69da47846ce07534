// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/commands/editor_commands.h"

#include <algorithm>
#include <mutex>

#include "engine/engine.h"
#include "tracker/commands/score_commands.h"
#include "tracker/commands/score_editor.h"

namespace korvel::tracker {

namespace {

uint8_t toggled(uint8_t flag) { return flag ? 0 : 1; }

// Runs `f` on the tracker and the chip under the engine mutex.
template <typename F>
auto locked(Engine& engine, F f)
{
    // The lock is held until the result of f has been made. The plain auto return type drops
    // references, so callers get a copy and not a view of tracker state that could change once the
    // mutex is free.
    std::lock_guard lock(engine.mutex);
    return f(engine.tracker, engine.chip);
}

constexpr int kCompactCursorRow = 10;
constexpr int kNormalCursorRow = 15;
constexpr int kCompactListRow = 2;
constexpr int kNormalListRow = 5;

}  // namespace

void window_shown(Engine& engine)
{
    locked(engine, [](Tracker& t, Chip& chip) {
        tracker_window_shown(t, chip);
        // Set after tracker_window_shown, so the panels are on whatever that call left.
        t.state.instrument_edit = true;
    });
}

void window_closed(Engine& engine)
{
    locked(engine, [](Tracker& t, Chip& chip) { tracker_window_closed(t, chip); });
}

void play(Engine& engine, PlayFrom from)
{
    locked(engine, [from](Tracker& t, Chip& chip) { play_score(t, chip, from); });
}

int play_button(Engine& engine)
{
    // The qualified name reaches the outer namespace's function on the tracker and chip instead of
    // this one on the engine.
    return locked(engine, [](Tracker& t, Chip& chip) { return korvel::play_button(t, chip); });
}

int stop(Engine& engine)
{
    return locked(engine, [](Tracker& t, Chip& chip) { return stop_score_playing(t, chip); });
}

void rewind(Engine& engine)
{
    locked(engine, [](Tracker& t, Chip& chip) { rewind_score(t, chip); });
}

void set_fast_forward(Engine& engine, bool held)
{
    locked(engine, [held](Tracker& t, Chip&) { korvel::set_fast_forward(t, held); });
}

int step_sound_speed(Engine& engine, int delta)
{
    return locked(engine, [delta](Tracker& t, Chip& chip) {
        change_sound_speed(t, chip, delta);
        // Read under the same lock as the step, so the window gets the speed now in force, also
        // when the step did not change it.
        return t.state.sound_speed;
    });
}

void toggle_score_edit(Engine& engine)
{
    locked(engine, [](Tracker& t, Chip&) { t.state.score_edit = !t.state.score_edit; });
}

void toggle_score_follow(Engine& engine)
{
    locked(engine, [](Tracker& t, Chip&) { t.state.score_follow = !t.state.score_follow; });
}

void toggle_instrument_follow(Engine& engine)
{
    locked(engine, [](Tracker& t, Chip&) { t.state.instrument_follow = !t.state.instrument_follow; });
}

void set_instrument_edit(Engine& engine, bool on)
{
    locked(engine, [on](Tracker& t, Chip&) { t.state.instrument_edit = on; });
}

void block_button(Engine& engine)
{
    locked(engine, [](Tracker& t, Chip&) {
        TrackerState& s = t.state;
        s.block_state = s.block_state == BlockState::None    ? BlockState::Begun
                        : s.block_state == BlockState::Begun ? BlockState::Marked
                                                             : BlockState::None;
        if (s.block_state == BlockState::Begun) {
            s.block_start = s.cursor_line;
        } else if (s.block_state == BlockState::Marked) {
            if (s.cursor_line < s.block_start)
                s.block_state = BlockState::None;
            else
                s.block_end = s.cursor_line;
        }
        // A separate test, since the second press above can fall back to None as well and must
        // clear the bounds too.
        if (s.block_state == BlockState::None) {
            s.block_start = 0;
            s.block_end = 0;
        }
    });
}

int step_bar_size(Engine& engine, int delta)
{
    return locked(engine, [delta](Tracker& t, Chip&) {
        // The state argument selects the overload that does the stepping; the new value is read
        // back afterwards because the step may have been limited.
        step_bar_size(t.state, delta);
        return t.state.bar_size;
    });
}

int step_key_jump(Engine& engine, int delta)
{
    return locked(engine, [delta](Tracker& t, Chip&) {
        step_key_jump(t.state, delta);
        return t.state.key_jump;
    });
}

int step_octave(Engine& engine, int delta)
{
    return locked(engine, [delta](Tracker& t, Chip&) {
        step_octave(t.state, delta);
        return t.state.octave;
    });
}

void step_cursor_row(Engine& engine, int delta)
{
    locked(engine, [delta](Tracker& t, Chip&) {
        // The sum is clamped, not refused, so a delta that goes too far lands on the first or last
        // row.
        t.state.cursor_row = std::clamp(t.state.cursor_row + delta, 0, kScoreViewRows - 1);
    });
}

void toggle_channel_mute(Engine& engine, int channel)
{
    // Checked before the channel is used as an index; a number outside 0 to 2 is ignored.
    if (channel < 0 || channel > 2)
        return;
    locked(engine, [channel](Tracker&, Chip& chip) {
        chip.channel_mute[channel] = toggled(chip.channel_mute[channel]);
    });
}

bool set_compact_layout(Engine& engine, bool compact)
{
    return locked(engine, [compact](Tracker& t, Chip&) {
        TrackerState& s = t.state;
        bool panels_off = false;
        s.compact_layout = compact;
        if (compact) {
            // Read before it is cleared, so the result is true only when this call switched the
            // panels off. Leaving the compact layout does not switch them on again.
            panels_off = s.instrument_edit;
            s.instrument_edit = false;
            s.cursor_row = kCompactCursorRow;
            s.list_row = kCompactListRow;
        } else {
            s.cursor_row = kNormalCursorRow;
            s.list_row = kNormalListRow;
        }
        return panels_off;
    });
}

void set_score_dim_level(Engine& engine, int level)
{
    std::lock_guard lock(engine.mutex);
    engine.settings.score_dim_level = std::clamp(level, 0, 3);
}

void set_list_dim_level(Engine& engine, int level)
{
    std::lock_guard lock(engine.mutex);
    engine.settings.list_dim_level = std::clamp(level, 0, 3);
}

ScoreNames song_names(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    return engine.tracker.names;
}

void set_song_name(Engine& engine, SongName which, std::string_view text)
{
    std::lock_guard lock(engine.mutex);
    ScoreNames& n = engine.tracker.names;
    // Anything but Song and Composer selects the converter field, so a fourth name would need its
    // own case here.
    NameField& field = which == SongName::Song ? n.song_name : which == SongName::Composer ? n.composer : n.converter;
    field.assign(text);
}

bool insert_bar(Engine& engine)
{
    return locked(engine, [](Tracker& t, Chip& chip) { return insert_bar(t, chip); });
}

bool insert_mark(Engine& engine)
{
    return locked(engine, [](Tracker& t, Chip& chip) { return insert_mark(t, chip); });
}

bool copy_instrument(Engine& engine)
{
    return locked(engine, [](Tracker& t, Chip&) { return copy_instrument_press(t); });
}

bool is_tracker_score_name(std::string_view path)
{
    // For a shorter path, path.size() - 4 would wrap around and substr would throw.
    if (path.size() < 4)
        return false;
    std::string ext(path.substr(path.size() - 4));
    // Folds only the letters A to Z, whatever the locale: "Tune.ScO" gives ".sco" and matches.
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".sco" || ext == ".mco";
}

}  // namespace korvel::tracker
