// korvel-cli render and convert: a score file to a sound file, or to an own
// score file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "cli/commands.h"
#include "cli/player_view.h"
#include "cli/render_to_file.h"
#include "player/player.h"
#include "player/time_text.h"

namespace korvel::cli {

const char* const kRenderHelp =
    "usage: korvel-cli render FILE -o OUT.wav|OUT.flac [--loops N | --seconds S] [options]\n\n"
    "Plays a score file through the emulated chip at its own clock and writes\n"
    "16-bit mono sound to OUT (.wav, or .flac by its name).\n\n"
    "  --loops N          play the score N times: once from the start, then\n"
    "                     N-1 times from its loop frame (default 1)\n"
    "  --seconds S        play exactly S seconds instead, looping as needed\n"
    "  -o, --output FILE  the sound file to write\n"
    "  --bank FILE        a tracker score's instrument bank (default: the .bnk\n"
    "                     of the same name beside the score)\n"
    "A YM file plays at its own player rate (50, 60, 200 Hz ...) with its timer\n"
    "effects. A tracker score (.Sco, .mco) plays from line 0; --loops counts passes.\n"
    "Render options:\n" KORVEL_RENDER_OPTIONS_HELP KORVEL_YM_OPTIONS_HELP;

const char* const kConvertHelp =
    "usage: korvel-cli convert FILE -o OUT.ymk\n\n"
    "Reads a score file (any YM layout, plain or LHA packed) and writes it as\n"
    "an own score file: header, names and register stream. Warns about what\n"
    "the own file cannot hold: digidrum samples, timer effects, a clock other\n"
    "than the three machines', a player rate other than 50 Hz.\n\n"
    "  -o, --output FILE  the score file to write\n";

namespace {

// Loads `path` into the player or throws its message.
void load_or_throw(Player& player, CliPlayerView& view, const std::string& path)
{
    // view must be the one the player was built with, as the reason for a failed load is fetched
    // from it.
    if (!player.LoadYMFile(path))
        throw std::runtime_error(view.last_message());
}

}  // namespace

// Turns the wanted length into a number of 1/50 s frames after loading the score, then lets
// render_to_file run the engine with the player attached.
int cmd_render(ArgReader& args)
{
    RenderOptions render;
    std::string input, output, bank;
    // Left empty rather than preset to 1, so that an explicit --loops 1 together with --seconds is
    // still refused.
    std::optional<int64_t> loops;
    std::optional<double> seconds;
    bool effects = true;
    while (!args.done()) {
        const std::string option = args.next();
        if (read_render_option(args, option, render))
            continue;
        if (option == "-o" || option == "--output")
            output = args.value(option);
        else if (option == "--no-effects")
            effects = false;
        else if (option == "--bank")
            bank = args.value(option);
        else if (option == "--loops")
            loops = parse_int(args.value(option), 1, 100000, option);
        else if (option == "--seconds")
            seconds = parse_seconds(args.value(option));
        else if (option.size() > 1 && option[0] == '-')
            throw UsageError("unknown option '" + option + "'");
        else if (input.empty())
            input = option;
        else
            throw UsageError("one score file at a time ('" + option + "' is a second)");
    }
    if (input.empty())
        throw UsageError("no score file given");
    if (output.empty())
        throw UsageError("no output file (-o FILE)");
    if (loops && seconds)
        throw UsageError("--loops and --seconds exclude each other");
    // Tracker scores leave here before an engine is built, so the --bank check below sees only
    // other kinds of score.
    if (is_tracker_score(input))
        return render_tracker_score({input, output, bank, loops, seconds, render});
    if (!bank.empty())
        throw UsageError("--bank goes with a tracker score (.Sco, .mco)");

    Engine engine(render.seed);
    apply_render_options(engine, render);
    engine.set_play_ym_effects(effects);
    CliPlayerView view;
    Player player(engine, view, AdvanceLoading::Inline);
    load_or_throw(player, view, input);

    // The player loads inline: no other thread runs. Frames of 1/50 s to
    // render, and how much of the last one to keep.
    int64_t frames = 0;
    int32_t last_frame_samples = 0;
    const PlayerState& ps = engine.player;
    if (seconds) {
        // Rounded to the nearest frame and at least one, so 0.25 s gives 13 frames.
        // last_frame_samples stays 0 on this path.
        frames = std::max<int64_t>(1, std::llround(*seconds * 50));
    } else {
        const int64_t n = ps.frame_count;
        // A loop frame at or past the end counts as 0, the same rule that the info command prints.
        const int64_t loop = ps.loop_frame < n ? ps.loop_frame : 0;
        // The first pass plays all n records, each further one only those from the loop frame on:
        // 100 records, loop frame 20 and 3 loops give 100 + 2 * 80 = 260.
        const int64_t records = n + (loops.value_or(1) - 1) * (n - loop);
        // The records last records / rate seconds: whole samples, rounded up.
        const int64_t per_frame = engine.chip.render_settings.samples_per_frame;
        const int64_t rate = ps.record_rate;
        // Multiplies before dividing, so only the final result is rounded. At a default rate of 50
        // and 882 samples a frame, 260 records at 60 Hz take 260 * 50 * 882 / 60 = 191100 samples.
        const int64_t samples = (records * kDefaultRecordRate * per_frame + rate - 1) / rate;
        // Rounded up so that the last, partly filled frame is rendered too: 191100 samples need
        // 217 frames of 882.
        frames = (samples + per_frame - 1) / per_frame;
        // What is left for the last frame: 191100 - 216 * 882 = 588 samples.
        last_frame_samples = static_cast<int32_t>(samples - (frames - 1) * per_frame);
    }
    // Reached with a score of no records: samples and frames then both come out as 0. With
    // --seconds the minimum of one frame avoids it.
    if (frames <= 0)
        throw std::runtime_error(input + ": the score has no frames; give --seconds to render its first state");

    player.play();
    // The engine holds a plain pointer to this local player, so it is attached just for the
    // rendering and detached right after.
    engine.frame_listener = &player;
    render_to_file(engine, frames, output, last_frame_samples);
    engine.frame_listener = nullptr;
    return 0;
}

// Loads the score through a player, collects what the own format would lose, writes the file and
// then prints the losses.
int cmd_convert(ArgReader& args)
{
    std::string input, output;
    while (!args.done()) {
        const std::string option = args.next();
        if (option == "-o" || option == "--output")
            output = args.value(option);
        else if (option.size() > 1 && option[0] == '-')
            throw UsageError("unknown option '" + option + "'");
        else if (input.empty())
            input = option;
        else
            throw UsageError("one score file at a time ('" + option + "' is a second)");
    }
    if (input.empty())
        throw UsageError("no score file given");
    if (output.empty())
        throw UsageError("no output file (-o FILE)");

    // No sound is rendered here; the engine only holds the loaded score, so a fixed seed will do.
    Engine engine(0);
    CliPlayerView view;
    Player player(engine, view, AdvanceLoading::Inline);
    load_or_throw(player, view, input);
    const PlayerState& ps = engine.player;
    // Refused before anything is written, so no output file is made for such a song.
    if (ps.sample_song.kind != SampleSongKind::None)
        throw std::runtime_error(input + ": a song of samples (" + ps.format_tag +
                                 ") has no register stream to write");
    // The player loads inline: no other thread runs.
    std::vector<std::string> lost;
    if (ps.drums.count())
        lost.push_back("the " + std::to_string(ps.drums.count()) + " digidrum samples are left out");
    if (ps.effects.any()) {
        std::string kinds;
        // Voices 0 to 2 become A to C, and a comma goes before each use but the first.
        for (const EffectUse& u : ps.effects.uses)
            kinds += std::string(kinds.empty() ? "" : ", ") + effect_name(u.kind) + " on voice " +
                     char('A' + u.voice);
        lost.push_back("the timer effects (" + kinds + ") are not played from it");
    }
    const uint32_t clock = engine.chip.state.chip_clock;
    // The clock decides whether a warning is due, while the machine named in it follows
    // ps.machine: 1 is Amstrad, 2 is ZX Spectrum, and other values are Atari ST.
    if (!machine_of_clock(clock))
        lost.push_back("the clock of " + std::to_string(clock) + " Hz is saved as the " +
                       (ps.machine == 1 ? "Amstrad's (1000000 Hz)"
                        : ps.machine == 2 ? "ZX Spectrum's (1773400 Hz)"
                                          : "Atari ST's (2005311 Hz)"));
    if (ps.record_rate != kDefaultRecordRate)
        lost.push_back("it plays at 50 Hz, not at the score's " + std::to_string(ps.record_rate) + " Hz");
    // Written before the warnings are printed, so a failed write reports just its error and not
    // losses in a file that was not made.
    write_or_throw(output, build_own_file(engine.player));
    // Losses are warnings, not failures: the exit status stays 0.
    for (const std::string& what : lost)
        std::fprintf(stderr, "korvel-cli convert: warning: %s: %s\n", output.c_str(), what.c_str());
    return 0;
}

}  // namespace korvel::cli
