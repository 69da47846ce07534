// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/sound_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace korvel {

namespace {

// Linear fades in amplitude: sample i of n gains i / in at the start and
// (n - 1 - i) / out at the end, so the first and the last sample are silent.
struct Fades {
    int64_t total = 0;
    int64_t in = 0;
    int64_t out = 0;

    int32_t apply(int32_t x, int64_t i) const
    {
        int64_t v = x;
        if (i < in)
            v = v * i / in;
        const int64_t left = total - 1 - i;
        if (left < out)
            v = v * left / out;
        return static_cast<int32_t>(v);
    }
};

int64_t fade_samples(double seconds, int32_t rate, int64_t total)
{
    if (!(seconds > 0))
        return 0;
    return std::min<int64_t>(total, std::llround(seconds * rate));
}

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

bool is_sample_song(const ExportScore& score)
{
    return score.registers && score.registers->sample_song.kind != SampleSongKind::None;
}

}  // namespace

std::vector<std::string> export_outputs(const std::string& output, bool stems)
{
    std::vector<std::string> files{output};
    if (stems)
        for (const std::string& s : stem_paths(output))
            files.push_back(s);
    return files;
}

SoundExportResult export_sound(const ExportScore& score, const SoundExportOptions& options, const std::string& output,
                               ExportProgress* progress)
{
    const SoundFormat format = options.format ? *options.format : sound_format_or_refuse(output);
    const std::vector<std::string> outputs = export_outputs(output, options.stems);
    refuse_outputs_over_inputs(outputs, score.sources);
    if (options.stems && is_sample_song(score))
        throw std::runtime_error(score.name + ": a song of samples has no chip voices to write as stems");

    SoundExportResult result;
    const RenderSetup& setup = options.setup;
    const int32_t rate = setup.output.sample_rate;
    result.length = plan_length(score, setup.output, options.loops, options.seconds);
    const RenderLength& len = result.length;
    const Fades fades{len.samples, fade_samples(options.fade_in, rate, len.samples),
                      fade_samples(options.fade_out, rate, len.samples)};
    if (progress) {
        progress->frames_done = 0;
        progress->frames_total = len.frames;
    }

    // One engine plays the mix; stems and stereo take one engine per voice,
    // each hearing only its own channel. A song of samples has no voices:
    // in stereo it stands in the middle.
    const bool stereo = options.panning != Panning::Mono;
    const bool by_voice = (stereo || options.stems) && !is_sample_song(score);
    std::vector<std::unique_ptr<ScorePlayback>> voices;
    for (int v = 0; v < (by_voice ? 3 : 1); ++v) {
        voices.push_back(std::make_unique<ScorePlayback>(score, setup));
        if (by_voice) {
            voices.back()->solo(v);
            // A sound beside the voices is taken from the first engine, in place.
            voices.back()->keep_side_apart();
        }
    }

    const int channels = stereo ? 2 : 1;
    const SoundTags tags = score.tags();
    std::vector<std::unique_ptr<SoundFileWriter>> files;
    for (const std::string& path : outputs)
        files.push_back(
            std::make_unique<SoundFileWriter>(path, format, rate, channels, static_cast<uint64_t>(len.samples), tags,
                                              options.shape));

    std::array<std::vector<int16_t>, 3> voice;
    for (auto& b : voice)
        b.resize(kMaxSamplesPerFrame);
    std::array<std::vector<int16_t>, 4> out;   // the output, then the three stems
    for (auto& b : out)
        b.resize(size_t(kMaxSamplesPerFrame) * 2);
    // The voice whose half goes to both sides.
    const int middle = options.panning == Panning::StereoAcb ? 2 : 1;
    const int right = options.panning == Panning::StereoAcb ? 1 : 2;

    const bool plain = !by_voice && !stereo && fades.in == 0 && fades.out == 0;
    int64_t at = 0;   // samples written so far
    for (int64_t f = 0; f < len.frames; ++f) {
        if (progress && progress->cancel.load(std::memory_order_relaxed)) {
            result.cancelled = true;
            return result;
        }
        int n = 0;
        for (size_t v = 0; v < voices.size(); ++v)
            n = voices[v]->render_frame(voice[v].data());
        if (f + 1 == len.frames && len.last_frame_samples > 0)
            n = std::min(n, len.last_frame_samples);
        const SideFrame* side = by_voice ? voices[0]->side() : nullptr;
        if (side)
            n = std::min(n, side->samples);

        // A voice is within -10581..10581 and the three together are the
        // chip's own output; a sound beside them may take the sum further.
        // A plain mono render goes out as the chip made it.
        if (plain)
            std::copy_n(voice[0].data(), n, out[0].data());
        for (int i = 0; i < n && !plain; ++i) {
            const int64_t pos = at + i;
            if (!by_voice) {
                const int16_t x = static_cast<int16_t>(fades.apply(voice[0][size_t(i)], pos));
                if (stereo)
                    out[0][size_t(2 * i)] = out[0][size_t(2 * i + 1)] = x;
                else
                    out[0][size_t(i)] = x;
                continue;
            }
            int32_t s[3];
            for (int c = 0; c < 3; ++c)
                s[c] = fades.apply(voice[size_t(c)][size_t(i)], pos);
            const int32_t side_left = side ? fades.apply(side->left[i], pos) : 0;
            const int32_t side_right = side ? fades.apply(side->right[i], pos) : 0;
            if (!stereo) {
                out[0][size_t(i)] = clamp16(s[0] + s[1] + s[2] + side_left + side_right);
                for (int c = 0; c < 3; ++c)
                    out[size_t(c + 1)][size_t(i)] = static_cast<int16_t>(s[c]);
                continue;
            }
            const int32_t half = s[middle] / 2;
            out[0][size_t(2 * i)] = clamp16(s[0] + half + side_left);
            out[0][size_t(2 * i + 1)] = clamp16(s[right] + half + side_right);
            // Each stem is its voice alone, panned as in the output.
            for (int c = 0; c < 3; ++c) {
                int16_t* st = &out[size_t(c + 1)][size_t(2 * i)];
                st[0] = static_cast<int16_t>(c == 0 ? s[0] : c == middle ? half : 0);
                st[1] = static_cast<int16_t>(c == right ? s[c] : c == middle ? half : 0);
            }
        }
        for (size_t k = 0; k < files.size(); ++k)
            files[k]->write({out[k].data(), size_t(n) * size_t(channels)});
        at += n;
        if (progress)
            progress->frames_done.store(f + 1, std::memory_order_relaxed);
    }
    for (auto& file : files) {
        file->commit();
        result.written.push_back(file->path());
    }
    return result;
}

}  // namespace korvel
