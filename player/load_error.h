#pragma once
// The error a score or playlist reader throws for a file it refuses. The
// message names the file and the problem; nothing has been changed yet.

#include <stdexcept>
#include <string>

namespace korvel {

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws LoadError("<file>: <problem>").
[[noreturn]] inline void refuse(const std::string& file, const std::string& problem)
{
    throw LoadError(file + ": " + problem);
}

}  // namespace korvel
