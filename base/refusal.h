// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error a score or playlist reader throws for a file it refuses. The
// message names the file and the problem; nothing has been changed yet.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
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

// The largest score file read; a real YM file is at most a few MiB.
inline constexpr std::size_t kMaxScoreFileBytes = std::size_t{16} << 20;
inline constexpr const char* kScoreFileLimitText =
    "a score file is at most 16 MiB (a real YM file is at most a few MiB)";

// Reads the regular file `path` whole (base/files.h); throws LoadError
// naming it when it cannot be read, is not a regular file, or is larger than
// max_bytes: then the message gives its size, then `limit_text`.
std::vector<uint8_t> read_or_refuse(const std::string& path, std::size_t max_bytes = kMaxScoreFileBytes,
                                    std::string_view limit_text = kScoreFileLimitText);

// Writes `bytes` as `path` (write_output_file, base/files.h); throws
// std::runtime_error naming the file.
void write_or_throw(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace korvel
