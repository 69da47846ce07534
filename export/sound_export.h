// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Renders a score to a sound file: mono or stereo, with stems of the three
// voices beside it and fades at either end, on engines of its own. The desktop
// program's "Export Sound..." and korvel-cli render share it.
//
// Threading: export_sound runs on the caller's thread, usually a worker:
// it builds its own engines and reads only `score` (a copy) and `options`.
// ExportProgress is the one thing it shares: it writes the counts, another
// thread reads them and may set `cancel`.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/export_score.h"
#include "export/outputs.h"
#include "export/playback.h"

namespace korvel {

// How the three voices lie in the output. Stereo follows the usual AY
// panning: ABC has A left, C right and B half in each (left = A + B/2,
// right = C + B/2); ACB swaps B and C.
enum class Panning : uint8_t { Mono, StereoAbc, StereoAcb };

struct SoundExportOptions {
    RenderSetup setup;
    std::optional<int64_t> loops;     // passes (default 1)
    std::optional<double> seconds;    // instead of loops
    double fade_in = 0;               // seconds; 0: none
    double fade_out = 0;
    Panning panning = Panning::Mono;
    // Also write NAME-A.ext, NAME-B.ext, NAME-C.ext beside the output, each
    // one voice through the same panning; the three add up to the output
    // sample for sample, but for a song's sound beside the chip (an STe's
    // DMA sound, left and right in stereo, both in mono), which is in the
    // output alone.
    bool stems = false;
    // The format whatever the output's name says (raw samples); none: by
    // the name.
    std::optional<SoundFormat> format;
    // The rate and sample size the file is written at.
    SoundShape shape;
};

// A running export's counts and its cancel switch.
struct ExportProgress {
    std::atomic<int64_t> frames_done{0};
    std::atomic<int64_t> frames_total{0};
    std::atomic<bool> cancel{false};
};

struct SoundExportResult {
    bool cancelled = false;             // nothing was written
    std::vector<std::string> written;   // the output, then its stems
    RenderLength length;
};

// The files an export to `output` writes: the output, then its stems.
std::vector<std::string> export_outputs(const std::string& output, bool stems);

// Checks the outputs, then renders `score` into `output` (and its stems).
// Throws OutputRefused before anything is written when an output name is of
// an unknown kind or names an input; std::runtime_error when the score
// cannot be rendered or a file cannot be written. A failed or cancelled
// export leaves no file behind and every existing file as it was.
SoundExportResult export_sound(const ExportScore& score, const SoundExportOptions& options,
                               const std::string& output, ExportProgress* progress = nullptr);

}  // namespace korvel
