// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wave_stream.h"

namespace korvel {

// Records sit in a circular array in stream order. The caller checks full() before push, since a
// 257th entry would land on the oldest.
void WaveQueueTracker::push(WaveHeader* h, uint64_t end)
{
    entries_[(first_ + count_) % kCapacity] = Entry{h, end};
    ++count_;
}

void WaveQueueTracker::complete_until(uint64_t position)
{
    // Stops at the first later end, so ends must never fall from push to push.
    while (count_ > 0 && entries_[first_].end <= position) {
        WaveHeader* h = entries_[first_].header;
        h->flags = (h->flags & ~kWaveInQueue) | kWaveDone;
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
}

void WaveQueueTracker::complete_all()
{
    complete_until(UINT64_MAX);
    first_ = 0;
}

}  // namespace korvel
