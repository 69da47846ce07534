/*
 * Pulls frames one by one from the engine into a sound file that is committed only after the last
 * one, so an exception on the way leaves the output uncommitted.
 */
#include "cli/render_to_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/wav_writer.h"
#include "player/time_text.h"

namespace korvel::cli {

void render_to_file(Engine& engine, int64_t frames, const std::string& output, int32_t last_frame_samples)
{
    SoundFileWriter out(output, engine.chip.settings.sample_rate);
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    const bool progress = isatty(STDERR_FILENO) != 0;
    const std::string total = frame_time_text(frames);
    for (int64_t i = 0; i < frames; ++i) {
        int32_t keep = engine.render_next_frame(frame.data());
        if (i + 1 == frames && last_frame_samples > 0)
            keep = std::min(keep, last_frame_samples);
        out.write({frame.data(), static_cast<size_t>(keep)});
        // Updates on every 50th frame and on the last: with 120 frames, after frames 1, 51, 101
        // and 120, the final one showing 100%.
        if (progress && (i % 50 == 0 || i + 1 == frames))
            std::fprintf(stderr, "\rrendering %s / %s  %3d%%", frame_time_text(i + 1).c_str(), total.c_str(),
                         static_cast<int>((i + 1) * 100 / frames));
    }
    if (progress)
        std::fprintf(stderr, "\n");
    out.commit();
}

}  // namespace korvel::cli
