#pragma once
// Argument helpers shared by the commands of korvel-cli.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace korvel::cli {

// Thrown for a bad command line; main prints the message and the usage, exit 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Walks the arguments of one command.
class ArgReader {
public:
    explicit ArgReader(std::vector<std::string> args) : args_(std::move(args)) {}
    bool done() const { return pos_ >= args_.size(); }
    const std::string& next() { return args_[pos_++]; }
    // The value after an option, or a UsageError naming the option.
    const std::string& value(std::string_view option);

private:
    std::vector<std::string> args_;
    size_t pos_ = 0;
};

// Whole number in decimal or 0x hex within [lo, hi], else UsageError.
int64_t parse_int(std::string_view text, int64_t lo, int64_t hi, std::string_view what);
// A duration above 0 and up to a day, else UsageError naming `what`.
double parse_seconds(std::string_view text, std::string_view what = "--seconds");

// Output rate, oversampling factor and clock skip of a render.
struct RenderOptions {
    int32_t rate = 44100;
    int32_t oversample = 1;
    std::optional<int32_t> clock_skip;   // default: the largest the setting allows
    std::optional<uint64_t> seed;
    bool exact_timing = true;
    bool classic_output = false;
};

// Consumes --rate, --oversample, --clock-skip, --seed, --timing (or
// --exact-timing) or --output-stage if `option` is one.
bool read_render_option(ArgReader& args, const std::string& option, RenderOptions& out);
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
    "  --rate HZ          11025, 22050 or 44100 (default 44100)\n" \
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
