// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every export checks before it writes anything: that the output name
// asks for a format we write, and that no output is one of the files being
// read. A refusal leaves every file as it was.

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/sound_file.h"

namespace korvel {

// A request that cannot be met as given (korvel-cli exits with 2): an
// output name of an unknown kind, an output that is an input, two outputs
// of the same name. Nothing has been written.
struct OutputRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The sound format `path` asks for by its extension (see format_name). A name without one is
// taken as WAV only when it names an existing device or pipe (/dev/null).
// Throws OutputRefused naming the file and the extensions known.
SoundFormat sound_format_or_refuse(const std::string& path);

// The name whose extension tells the format asked for: `path` itself, or,
// where it is a link without an extension of its own, the name it leads to
// (a shell's file behind /dev/stdout).
std::string format_name(const std::string& path);

// Whether `path` has no extension and names an existing pipe or device
// (/dev/null, /dev/stdout): a place to write to that asks for no format by
// its name, so each writer takes its usual one.
bool is_unnamed_stream(const std::string& path);

// What names one file however it is written: its device and inode when it
// exists (links followed), else its absolute path with the links of its
// existing folders resolved. Two paths name one file when their keys match.
std::string file_key(const std::string& path);

// Whether `a` and `b` name one file: the same device and inode when both
// exist (links followed), else the same absolute path.
bool same_file(const std::string& a, const std::string& b);

// Throws OutputRefused when an output is one of the inputs or two outputs
// are one file.
void refuse_outputs_over_inputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

// The stems written beside `output`: NAME-A.ext, NAME-B.ext, NAME-C.ext.
std::array<std::string, 3> stem_paths(const std::string& output);

}  // namespace korvel
