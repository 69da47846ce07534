#pragma once
// The error a score or playlist reader throws for a file it refuses. The
// message names the file and the problem; nothing has been changed yet.

#include <stdexcept>
#include <string>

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

}  // namespace korvel
