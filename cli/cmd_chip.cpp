// SPDX-License-Identifier: GPL-3.0-or-later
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

// Sets up a chip from register values on the command line, then plays it or renders it to a sound
// file. The options are parsed into local variables first, and the checks that depend on several
// of them follow. Only then is the Engine made, its output configured, the chip clocked and reset,
// and the registers written in the order given. The last step hands the engine to play_engine or
// to render_to_file, whose result becomes the exit code.
const char* const kChipHelp =
    "usage: korvel-cli chip --reg R=V [--reg R=V ...] -o OUT.wav [options]\n"
    "       korvel-cli chip --reg R=V [--reg R=V ...] --play [--buffers N] [options]\n\n"
    "Resets the chip, writes each register in the order given, and renders\n"
    "whole frames (1/50 s) of mono sound to OUT (.wav, .flac, .ogg, .opus,\n"
    ".mp3 or .raw), or\n"
    "plays them through the sound output until Ctrl+C.\n\n"
    "  --reg R=V          register 0..15 := value 0..255 (decimal or 0x hex)\n"
    "  --seconds S        length in seconds or M:SS.s (default 2; with --play:\n"
    "                     until Ctrl+C)\n"
    "  --machine M        atari (2005311 Hz, default), amstrad (1000000 Hz)\n"
    "                     or spectrum (1773400 Hz)\n"
    "  --clock HZ         any other chip clock, at least 4095 Hz\n"
    "  -o, --output FILE  the sound file to write; - is standard output\n"
    "  --raw              plain signed 16-bit little-endian samples, no header\n"
    "  --bits B           16 (default) or 24 bits a sample (WAV, FLAC)\n"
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

int cmd_chip(CLI::App& app, std::vector<std::string> args)
{
    RenderOptions render;
    std::vector<std::pair<unsigned, uint8_t>> writes;
    double seconds = 2;
    // Tells a typed --seconds from the default of 2, since playing without the option has no time
    // limit.
    bool seconds_given = false;
    bool play = false;
    int32_t buffers = 30;
    uint32_t clock = kAtariClock;
    std::string output;
    add_render_options(app, render);
    std::vector<std::string> settings;   // --reg R=V, in the order given
    // Every --reg takes exactly one value and repeats are collected in order. The same register
    // may appear twice; both writes are then made, the later one last.
    app.add_option("--reg", settings)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->expected(1)
        ->allow_extra_args(false);
    add_checked(app, "--seconds", [&](const std::string& v) {
        seconds = parse_seconds(v);
        seconds_given = true;
    });
    app.add_flag("--play", play);
    add_checked(app, "--buffers", [&buffers](const std::string& v) {
        buffers = static_cast<int32_t>(parse_int(v, 3, 127, "--buffers"));
    });
    add_checked(app, "--machine", [&clock](const std::string& v) { clock = machine_clock(v); });
    add_checked(app, "--clock", [&clock](const std::string& v) {
        // The range here only makes the cast to 32 bits lossless; the lowest clock the chip can
        // run at is checked after parsing.
        clock = static_cast<uint32_t>(parse_int(v, 0, UINT32_MAX, "--clock"));
    });
    bool raw = false;
    int bits = 16;
    app.add_option("-o,--output", output);
    app.add_flag("--raw", raw);
    add_checked(app, "--bits", [&bits](const std::string& v) { bits = parse_bits(v); });
    parse_command_line(app, std::move(args));
    // Has to come before apply_render_options, as it may swap render.rate for 44100 and keep the
    // wanted rate in shape. Playing does no resampling, so there a rate such as 48000 is left
    // alone and refused later.
    const SoundShape shape = play ? SoundShape{} : file_shape(render, bits);
    output = output_path(output);
    const std::optional<SoundFormat> format = raw ? std::optional(SoundFormat::Raw) : std::nullopt;
    for (const std::string& rv : settings) {
        const size_t eq = rv.find('=');
        if (eq == std::string::npos)
            throw UsageError("--reg wants R=V, got '" + rv + "'");
        // Splits at the first '=': "7=0x38" becomes register 7 and value 56. A missing side is an
        // empty text, which parse_int refuses.
        writes.emplace_back(static_cast<unsigned>(parse_int(rv.substr(0, eq), 0, 15, "--reg register")),
                            static_cast<uint8_t>(parse_int(rv.substr(eq + 1), 0, 255, "--reg value")));
    }
    if (play && !output.empty())
        throw UsageError("--play and -o exclude each other");
    if (output.empty() && !play)
        throw UsageError("no output file (-o FILE)");
    if (clock < kMinChipClock)
        throw UsageError("chip clock " + std::to_string(clock) + " Hz is below the lowest the chip can run at (" +
                         std::to_string(kMinChipClock) + " Hz)");

    // Refuses an unsuitable file name before any rendering is done. --raw fixes the format itself,
    // so the name doesn't matter then.
    if (!play && !raw)
        sound_format_or_refuse_usage(output);
    // A file gets a fixed seed when none is given, so that renders repeat; playing passes the
    // empty option on.
    Engine engine(play ? render.seed : render.seed.value_or(kExportSeed));
    apply_render_options(engine, render);
    Chip& chip = engine.chip;
    // The order matters: the clock is set before the tone table is built, and the reset comes
    // before the register writes so that it can't undo them.
    chip.state.chip_clock = clock;
    chip.build_tone_table();
    chip.reset();
    for (auto [r, v] : writes)
        chip.write(r, v);

    if (play) {
        // Set before describe_output, which reports the buffer count from these settings.
        engine.settings.buffer_count = buffers;
        std::fprintf(stderr, "playing %s; Ctrl+C stops\n", describe_output(engine.settings).c_str());
        play_engine(engine, seconds_given ? std::optional<double>(seconds) : std::nullopt);
        return 0;
    }
    // Converts seconds to frames of 1/50 s, rounded to the nearest: 2 s is 100 frames. A very
    // short length such as 0.005 s rounds to 0 and is raised to one frame, so the render is not
    // empty.
    return render_to_file(engine, std::max(1L, std::lround(seconds * 50)), output, format, shape);
}

}  // namespace korvel::cli
