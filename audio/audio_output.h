// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio output: a ring of one-frame buffers kept queued on the wave
// device by the sound thread, and the frequency setups that change the
// output rate and oversampling.
//
// Every buffer the device hands back is queued again holding the frame
// rendered after the previous one, then the next frame is rendered into the
// slot after it and the frame listener lets the music advance by one frame:
// one frame of music per queued buffer, so latency is buffer_count frames.
// What "one frame of music" means is the listener's business (engine.h):
// the player applies the next record of its register stream; in tracker mode,
// whose sequencer already ran inside render_frame, the score view follows
// the play line. The ring itself knows neither.
//
// Threading:
// - The sound thread (TSoundThread) holds engine.mutex for one frame at a
//   time: queue one buffer, render one frame and step the music
//   (Engine::render_next_frame_locked). It releases the mutex between
//   frames and sleeps without it. The device's queue runs inside the frame
//   (a copy; it never waits for the device); collect_done runs at the start
//   of a pass, outside the mutex.
// - AudioOutputState (sample_area, ring_index, the buffer records) and the
//   Settings are read and written under engine.mutex. The buffer records'
//   flags are in addition touched by the device's collect_done, which only
//   the sound thread calls while it runs.
// - Opening, closing and restarting the device, the thread and the setups
//   run on the window thread, with the engine mutex NOT held (they take it
//   where they touch shared fields). None waits long: a device that does
//   not open or close in a moment is given up (audio/wave_stream.h). A restart joins the old thread before
//   the device closes. The selected device and the thread object change only
//   while no sound thread runs. Nothing here calls the window: each command
//   returns what the window shows.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "audio/frequency_setups.h"
#include "audio/null_wave_device.h"
#include "audio/wave_stream.h"
#include "engine/engine.h"

namespace korvel {

inline constexpr int kSampleAreaSize = 227816;
inline constexpr int kBufferRecordCount = 129;
inline constexpr int kFramesPerSecond = 50;

// One per program. Slot i of sample_area holds samples i*L .. i*L+L-1, with
// L = sample_rate / 50.
struct AudioOutputState {
    int16_t sample_area[kSampleAreaSize] = {};
    WaveHeader buffer_headers[kBufferRecordCount];
    int32_t ring_index = 1;   // next slot to hand to the device
};

class AudioOutput;

// The thread that keeps the ring filled: one fill_ring pass, then 10 ms of
// sleep, until it is told to terminate.
class TSoundThread {
public:
    // Created suspended.
    explicit TSoundThread(AudioOutput& output);
    // Terminates and joins.
    ~TSoundThread();
    TSoundThread(const TSoundThread&) = delete;
    TSoundThread& operator=(const TSoundThread&) = delete;

    // Starts the thread; does nothing when already started.
    void Start();
    // Asks the thread to stop after its current pass; returns at once.
    void Terminate();
    // Waits until the thread has ended (returns at once if never started).
    void WaitFor();
    bool started() const { return thread_.joinable(); }

private:
    void Execute();

    AudioOutput& output_;
    std::mutex sleep_mutex_;
    std::condition_variable wake_;
    bool terminated_ = false;   // under sleep_mutex_
    std::thread thread_;
};

class AudioOutput {
public:
    // `device` (the system's sound, or a test's fake) must outlive the
    // output. Nothing is opened yet.
    AudioOutput(Engine& engine, WaveDevice& device);
    // Stops the sound thread and closes the device (shut_down).
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Clears the sample area, resets the ring to slot 1, opens the device
    // and creates a sound thread that is not yet running. Returns a message
    // for the user when no device opened (else empty).
    std::string prepare_wave_output();
    // Opens the first device that takes 44.1 kHz stereo 16-bit (else the
    // default output) at sample_rate. When none opens, plays silently on
    // the null device at real-time pace and returns a message, once.
    std::string open_wave_device();
    // Drops what is queued and closes the device; a message for the user
    // when it had to be left behind (else empty).
    std::string close_wave_device();
    // One pass over the ring: queues every buffer the device is done with,
    // each followed by one rendered frame and one step of music. Returns the
    // number of frames rendered. Run by the sound thread; tests call it
    // directly with no thread running.
    int fill_ring();

    // A setup from the "Freque&ncy" menu, with the clock-skip slider at
    // `clock_skip`: the clock skip, rate, frame length, oversampling and
    // noise divider are set in one step. "11025" and "22050 Hz" always
    // restart the device and the thread; the four 44100 Hz setups only when
    // the rate changes or no sound thread runs.
    SetupResult apply(FrequencySetup setup, int32_t clock_skip);
    // The start-up setup the stored settings name (always a restart); none,
    // and no sound, when they name none.
    std::optional<SetupResult> apply_stored_setup();

    // The clock-skip slider moved (1..45, within the setup's bound).
    void set_clock_skip(int32_t clock_skip);
    // The buffer slider moved: the ring goes on at slot 0 and buffer_count
    // takes the position (clamped to 3..127).
    void set_buffer_count(int32_t position);

    // Tells the sound thread to terminate and waits for it. The device stays
    // open; a setup starts a new thread.
    void stop();
    // Stops the sound thread and closes the device, for the end of the
    // program; a message when the device was left behind (else empty).
    std::string shut_down();

    // The display refresh's copy of the engine (Engine::fill_display_snapshot_locked)
    // with the frame rendered last, under one hold of the mutex.
    void take_display_snapshot(DisplaySnapshot& snapshot, bool tick);

    // Read with engine.mutex held.
    const AudioOutputState& state() const { return *state_; }
    // The frame rendered last: the slot at ring_index. Engine mutex held.
    std::span<const int16_t> last_frame() const;
    // Frames rendered since construction; any thread.
    uint64_t frames_rendered() const { return frames_rendered_.load(std::memory_order_relaxed); }

    // Window thread: whether sound goes to the null device.
    bool silent() const { return active_ == &null_device_; }
    // Window thread: sound threads started so far, device opens so far.
    uint32_t thread_starts() const { return thread_starts_; }
    uint32_t device_opens() const { return device_opens_; }
    // Window thread: whether a sound thread was started and not stopped.
    bool sound_running() const { return sound_running_; }
    // Times the device ran dry; read with no sound thread running.
    uint64_t underruns() const { return active_->underruns(); }
    // Longest fill_ring pass in nanoseconds; any thread.
    int64_t longest_pass_ns() const { return longest_pass_ns_.load(std::memory_order_relaxed); }

private:
    bool fill_one_frame();   // engine mutex held
    void reset_buffer_records();   // engine mutex held
    // Restarts device and thread with the ring at slot 1; a message as
    // open_wave_device gives.
    std::string restart();
    SetupResult carry_out(FrequencySetup setup, int32_t clock_skip, bool at_start);

    Engine& engine_;
    WaveDevice& device_;
    NullWaveDevice null_device_;
    WaveDevice* active_;   // device_ or null_device_
    std::unique_ptr<AudioOutputState> state_;
    std::optional<TSoundThread> sound_thread_;
    bool silence_reported_ = false;
    bool sound_running_ = false;
    uint32_t thread_starts_ = 0;
    uint32_t device_opens_ = 0;
    std::atomic<uint64_t> frames_rendered_{0};   // written by the sound thread, read by any
    std::atomic<int64_t> longest_pass_ns_{0};
};

}  // namespace korvel
