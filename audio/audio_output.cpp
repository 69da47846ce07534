// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace korvel {

namespace {

// Samples in one slot of the sample area at a rate.
int32_t slot_length(int32_t sample_rate)
{
    // The division drops the remainder: 11025 / 50 gives 220 samples, 44100 / 50 gives 882. A rate
    // below 50 gives 0, which slot_fits rejects.
    return sample_rate / kFramesPerSecond;
}

// Two notices as one text, either maybe empty.
std::string joined(const std::string& a, const std::string& b)
{
    return a.empty() ? b : b.empty() ? a : a + "; " + b;
}

// True when the whole slot lies inside the sample area. All 129 slots fit up to a length of 1766
// samples (129 * 1766 = 227814). The product is taken in 64 bits so that a large length cannot
// wrap around.
bool slot_fits(int32_t slot, int32_t length)
{
    return length > 0 && slot >= 0 && static_cast<int64_t>(slot + 1) * length <= kSampleAreaSize;
}

}  // namespace

AudioOutput::AudioOutput(Engine& engine, WaveDevice& device)
    : engine_(engine), device_(device), active_(&device),
      state_(std::make_unique<AudioOutputState>())
{
    std::lock_guard lock(engine_.mutex);
    reset_buffer_records();
}

AudioOutput::~AudioOutput()
{
    shut_down();
}

std::string AudioOutput::shut_down()
{
    // The thread is joined first because fill_ring uses active_ without the mutex in collect_done.
    // The destructor comes through here again after an explicit shut_down and drops the message.
    stop();
    sound_thread_.reset();
    return active_->close();
}

void AudioOutput::reset_buffer_records()
{
    // With every record marked done, the first pass can queue from any slot. Once a device has
    // been opened, this may run only after it is closed, since its queue can still point at these
    // records.
    for (WaveHeader& h : state_->buffer_headers)
        h = WaveHeader{state_->sample_area, 0, kWaveDone, 0};
}

std::string AudioOutput::prepare_wave_output()
{
    stop();
    {
        std::lock_guard lock(engine_.mutex);
        std::fill(std::begin(state_->sample_area), std::end(state_->sample_area), int16_t{0});
        // Slot 1 is queued first and holds silence; the first rendered frame lands in slot 2.
        state_->ring_index = 1;
    }
    const std::string closed = close_wave_device();
    {
        std::lock_guard lock(engine_.mutex);
        reset_buffer_records();
    }
    std::string notice = joined(closed, open_wave_device());
    // The stopped thread object is replaced rather than reused. Unlike restart, this leaves the
    // new one suspended.
    sound_thread_.reset();
    sound_thread_.emplace(*this);
    return notice;
}

std::string AudioOutput::open_wave_device()
{
    int32_t rate = 0;
    {
        std::lock_guard lock(engine_.mutex);
        rate = engine_.settings.sample_rate;
    }
    const int count = device_.device_count();
    int chosen = count;   // names no device: the default output
    for (int i = 0; i < count; ++i) {
        WaveCaps caps;
        if (device_.device_caps(i, caps) && caps.channels > 1 && (caps.formats & kWaveFormatStereo16At44k)) {
            chosen = i;
            break;
        }
    }
    // Counts attempts, so an open that fails is included.
    ++device_opens_;
    const WaveError error = device_.open(chosen, rate);
    if (error.empty()) {
        // Clearing silence_reported_ lets a later failure be told to the user again.
        active_ = &device_;
        null_device_.close();
        silence_reported_ = false;
        return {};
    }
    active_ = &null_device_;
    null_device_.open(0, rate);
    // Further failed opens stay quiet until a real device has opened in between.
    if (silence_reported_)
        return {};
    silence_reported_ = true;
    return "no audio output device: " + error + "; playing silently";
}

std::string AudioOutput::close_wave_device()
{
    // Acts on active_, so it has to run before open_wave_device, which may point active_ at the
    // other device.
    active_->reset();
    return active_->close();
}

int AudioOutput::fill_ring()
{
    const auto start = std::chrono::steady_clock::now();
    // Hands finished buffers back first, since the loop below stops at the first slot not marked
    // done.
    active_->collect_done();
    int frames = 0;
    for (;;) {
        // The lock is taken anew for each frame, so the window thread can get in between two
        // frames of a long pass.
        std::lock_guard lock(engine_.mutex);
        if (!fill_one_frame())
            break;
        ++frames;
    }
    const int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    // A plain load and store is enough, because only one thread at a time runs fill_ring.
    if (took > longest_pass_ns_.load(std::memory_order_relaxed))
        longest_pass_ns_.store(took, std::memory_order_relaxed);
    return frames;
}

bool AudioOutput::fill_one_frame()
{
    // Queues the slot at ring_index, then renders into the one after it. At 44100 Hz with
    // ring_index 1, samples 882 to 1763 are queued, ring_index becomes 2 and the new frame starts
    // at sample 1764.
    AudioOutputState& s = *state_;
    const int32_t length = slot_length(engine_.settings.sample_rate);
    if (s.ring_index < 0 || s.ring_index >= kBufferRecordCount)
        s.ring_index = 0;
    const int32_t slot = s.ring_index;
    WaveHeader& h = s.buffer_headers[slot];
    // A slot the device still holds means the ring is full, which is how a pass normally ends.
    if (!(h.flags & kWaveDone) || !slot_fits(slot, length))
        return false;

    // The flags are wiped between unprepare and prepare, so prepare has to come afterwards: the
    // null device, for one, refuses a header without kWavePrepared.
    active_->unprepare(h);
    h.flags = 0;
    h.data = s.sample_area + slot * length;
    // Two bytes for each 16-bit mono sample: 882 samples make 1764 bytes.
    h.length_bytes = static_cast<uint32_t>(2 * length);
    h.loops = 0;
    active_->prepare(h);
    if (!active_->queue(h)) {
        // Refused (a device gone or full): the slot keeps its frame and is
        // offered again at the next pass. Left not done, it would stop the
        // ring for good.
        h.flags |= kWaveDone;
        return false;
    }

    s.ring_index += 1;
    // With buffer_count 3 the index runs 0, 1, 2, 0. The second test keeps it inside
    // buffer_headers whatever the settings hold.
    if (s.ring_index >= engine_.settings.buffer_count || s.ring_index >= kBufferRecordCount)
        s.ring_index = 0;

    // The next frame goes into the slot queued next, and the music advances
    // by one frame.
    const int32_t at = s.ring_index * length;
    // Tested before anything is written, because samples_per_frame is set separately from the rate
    // that gives the slot length. A frame that would overrun the area is not rendered and ends the
    // pass.
    if (at + engine_.chip.render_settings.samples_per_frame > kSampleAreaSize ||
        engine_.chip.render_settings.samples_per_frame > kMaxSamplesPerFrame)
        return false;
    engine_.render_next_frame_locked(s.sample_area + at);
    frames_rendered_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

std::span<const int16_t> AudioOutput::last_frame() const
{
    const int32_t length = slot_length(engine_.settings.sample_rate);
    // fill_one_frame advances ring_index before it renders, so this slot holds the newest frame,
    // not yet queued.
    const int32_t slot = state_->ring_index;
    if (!slot_fits(slot, length))
        return {};
    return {state_->sample_area + slot * length, static_cast<size_t>(length)};
}

void AudioOutput::take_display_snapshot(DisplaySnapshot& snapshot, bool tick)
{
    std::lock_guard lock(engine_.mutex);
    engine_.fill_display_snapshot_locked(snapshot, tick);
    // Only a rendered frame is shown, whatever rate the settings hold.
    const std::span<const int16_t> frame = last_frame();
    // Bounded by the snapshot's frame size; an empty span gives 0 and copies nothing.
    snapshot.frame_samples = static_cast<int>(std::min<size_t>(frame.size(), kMaxSamplesPerFrame));
    std::copy_n(frame.begin(), snapshot.frame_samples, snapshot.frame);
}

void AudioOutput::set_clock_skip(int32_t clock_skip)
{
    std::lock_guard lock(engine_.mutex);
    ChipSettings output = engine_.settings;
    output.clock_skip = clock_skip;
    engine_.set_output_locked(output);
}

std::string AudioOutput::restart()
{
    // The old thread finishes its pass before the device goes away.
    stop();
    const std::string closed = close_wave_device();
    {
        std::lock_guard lock(engine_.mutex);
        // The sample area is not cleared here, unlike in prepare_wave_output, so playing resumes
        // with whatever slot 1 holds.
        state_->ring_index = 1;
        reset_buffer_records();
    }
    std::string notice = joined(closed, open_wave_device());
    sound_thread_.reset();
    sound_thread_.emplace(*this);
    sound_thread_->Start();
    sound_running_ = true;
    ++thread_starts_;
    return notice;
}

void AudioOutput::stop()
{
    // The caller must not hold the engine mutex: the thread takes it for each frame, and waiting
    // for it here would then deadlock.
    if (sound_thread_) {
        sound_thread_->Terminate();
        sound_thread_->WaitFor();
    }
    sound_running_ = false;
}

void AudioOutput::set_buffer_count(int32_t position)
{
    std::lock_guard lock(engine_.mutex);
    AudioOutputState& s = *state_;
    // The frame rendered last waits in the slot at ring_index for its turn;
    // it moves along to slot 0 so that it is still the one played next.
    const int32_t length = slot_length(engine_.settings.sample_rate);
    // With ring_index 2 at 44100 Hz, samples 1764 to 2645 move to 0 to 881. At ring_index 0 the
    // frame is already in place.
    if (s.ring_index != 0 && slot_fits(s.ring_index, length))
        std::memmove(s.sample_area, s.sample_area + s.ring_index * length, sizeof(int16_t) * size_t(length));
    // Slot 0 is valid for any count, so lowering the count cannot leave ring_index beyond the new
    // end.
    s.ring_index = 0;
    engine_.settings.buffer_count = std::clamp(position, kMinBufferCount, kMaxBufferCount);
}

}  // namespace korvel
