#pragma once
// Sound files written through libsndfile: 16-bit mono WAV, or FLAC when the
// name ends in .flac. The file appears under its name only when complete.

#include <cstdint>
#include <span>
#include <string>

#include "base/files.h"

struct sf_private_tag;

namespace korvel::cli {

class SoundFileWriter {
public:
    // Opens a temporary file beside `path` (base/files.h); throws
    // std::runtime_error.
    SoundFileWriter(std::string path, int32_t sample_rate);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void write(std::span<const int16_t> samples);
    // Closes the file and renames it into place; throws std::runtime_error.
    void commit();

private:
    std::string path_;
    ReplacingFile temp_;
    sf_private_tag* file_ = nullptr;
};

}  // namespace korvel::cli
