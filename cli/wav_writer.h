#pragma once
// Sound files written through libsndfile: 16-bit mono WAV, or FLAC when the
// name ends in .flac, into an OutputFile (base/files.h): a file appears
// under its name only when complete; a pipe or device is written in place.

#include <cstdint>
#include <span>
#include <string>

#include "base/files.h"

struct sf_private_tag;

namespace korvel::cli {

class SoundFileWriter {
public:
    // Opens the output for `path`; throws std::runtime_error naming it.
    SoundFileWriter(std::string path, int32_t sample_rate);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void write(std::span<const int16_t> samples);
    // Closes the file and renames it into place; throws std::runtime_error.
    void commit();

private:
    std::string path_;
    OutputFile out_;
    sf_private_tag* file_ = nullptr;
};

}  // namespace korvel::cli
