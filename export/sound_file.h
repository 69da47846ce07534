// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound files written through libsndfile: 16-bit WAV or FLAC, mono or
// stereo, with the score's names as tags, or plain samples (raw signed
// 16-bit little-endian PCM, no header). A WAV too large for the 32-bit
// sizes of its header is written as RF64. The file appears under its name
// only when complete.
//
// Into a pipe or socket (standard output into another program), which
// cannot go back to complete a header: a WAV is streamed with its sizes
// left open (0xFFFFFFFF), as streaming tools write and read it; a FLAC is
// encoded aside and sent whole when complete, so its stream information is
// right; raw samples go as they come.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

struct sf_private_tag;
struct soxr;

namespace korvel {

enum class SoundFormat : uint8_t { Wav, Flac, Raw, Ogg, Opus, Mp3 };

// The format a file name asks for by its extension (".wav", ".flac",
// ".ogg" or ".oga" (Vorbis), ".opus", ".mp3", ".raw", in any letter case);
// none for any other name.
std::optional<SoundFormat> sound_format_of_name(const std::string& path);
// ".wav", ".flac", ".raw", ".ogg", ".opus" or ".mp3".
const char* sound_extension(SoundFormat format);
// The extensions a sound file may have, for messages: ".wav or .flac".
inline constexpr const char* kSoundExtensions = ".wav, .flac, .ogg, .opus, .mp3 or .raw";
// The format named on a command line or in a dialog ("wav", "flac", "ogg",
// "opus", "mp3", "raw"); none for another word.
std::optional<SoundFormat> sound_format_named(std::string_view name);

// What a file's samples are made into: the rate they are resampled to (0:
// the rate they are rendered at) and the bits of a WAV's or FLAC's samples.
// An Opus file is at 48000 Hz unless another rate Opus takes is asked for.
struct SoundShape {
    int32_t rate = 0;
    int bits = 16;   // 16 or 24
};
// The rate a file of `format` is written at, for samples rendered at
// `rendered`; throws std::runtime_error for a rate the format cannot take.
int32_t written_rate(SoundFormat format, int32_t rendered, const SoundShape& shape);

// Names written into the file: the RIFF INFO list of a WAV (INAM, IART,
// ICMT), the Vorbis comments of a FLAC (title, artist, comment). Given as the
// scores hold them, one byte per character (ISO 8859-1); stored as UTF-8. An
// empty name or a single space is left out.
struct SoundTags {
    std::string title;
    std::string artist;
    std::string comment;
};

// The largest WAV whose header sizes still fit 32 bits, and what its header
// and tags may take besides the samples.
inline constexpr uint64_t kWavSizeLimit = 0xFFFFFFFFull;
inline constexpr uint64_t kWavHeaderAllowance = 64 * 1024;

// True when `frames` frames of `channels` 16-bit samples are too many for a
// plain WAV: the writer then uses RF64.
constexpr bool needs_rf64(uint64_t frames, int channels)
{
    return frames * uint64_t(channels) * 2 > kWavSizeLimit - kWavHeaderAllowance;
}

class SoundFileWriter {
public:
    // Opens a temporary file beside `path` (base/files.h) for `expected_frames`
    // frames of `channels` interleaved samples; a WAV that many frames would
    // overflow is written as RF64. Throws std::runtime_error naming the file.
    SoundFileWriter(std::string path, SoundFormat format, int32_t sample_rate, int channels,
                    uint64_t expected_frames, const SoundTags& tags = {}, const SoundShape& shape = {});
    // Removes the temporary unless committed: a cancelled or failed render
    // leaves no file, and an existing file as it was.
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // Interleaved frames (channels samples each). Throws std::runtime_error,
    // also for a plain WAV that would outgrow its header.
    void write(std::span<const int16_t> samples);
    // Closes the file and renames it into place; throws std::runtime_error.
    void commit();

    const std::string& path() const { return path_; }
    bool rf64() const { return rf64_; }
    // Whether the output is a pipe or socket, written as a stream.
    bool streamed() const { return stream_; }

    // The rate the file is written at.
    int32_t written_rate() const { return out_rate_; }

private:
    void write_bytes(std::span<const uint8_t> bytes);
    // Resampled samples on to the file.
    void write_float(const float* samples, size_t count);
    void write_direct(std::span<const int16_t> samples);

    std::string path_;
    OutputFile out_;
    sf_private_tag* file_ = nullptr;
    int channels_ = 1;
    bool rf64_ = false;
    bool plain_wav_ = false;
    bool stream_ = false;
    bool direct_ = false;      // our own bytes (a streamed WAV, raw samples), no libsndfile
    int aside_fd_ = -1;        // a FLAC into a stream: encoded here first
    int bits_ = 16;
    int32_t out_rate_ = 0;
    struct soxr* resampler_ = nullptr;   // when written at another rate
    std::vector<float> resampled_;
    uint64_t bytes_ = 0;
};

// ISO 8859-1 text as UTF-8.
std::string latin1_to_utf8(std::string_view text);

}  // namespace korvel
