// SPDX-License-Identifier: GPL-3.0-or-later
// The LHA unpacker on raw archives: the first file's header, then its
// packed data unpacked by every method (its own and the others, so that any
// bytes reach each decoder). The output never outgrows its size, and the
// CRC-16 kept while writing is that of the bytes written.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/lha_decoder.h"
#include "base/lha_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korvel;
    const std::span<const uint8_t> archive(data, size);
    const std::optional<LhaMemberHeader> h = first_lha_file(archive);
    if (!h || h->data_at > size)
        return 0;
    // The player's own limit (player/lha.h), as the loader would refuse more.
    constexpr size_t kMaxOutput = size_t{8} << 20;
    if (h->original_size > kMaxOutput)
        return 0;
    const std::span<const uint8_t> packed =
        archive.subspan(h->data_at, static_cast<size_t>(std::min<uint64_t>(h->packed_size, size - h->data_at)));
    std::vector<uint8_t> out(h->original_size);
    for (LhaMethod m : {LhaMethod::Stored, LhaMethod::Lh4, LhaMethod::Lh5, LhaMethod::Lh6, LhaMethod::Lh7}) {
        const LhaUnpacked u = lha_unpack(m, packed, out);
        if (u.written > out.size() || u.crc != lha_crc16(std::span(out).first(u.written)))
            std::abort();
    }
    return 0;
}
