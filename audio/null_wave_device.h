// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A wave device that plays nothing but takes buffers at the pace a real one
// would: each queued buffer is done once its playing time has passed. The
// ring falls back on it when no real device opens, so the music, the
// displays and the tracker go on advancing in silence.
//
// Threading: as every WaveDevice (audio/wave_stream.h).

#include "audio/wave_stream.h"

namespace korvel {

// Monotonic time in nanoseconds; tests substitute a clock they step.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual int64_t now_ns() const = 0;
};

class SteadyClock final : public MonotonicClock {
public:
    int64_t now_ns() const override;
};

class NullWaveDevice final : public WaveDevice {
public:
    // `clock` must outlive the device; null: the steady clock.
    explicit NullWaveDevice(const MonotonicClock* clock = nullptr);

    int device_count() override { return 1; }
    bool device_caps(int index, WaveCaps& caps) override;
    WaveError open(int index, int32_t sample_rate) override;
    bool is_open() const override { return sample_rate_ != 0; }
    void prepare(WaveHeader& h) override;
    bool queue(WaveHeader& h) override;
    void unprepare(WaveHeader& h) override;
    void reset() override;
    WaveError close() override;
    void collect_done() override;

private:
    int64_t elapsed_ns() const { return clock_->now_ns() - open_ns_; }

    SteadyClock steady_;
    const MonotonicClock* clock_;
    int32_t sample_rate_ = 0;
    int64_t open_ns_ = 0;
    int64_t run_start_ns_ = 0;     // since open: when the current run of buffers began
    uint64_t run_samples_ = 0;     // samples queued in the current run
    WaveQueueTracker queued_;
};

}  // namespace korvel
