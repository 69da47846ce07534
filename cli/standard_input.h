// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "-" among the files a command reads: standard input (a pipe, a
// redirected file, a terminal), copied once into a file of a private
// temporary folder, which every reader then reads as any other file. The
// folder goes with the object.

#include <string>
#include <vector>

namespace korvel::cli {

class StandardInput {
public:
    StandardInput() = default;
    ~StandardInput();
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    // `names` with each "-" replaced by the copy of standard input (read at
    // the first "-"). Throws std::runtime_error when it cannot be read.
    std::vector<std::string> replace_dash(std::vector<std::string> names);
    std::string replace_dash(const std::string& name);

private:
    const std::string& copy();

    std::string folder_;
    std::string path_;
};

}  // namespace korvel::cli
