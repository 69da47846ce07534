// korvel-cli chip: a register setting rendered to a sound file.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cli/audio_play.h"
#include "cli/commands.h"
#include "cli/render_to_file.h"
#include "export/playback.h"

namespace korvel::cli {

const char* const kChipHelp =
    "usage: korvel-cli chip --reg R=V [--reg R=V ...] -o OUT.wav [options]\n"
    "       korvel-cli chip --reg R=V [--reg R=V ...] --play [--buffers N] [options]\n\n"
    "Resets the chip, writes each register in the order given, and renders\n"
    "whole frames (1/50 s) of 16-bit mono sound to OUT (.wav or .flac), or\n"
    "plays them through the sound output until Ctrl+C.\n\n"
    "  --reg R=V          register 0..15 := value 0..255 (decimal or 0x hex)\n"
    "  --seconds S        length (default 2; with --play: until Ctrl+C)\n"
    "  --machine M        atari (2005311 Hz, default), amstrad (1000000 Hz)\n"
    "                     or spectrum (1773400 Hz)\n"
    "  --clock HZ         any other chip clock, at least 4095 Hz\n"
    "  -o, --output FILE  the sound file to write\n"
    "  --play             play instead of writing a file\n"
    "  --buffers N        with --play: frames queued ahead, 3..127 (default 30)\n"
    "Render options:\n" KORVEL_RENDER_OPTIONS_HELP
    "  --seed N           seed of the noise table (default 0 for a sound file, so\n"
    "                     that a render repeats; with --play, from the clock)\n";

namespace {

uint32_t machine_clock(const std::string& name)
{
    if (name == "atari")
        return kAtariClock;
    if (name == "amstrad")
        return kAmstradClock;
    if (name == "spectrum")
        return kSpectrumClock;
    throw UsageError("--machine must be atari, amstrad or spectrum");
}

}  // namespace

int cmd_chip(ArgReader& args)
{
    RenderOptions render;
    std::vector<std::pair<unsigned, uint8_t>> writes;
    double seconds = 2;
    bool seconds_given = false;
    bool play = false;
    int32_t buffers = 30;
    uint32_t clock = kAtariClock;
    std::string output;
    while (!args.done()) {
        const std::string option = args.next();
        if (read_render_option(args, option, render))
            continue;
        if (option == "--reg") {
            const std::string& rv = args.value(option);
            const size_t eq = rv.find('=');
            if (eq == std::string::npos)
                throw UsageError("--reg wants R=V, got '" + rv + "'");
            writes.emplace_back(static_cast<unsigned>(parse_int(rv.substr(0, eq), 0, 15, "--reg register")),
                                static_cast<uint8_t>(parse_int(rv.substr(eq + 1), 0, 255, "--reg value")));
        } else if (option == "--seconds") {
            seconds = parse_seconds(args.value(option));
            seconds_given = true;
        } else if (option == "--play") {
            play = true;
        } else if (option == "--buffers") {
            buffers = static_cast<int32_t>(parse_int(args.value(option), 3, 127, option));
        } else if (option == "--machine") {
            clock = machine_clock(args.value(option));
        } else if (option == "--clock") {
            clock = static_cast<uint32_t>(parse_int(args.value(option), 0, UINT32_MAX, option));
        } else if (option == "-o" || option == "--output") {
            output = args.value(option);
        } else {
            throw UsageError("unknown option '" + option + "'");
        }
    }
    if (play && !output.empty())
        throw UsageError("--play and -o exclude each other");
    if (output.empty() && !play)
        throw UsageError("no output file (-o FILE)");
    if (clock < kMinChipClock)
        throw UsageError("chip clock " + std::to_string(clock) + " Hz is below the lowest the chip can run at (" +
                         std::to_string(kMinChipClock) + " Hz)");

    if (!play)
        sound_format_or_refuse_usage(output);
    Engine engine(play ? render.seed : render.seed.value_or(kExportSeed));
    apply_render_options(engine, render);
    Chip& chip = engine.chip;
    chip.state.chip_clock = clock;
    chip.build_tone_table();
    chip.reset();
    for (auto [r, v] : writes)
        chip.write(r, v);

    if (play) {
        engine.settings.buffer_count = buffers;
        std::fprintf(stderr, "playing %s; Ctrl+C stops\n", describe_output(engine.settings).c_str());
        play_engine(engine, seconds_given ? std::optional<double>(seconds) : std::nullopt);
        return 0;
    }
    return render_to_file(engine, std::max(1L, std::lround(seconds * 50)), output);
}

}  // namespace korvel::cli
