// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// liblhasa as the reference the LHA tests hold our unpacker to: the first
// file of an archive read and unpacked by the library, as far as it goes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <lhasa.h>
}

namespace korvel::test {

// Finds the first non-directory entry and decodes it with the library, with header reading and
// decoding sharing one byte cursor. The library's reader moves the cursor to the packed data; a
// decoder made directly on that cursor then takes over, limited to the packed size. Header fields
// are filled in first, so a result can carry them with no data when the method is unknown or no
// decoder can be made.
struct ReferenceUnpack {
    std::string method;
    int level = 0;
    uint32_t original_size = 0;
    uint16_t header_crc = 0;
    bool known_method = false;
    std::vector<uint8_t> data;   // what the decoder gave before it stopped
    uint16_t crc = 0;            // the decoder's CRC-16 of it
};

namespace reference_detail {

struct Input {
    std::span<const uint8_t> data;
    // Stays at or below data.size(), so the subtractions below cannot wrap.
    size_t at = 0;
    static int read(void* handle, void* buf, size_t len)
    {
        auto* in = static_cast<Input*>(handle);
        const size_t n = std::min(len, in->data.size() - in->at);
        // An empty span may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0)
            std::memcpy(buf, in->data.data() + in->at, n);
        in->at += n;
        return static_cast<int>(n);
    }
    static int skip(void* handle, size_t bytes)
    {
        auto* in = static_cast<Input*>(handle);
        // All or nothing: a skip past the end fails and leaves the cursor where it was.
        if (bytes > in->data.size() - in->at)
            return 0;
        in->at += bytes;
        return 1;
    }
    static void close(void*) {}
};

inline const LHAInputStreamType kStream = {&Input::read, &Input::skip, &Input::close};

struct Packed {
    Input* input;
    // Keeps the decoder from reading on into the next member: with 10 left, a request for 32 gets
    // 10, and the next gets 0.
    size_t left;
    static size_t read(void* buf, size_t len, void* handle)
    {
        auto* p = static_cast<Packed*>(handle);
        const auto n = static_cast<size_t>(Input::read(p->input, buf, std::min(len, p->left)));
        p->left -= n;
        return n;
    }
};

}  // namespace reference_detail

// Nothing when the library finds no file in the archive.
inline std::optional<ReferenceUnpack> reference_unpack(std::span<const uint8_t> archive)
{
    using namespace reference_detail;
    Input input{archive};
    // Declared before the reader, which uses it, so that it is destroyed after it.
    std::unique_ptr<LHAInputStream, void (*)(LHAInputStream*)> stream(lha_input_stream_new(&kStream, &input),
                                                                      &lha_input_stream_free);
    if (!stream)
        return std::nullopt;
    std::unique_ptr<LHAReader, void (*)(LHAReader*)> reader(lha_reader_new(stream.get()), &lha_reader_free);
    LHAFileHeader* header = nullptr;
    while ((header = lha_reader_next_file(reader.get())) != nullptr)
        if (std::strcmp(header->compress_method, LHA_COMPRESS_TYPE_DIR) != 0)
            break;
    if (!header)
        return std::nullopt;
    ReferenceUnpack out;
    out.method = header->compress_method;
    out.level = header->header_level;
    out.original_size = static_cast<uint32_t>(header->length);
    out.header_crc = header->crc;
    LHADecoderType* type = lha_decoder_for_name(header->compress_method);
    if (!type)
        return out;
    out.known_method = true;
    // In a cut archive the header may promise more than is there: 500 packed bytes with 120
    // remaining gives a limit of 120.
    Packed packed{&input, std::min(size_t(header->compressed_length), archive.size() - input.at)};
    std::unique_ptr<LHADecoder, void (*)(LHADecoder*)> decoder(
        lha_decoder_new(type, &Packed::read, &packed, header->length), &lha_decoder_free);
    if (!decoder)
        return out;
    out.data.resize(header->length);
    size_t got = 0;
    while (got < out.data.size()) {
        // One call may give only part of the output; zero means the decoder has stopped.
        const size_t n = lha_decoder_read(decoder.get(), out.data.data() + got, out.data.size() - got);
        if (n == 0)
            break;
        got += n;
    }
    // A size below original_size now shows that decoding stopped early.
    out.data.resize(got);
    out.crc = lha_decoder_get_crc(decoder.get());
    return out;
}

}  // namespace korvel::test
