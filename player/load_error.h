#pragma once
// The error a score or playlist reader throws for a file it refuses. The
// message names the file and the problem; nothing has been changed yet.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel {

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws LoadError("<file>: <problem>").
[[noreturn]] inline void refuse(const std::string& file, const std::string& problem)
{
    throw LoadError(file + ": " + problem);
}

// Files above this size are neither score files nor playlists.
inline constexpr std::size_t kMaxScoreFileBytes = std::size_t{64} << 20;

// Reads `path` whole (base/files.h); throws LoadError naming it when the
// file cannot be read or is larger than kMaxScoreFileBytes.
std::vector<uint8_t> read_or_refuse(const std::string& path);

}  // namespace korvel
