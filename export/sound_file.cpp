#include "export/sound_file.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <stdexcept>

#include "base/files.h"

namespace korvel {

namespace {

bool name_present(const std::string& s) { return !s.empty() && s != " "; }

}  // namespace

std::optional<SoundFormat> sound_format_of_name(const std::string& path)
{
    if (ends_with_ci(path, ".wav"))
        return SoundFormat::Wav;
    if (ends_with_ci(path, ".flac"))
        return SoundFormat::Flac;
    return std::nullopt;
}

const char* sound_extension(SoundFormat format) { return format == SoundFormat::Flac ? ".flac" : ".wav"; }

std::string latin1_to_utf8(std::string_view text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

SoundFileWriter::SoundFileWriter(std::string path, SoundFormat format, int32_t sample_rate, int channels,
                                 uint64_t expected_frames, const SoundTags& tags)
    : path_(std::move(path)), out_(path_), channels_(channels)
{
    if (const FileError e = out_.error())
        throw std::runtime_error(path_ + ": " + e.text());
    struct stat st {};
    if (format == SoundFormat::Wav && ::fstat(out_.fd(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        throw std::runtime_error(path_ + ": a WAV file cannot be written into a pipe, since its header is completed "
                                         "last; write FLAC there");
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    rf64_ = format == SoundFormat::Wav && needs_rf64(expected_frames, channels);
    plain_wav_ = format == SoundFormat::Wav && !rf64_;
    const int major = format == SoundFormat::Flac ? SF_FORMAT_FLAC : rf64_ ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
    info.format = major | SF_FORMAT_PCM_16;
    const BrokenPipeAsError pipe_errors(out_.in_place());
    // The descriptor stays the OutputFile's: commit closes it.
    file_ = sf_open_fd(out_.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!file_)
        throw std::runtime_error(path_ + ": cannot write: " + sf_strerror(nullptr));
    // Before any sample: a FLAC writes its comments ahead of the audio.
    const std::pair<int, const std::string*> strings[] = {
        {SF_STR_TITLE, &tags.title}, {SF_STR_ARTIST, &tags.artist}, {SF_STR_COMMENT, &tags.comment}};
    for (const auto& [kind, text] : strings)
        if (name_present(*text))
            sf_set_string(file_, kind, latin1_to_utf8(*text).c_str());
}

SoundFileWriter::~SoundFileWriter()
{
    if (file_) {
        const BrokenPipeAsError pipe_errors(out_.in_place());
        sf_close(file_);
    }
}

void SoundFileWriter::write(std::span<const int16_t> samples)
{
    bytes_ += samples.size() * 2;
    if (plain_wav_ && bytes_ > kWavSizeLimit - kWavHeaderAllowance)
        throw std::runtime_error(path_ + ": more sound than a WAV file can hold; write FLAC, or give the length "
                                         "in advance for RF64");
    const auto n = static_cast<sf_count_t>(samples.size());
    const BrokenPipeAsError pipe_errors(out_.in_place());
    if (sf_write_short(file_, samples.data(), n) != n)
        throw std::runtime_error(path_ + ": cannot write: " + sf_strerror(file_));
}

void SoundFileWriter::commit()
{
    const BrokenPipeAsError pipe_errors(out_.in_place());
    const int rc = sf_close(file_);
    file_ = nullptr;
    if (rc != 0)
        throw std::runtime_error(path_ + ": cannot write: " + sf_error_number(rc));
    if (const FileError e = out_.commit())
        throw std::runtime_error(path_ + ": " + e.text());
}

}  // namespace korvel
