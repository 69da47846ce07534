// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SNDH subtunes as YM files: the chip's registers at the end of each 1/50 s
// frame as the driver leaves them, as an uncompressed YM6! file at the
// Atari ST's clock (or an own score file), the way YM files were made.
//
// Threading: runs on the caller's thread with a machine of its own.

#include <optional>
#include <string>
#include <vector>

#include "export/ym_export.h"
#include "formats/sndh/sndh_file.h"

namespace korvel {

// Whether `path` holds an SNDH file (or ICE!-packed data).
bool is_sndh_file(const std::string& path);

// Subtune `subtune` (0-based) of `file` run for its length (the default
// length when the file gives none), its registers at the end of each 50 Hz
// frame. What a frame cannot hold is named in `lost`. Throws
// std::runtime_error naming `name` when the driver is stopped at init.
RegisterDump dump_sndh(const sndh::SndhFile& file, int32_t subtune, const std::string& name);

// Writes subtune `subtune` (1-based; the file's default when not given) of
// the SNDH file `input` to `output`: a YM6! file for a name ending in .ym,
// an own score file for .ymk (OutputRefused for another name). Returns what
// the file cannot hold, one sentence each.
std::vector<std::string> export_sndh_ym(const std::string& input, std::optional<int> subtune,
                                        const std::string& output);

}  // namespace korvel
