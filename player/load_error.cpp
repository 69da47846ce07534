// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/load_error.h"

#include "base/files.h"

namespace korvel {

// Returns the bytes of a whole file, or throws a LoadError through refuse, which never returns;
// for an oversized file the message gives its size followed by limit_text.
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

}  // namespace korvel
