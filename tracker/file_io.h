// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outcome of the tracker's file commands, its whole-file reads and
// writes on top of the shared ones (base/files.h), and the small path
// helpers its commands use. No engine state here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace korvel::tracker {

// The outcome of a file command. `message` names the file and the problem;
// it is empty when the command succeeded or was declined.
struct FileStatus {
    enum class Kind : uint8_t {
        Ok,         // done
        Declined,   // a question was answered No or a dialog cancelled
        NotFound,   // the file does not exist
        Refused,    // the file does not fit its format; nothing changed
        IoError,    // the system refused to read or write
    };
    Kind kind = Kind::Ok;
    std::string message;

    bool ok() const { return kind == Kind::Ok; }
    static FileStatus done() { return {}; }
    static FileStatus declined() { return {Kind::Declined, {}}; }
    static FileStatus failure(Kind kind, const std::string& path, std::string_view problem);
};

// Reads the whole file into `out` (read_whole_file). Refuses files larger
// than max_bytes and anything that is not a regular file.
FileStatus read_tracker_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out);

// Writes `bytes` as `path` (write_output_file): a failed write leaves the
// old file as it was.
FileStatus write_tracker_file(const std::string& path, const std::vector<uint8_t>& bytes);

bool file_exists(const std::string& path);

// The file name without its folder, as used in messages.
std::string display_name(const std::string& path);
// The extension without the dot, as written ("" when there is none).
std::string extension_of(const std::string& path);
// True when the extension equals `ext` (given in lower case) ignoring case.
bool has_extension(const std::string& path, std::string_view ext);
// `path` with its extension replaced by `ext` (added when there is none).
std::string with_extension(const std::string& path, std::string_view ext);

// A name from the data (an instrument name) made fit to propose as a file
// name: no folder separators, no control characters, never "." or "..".
std::string safe_file_name(std::string_view name);

}  // namespace korvel::tracker
