// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/args.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "chip/output_setups.h"
#include "engine/settings.h"
#include "engine/settings_file.h"
#include "tracker/tuning.h"

namespace korvel::cli {

// Turns the text of command-line options into checked values and carries them into an Engine. Each
// option's callback runs one of the parsers during parse_command_line and stores the result in a
// RenderOptions; bad input leaves as a UsageError. Checks that involve several options wait until
// parsing is done: output_settings tests the combination and apply_render_options writes it to the
// engine. For a sound file, file_shape has to run before that, because it may replace the rate.
void parse_command_line(CLI::App& app, std::vector<std::string> args)
{
    // CLI11's vector overload takes arguments from the back, so the first one has to be last.
    std::reverse(args.begin(), args.end());
    app.parse(args);
}

CLI::Option* add_checked(CLI::App& app, const std::string& names, std::function<void(const std::string&)> check,
                         const std::string& help)
{
    return app.add_option_function<std::string>(names, std::move(check), help)->type_name("VALUE");
}

int64_t parse_int(std::string_view text, int64_t lo, int64_t hi, std::string_view what)
{
    int base = 10;
    std::string_view digits = text;
    // A bare "0x" is too short to count as hex; it is read as decimal and refused below, since the
    // x is left over.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    int64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    // The whole text has to be consumed, so "12k" and trailing blanks are refused. A number too
    // large for int64_t sets ec and gets this message too, not the range one.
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
    auto refuse = [&] {
        return UsageError(std::string(what) + ": '" + s +
                          "' is not a duration between 0 and 86400 seconds (225.3, or 3:45.3)");
    };
    // Up to two leading fields of whole minutes and hours, each followed by
    // ':', then seconds with a fraction; a field after ':' is below 60.
    double total = 0;
    size_t start = 0;
    int fields = 0;
    // Each turn moves the total up one place of 60 and adds a field: 1:02:03 gives 1, then 62,
    // then 3723 seconds.
    for (;;) {
        const size_t colon = s.find(':', start);
        const std::string part = s.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Lets only digits and points through, because stod would also take signs, exponents,
        // blanks, hex and "inf".
        if (part.empty() || part.find_first_not_of("0123456789.") != std::string::npos)
            throw refuse();
        size_t used = 0;
        double v = 0;
        // stod throws for a lone "." and for a number beyond the range of double; both become the
        // same UsageError.
        try {
            v = std::stod(part, &used);
        } catch (const std::exception&) {
            throw refuse();
        }
        // With "1.2.3" stod stops after "1.2", so used is 3 while the part has 5 characters.
        if (used != part.size() || !std::isfinite(v))
            throw refuse();
        const bool last = colon == std::string::npos;
        if (!last && part.find('.') != std::string::npos)
            throw refuse();   // only the seconds take a fraction
        // The first field has no such limit: 90:00 is accepted as 5400 seconds.
        if (fields > 0 && v >= 60)
            throw refuse();
        total = total * 60 + v;
        ++fields;
        if (last)
            break;
        // Reached only when another colon follows the third field, so days are refused.
        if (fields == 3)
            throw refuse();
        start = colon + 1;
    }
    if (total <= 0 || total > 24 * 3600)
        throw refuse();
    return total;
}

int parse_bits(std::string_view text)
{
    if (text == "16") return 16;
    if (text == "24") return 24;
    throw UsageError("--bits must be 16 or 24, not '" + std::string(text) + "'");
}

std::string seconds_text(double seconds)
{
    // Rounds to tenths before splitting, so a carry reaches the minutes: 59.96 becomes 600 tenths
    // and prints as 1:00.0, not 0:60.0. Negative durations print as zero.
    const auto tenths = static_cast<int64_t>(std::llround(std::max(seconds, 0.0) * 10));
    const int64_t whole = tenths / 10;
    char text[48];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", static_cast<long long>(whole / 3600),
                      static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60),
                      static_cast<long long>(tenths % 10));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(whole / 60),
                      static_cast<long long>(whole % 60), static_cast<long long>(tenths % 10));
    return text;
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

void add_render_options(CLI::App& app, RenderOptions& out)
{
    add_checked(app, "--rate", [&out](const std::string& v) {
        out.rate = static_cast<int32_t>(parse_int(v, 0, 1000000, "--rate"));
    });
    add_checked(app, "--oversample", [&out](const std::string& v) {
        out.oversample = static_cast<int32_t>(parse_int(v, 1, 8, "--oversample"));
    });
    add_checked(app, "--clock-skip", [&out](const std::string& v) {
        out.clock_skip = static_cast<int32_t>(parse_int(v, 1, 45, "--clock-skip"));
    });
    add_checked(app, "--seed", [&out](const std::string& v) {
        // The upper bound is INT64_MAX because parse_int works in signed 64 bits, although the
        // seed itself is unsigned.
        out.seed = static_cast<uint64_t>(parse_int(v, 0, INT64_MAX, "--seed"));
    });
    add_stage_options(app, out);
}

void add_stage_options(CLI::App& app, RenderOptions& out)
{
    app.add_flag("--exact-timing", out.exact_timing);
    add_checked(app, "--timing", [&out](const std::string& v) {
        out.exact_timing = choice(v, "--timing", "exact", "classic");
    });
    add_checked(app, "--output-stage", [&out](const std::string& v) {
        // The field has the opposite sense of choice(), which returns true for its first word:
        // "hifi" stores false, "classic" true.
        out.classic_output = !choice(v, "--output-stage", "hifi", "classic");
    });
}

SoundShape file_shape(RenderOptions& o, int bits)
{
    SoundShape shape;
    shape.bits = bits;
    if (o.rate == 11025 || o.rate == 22050 || o.rate == 44100)
        return shape;
    if (o.rate < 8000 || o.rate > 192000)
        throw UsageError("--rate must be from 8000 to 192000 Hz for a sound file (11025, 22050 and 44100 are "
                         "rendered as they are, any other resampled)");
    shape.rate = o.rate;
    o.rate = 44100;
    return shape;
}

int32_t max_clock_skip(int32_t rate, int32_t oversample)
{
    // A combination without a row gets the general maximum instead of an error; refusing it is
    // left to output_settings.
    const FrequencySetupRow* row = output_setup_for(rate, oversample);
    return row ? row->clock_skip_bound : kMaxClockSkip;
}

int parse_tuning(std::string_view text)
{
    if (text == "score")
        return tracker::kScoreTuning;
    return static_cast<int>(parse_int(text, tracker::kMinTuningA, tracker::kMaxTuningA, "--tuning (score or A in Hz)"));
}

int stored_tuning()
{
    std::error_code error;
    // The error_code overload does not throw when the link can't be read; the failure is tested
    // below, before the folder is used.
    const std::string program_dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    Settings stored;
    // getenv returns null for an unset variable, which must not be made into a string, hence the
    // empty text. An unreadable program path or a failed load both end in the score's own table.
    if (error || !load_settings_file(settings_file_path(program_dir, xdg ? xdg : "", home ? home : ""), stored))
        return tracker::kScoreTuning;
    return tracker::valid_tuning(stored.tracker_tuning);
}

ChipSettings output_settings(const RenderOptions& o)
{
    if (o.rate != 11025 && o.rate != 22050 && o.rate != 44100)
        throw UsageError("--rate must be 11025, 22050 or 44100");
    if (o.oversample != 1 && o.oversample != 2 && o.oversample != 4 && o.oversample != 8)
        throw UsageError("--oversample must be 1, 2, 4 or 8");
    if (o.oversample != 1 && o.rate != 44100)
        throw UsageError("--oversample above 1 needs --rate 44100");
    // The combination has passed by now, so the limit belongs to the chosen setup. Without
    // --clock-skip the limit itself is used; a larger value is refused, not clamped.
    const int32_t limit = max_clock_skip(o.rate, o.oversample);
    const int32_t skip = o.clock_skip.value_or(limit);
    if (skip > limit)
        throw UsageError("--clock-skip " + std::to_string(skip) + " is above " + std::to_string(limit) +
                         ", the largest this rate and oversampling allow");

    // The dereference needs a row for the combination. The checks above leave six: three rates
    // without oversampling, and 44100 Hz with factor 2, 4 or 8.
    return output_of(*output_setup_for(o.rate, o.oversample), skip);
}

void apply_render_options(Engine& engine, const RenderOptions& o)
{
    // Computed before the engine is touched, so a UsageError leaves the engine as it was.
    const ChipSettings s = output_settings(o);
    // No other thread runs yet.
    engine.set_output_locked(s);
    engine.chip.render_settings.samples_per_frame = output_setup_for(o.rate, o.oversample)->samples_per_frame;
    engine.set_exact_chip_timing(o.exact_timing);
    engine.set_classic_output(o.classic_output);
}

}  // namespace korvel::cli
