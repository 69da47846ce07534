// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ym/register_stream_source.h"

#include "formats/ym/register_stream.h"

namespace korvel {

// Plays the register stream of a shared PlayerState: a step applies one record, and starting any
// subsong is a seek to step 0.
void RegisterStreamSource::start(int32_t, Chip& chip) { restart_at(0, chip); }

void RegisterStreamSource::advance(Chip& chip, TimedWrites&) { apply_record(player_, chip); }

void RegisterStreamSource::restart_at(int32_t step, Chip& chip) { replay_to(player_, chip, step); }

}  // namespace korvel
