#include "cli/render_to_file.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "cli/wav_writer.h"
#include "player/time_text.h"

namespace korvel::cli {

void render_to_file(Engine& engine, int64_t frames, const std::string& output)
{
    SoundFileWriter out(output, engine.chip.settings.sample_rate);
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    const bool progress = isatty(STDERR_FILENO) != 0;
    const std::string total = frame_time_text(frames);
    for (int64_t i = 0; i < frames; ++i) {
        const int samples = engine.render_next_frame(frame.data());
        out.write({frame.data(), static_cast<size_t>(samples)});
        if (progress && (i % 50 == 0 || i + 1 == frames))
            std::fprintf(stderr, "\rrendering %s / %s  %3d%%", frame_time_text(i + 1).c_str(), total.c_str(),
                         static_cast<int>((i + 1) * 100 / frames));
    }
    if (progress)
        std::fprintf(stderr, "\n");
    out.commit();
}

}  // namespace korvel::cli
