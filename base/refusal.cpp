// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/refusal.h"

#include "base/files.h"

namespace korvel {

// Turns a refusal into message text and into an exception: the two file helpers pass on what the
// file functions return through refuse(), and Refused takes its what() text from message().
std::string Refusal::message() const
{
    if (kind == RefusalKind::Declined)
        return {};
    return file.empty() ? problem : file + ": " + problem;
}

void refuse(const std::string& file, const std::string& problem, RefusalKind kind)
{
    throw Refused({kind, file, problem});
}

void refuse(Refusal refusal) { throw Refused(std::move(refusal)); }

std::vector<uint8_t> read_or_refuse(const std::string& path, std::size_t max_bytes, std::string_view limit_text)
{
    std::vector<uint8_t> bytes;
    const auto too_large = [&](uint64_t size, uint64_t) {
        return "is " + std::to_string(size) + " bytes; " + std::string(limit_text);
    };
    if (std::optional<Refusal> r = read_whole_file(path, max_bytes, bytes, too_large))
        refuse(std::move(*r));
    return bytes;
}

void write_or_throw(const std::string& path, std::span<const uint8_t> bytes)
{
    // An empty result means done; the throw is the caller's only sign of failure.
    if (std::optional<Refusal> r = write_output_file(path, bytes))
        refuse(std::move(*r));
}

}  // namespace korvel
