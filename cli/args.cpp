#include "cli/args.h"

#include <charconv>
#include <cmath>

#include "chip/output_setups.h"
#include "engine/settings.h"

namespace korvel::cli {

const std::string& ArgReader::value(std::string_view option)
{
    if (done())
        throw UsageError(std::string(option) + " needs a value");
    return next();
}

int64_t parse_int(std::string_view text, int64_t lo, int64_t hi, std::string_view what)
{
    int base = 10;
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    int64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
        throw UsageError(std::string(what) + ": '" + std::string(text) + "' is not a whole number");
    if (v < lo || v > hi)
        throw UsageError(std::string(what) + ": " + std::string(text) + " is outside " + std::to_string(lo) +
                         ".." + std::to_string(hi));
    return v;
}

double parse_seconds(std::string_view text, std::string_view what)
{
    const std::string s(text);
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(s, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != s.size() || s.empty() || !std::isfinite(v) || v <= 0 || v > 24 * 3600)
        throw UsageError(std::string(what) + ": '" + s + "' is not a duration between 0 and 86400 seconds");
    return v;
}

namespace {

// True for `first`, false for `second`, else UsageError.
bool choice(std::string_view text, std::string_view option, std::string_view first, std::string_view second)
{
    if (text == first)
        return true;
    if (text == second)
        return false;
    throw UsageError(std::string(option) + " must be " + std::string(first) + " or " + std::string(second) + ", not '" +
                     std::string(text) + "'");
}

}  // namespace

bool read_render_option(ArgReader& args, const std::string& option, RenderOptions& out)
{
    if (option == "--rate")
        out.rate = static_cast<int32_t>(parse_int(args.value(option), 0, 1000000, option));
    else if (option == "--oversample")
        out.oversample = static_cast<int32_t>(parse_int(args.value(option), 1, 8, option));
    else if (option == "--clock-skip")
        out.clock_skip = static_cast<int32_t>(parse_int(args.value(option), 1, 45, option));
    else if (option == "--seed")
        out.seed = static_cast<uint64_t>(parse_int(args.value(option), 0, INT64_MAX, option));
    else if (option == "--exact-timing")
        out.exact_timing = true;
    else if (option == "--timing")
        out.exact_timing = choice(args.value(option), option, "exact", "classic");
    else if (option == "--output-stage")
        out.classic_output = !choice(args.value(option), option, "hifi", "classic");
    else
        return false;
    return true;
}

int32_t max_clock_skip(int32_t rate, int32_t oversample)
{
    const FrequencySetupRow* row = output_setup_for(rate, oversample);
    return row ? row->clock_skip_bound : kMaxClockSkip;
}

ChipSettings output_settings(const RenderOptions& o)
{
    if (o.rate != 11025 && o.rate != 22050 && o.rate != 44100)
        throw UsageError("--rate must be 11025, 22050 or 44100");
    if (o.oversample != 1 && o.oversample != 2 && o.oversample != 4 && o.oversample != 8)
        throw UsageError("--oversample must be 1, 2, 4 or 8");
    if (o.oversample != 1 && o.rate != 44100)
        throw UsageError("--oversample above 1 needs --rate 44100");
    const int32_t limit = max_clock_skip(o.rate, o.oversample);
    const int32_t skip = o.clock_skip.value_or(limit);
    if (skip > limit)
        throw UsageError("--clock-skip " + std::to_string(skip) + " is above " + std::to_string(limit) +
                         ", the largest this rate and oversampling allow");

    return output_of(*output_setup_for(o.rate, o.oversample), skip);
}

void apply_render_options(Engine& engine, const RenderOptions& o)
{
    const ChipSettings s = output_settings(o);
    // No other thread runs yet.
    engine.set_output_locked(s);
    engine.chip.render_settings.samples_per_frame = output_setup_for(o.rate, o.oversample)->samples_per_frame;
    engine.set_exact_chip_timing(o.exact_timing);
    engine.set_classic_output(o.classic_output);
}

}  // namespace korvel::cli
