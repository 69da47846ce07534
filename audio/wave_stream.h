// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wave device: a PCM output that plays queued buffers in order and marks
// each one done when it has finished with it. The buffer ring (audio_output.h)
// needs nothing else from a sound interface:
//
//   device_count / device_caps      which devices there are and what they take
//   open                            16-bit signed mono at a sample rate
//   prepare / queue / unprepare     one buffer record at a time
//   reset / close                   drop everything queued; let the device go
//
// plus collect_done, through which the device delivers its "done" reports:
// a device has no thread of its own that could set the flags, so its owner
// calls collect_done before looking at them.
//
// queue copies the buffer's samples, so the memory a record points at may be
// rewritten as soon as queue returns.
//
// Threading: one device is driven by one thread at a time. While the sound
// thread runs it alone queues and collects; the window thread opens, resets
// and closes only while no sound thread runs. Opening and closing wait for
// the system a moment at most: the window thread never hangs on a device.

#include <cstdint>
#include <string>

namespace korvel {

// Flag bits of a buffer record.
inline constexpr uint32_t kWaveDone = 0x01;       // the device has finished with it
inline constexpr uint32_t kWavePrepared = 0x02;   // between prepare and unprepare
inline constexpr uint32_t kWaveInQueue = 0x10;    // queued and not yet done

// One buffer handed to the device.
struct WaveHeader {
    const int16_t* data = nullptr;
    uint32_t length_bytes = 0;   // 2 bytes per sample
    uint32_t flags = 0;
    uint32_t loops = 0;
};

// Format bit of WaveCaps::formats: takes 44.1 kHz stereo 16-bit.
inline constexpr uint32_t kWaveFormatStereo16At44k = 0x800;

struct WaveCaps {
    uint16_t channels = 0;   // 0: not known
    uint32_t formats = 0;
    char name[64] = {};
};

// Result of a device operation: empty when it worked, else the reason.
using WaveError = std::string;

class WaveDevice {
public:
    virtual ~WaveDevice() = default;

    // Number of output devices; indices 0 .. count-1 name them.
    virtual int device_count() = 0;
    // Capabilities of device `index`; false when there is no such device.
    virtual bool device_caps(int index, WaveCaps& caps) = 0;
    // Opens device `index` (an index that names no device opens the system's
    // default output) for 16-bit signed mono PCM at `sample_rate`. Returns the
    // reason on failure; the device then stays closed.
    virtual WaveError open(int index, int32_t sample_rate) = 0;
    virtual bool is_open() const = 0;

    virtual void prepare(WaveHeader& h) = 0;
    // Copies h's samples and plays them after everything queued before. The
    // done flag is set by a later collect_done. False when nothing was queued
    // (device closed, record not prepared, or still in the queue).
    virtual bool queue(WaveHeader& h) = 0;
    virtual void unprepare(WaveHeader& h) = 0;
    // Drops everything queued; every queued record is marked done.
    virtual void reset() = 0;
    // Resets, then closes. A closed device may be opened again. Returns a
    // message for the user when the device could not be closed in time and
    // was left to close by itself (else empty).
    virtual WaveError close() = 0;

    // Marks done every queued record the device has finished with.
    virtual void collect_done() = 0;
    // Times the device found its queue empty while data was expected.
    virtual uint64_t underruns() const { return 0; }
};

// Records queued and not yet done, oldest first, with the stream position
// (in the device's own unit) at which each one ends. Fixed size: a ring never
// has more records in flight than it has records.
class WaveQueueTracker {
public:
    static constexpr int kCapacity = 256;

    bool full() const { return count_ == kCapacity; }
    bool empty() const { return count_ == 0; }
    void push(WaveHeader* h, uint64_t end);
    // Marks done and drops every record whose end is at or before `position`.
    void complete_until(uint64_t position);
    // Marks every record done and forgets them.
    void complete_all();

private:
    struct Entry {
        WaveHeader* header;
        uint64_t end;
    };
    Entry entries_[kCapacity] = {};
    int first_ = 0;
    int count_ = 0;
};

}  // namespace korvel
