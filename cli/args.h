// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Argument helpers shared by the commands of korvel-cli.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "export/sound_file.h"

namespace korvel::cli {

// Thrown for a bad command line; main prints the message in one line and
// where the help is, exit 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command's options are declared on a CLI11 App, each value checked by
// the parsers below (their messages are the project's own); then
// parse_command_line reads the arguments: --opt value, --opt=value, -- and
// -h/--help and --version as everywhere.
void parse_command_line(CLI::App& app, std::vector<std::string> args);
// An option whose value `check` reads (and throws UsageError for).
CLI::Option* add_checked(CLI::App& app, const std::string& names, std::function<void(const std::string&)> check,
                         const std::string& help = {});

// Whole number in decimal or 0x hex within [lo, hi], else UsageError.
int64_t parse_int(std::string_view text, int64_t lo, int64_t hi, std::string_view what);
// A duration above 0 and up to a day, in seconds (225.3) or minutes and
// seconds (3:45.3, 1:02:03), else UsageError naming `what`.
double parse_seconds(std::string_view text, std::string_view what = "--seconds");
// --bits: 16 or 24, else UsageError.
int parse_bits(std::string_view text);
// A duration as the command line shows it: 3:45.3, 1:02:03.0.
std::string seconds_text(double seconds);
// --tuning: "score" (the score's own period table) or the A in Hz, from 415
// to 466 (equal temperament), else UsageError.
int parse_tuning(std::string_view text);
// The tracker's tuning as the settings file of the desktop program keeps it
// (Option -> Tuning), found as korvel finds it from korvel-cli's folder: a
// tracker score renders as it sounds in the tracker window. The score's own
// table when there is no such file.
int stored_tuning();

// Output rate, oversampling factor and clock skip of a render.
struct RenderOptions {
    int32_t rate = 44100;
    int32_t oversample = 1;
    std::optional<int32_t> clock_skip;   // default: the largest the setting allows
    std::optional<uint64_t> seed;
    bool exact_timing = true;
    bool classic_output = false;
};

// Declares --rate, --oversample, --clock-skip, --seed, --timing (and
// --exact-timing) and --output-stage.
void add_render_options(CLI::App& app, RenderOptions& out);
// Only --timing, --exact-timing and --output-stage.
void add_stage_options(CLI::App& app, RenderOptions& out);
// For a sound file: a --rate the emulation renders at stays; any other
// from 8000 to 192000 Hz is rendered at 44100 Hz and resampled to, which
// the shape returned says. UsageError for a rate outside that range.
SoundShape file_shape(RenderOptions& options, int bits);
// The largest clock skip allowed for a rate and factor.
int32_t max_clock_skip(int32_t rate, int32_t oversample);
// The four output values the options ask for, checked; UsageError for a
// combination no setup allows.
ChipSettings output_settings(const RenderOptions& options);
// Checks the combination and writes it into the settings (rate, factor,
// noise divider, clock skip) and the render settings derived from them, and
// sets the chip's timing.
void apply_render_options(Engine& engine, const RenderOptions& options);

}  // namespace korvel::cli

// Help text of the render options, for the commands that take them.
#define KORVEL_RENDER_OPTIONS_HELP \
    "  --rate HZ          11025, 22050 or 44100 (default 44100); for a sound file\n" \
    "                     also any other rate from 8000 to 192000, rendered at\n" \
    "                     44100 and resampled\n" \
    "  --oversample K     1, 2, 4 or 8; above 1 only at 44100 Hz (default 1)\n" \
    "  --clock-skip N     clock units per emulation step, 1 up to 44 (11025 Hz),\n" \
    "                     45 (no oversampling), 20, 10 or 5 (K = 2, 4, 8);\n" \
"                     default the largest allowed\n" \
    "  --output-stage S   hifi: band-limited, in tune, no DC (the default);\n" \
    "                     classic: step timing, point sampling or the\n" \
    "                     oversampling above, the DC ramp, the negated sum\n" \
    "  --timing T         for the classic stage: exact counts periods against\n" \
    "                     the chip's own clock (the default); classic counts\n" \
    "                     whole steps, a little flat. The hi-fi stage is\n" \
    "                     always exact\n" \
    "  --exact-timing     the same as --timing exact\n"

// Help text of --seed: the commands that write a sound file start from a
// fixed seed, so that a render repeats; those that play, from the clock.
#define KORVEL_SEED_FIXED_HELP \
    "  --seed N           seed of the noise table (default 0: every render of a\n" \
    "                     file is the same, bit for bit)\n"
#define KORVEL_SEED_CLOCK_HELP \
    "  --seed N           seed of the noise table (default: from the clock)\n"

// Help text of the options of the commands that play YM files.
#define KORVEL_YM_OPTIONS_HELP \
    "  --no-effects       leave out the timer effects of YM files (SID voices,\n" \
    "                     digidrums, Sinus-SID, sync-buzzer)\n"
