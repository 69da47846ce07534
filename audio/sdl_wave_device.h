// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wave device on SDL2's audio queue.
//
// Device 0 is the system's default output; devices 1 .. n are the outputs SDL
// lists, in its order. A device reports 44.1 kHz stereo 16-bit when SDL says
// it has two or more channels (SDL converts rate and sample format itself).
// A record is done as soon as SDL has taken all of its bytes from the queue
// into the device: its samples are no longer needed.
//
// Threading: as every WaveDevice (audio/wave_stream.h). queue and
// collect_done only take SDL's device lock around a copy or a count and
// never wait for the device, so the sound thread may call them inside its
// frame. Opening and closing wait for SDL's own audio thread, which can take
// as long as one of its buffers lasts, or for ever on a hung sound server:
// each runs on a thread of its own, waited for kOpenWait or kCloseWait at
// most. A device that takes longer is left behind with a message (one still
// opening is closed once it has opened), and SDL is then never shut down.

#include <chrono>

#include <atomic>
#include <string>
#include <vector>

#include "audio/wave_stream.h"

namespace korvel {

class SdlWaveDevice final : public WaveDevice {
public:
    SdlWaveDevice() = default;
    ~SdlWaveDevice() override;
    SdlWaveDevice(const SdlWaveDevice&) = delete;
    SdlWaveDevice& operator=(const SdlWaveDevice&) = delete;

    int device_count() override;
    bool device_caps(int index, WaveCaps& caps) override;
    WaveError open(int index, int32_t sample_rate) override;
    bool is_open() const override { return device_ != 0; }
    void prepare(WaveHeader& h) override;
    bool queue(WaveHeader& h) override;
    void unprepare(WaveHeader& h) override;
    void reset() override;
    WaveError close() override;
    void collect_done() override;
    // Times SDL wanted more than was queued: it found the queue empty, or
    // took less than a whole device buffer from it.
    uint64_t underruns() const override { return underruns_; }

    // The level samples are queued at, 0..100 percent (a player's volume
    // keys); at 100 they go as they are. Any thread.
    void set_volume(int percent) { volume_ = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
    int volume() const { return volume_; }

    // The name of SDL's audio driver ("pulseaudio", "alsa", "disk", ...);
    // empty before the first device_count or open.
    std::string driver() const;

    // Samples per device buffer (what SDL takes at a time) for a rate.
    static uint16_t device_buffer_samples(int32_t sample_rate);

    // The longest the caller waits for a device to open or to close.
    static constexpr std::chrono::milliseconds kOpenWait{1500};
    static constexpr std::chrono::milliseconds kCloseWait{500};
    // Opens and closes that did not end in time, so far.
    int left_behind() const { return left_behind_; }

private:
    WaveError start_sdl();

    bool sdl_started_ = false;
    uint32_t device_ = 0;           // SDL_AudioDeviceID, 0 when closed
    bool paused_ = true;
    uint32_t chunk_bytes_ = 0;      // bytes SDL takes per device buffer
    uint64_t queued_bytes_ = 0;     // given to SDL since the last reset
    uint64_t pull_phase_ = 0;       // bytes taken modulo chunk_bytes_
    bool dry_ = false;
    uint64_t underruns_ = 0;
    int left_behind_ = 0;
    WaveQueueTracker queued_;
    std::atomic<int> volume_{100};
    std::vector<int16_t> scaled_;   // a buffer at a lower volume, sized at open
};

}  // namespace korvel
