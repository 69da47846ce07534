// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/render_to_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/args.h"
#include "cli/quit_signals.h"
#include "export/outputs.h"

namespace korvel::cli {

// Only OutputRefused is translated, keeping its text; every other exception passes through as it
// is.
SoundFormat sound_format_or_refuse_usage(const std::string& output)
{
    try {
        return sound_format_or_refuse(output);
    } catch (const OutputRefused& e) {
        throw UsageError(e.what());
    }
}

std::string output_path(const std::string& named) { return named == "-" ? "/dev/stdout" : named; }

int render_to_file(Engine& engine, int64_t frames, const std::string& output, std::optional<SoundFormat> format,
                   const SoundShape& shape)
{
    // Declared before the writer and so destroyed after it: the signal handling outlives the
    // writer's own clean-up on every way out of this function.
    const QuitSignals signals;
    const int64_t per_frame = engine.chip.render_settings.samples_per_frame;
    // The name is examined only when the caller gave no format. The writer is told the length up
    // front, as frames times samples per frame in 64 bits.
    SoundFileWriter out(output, format ? *format : sound_format_or_refuse_usage(output),
                        engine.chip.settings.sample_rate, 1,
                        static_cast<uint64_t>(frames * per_frame), {}, shape);
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    const bool progress = isatty(STDERR_FILENO) != 0;
    const std::string total = seconds_text(double(frames) / 50);
    for (int64_t i = 0; i < frames; ++i) {
        const int32_t n = engine.render_next_frame(frame.data());
        out.write({frame.data(), static_cast<size_t>(n)});
        // Signals and progress are looked at on every 50th frame and on the last one: with 120
        // frames, at i = 0, 50, 100 and 119. Including the last lets a signal that came late still
        // stop the commit, and brings the display to 100%.
        if (i % 50 != 0 && i + 1 != frames)
            continue;
        if (const int signal = signals.take()) {
            // The writer removes its temporary: the old file stays as it was.
            std::fprintf(stderr, "%s%s: interrupted (SIG%s); nothing was written\n", progress ? "\n" : "",
                         output.c_str(), sigabbrev_np(signal));
            return stopped_status(signal);
        }
        if (progress && std::fprintf(stderr, "\rrendering %s / %s  %3d%%", seconds_text(double(i + 1) / 50).c_str(),
                                     total.c_str(), static_cast<int>((i + 1) * 100 / frames)) < 0)
            return 1;   // a terminal that went away
    }
    if (progress)
        std::fprintf(stderr, "\n");
    // Reached only when every frame was written; the early returns above skip it. With 0 frames
    // the loop, and its division by frames, never runs.
    out.commit();
    return 0;
}

}  // namespace korvel::cli
