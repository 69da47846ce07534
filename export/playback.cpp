// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/playback.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "player/player.h"
#include "tracker/sequencer.h"

namespace korvel {

// Plays an ExportScore on a private engine and works out how long the render must be. The
// constructor sets the engine up from a RenderSetup and starts the score, through a Player for
// registers or the sequencer for a tracker song; after that each render_frame call advances it.
// Soloing and splitting off the side sound are chosen after construction and before the first
// frame. plan_length needs no engine: it counts frames from the score alone.
RenderSetup live_render_setup(Engine& engine)
{
    const Settings settings = engine.settings_copy();
    RenderSetup setup;
    setup.output = settings;
    setup.exact_timing = settings.exact_chip_timing;
    setup.play_effects = settings.play_ym_effects;
    setup.classic_output = settings.classic_output;
    return setup;
}

ScorePlayback::ScorePlayback(const ExportScore& score, const RenderSetup& setup)
    : engine_(std::make_unique<Engine>(setup.seed))
{
    // No other thread knows this engine: it is set up without its mutex.
    Engine& e = *engine_;
    e.set_output_locked(setup.output);
    // A frame is 1/50 s: 44100 Hz gives 882 samples.
    e.chip.render_settings.samples_per_frame = setup.output.sample_rate / 50;
    e.set_exact_chip_timing(setup.exact_timing);
    e.set_play_ym_effects(setup.play_effects);
    e.set_classic_output(setup.classic_output);
    if (score.registers) {
        // A player without a person: nothing asked, nothing told.
        Prompts quiet;
        quiet.warn = [](std::string_view) {};
        player_ = std::make_unique<Player>(e, std::move(quiet), AdvanceLoading::Inline);
        player_->load_score(*score.registers, score.name);
        player_->play();
        // The engine holds a bare pointer to the player, which the destructor has to clear.
        e.frame_listener = player_.get();
    } else if (score.tracker) {
        Chip& chip = e.chip;
        Tracker& t = e.tracker;
        chip.hook.tracker_mode = 1;
        // The song comes first because the sound speed set next is read from it; likewise the
        // clock must be in place before the tone table is built from it.
        copy_song(*score.tracker, t);
        set_sound_speed(t, chip, t.state.sound_speed);
        chip.state.chip_clock = score.chip_clock;
        if (!chip.build_tone_table())
            throw std::runtime_error(score.name + ": chip clock " + std::to_string(score.chip_clock) +
                                     " Hz is below the lowest the chip can run at");
        chip.playing = PlayState::Stopped;
        chip.reset();
        play_score(t, chip, PlayFrom::Start);
    } else {
        throw std::runtime_error(score.name + ": nothing to play");
    }
}

ScorePlayback::~ScorePlayback()
{
    // The listener is cleared before the player it points to is destroyed, and the player goes
    // while its engine still exists.
    engine_->frame_listener = nullptr;
    player_.reset();
}

void ScorePlayback::solo(int channel)
{
    // -1 has all bits set and lets a channel through; 0 blanks it.
    for (int c = 0; c < 3; ++c)
        engine_->chip.output_mask[c] = c == channel ? -1 : 0;
}

void ScorePlayback::keep_side_apart()
{
    if (engine_->chip.frame_source)
        engine_->chip.frame_source->keep_side_apart(true);
}

const SideFrame* ScorePlayback::side() const
{
    return engine_->chip.frame_source ? engine_->chip.frame_source->side() : nullptr;
}

int ScorePlayback::render_frame(int16_t* out) { return engine_->render_next_frame(out); }

// A line lasts speed + 1 frames, and a negative speed_set means the line keeps the speed in force.
// With speed 5 and no changes, 64 lines take 384 frames.
int64_t tracker_pass_frames(const Tracker& t, int& speed)
{
    int64_t frames = 0;
    for (int line = 0; line < t.state.score_length && line < kScoreLineCount; ++line) {
        const int set = t.score_lines[line].speed_set();
        if (set >= 0)
            speed = set;
        frames += speed + 1;
    }
    return frames;
}

// A length in seconds wins over `loops`. Otherwise the passes are turned into clock units or
// samples and rounded up to whole frames, so the end of the music is not cut off.
RenderLength plan_length(const ExportScore& score, const ChipSettings& output, std::optional<int64_t> loops,
                         std::optional<double> seconds)
{
    RenderLength len;
    const int64_t per_frame = output.sample_rate / 50;
    if (seconds) {
        // 0.5 s gives 25 frames, and a length that rounds to 0 still gives one.
        len.frames = std::max<int64_t>(1, std::llround(*seconds * 50));
    } else if (score.tracker) {
        // Passes after the first start with the speed the first leaves.
        const Tracker& t = *score.tracker;
        int speed = t.state.line_speed;
        const int64_t first = tracker_pass_frames(t, speed);
        // From the second pass on, each starts at the same speed, that of the last line to set
        // one, so one count serves them all.
        const int64_t later = tracker_pass_frames(t, speed);
        const int64_t steps = first + (loops.value_or(1) - 1) * later;
        // A sequencer frame is 40106 clock units, a rendered one a little less.
        const int64_t units = per_frame * (kUnitsPerSecond / output.sample_rate);
        len.frames = (steps * kFrameTickLength + units - 1) / units;
    } else {
        const LoadedScore& s = *score.registers;
        const int64_t n = s.frame_count;
        const int64_t loop = s.loop_frame < n ? s.loop_frame : 0;
        // With 1000 records, loop frame 200 and 3 loops: 1000 + 2 * 800 = 2600. A loop frame at or
        // past the end counts as 0.
        const int64_t records = n + (loops.value_or(1) - 1) * (n - loop);
        // The records last records / rate seconds: whole samples, rounded up.
        const int64_t rate = std::max<uint32_t>(s.record_rate, 1);
        const int64_t samples = (records * kDefaultRecordRate * per_frame + rate - 1) / rate;
        // 2000 samples at 882 a frame make 3 frames, the last with 2000 - 2 * 882 = 236 samples to
        // keep.
        len.frames = (samples + per_frame - 1) / per_frame;
        if (len.frames > 0)
            len.last_frame_samples = static_cast<int32_t>(samples - (len.frames - 1) * per_frame);
    }
    if (len.frames <= 0)
        throw std::runtime_error(score.name + ": the score has no frames; give a length in seconds to render its "
                                              "first state");
    // last_frame_samples is still 0 for a length in seconds or a tracker score, which means that
    // the last frame is kept whole.
    len.samples = (len.frames - 1) * per_frame + (len.last_frame_samples > 0 ? len.last_frame_samples : per_frame);
    return len;
}

}  // namespace korvel
