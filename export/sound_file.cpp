// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/sound_file.h"

#include <sndfile.h>
#include <soxr.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <stdexcept>

#include "base/files.h"

namespace korvel {

namespace {

// Turns interleaved 16-bit samples into a sound file or a stream, with format lookups by name
// beside the writer. The constructor settles the rate, sample size and container, then picks one
// of two ways out: bytes laid out here and handed to `out_`, or a libsndfile encoder on a
// descriptor. Samples enter through write(), pass the resampler when the rates differ, and leave
// by the way chosen. commit() comes last: it drains the resampler, closes the encoder, sends on a
// stream encoded aside, then commits `out_`. A writer destroyed without it just releases what it
// holds.
bool name_present(const std::string& s) { return !s.empty() && s != " "; }

}  // namespace

std::optional<SoundFormat> sound_format_of_name(const std::string& path)
{
    const std::pair<const char*, SoundFormat> kinds[] = {
        {".wav", SoundFormat::Wav}, {".flac", SoundFormat::Flac}, {".ogg", SoundFormat::Ogg},
        {".oga", SoundFormat::Ogg}, {".opus", SoundFormat::Opus}, {".mp3", SoundFormat::Mp3},
        {".raw", SoundFormat::Raw}};
    // The end of the path decides, so `take.wav.flac` is a FLAC. No extension in the table is the
    // ending of another, so their order does not matter.
    for (const auto& [ext, format] : kinds)
        if (ends_with_ci(path, ext))
            return format;
    return std::nullopt;
}

std::optional<SoundFormat> sound_format_named(std::string_view name)
{
    const std::pair<const char*, SoundFormat> kinds[] = {
        {"wav", SoundFormat::Wav},   {"flac", SoundFormat::Flac}, {"ogg", SoundFormat::Ogg},
        {"opus", SoundFormat::Opus}, {"mp3", SoundFormat::Mp3},   {"raw", SoundFormat::Raw}};
    // An exact match, unlike the lookup by file name: `WAV` in capitals gives none, and so does
    // `oga`, which is accepted as an extension but not as a word.
    for (const auto& [word, format] : kinds)
        if (name == word)
            return format;
    return std::nullopt;
}

int32_t written_rate(SoundFormat format, int32_t rendered, const SoundShape& shape)
{
    // From here on `asked` may be a rate nobody chose: with shape.rate at 0 it is the rendered
    // one, and the checks below apply to it too.
    const int32_t asked = shape.rate ? shape.rate : rendered;
    if (format == SoundFormat::Opus) {
        // A rendered rate that is in this list is kept as it is, so 24000 stays 24000 with no rate
        // asked for. A rendered 44100 falls through to 48000, while 44100 set in `shape` throws.
        for (const int32_t r : {8000, 12000, 16000, 24000, 48000})
            if (asked == r)
                return r;
        if (shape.rate)
            throw std::runtime_error("Opus takes 8000, 12000, 16000, 24000 or 48000 Hz, not " +
                                     std::to_string(shape.rate));
        return 48000;
    }
    // Opus falls back to a rate of its own, MP3 does not: a score rendered at 96000 with no rate
    // set throws here until a lower one is asked for.
    if (format == SoundFormat::Mp3 && asked > 48000)
        throw std::runtime_error("MP3 goes up to 48000 Hz, not " + std::to_string(asked));
    return asked;
}

const char* sound_extension(SoundFormat format)
{
    switch (format) {
    case SoundFormat::Flac: return ".flac";
    case SoundFormat::Raw: return ".raw";
    case SoundFormat::Ogg: return ".ogg";
    case SoundFormat::Opus: return ".opus";
    case SoundFormat::Mp3: return ".mp3";
    // Leaves the switch for the return below it, which gives the function a value on every path.
    case SoundFormat::Wav: break;
    }
    return ".wav";
}

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first, whatever the byte order of the machine; bits above the sixteenth are
    // dropped.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low half first, so 0x12345678 becomes 78 56 34 12.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put_tag(std::vector<uint8_t>& out, const char* id, const std::string& text)
{
    const std::string utf8 = latin1_to_utf8(text);
    out.insert(out.end(), id, id + 4);
    // The size counts the closing zero but not the padding byte, as RIFF wants. "Ab" has size 3
    // and gets a padding byte; "Abc" has size 4 and gets none. Every tag thus takes an even number
    // of bytes.
    put32(out, static_cast<uint32_t>(utf8.size() + 1));
    out.insert(out.end(), utf8.begin(), utf8.end());
    out.push_back(0);
    if ((utf8.size() + 1) % 2) out.push_back(0);
}

// The head of a WAV whose length is not known: RIFF and data sizes left
// open (0xFFFFFFFF), the names in a LIST INFO chunk ahead of the samples.
std::vector<uint8_t> streamed_wav_header(int32_t rate, int channels, int bits, const SoundTags& tags)
{
    // Built ahead of the header, because the size of the LIST chunk is written before its
    // contents.
    std::vector<uint8_t> info;
    const std::pair<const char*, const std::string*> names[] = {
        {"INAM", &tags.title}, {"IART", &tags.artist}, {"ICMT", &tags.comment}};
    for (const auto& [id, text] : names)
        if (name_present(*text)) put_tag(info, id, *text);
    std::vector<uint8_t> h{'R', 'I', 'F', 'F'};
    h.reserve(64 + info.size());
    put32(h, 0xFFFFFFFF);
    const char* wave_fmt = "WAVEfmt ";
    h.insert(h.end(), wave_fmt, wave_fmt + 8);
    put32(h, 16);
    put16(h, 1);   // PCM
    put16(h, static_cast<uint32_t>(channels));
    put32(h, static_cast<uint32_t>(rate));
    const int bytes = bits / 8;
    // Bytes per second, then bytes per frame: 44100 Hz in 16-bit stereo gives 176400 and 4.
    put32(h, static_cast<uint32_t>(rate * channels * bytes));
    put16(h, static_cast<uint32_t>(channels * bytes));
    put16(h, static_cast<uint32_t>(bits));
    if (!info.empty()) {
        const char* list = "LIST";
        h.insert(h.end(), list, list + 4);
        // The 4 is for the word INFO, which belongs to the chunk's contents. The tags are padded
        // to even lengths, so the list needs no padding of its own before `data`.
        put32(h, static_cast<uint32_t>(info.size() + 4));
        const char* kind = "INFO";
        h.insert(h.end(), kind, kind + 4);
        h.insert(h.end(), info.begin(), info.end());
    }
    const char* data = "data";
    h.insert(h.end(), data, data + 4);
    put32(h, 0xFFFFFFFF);
    return h;
}

}  // namespace

std::string latin1_to_utf8(std::string_view text)
{
    std::string out;
    // The character must be unsigned: with a signed char, bytes from 0x80 up would be negative,
    // pass the test below and be copied unchanged.
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The top two bits go into the first byte and the low six into the second: 0xE9
            // becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// `path_` is declared ahead of `out_`, so it already holds the moved name when `out_` is built
// from it. The parameter `path` is empty or unspecified after that; the body uses `path_`.
SoundFileWriter::SoundFileWriter(std::string path, SoundFormat format, int32_t sample_rate, int channels,
                                 uint64_t expected_frames, const SoundTags& tags, const SoundShape& shape)
    : path_(std::move(path)), out_(path_), channels_(channels)
{
    // The refusal is built anew with `path_`, so the message names the output the caller asked
    // for.
    if (const std::optional<Refusal> e = out_.error())
        refuse(Refusal(e->kind, path_, e->problem));
    if (shape.bits != 16 && shape.bits != 24)
        throw std::runtime_error(path_ + ": samples of 16 or 24 bits, not " + std::to_string(shape.bits));
    // The other formats ignore a request for 24 bits, though the check above still turns away
    // sizes such as 32 for them.
    bits_ = (format == SoundFormat::Wav || format == SoundFormat::Flac) ? shape.bits : 16;
    out_rate_ = korvel::written_rate(format, sample_rate, shape);
    if (out_rate_ != sample_rate) {
        soxr_error_t error = nullptr;
        // Takes 16-bit integers and gives floats, both interleaved, so the rounding to the file's
        // sample size happens once, after the filter.
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        resampler_ = soxr_create(double(sample_rate), double(out_rate_), static_cast<unsigned>(channels), &error, &io,
                                 &quality, nullptr);
        if (!resampler_)
            throw std::runtime_error(path_ + ": cannot resample to " + std::to_string(out_rate_) + " Hz: " + error);
        // The size estimate must follow the new rate, with 64 frames to spare: 441000 frames from
        // 44100 to 48000 Hz become 480064.
        expected_frames = expected_frames * uint64_t(out_rate_) / uint64_t(sample_rate) + 64;
        resampled_.resize(size_t(16384) * size_t(channels));
    }
    struct stat st {};
    // When fstat fails the output is treated as an ordinary file.
    stream_ = ::fstat(out_.fd(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    const int sample_bytes = bits_ / 8;
    // Decided from the expected length, since the container is fixed when the encoder opens. The
    // limit less the allowance is 4294901759 bytes, so 16-bit stereo turns to RF64 from 1073725440
    // frames, about 6 hours 45 minutes at 44100 Hz.
    rf64_ = format == SoundFormat::Wav && !stream_ &&
            expected_frames * uint64_t(channels) * uint64_t(sample_bytes) > kWavSizeLimit - kWavHeaderAllowance;
    plain_wav_ = format == SoundFormat::Wav && !rf64_ && !stream_;
    if (format == SoundFormat::Raw || (format == SoundFormat::Wav && stream_)) {
        direct_ = true;
        // Has to go out before the first sample. Raw samples get no header, so their tags are
        // dropped.
        if (format == SoundFormat::Wav) write_bytes(streamed_wav_header(out_rate_, channels, bits_, tags));
        // `file_` stays null on this way out; commit() and the destructor test for that.
        return;
    }
    SF_INFO info{};
    info.samplerate = out_rate_;
    info.channels = channels;
    switch (format) {
    case SoundFormat::Flac: info.format = SF_FORMAT_FLAC; break;
    case SoundFormat::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case SoundFormat::Opus: info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS; break;
    case SoundFormat::Mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
    default: info.format = rf64_ ? SF_FORMAT_RF64 : SF_FORMAT_WAV; break;
    }
    // WAV, RF64 and FLAC need the sample size spelled out; the lossy formats already name their
    // coding above.
    if (format == SoundFormat::Wav || format == SoundFormat::Flac)
        info.format |= bits_ == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16;
    int fd = out_.fd();
    if (stream_) {
        // The encoders complete their headers last: encoded into an unnamed
        // file first, sent whole at commit.
        const char* tmpdir = std::getenv("TMPDIR");
        std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/korvel-sound-XXXXXX";
        // mkostemp writes the final name over the X's, so it needs a writable buffer that ends in
        // a zero. The name is removed straight after, and the file lives on until its descriptor
        // is closed.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        aside_fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (aside_fd_ < 0)
            throw std::runtime_error(path_ + ": cannot encode for a stream: " + std::strerror(errno));
        ::unlink(name.data());
        fd = aside_fd_;
    }
    const BrokenPipeAsError pipe_errors(out_.in_place());
    // The descriptor stays ours: commit closes it.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!file_)
        throw std::runtime_error(path_ + ": cannot write: " + sf_strerror(nullptr));
    // Resampled samples may overshoot a little: clipped, not wrapped.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Before any sample: a FLAC writes its comments ahead of the audio.
    const std::pair<int, const std::string*> strings[] = {
        {SF_STR_TITLE, &tags.title}, {SF_STR_ARTIST, &tags.artist}, {SF_STR_COMMENT, &tags.comment}};
    for (const auto& [kind, text] : strings)
        if (name_present(*text))
            sf_set_string(file_, kind, latin1_to_utf8(*text).c_str());
}

SoundFileWriter::~SoundFileWriter()
{
    // Runs after a failure as well as after commit(), which clears `file_` and `aside_fd_` so that
    // neither is closed twice. The encoder may still write while closing, so it has to go before
    // `out_`, which is destroyed after this body.
    if (file_) {
        const BrokenPipeAsError pipe_errors(out_.in_place());
        sf_close(file_);
    }
    if (aside_fd_ >= 0) ::close(aside_fd_);
    if (resampler_) soxr_delete(resampler_);
}

void SoundFileWriter::write_bytes(std::span<const uint8_t> bytes)
{
    if (const std::optional<Refusal> e = out_.write(bytes))
        refuse(Refusal(e->kind, path_, e->problem));
}

void SoundFileWriter::write(std::span<const int16_t> samples)
{
    bytes_ += samples.size() * size_t(bits_ / 8);
    // Tested before the block is passed on. It guards a render that runs longer than
    // `expected_frames` promised, when it is too late to change to RF64.
    if (plain_wav_ && bytes_ > kWavSizeLimit - kWavHeaderAllowance)
        throw std::runtime_error(path_ + ": more sound than a WAV file can hold; write FLAC, or give the length "
                                         "in advance for RF64");
    if (resampler_) {
        const size_t frames = samples.size() / size_t(channels_);
        size_t taken = 0;
        // One call may take part of the input and gives at most 16384 frames, so it is repeated
        // until the whole block is taken. The offset counts samples: frame 100 of a stereo block
        // starts at sample 200.
        while (taken < frames) {
            size_t used = 0, made = 0;
            if (const soxr_error_t e = soxr_process(resampler_, samples.data() + taken * size_t(channels_),
                                                    frames - taken, &used, resampled_.data(),
                                                    resampled_.size() / size_t(channels_), &made))
                throw std::runtime_error(path_ + ": cannot resample: " + e);
            taken += used;
            write_float(resampled_.data(), made * size_t(channels_));
            // A call that neither takes nor gives would repeat for ever; this ends the loop.
            if (used == 0 && made == 0)
                break;
        }
        return;
    }
    if (direct_) {
        write_direct(samples);
        return;
    }
    // libsndfile counts single samples here, not frames; a smaller count than asked for is a
    // failed write.
    const auto n = static_cast<sf_count_t>(samples.size());
    const BrokenPipeAsError pipe_errors(out_.in_place());
    if (sf_write_short(file_, samples.data(), n) != n)
        throw std::runtime_error(path_ + ": cannot write: " + sf_strerror(file_));
}

void SoundFileWriter::write_direct(std::span<const int16_t> samples)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 3);
    for (const int16_t v : samples) {
        // A zero low byte below the 16 bits multiplies the sample by 256: 0x1234 goes out as 00 34
        // 12.
        if (bits_ == 24)
            bytes.push_back(0);
        put16(bytes, static_cast<uint16_t>(v));
    }
    write_bytes(bytes);
}

void SoundFileWriter::write_float(const float* samples, size_t count)
{
    if (count == 0)
        return;
    if (direct_) {
        std::vector<uint8_t> bytes;
        bytes.reserve(count * 3);
        for (size_t i = 0; i < count; ++i) {
            // The resampler can overshoot full scale, and without the clamp the cast to 16 bits
            // would wrap a loud peak to the opposite sign.
            const float v = std::clamp(samples[i], -1.0f, 1.0f);
            if (bits_ == 24) {
                // Full scale is the same on both sides: 1.0 gives FF FF 7F and -1.0 gives
                // -8388607, one short of the lowest value. At 16 bits, 0.5 gives 16383.5, rounded
                // to 16384 and written 00 40.
                const auto x = static_cast<int32_t>(std::lround(v * 8388607.0f));
                bytes.push_back(static_cast<uint8_t>(x));
                put16(bytes, static_cast<uint16_t>(x >> 8));
            } else {
                put16(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
            }
        }
        write_bytes(bytes);
        return;
    }
    const auto n = static_cast<sf_count_t>(count);
    const BrokenPipeAsError pipe_errors(out_.in_place());
    if (sf_write_float(file_, samples, n) != n)
        throw std::runtime_error(path_ + ": cannot write: " + sf_strerror(file_));
}

void SoundFileWriter::commit()
{
    if (resampler_) {
        // What the resampler still holds.
        for (;;) {
            size_t made = 0;
            // A null input tells soxr that no more will come. It then gives up its remaining
            // samples in blocks until a call makes none; skipping this would cut off the end of
            // the sound.
            if (const soxr_error_t e = soxr_process(resampler_, nullptr, 0, nullptr, resampled_.data(),
                                                    resampled_.size() / size_t(channels_), &made))
                throw std::runtime_error(path_ + ": cannot resample: " + e);
            if (made == 0)
                break;
            write_float(resampled_.data(), made * size_t(channels_));
        }
    }
    if (file_) {
        const BrokenPipeAsError pipe_errors(out_.in_place());
        const int rc = sf_close(file_);
        // Cleared before the result is looked at, because the handle is gone even when closing
        // failed, and the destructor must not close it again.
        file_ = nullptr;
        if (rc != 0)
            throw std::runtime_error(path_ + ": cannot write: " + sf_error_number(rc));
    }
    // Comes after sf_close, which completes the headers in the set-aside file. Ogg, Opus and MP3
    // into a stream pass here as well as FLAC.
    if (aside_fd_ >= 0) {
        // The complete FLAC, sent on.
        if (::lseek(aside_fd_, 0, SEEK_SET) != 0)
            throw std::runtime_error(path_ + ": cannot read back the FLAC stream: " + std::strerror(errno));
        std::vector<uint8_t> chunk(1 << 16);
        for (;;) {
            const ssize_t n = ::read(aside_fd_, chunk.data(), chunk.size());
            // A read interrupted by a signal is tried again rather than taken as an error.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw std::runtime_error(path_ + ": cannot read back the FLAC stream: " + std::strerror(errno));
            if (n == 0) break;
            write_bytes(std::span(chunk.data(), static_cast<size_t>(n)));
        }
        ::close(aside_fd_);
        aside_fd_ = -1;
    }
    // The last step: a throw from any step above leaves before the output is committed.
    if (const std::optional<Refusal> e = out_.commit())
        refuse(Refusal(e->kind, path_, e->problem));
}

}  // namespace korvel
