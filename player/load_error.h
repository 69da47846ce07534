#pragma once
// The error a score or playlist reader throws for a file it refuses. The
// message names the file and the problem; nothing has been changed yet.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel {

// Why a file was refused, in a few kinds a summary over many files can count.
enum class LoadProblem {
    Unreadable,       // the file could not be opened or read
    NotAScore,        // no layout the readers know
    DamagedArchive,   // a packed archive that does not unpack to what it says
    ShortData,        // the data stops before what the header announces
    BadHeader,        // header fields that contradict each other or the file
};

struct LoadError : std::runtime_error {
    explicit LoadError(const std::string& what, LoadProblem kind = LoadProblem::BadHeader)
        : std::runtime_error(what), problem(kind)
    {
    }
    LoadProblem problem;
};

// Throws LoadError("<file>: <problem>").
[[noreturn]] inline void refuse(const std::string& file, const std::string& problem,
                                LoadProblem kind = LoadProblem::BadHeader)
{
    throw LoadError(file + ": " + problem, kind);
}

// Files above this size are neither score files nor playlists.
inline constexpr std::size_t kMaxScoreFileBytes = std::size_t{64} << 20;

// Reads `path` whole (base/files.h); throws LoadError naming it when the
// file cannot be read or is larger than kMaxScoreFileBytes.
std::vector<uint8_t> read_or_refuse(const std::string& path);

}  // namespace korvel
