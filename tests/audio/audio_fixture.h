// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A wave device that records what the audio output does with it, and a
// second chip that renders the frames to expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_output.h"

namespace korvel::test {

// What reached the device: the samples of one queued buffer.
struct QueuedBuffer {
    const int16_t* data;
    std::vector<int16_t> samples;
};

// Plays nothing; marks queued records done, oldest first, `done_per_collect`
// at each collect_done. Calls after close and a close while the sound thread
// is inside a call count as violations.
class FakeWaveDevice final : public WaveDevice {
public:
    std::vector<WaveCaps> devices{make_caps(2, true)};
    std::string open_error;        // non-empty: open fails with it
    int done_per_collect = INT_MAX;
    bool record = true;            // keep a copy of every queued buffer
    int collect_delay_ms = 0;      // a slow device: collect_done takes this long
    int refuse_queues = 0;         // the next this many queue calls fail

    int opens = 0;
    int closes = 0;
    int opened_index = -1;
    int32_t opened_rate = 0;
    std::vector<QueuedBuffer> queued;   // read once no sound thread runs
    std::atomic<int> violations{0};

    static WaveCaps make_caps(uint16_t channels, bool stereo16)
    {
        WaveCaps c;
        c.channels = channels;
        c.formats = stereo16 ? kWaveFormatStereo16At44k : 0;
        return c;
    }

    int device_count() override { return static_cast<int>(devices.size()); }
    bool device_caps(int index, WaveCaps& caps) override
    {
        if (index < 0 || index >= device_count())
            return false;
        caps = devices[size_t(index)];
        return true;
    }
    WaveError open(int index, int32_t rate) override
    {
        if (!open_error.empty())
            return open_error;
        ++opens;
        open_ = true;
        opened_index = index;
        opened_rate = rate;
        return {};
    }
    bool is_open() const override { return open_; }
    void prepare(WaveHeader& h) override { h.flags |= kWavePrepared; }
    bool queue(WaveHeader& h) override
    {
        Call call(*this);
        if (!open_ || !(h.flags & kWavePrepared) || (h.flags & kWaveInQueue))
            return false;
        if (refuse_queues > 0) {
            --refuse_queues;
            return false;
        }
        if (record)
            queued.push_back({h.data, std::vector<int16_t>(h.data, h.data + h.length_bytes / 2)});
        h.flags = (h.flags & ~kWaveDone) | kWaveInQueue;
        inflight_.push(&h, ++queued_count_);
        return true;
    }
    void unprepare(WaveHeader& h) override
    {
        if (!(h.flags & kWaveInQueue))
            h.flags &= ~kWavePrepared;
    }
    void reset() override
    {
        inflight_.complete_all();
        done_count_ = queued_count_;
    }
    WaveError close() override
    {
        if (in_call_.load() != 0)
            ++violations;
        reset();
        if (open_)
            ++closes;
        open_ = false;
        return {};
    }
    void collect_done() override
    {
        Call call(*this);
        if (collect_delay_ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(collect_delay_ms));
        done_count_ = std::min(queued_count_, done_count_ + uint64_t(std::min(done_per_collect, INT_MAX)));
        inflight_.complete_until(done_count_);
    }

private:
    struct Call {
        explicit Call(FakeWaveDevice& device) : d(device)
        {
            ++d.in_call_;
            if (!d.open_)
                ++d.violations;
        }
        ~Call() { --d.in_call_; }
        FakeWaveDevice& d;
    };
    bool open_ = false;
    std::atomic<int> in_call_{0};
    uint64_t queued_count_ = 0;
    uint64_t done_count_ = 0;
    WaveQueueTracker inflight_;
};

// A square wave on A and noise on B: every frame differs from the last.
inline void write_test_tune(Chip& chip)
{
    const uint8_t regs[][2] = {{0, 60}, {1, 0}, {2, 200}, {6, 12}, {7, 0x2E}, {8, 15}, {9, 9}};
    for (auto [r, v] : regs)
        chip.write(r, v);
}

// Output at `rate` without oversampling, as the setups leave it, but with
// no thread: tests then drive fill_ring themselves.
inline void use_rate(Engine& engine, int32_t rate, int32_t buffers)
{
    ChipSettings output;
    output.sample_rate = rate;
    output.clock_skip = rate == 11025 ? 44 : 45;
    engine.set_output_locked(output);
    engine.settings.buffer_count = buffers;
    engine.chip.render_settings.samples_per_frame = rate / 50;
}

// Output as a frequency setup leaves it, with no thread.
inline void use_setup(Engine& engine, const FrequencySetupRow& row, int32_t buffers)
{
    engine.set_output_locked(output_of(row, row.clock_skip_bound));
    engine.settings.buffer_count = buffers;
    engine.chip.render_settings.samples_per_frame = row.samples_per_frame;
}

// Stored settings naming a rate and an oversampling code, as the settings
// file gives them to a new engine.
inline void store_output(Engine& engine, int32_t rate, int32_t code, int32_t clock_skip = 45)
{
    ChipSettings output;
    output.sample_rate = rate;
    output.oversampling_code = code;
    output.clock_skip = clock_skip;
    engine.set_output_locked(output);
}

// The frames an identical engine renders, one after the other.
class ReferenceFrames {
public:
    ReferenceFrames(uint64_t seed, int32_t rate) : engine_(seed)
    {
        use_rate(engine_, rate, 30);
        engine_.chip.Reset_Ym2149();
        write_test_tune(engine_.chip);
    }
    std::vector<int16_t> next()
    {
        std::vector<int16_t> f(size_t(engine_.chip.render_settings.samples_per_frame));
        engine_.chip.render_frame(f.data());
        return f;
    }

private:
    Engine engine_;
};

// Counts calls of the frame listener.
class CountingListener final : public FrameListener {
public:
    void after_frame() override { ++calls; }
    int calls = 0;   // under the engine mutex
};

}  // namespace korvel::test
