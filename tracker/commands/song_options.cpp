/*
 * Hands the window the options kept in the engine's settings, each read or change under the engine
 * mutex. A tuning change also replaces the period tables in the tracker state under the same lock,
 * so setting and tables change together. Values with limits pass through their validity check, and
 * the setters return what was stored.
 */
#include "tracker/commands/song_options.h"

#include <mutex>

#include "engine/engine.h"
#include "tracker/tuning.h"

namespace korvel::tracker {

int tuning(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    return engine.settings.tracker_tuning;
}

int set_tuning(Engine& engine, int tuning)
{
    tuning = valid_tuning(tuning);
    // Built before the lock is taken, so the mutex is held only for the assignments.
    const PeriodTables tables = tuning_tables(tuning);
    std::lock_guard lock(engine.mutex);
    engine.settings.tracker_tuning = tuning;
    engine.tracker.state.periods = tables;
    return tuning;
}

int zoom(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    return valid_zoom(engine.settings.zoom_percent);
}

int set_zoom(Engine& engine, int percent)
{
    std::lock_guard lock(engine.mutex);
    engine.settings.zoom_percent = valid_zoom(percent);
    return engine.settings.zoom_percent;
}

std::string midi_input(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    return engine.settings.midi_input;
}

void set_midi_input(Engine& engine, const std::string& port)
{
    std::lock_guard lock(engine.mutex);
    engine.settings.midi_input = port;
}

}  // namespace korvel::tracker
