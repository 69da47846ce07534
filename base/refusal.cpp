// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/refusal.h"

#include "base/files.h"

namespace korvel {

std::vector<uint8_t> read_or_refuse(const std::string& path, std::size_t max_bytes, std::string_view limit_text)
{
    std::vector<uint8_t> bytes;
    const FileError e = read_whole_file(path, max_bytes, bytes);
    if (!e)
        return bytes;
    if (e.kind == FileError::Kind::TooLarge)
        refuse(path, "is " + std::to_string(e.size) + " bytes; " + std::string(limit_text), LoadProblem::Unreadable);
    refuse(path, e.text(), LoadProblem::Unreadable);
}

void write_or_throw(const std::string& path, std::span<const uint8_t> bytes)
{
    if (const FileError e = write_output_file(path, bytes))
        throw std::runtime_error(path + ": " + e.text());
}

}  // namespace korvel
