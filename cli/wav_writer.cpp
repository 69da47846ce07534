/*
 * Turns blocks of 16-bit mono samples into a WAV or FLAC file by running libsndfile on the
 * descriptor of an OutputFile. The constructor opens the output and then the encoder on top of it,
 * write feeds the encoder, and commit ends both in the reverse order. Destroying a writer without
 * a commit closes the encoder and never commits the output.
 */
#include "cli/wav_writer.h"

#include <sndfile.h>

#include <cctype>
#include <stdexcept>

namespace korvel::cli {

namespace {

// Only `s` is lowered, so `suffix` has to be given in lower case.
bool ends_with_ci(const std::string& s, const std::string& suffix)
{
    if (s.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

}  // namespace

// out_ is opened from path_, not from the moved-from parameter; this relies on path_ being
// declared before out_.
SoundFileWriter::SoundFileWriter(std::string path, int32_t sample_rate) : path_(std::move(path)), out_(path_)
{
    if (const FileError e = out_.error())
        throw std::runtime_error(path_ + ": " + e.text());
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = (ends_with_ci(path_, ".flac") ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    // The descriptor stays the OutputFile's: commit closes it.
    file_ = sf_open_fd(out_.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!file_)
        throw std::runtime_error(path_ + ": cannot write: " + sf_strerror(nullptr));
}

SoundFileWriter::~SoundFileWriter()
{
    if (file_)
        sf_close(file_);
}

void SoundFileWriter::write(std::span<const int16_t> samples)
{
    const auto n = static_cast<sf_count_t>(samples.size());
    if (sf_write_short(file_, samples.data(), n) != n)
        throw std::runtime_error(path_ + ": cannot write: " + sf_strerror(file_));
}

void SoundFileWriter::commit()
{
    // The encoder is closed before the output is committed, since libsndfile may still write data
    // and header fields while closing. Clearing the handle, even on failure, keeps the destructor
    // from closing it twice.
    const int rc = sf_close(file_);
    file_ = nullptr;
    if (rc != 0)
        throw std::runtime_error(path_ + ": cannot write: " + sf_error_number(rc));
    if (const FileError e = out_.commit())
        throw std::runtime_error(path_ + ": " + e.text());
}

}  // namespace korvel::cli
