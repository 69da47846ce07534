// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine.h"

#include <algorithm>

#include "base/random.h"
#include "tracker/tuning.h"

namespace korvel {

Engine::Engine(std::optional<uint64_t> noise_seed) : Engine(Settings(), noise_seed) {}

// No lock is taken here although a _locked method is called: no other thread can know the object
// before it is built.
Engine::Engine(const Settings& stored, std::optional<uint64_t> noise_seed)
    : noise_seed_(noise_seed.value_or(clock_seed())), settings(stored)
{
    settings.clock_skip = std::clamp(settings.clock_skip, kMinClockSkip, kMaxClockSkip);
    settings.buffer_count = std::clamp(settings.buffer_count, kMinBufferCount, kMaxBufferCount);
    // Passes the settings' own output values on to the chip, after the clamping above; the
    // assignment back into the settings changes nothing.
    set_output_locked(settings);
    set_up_tracker_start(tracker, chip, tracker_sequencer);
    // The tuning is validated in the settings first, so the stored choice and the tables built
    // from it agree.
    settings.tracker_tuning = tracker::valid_tuning(settings.tracker_tuning);
    tracker.state.periods = tracker::tuning_tables(settings.tracker_tuning);
    chip.build_tone_table();
    chip.reset();
    chip.set_exact_timing(settings.exact_chip_timing);
    chip.set_play_effects(settings.play_ym_effects);
    chip.options.output_stage = settings.classic_output ? OutputStage::Classic : OutputStage::HiFi;
}

void Engine::set_output_locked(const ChipSettings& output)
{
    // Assigns just the ChipSettings base, so the other settings (window places, tuning, dim
    // levels) stay as they are.
    static_cast<ChipSettings&>(settings) = output;
    // A rate of 0 or below matches no setup and renders nothing until one
    // is chosen; the chip keeps its last units per sample meanwhile.
    chip.set_output(output);
}

// The fades last 3 ms of the 20 ms frame at every rate.
void Engine::fade_output_locked(int16_t* out, int32_t samples)
{
    // 882 samples give 882 * 3 / 20 = 132 samples of fade. The minimum of 1 keeps the divisor n
    // from being zero at very small frame sizes.
    const int32_t n = std::max(samples * 3 / 20, 1);
    if (samples > 0 && output_fade.in)
        for (int32_t i = 0; i < n && i < samples; ++i)
            out[i] = static_cast<int16_t>(out[i] * i / n);
    // Counts back from the end of the frame: the last sample is multiplied by 0, the one before it
    // by 1/n, and so on up to (n - 1)/n.
    if (samples > 0 && output_fade.out)
        for (int32_t i = 0; i < n && i < samples; ++i) {
            int16_t& s = out[samples - 1 - i];
            s = static_cast<int16_t>(s * i / n);
        }
    // Moves the fade on by one frame: a fade out now becomes a fade in for the next frame, and a
    // fade in ends after this one.
    output_fade.in = output_fade.out;
    output_fade.out = false;
}

int Engine::render_next_frame_locked(int16_t* out)
{
    chip.render_frame(out);
    if (output_fade.in || output_fade.out)
        fade_output_locked(out, chip.render_settings.samples_per_frame);
    // In tracker mode the score view follows the play line (score follow).
    if (chip.hook.tracker_mode != 0)
        score_follow_step(tracker, chip, tracker.state.scroll_position);
    // Runs after the samples are finished, so what the listener changes is heard from the next
    // frame on. The mutex is not recursive: a listener must not call the methods that lock it
    // themselves.
    if (frame_listener)
        frame_listener->after_frame();
    return chip.render_settings.samples_per_frame;
}

int Engine::render_next_frame(int16_t* out)
{
    std::lock_guard lock(mutex);
    return render_next_frame_locked(out);
}

void Engine::fill_display_snapshot_locked(DisplaySnapshot& s, bool tick)
{
    // Reading goes through the chip's register selection and leaves register 14 selected, so other
    // code has to select its register before it reads or writes.
    for (unsigned r = 0; r < 15; ++r) {
        chip.select_register(r);
        s.registers[r] = chip.read_register();
    }
    s.playing = chip.playing;
    s.tracker_mode = chip.hook.tracker_mode != 0;
    s.clock_skip = settings.clock_skip;
    s.buffer_count = settings.buffer_count;

    PlayerState& p = player;
    s.machine = p.machine;
    s.position = p.position;
    s.frame_count = p.frame_count;
    s.subsong = p.subsong;
    s.subsong_count = p.subsong_count;
    s.loop_frame = p.loop_frame;
    s.record_rate = p.record_rate;
    s.remaining_time = p.remaining_time;
    // Compares the caller's last seen count with the player's. Code that changes one of these
    // names has to raise load_count as well, or a window that keeps its snapshot goes on showing
    // the old text.
    if (s.load_count != p.load_count) {
        s.load_count = p.load_count;
        s.format_tag = p.format_tag;
        s.song_name = p.song_name;
        s.author = p.author;
        s.converter_name = p.converter_name;
        s.names_in_playlist = p.names_in_playlist;
        s.title_line = p.title_line;
    }
    // What a load changes (caption, ranges, labels) shows at the next tick.
    s.show_load = tick && !s.tracker_mode && p.refresh_after_load;
    if (s.show_load)
        p.refresh_after_load = false;

    s.playlist_count = playlist.playlist_count;
    s.playlist_index = playlist.playlist_index;
    s.play_mode = playlist.play_mode;

    fill_tracker_view(tracker, chip, s.tracker);
    // The dim levels live in the settings, which fill_tracker_view is not handed, so they are
    // added here.
    s.tracker.score_dim_level = settings.score_dim_level;
    s.tracker.list_dim_level = settings.list_dim_level;
}

void Engine::take_display_snapshot(DisplaySnapshot& snapshot, bool tick)
{
    std::lock_guard lock(mutex);
    fill_display_snapshot_locked(snapshot, tick);
}

void Engine::set_frame_listener(FrameListener* listener)
{
    // A frame rendered under the mutex is finished before the pointer changes, so once this
    // returns the old listener gets no further call from there. Null turns the calls off.
    std::lock_guard lock(mutex);
    frame_listener = listener;
}

Settings Engine::settings_copy()
{
    std::lock_guard lock(mutex);
    // The copy is made before the lock is released, so it cannot mix values from before and after
    // another command's change.
    return settings;
}

void Engine::set_exact_chip_timing(bool on)
{
    std::lock_guard lock(mutex);
    // The setting is what gets saved and the chip's option is what acts; both change under one
    // lock so that they stay equal. The getter reads the chip's side.
    settings.exact_chip_timing = on;
    chip.set_exact_timing(on);
}

bool Engine::exact_chip_timing()
{
    std::lock_guard lock(mutex);
    return chip.options.exact_timing;
}

void Engine::remember_window_place(PlacedWindow window, WindowPlace place)
{
    std::lock_guard lock(mutex);
    settings.place(window) = place;
}

WindowPlace Engine::window_place(PlacedWindow window)
{
    std::lock_guard lock(mutex);
    return settings.place(window);
}

void Engine::set_play_ym_effects(bool on)
{
    std::lock_guard lock(mutex);
    settings.play_ym_effects = on;
    chip.set_play_effects(on);
}

bool Engine::play_ym_effects()
{
    std::lock_guard lock(mutex);
    return chip.options.play_effects;
}

void Engine::set_classic_output(bool on)
{
    std::lock_guard lock(mutex);
    settings.classic_output = on;
    // The setting is a bool but the chip holds an enum, so the constructor and this setter use the
    // same mapping, and the getter turns it back.
    chip.options.output_stage = on ? OutputStage::Classic : OutputStage::HiFi;
}

bool Engine::classic_output()
{
    std::lock_guard lock(mutex);
    return chip.options.output_stage == OutputStage::Classic;
}

}  // namespace korvel
