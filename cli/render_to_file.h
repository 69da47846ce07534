#pragma once
// The render loop shared by the commands that write a sound file.

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace korvel::cli {

// Renders `frames` frames into `output` (.wav or .flac), each followed by one
// step of the music (the engine's frame listener), as the sound thread does;
// of the last frame only `last_frame_samples` samples are kept when that is
// above 0. Shows progress on a terminal. Throws std::runtime_error when the
// file cannot be written.
void render_to_file(Engine& engine, int64_t frames, const std::string& output, int32_t last_frame_samples = 0);

}  // namespace korvel::cli
