// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/null_wave_device.h"

#include <chrono>
#include <cstring>

namespace korvel {

// Paces buffers against a clock instead of playing them. open stores the rate and start time,
// queue gives each header the time at which its samples would have been played, and collect_done
// completes those whose time has passed. Buffers queued without a gap form a run, timed from its
// start. A header must be prepared before it is queued, and comes back only through collect_done,
// reset or close.
int64_t SteadyClock::now_ns() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

NullWaveDevice::NullWaveDevice(const MonotonicClock* clock) : clock_(clock ? clock : &steady_) {}

bool NullWaveDevice::device_caps(int index, WaveCaps& caps)
{
    if (index != 0)
        return false;
    caps = WaveCaps{};
    caps.channels = 2;
    caps.formats = kWaveFormatStereo16At44k;
    std::strncpy(caps.name, "silence", sizeof caps.name - 1);
    return true;
}

WaveError NullWaveDevice::open(int, int32_t sample_rate)
{
    // Checked before close, so a rejected rate leaves an open device as it was. Zero also marks
    // the closed state.
    if (sample_rate <= 0)
        return "sample rate " + std::to_string(sample_rate) + " Hz";
    close();
    sample_rate_ = sample_rate;
    open_ns_ = clock_->now_ns();
    run_start_ns_ = 0;
    run_samples_ = 0;
    return {};
}

void NullWaveDevice::prepare(WaveHeader& h)
{
    h.flags |= kWavePrepared;
}

bool NullWaveDevice::queue(WaveHeader& h)
{
    if (!is_open() || !(h.flags & kWavePrepared) || (h.flags & kWaveInQueue) || queued_.full())
        return false;
    const int64_t now = elapsed_ns();
    const auto run_end = [&] {
        // Computed from the run's total, so rounding does not add up over many buffers: 882
        // samples at 44100 Hz end 20000000 ns after the start.
        return run_start_ns_ + static_cast<int64_t>(run_samples_ * 1000000000ull / static_cast<uint64_t>(sample_rate_));
    };
    if (run_end() < now) {   // ran dry: playing starts again now
        run_start_ns_ = now;
        run_samples_ = 0;
    }
    run_samples_ += h.length_bytes / 2;
    h.flags = (h.flags & ~kWaveDone) | kWaveInQueue;
    queued_.push(&h, static_cast<uint64_t>(run_end()));
    return true;
}

void NullWaveDevice::unprepare(WaveHeader& h)
{
    // A header still queued stays prepared.
    if (!(h.flags & kWaveInQueue))
        h.flags &= ~kWavePrepared;
}

void NullWaveDevice::reset()
{
    queued_.complete_all();
    run_samples_ = 0;
    run_start_ns_ = is_open() ? elapsed_ns() : 0;
}

WaveError NullWaveDevice::close()
{
    reset();
    sample_rate_ = 0;
    return {};
}

void NullWaveDevice::collect_done()
{
    if (is_open())
        queued_.complete_until(static_cast<uint64_t>(elapsed_ns()));
}

}  // namespace korvel
