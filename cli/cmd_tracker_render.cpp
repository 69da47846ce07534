// korvel-cli render for tracker scores (.Sco, .mco): the score plays from
// line 0 through the sequencer and the instrument engine inside the chip's
// rendering, with its instruments from a bank file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "cli/commands.h"
#include "cli/render_to_file.h"
#include "player/time_text.h"
#include "tracker/file_commands.h"
#include "tracker/instrument_file.h"
#include "tracker/score_file.h"
#include "tracker/sequencer.h"

namespace korvel::cli {

namespace {

// The line speed a line sets (a later channel wins), or -1.
int speed_command(const ScoreLine& line)
{
    int speed = -1;
    for (const ScoreCell& cell : line.cell)
        if (cell.command == kCommandSpeed)
            speed = cell.param2;
    return speed;
}

// Sequencer frames of one pass over lines 0..length-1, starting at `speed`;
// `speed` is left at the value in force at the end of the pass.
int64_t pass_frames(const Tracker& t, int& speed)
{
    int64_t frames = 0;
    for (int line = 0; line < t.state.score_length && line < kScoreLineCount; ++line) {
        const int set = speed_command(t.score_lines[line]);
        if (set >= 0)
            speed = set;
        frames += speed + 1;
    }
    return frames;
}

void throw_unless_ok(const tracker::FileStatus& status)
{
    if (!status.ok())
        throw std::runtime_error(status.message);
}

}  // namespace

int render_tracker_score(const TrackerRenderJob& job)
{
    // One thread: the engine is set up and played without its mutex.
    auto engine = std::make_unique<Engine>(job.render.seed);
    apply_render_options(*engine, job.render);
    engine->chip.hook.tracker_mode = 1;
    throw_unless_ok(tracker::load_score_file(*engine, job.input));
    const std::string bank = job.bank.empty() ? tracker::find_matching_bank(job.input, "") : job.bank;
    if (!bank.empty())
        throw_unless_ok(tracker::load_bank_file(*engine, bank));
    else
        std::fprintf(stderr, "korvel-cli render: no bank beside %s; every instrument is silent\n",
                     job.input.c_str());

    Tracker& t = engine->tracker;
    Chip& chip = engine->chip;
    int64_t frames = 0;
    chip.playing = PlayState::Stopped;
    chip.reset();
    play_score(t, chip, PlayFrom::Start);
    if (job.seconds) {
        frames = std::max<int64_t>(1, std::llround(*job.seconds * 50));
    } else {
        // Passes after the first start with the speed the first leaves.
        int speed = t.state.line_speed;
        const int64_t first = pass_frames(t, speed);
        const int64_t later = pass_frames(t, speed);
        const int64_t steps = first + (job.loops.value_or(1) - 1) * later;
        // A sequencer frame is 40106 clock units, a rendered one a little less.
        const int64_t units = int64_t(chip.render_settings.samples_per_frame) *
                              chip.render_settings.units_per_sample;
        frames = (steps * kFrameTickLength + units - 1) / units;
    }

    render_to_file(*engine, frames, job.output);
    return 0;
}

}  // namespace korvel::cli
