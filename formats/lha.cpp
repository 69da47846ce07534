// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/lha.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "base/refusal.h"

extern "C" {
#include <lhasa.h>
}

namespace korvel {

namespace {

constexpr std::array<uint16_t, 256> make_crc_table()
{
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        t[i] = static_cast<uint16_t>(c);
    }
    return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = make_crc_table();

// The archive bytes as an input stream for the library.
struct MemoryInput {
    std::span<const uint8_t> data;
    size_t at = 0;

    static int read(void* handle, void* buf, size_t len)
    {
        auto* in = static_cast<MemoryInput*>(handle);
        const size_t n = std::min(len, in->data.size() - in->at);
        std::memcpy(buf, in->data.data() + in->at, n);
        in->at += n;
        return static_cast<int>(n);
    }
    static int skip(void* handle, size_t bytes)
    {
        auto* in = static_cast<MemoryInput*>(handle);
        if (bytes > in->data.size() - in->at)
            return 0;
        in->at += bytes;
        return 1;
    }
    static void close(void*) {}
};

constexpr LHAInputStreamType kMemoryStream = {&MemoryInput::read, &MemoryInput::skip, &MemoryInput::close};

// The packed data of one member, read from the archive after its header.
struct PackedInput {
    MemoryInput* input;
    size_t left;

    static size_t read(void* buf, size_t len, void* handle)
    {
        auto* p = static_cast<PackedInput*>(handle);
        const auto n = static_cast<size_t>(MemoryInput::read(p->input, buf, std::min(len, p->left)));
        p->left -= n;
        return n;
    }
};

struct DecoderDeleter {
    void operator()(LHADecoder* d) const { lha_decoder_free(d); }
};
struct StreamDeleter {
    void operator()(LHAInputStream* s) const { lha_input_stream_free(s); }
};
struct ReaderDeleter {
    void operator()(LHAReader* r) const { lha_reader_free(r); }
};

}  // namespace

uint16_t lha_crc16(std::span<const uint8_t> data, uint16_t crc)
{
    for (uint8_t b : data)
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]);
    return crc;
}

bool looks_like_lha(std::span<const uint8_t> data)
{
    if (data.size() < 22 || data[2] != '-' || data[6] != '-')
        return false;
    for (int i = 3; i <= 5; ++i)
        if (!((data[i] >= 'a' && data[i] <= 'z') || (data[i] >= '0' && data[i] <= '9')))
            return false;
    return true;
}

namespace {

// The first file of the archive as its header describes it, proven by its
// length and CRC-16. `header_read` says whether a member header was read
// (whatever became of its data).
UnpackedFile unpack_member(std::span<const uint8_t> archive, const std::string& file, bool& header_read)
{
    header_read = false;
    MemoryInput input{archive};
    std::unique_ptr<LHAInputStream, StreamDeleter> stream(
        lha_input_stream_new(&kMemoryStream, &input));
    if (!stream)
        refuse(file, "could not open the packed archive", RefusalKind::DamagedArchive);
    std::unique_ptr<LHAReader, ReaderDeleter> reader(lha_reader_new(stream.get()));
    if (!reader)
        refuse(file, "could not open the packed archive", RefusalKind::DamagedArchive);

    LHAFileHeader* header = nullptr;
    while ((header = lha_reader_next_file(reader.get())) != nullptr)
        if (std::strcmp(header->compress_method, LHA_COMPRESS_TYPE_DIR) != 0)
            break;
    if (!header)
        refuse(file, "the packed archive holds no readable file", RefusalKind::DamagedArchive);

    header_read = true;
    UnpackedFile out;
    out.method = header->compress_method;
    out.header_level = header->header_level;
    const size_t expected = header->length;
    if (expected > kMaxUnpackedBytes)
        refuse(file, "the packed archive unpacks to " + std::to_string(expected) +
                         " bytes, more than a score file can hold (" + std::to_string(kMaxUnpackedBytes) + ")",
               RefusalKind::DamagedArchive);
    // The reader has read the header and stands at the packed data; the
    // decoder is driven here, so that the CRC-16 it keeps of what it
    // unpacks is the one checked.
    LHADecoderType* type = lha_decoder_for_name(header->compress_method);
    if (!type)
        refuse(file, std::string("the packed archive uses the unknown method ") + header->compress_method,
               RefusalKind::DamagedArchive);
    PackedInput packed{&input, std::min(header->compressed_length, archive.size() - input.at)};
    std::unique_ptr<LHADecoder, DecoderDeleter> decoder(
        lha_decoder_new(type, &PackedInput::read, &packed, expected));
    if (!decoder)
        refuse(file, "could not open the packed archive", RefusalKind::DamagedArchive);
    out.data.resize(expected);
    size_t got = 0;
    while (got < expected) {
        const size_t n = lha_decoder_read(decoder.get(), out.data.data() + got, expected - got);
        if (n == 0)
            break;
        got += n;
    }
    if (got != expected)
        refuse(file, "the packed archive is damaged: it unpacks to " + std::to_string(got) +
                         " bytes where its header says " + std::to_string(expected),
               RefusalKind::DamagedArchive);
    const uint16_t crc = lha_decoder_get_crc(decoder.get());
    if (crc != header->crc) {
        char text[96];
        std::snprintf(text, sizeof text, "the packed archive is damaged: CRC-16 %04X where its header says %04X",
                      crc, header->crc);
        refuse(file, text, RefusalKind::DamagedArchive);
    }
    return out;
}

// Offsets in a level-0 or level-1 member header.
constexpr size_t kHeaderSizeAt = 0;
constexpr size_t kChecksumAt = 1;
constexpr size_t kPackedSizeAt = 7;
constexpr size_t kLevelAt = 20;
constexpr size_t kNameLengthAt = 21;
constexpr size_t kNameAt = 22;

// The archive with its first header rebuilt from the parts that identify the
// member (method, original length, name, CRC-16): the header size from the
// name's length, the packed size from the bytes that follow the header, the
// checksum recomputed. Two packed sizes are tried: without and with a last
// zero byte (the end mark of the archive). Empty when the header is not of
// level 0 or 1, or no rebuilt header differs from the stored one.
std::vector<std::vector<uint8_t>> rebuilt_headers(std::span<const uint8_t> a)
{
    std::vector<std::vector<uint8_t>> out;
    if (a.size() <= kNameAt || a[kLevelAt] > 1)
        return out;
    // Level 0: name, CRC-16. Level 1 adds the system byte and the size of
    // the first extended header, which the packed size then counts.
    const size_t header_end = kNameAt + a[kNameLengthAt] + 2 + (a[kLevelAt] == 1 ? 3 : 0);
    const size_t header_size = header_end - 2;
    if (header_size > 0xFF || header_end > a.size())
        return out;
    const size_t after = a.size() - header_end;
    std::vector<size_t> packed_sizes;
    if (after > 0 && a.back() == 0)
        packed_sizes.push_back(after - 1);
    packed_sizes.push_back(after);
    for (size_t packed : packed_sizes) {
        if (packed > 0xFFFFFFFFu)
            continue;
        std::vector<uint8_t> r(a.begin(), a.end());
        r[kHeaderSizeAt] = static_cast<uint8_t>(header_size);
        for (int i = 0; i < 4; ++i)
            r[kPackedSizeAt + size_t(i)] = static_cast<uint8_t>(packed >> (8 * i));
        unsigned sum = 0;
        for (size_t i = 2; i < header_end; ++i)
            sum += r[i];
        r[kChecksumAt] = static_cast<uint8_t>(sum);
        if (!std::equal(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(header_end), a.begin()))
            out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

UnpackedFile unpack_lha(std::span<const uint8_t> archive, const std::string& file)
{
    // liblhasa converts the members' time stamps through the C library's
    // time zone state, which it does not guard: one archive at a time (the
    // window thread and the player's loader thread both unpack).
    static std::mutex library;
    const std::lock_guard lock(library);
    bool header_read = false;
    try {
        return unpack_member(archive, file, header_read);
    } catch (const Refused& first) {
        // A damaged header may still describe intact data: a rebuilt header
        // is used only when the member it yields proves itself by its length
        // and CRC-16. Otherwise the archive's own complaint stands, or, when
        // its header could not even be read, what the rebuilt header found.
        const Refused refused = first;
        std::string rebuilt_problem;
        for (const std::vector<uint8_t>& rebuilt : rebuilt_headers(archive)) {
            bool rebuilt_read = false;
            try {
                UnpackedFile u = unpack_member(rebuilt, file, rebuilt_read);
                u.recovered_header = true;
                return u;
            } catch (const Refused& e) {
                const std::string prefix = file + ": the packed archive is damaged: ";
                const std::string what = e.what();
                if (rebuilt_read && rebuilt_problem.empty() && what.rfind(prefix, 0) == 0)
                    rebuilt_problem = what.substr(prefix.size());
            }
        }
        if (!header_read && !rebuilt_problem.empty())
            refuse(file, "the packed archive's header is damaged, and its data does not match the header rebuilt "
                         "from it: " + rebuilt_problem,
                   RefusalKind::DamagedArchive);
        throw refused;
    }
}

}  // namespace korvel
