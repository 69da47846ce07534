// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tracker's whole-file reads and writes on top of the shared ones
// (base/files.h), and the small path helpers its commands use. No engine
// state here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/refusal.h"

namespace korvel::tracker {

// The outcome of a file command or a tracker file read or write: empty when
// done; else the refusal (base/refusal.h), whose message names the file as
// given and the problem, or Declined when a question was answered No or a
// dialog cancelled (nothing to tell).

// Reads the whole file into `out` (read_whole_file). Refuses files larger
// than max_bytes and anything that is not a regular file.
std::optional<Refusal> read_tracker_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out);

// Writes `bytes` as `path` (write_output_file): a failed write leaves the
// old file as it was.
std::optional<Refusal> write_tracker_file(const std::string& path, const std::vector<uint8_t>& bytes);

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
