#pragma once
// Sound files written through libsndfile: 16-bit WAV or FLAC, mono or
// stereo, with the score's names as tags. A WAV too large for the 32-bit
// sizes of its header is written as RF64. The file appears under its name
// only when complete.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/files.h"

struct sf_private_tag;

namespace korvel {

enum class SoundFormat : uint8_t { Wav, Flac };

// The format a file name asks for by its extension (".wav" or ".flac", in
// any letter case); none for any other name.
std::optional<SoundFormat> sound_format_of_name(const std::string& path);
// ".wav" or ".flac".
const char* sound_extension(SoundFormat format);
// The extensions a sound file may have, for messages: ".wav or .flac".
inline constexpr const char* kSoundExtensions = ".wav or .flac";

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
                    uint64_t expected_frames, const SoundTags& tags = {});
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

private:
    std::string path_;
    OutputFile out_;
    sf_private_tag* file_ = nullptr;
    int channels_ = 1;
    bool rf64_ = false;
    bool plain_wav_ = false;
    uint64_t bytes_ = 0;
};

// ISO 8859-1 text as UTF-8.
std::string latin1_to_utf8(std::string_view text);

}  // namespace korvel
