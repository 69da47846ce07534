// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/lha.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/lha_decoder.h"
#include "base/lha_header.h"
#include "base/refusal.h"

namespace korvel {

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
    const std::optional<LhaMemberHeader> header = first_lha_file(archive);
    if (!header)
        refuse(file, "the packed archive holds no readable file", RefusalKind::DamagedArchive);

    header_read = true;
    UnpackedFile out;
    out.method = header->method;
    out.header_level = header->level;
    const size_t expected = header->original_size;
    if (expected > kMaxUnpackedBytes)
        refuse(file, "the packed archive unpacks to " + std::to_string(expected) +
                         " bytes, more than a score file can hold (" + std::to_string(kMaxUnpackedBytes) + ")",
               RefusalKind::DamagedArchive);
    const std::optional<LhaMethod> method = lha_method_named(header->method);
    if (!method)
        refuse(file, "the packed archive uses the unknown method " + header->method, RefusalKind::DamagedArchive);
    const size_t packed = static_cast<size_t>(std::min<uint64_t>(header->packed_size, archive.size() - header->data_at));
    out.data.resize(expected);
    const LhaUnpacked got = lha_unpack(*method, archive.subspan(header->data_at, packed), out.data);
    if (got.written != expected)
        refuse(file, "the packed archive is damaged: it unpacks to " + std::to_string(got.written) +
                         " bytes where its header says " + std::to_string(expected),
               RefusalKind::DamagedArchive);
    if (got.crc != header->crc) {
        char text[96];
        std::snprintf(text, sizeof text, "the packed archive is damaged: CRC-16 %04X where its header says %04X",
                      got.crc, header->crc);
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
