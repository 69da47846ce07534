/*
 * Turns the outcome of one file read into either its bytes or a LoadError that names the path.
 */
#include "player/load_error.h"

#include "base/files.h"

namespace korvel {

std::vector<uint8_t> read_or_refuse(const std::string& path)
{
    std::vector<uint8_t> bytes;
    const FileError e = read_whole_file(path, kMaxScoreFileBytes, bytes);
    switch (e.kind) {
    case FileError::Kind::None:
        return bytes;
    // No break is needed here or below: refuse does not return, so no case runs into the next.
    case FileError::Kind::NotRegular:
        refuse(path, "is a folder, not a file", LoadProblem::Unreadable);
    case FileError::Kind::TooLarge:
        refuse(path, "larger than a score file can be (more than " + std::to_string(kMaxScoreFileBytes) + " bytes)",
               LoadProblem::Unreadable);
    default:
        refuse(path, e.system_text(), LoadProblem::Unreadable);
    }
}

}  // namespace korvel
