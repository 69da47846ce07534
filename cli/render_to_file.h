// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The render loop of `chip`, and the checks every command that writes a
// sound file makes first.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "export/sound_file.h"

namespace korvel::cli {

// The format of the sound file `output` by its name; a UsageError naming
// the extensions known for any other name.
SoundFormat sound_format_or_refuse_usage(const std::string& output);
// The output the command line names: "-" is standard output.
std::string output_path(const std::string& named);

// Renders `frames` frames into `output` (.wav or .flac), each followed by one
// step of the music (the engine's frame listener), as the sound thread does.
// Shows progress on a terminal. A stop signal ends it with nothing written;
// returns the exit status. Throws std::runtime_error when the file cannot be
// written.
int render_to_file(Engine& engine, int64_t frames, const std::string& output,
                   std::optional<SoundFormat> format = std::nullopt, const SoundShape& shape = {});

}  // namespace korvel::cli
