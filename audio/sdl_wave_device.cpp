// SPDX-License-Identifier: GPL-3.0-or-later
#define SDL_MAIN_HANDLED
#include "audio/sdl_wave_device.h"

#include <SDL.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#if KORVEL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace korvel {

namespace {

#if KORVEL_HAVE_ALSA
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}
#endif

// Without a sound card ALSA prints a dozen lines of its own ("cannot find
// card '0'", "Unknown PCM default") while SDL tries it; why no device opened
// reaches the user once, in the sound output's own message. The handler is
// the library's, for the whole process: set once, before SDL first starts.
void keep_alsa_quiet()
{
#if KORVEL_HAVE_ALSA
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&ignore_alsa_error); });
#endif
}

void copy_name(char (&to)[64], const char* from)
{
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

WaveError sdl_error(const char* what)
{
    const char* reason = SDL_GetError();
    return reason && *reason ? std::string(reason) : std::string(what);
}

// Runs `work` on a thread of its own and waits up to `limit` for it: true
// when it ended in time. Otherwise the thread is left to end by itself, and
// runs `afterwards` (if any) when it does.
bool run_within(std::chrono::milliseconds limit, std::function<void()> work, std::function<void()> afterwards)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool abandoned = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread runner([shared, work = std::move(work), afterwards = std::move(afterwards)] {
        work();
        std::unique_lock lock(shared->mutex);
        shared->done = true;
        if (shared->abandoned) {
            lock.unlock();
            if (afterwards)
                afterwards();
            return;
        }
        shared->ended.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    if (shared->ended.wait_for(lock, limit, [&] { return shared->done; })) {
        lock.unlock();
        runner.join();
        return true;
    }
    shared->abandoned = true;
    lock.unlock();
    runner.detach();
    return false;
}

std::string seconds_text(std::chrono::milliseconds t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(t.count()) / 1000);
    return text;
}

}  // namespace

SdlWaveDevice::~SdlWaveDevice()
{
    close();
    // SDL would close a device left behind once more, under the thread
    // still closing it.
    if (sdl_started_ && left_behind_ == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint16_t SdlWaveDevice::device_buffer_samples(int32_t sample_rate)
{
    // The smallest power of two that lasts 10 ms or more.
    uint16_t n = 64;
    // At 44100 Hz the target is 441 samples, so n doubles from 64 to 512. The 4096 cap also keeps
    // the result within 16 bits.
    while (n < sample_rate / 100 && n < 4096)
        n = static_cast<uint16_t>(n * 2);
    return n;
}

WaveError SdlWaveDevice::start_sdl()
{
    if (sdl_started_)
        return {};
    // With SDL_MAIN_HANDLED the program keeps its own main, so SDL has to be told that before it
    // is initialised.
    SDL_SetMainReady();
    keep_alsa_quiet();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return sdl_error("SDL audio did not start");
    sdl_started_ = true;
    return {};
}

std::string SdlWaveDevice::driver() const
{
    const char* name = sdl_started_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

int SdlWaveDevice::device_count()
{
    if (!start_sdl().empty())
        return 0;
    // SDL returns -1 when it cannot list the devices; the default output is still counted then.
    return 1 + std::max(0, SDL_GetNumAudioDevices(0));
}

bool SdlWaveDevice::device_caps(int index, WaveCaps& caps)
{
    if (index < 0 || index >= device_count())
        return false;
    caps = WaveCaps{};
    SDL_AudioSpec spec{};
    if (index == 0) {
        char* name = nullptr;
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0) {
            caps.channels = spec.channels;
            copy_name(caps.name, name);
            // SDL allocates this name for the caller, who has to free it.
            SDL_free(name);
        } else {
            copy_name(caps.name, "default output");
        }
    } else {
        if (SDL_GetAudioDeviceSpec(index - 1, 0, &spec) == 0)
            caps.channels = spec.channels;
        copy_name(caps.name, SDL_GetAudioDeviceName(index - 1, 0));
    }
    if (caps.channels >= 2)
        caps.formats |= kWaveFormatStereo16At44k;
    return true;
}

WaveError SdlWaveDevice::open(int index, int32_t sample_rate)
{
    close();
    if (WaveError e = start_sdl(); !e.empty())
        return e;
    std::string name;
    if (index >= 1 && index - 1 < SDL_GetNumAudioDevices(0)) {
        const char* n = SDL_GetAudioDeviceName(index - 1, 0);
        if (n)
            name = n;
    }
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = device_buffer_samples(sample_rate);
    struct Opening {
        SDL_AudioDeviceID id = 0;
        SDL_AudioSpec got{};
        WaveError error;
    };
    auto opening = std::make_shared<Opening>();
    const bool in_time = run_within(
        kOpenWait,
        [opening, name, want]() mutable {
            SDL_ClearError();   // SDL keeps its error text per thread
            opening->id = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &opening->got, 0);
            if (opening->id == 0)
                opening->error = sdl_error("the device did not open");
        },
        [opening] {
            if (opening->id != 0)
                SDL_CloseAudioDevice(opening->id);
        });
    if (!in_time) {
        ++left_behind_;
        return "the sound device did not open within " + seconds_text(kOpenWait);
    }
    if (opening->id == 0)
        return opening->error;
    device_ = opening->id;
    paused_ = true;
    chunk_bytes_ = opening->got.size;
    scaled_.assign(size_t{1} << 15, 0);
    queued_bytes_ = 0;
    pull_phase_ = 0;
    dry_ = false;
    return {};
}

void SdlWaveDevice::prepare(WaveHeader& h)
{
    h.flags |= kWavePrepared;
}

bool SdlWaveDevice::queue(WaveHeader& h)
{
    if (!device_ || !(h.flags & kWavePrepared) || (h.flags & kWaveInQueue) || queued_.full())
        return false;
    const int volume = volume_;
    const size_t count = h.length_bytes / 2;
    const int16_t* data = h.data;
    if (volume != 100 && count <= scaled_.size()) {
        for (size_t i = 0; i < count; ++i)
            scaled_[i] = static_cast<int16_t>(h.data[i] * volume / 100);
        data = scaled_.data();
    }
    if (SDL_QueueAudio(device_, data, h.length_bytes) != 0)
        return false;
    queued_bytes_ += h.length_bytes;
    h.flags = (h.flags & ~kWaveDone) | kWaveInQueue;
    queued_.push(&h, queued_bytes_);
    if (paused_) {
        SDL_PauseAudioDevice(device_, 0);
        paused_ = false;
    }
    return true;
}

void SdlWaveDevice::unprepare(WaveHeader& h)
{
    if (!(h.flags & kWaveInQueue))
        h.flags &= ~kWavePrepared;
}

void SdlWaveDevice::reset()
{
    if (device_) {
        SDL_PauseAudioDevice(device_, 1);
        SDL_ClearQueuedAudio(device_);
        paused_ = true;
    }
    queued_.complete_all();
    queued_bytes_ = 0;
    pull_phase_ = 0;
    dry_ = false;
}

WaveError SdlWaveDevice::close()
{
    reset();
    if (!device_)
        return {};
    // SDL joins its audio thread, which first sleeps out the buffer it is
    // playing: at a rate of 1 Hz that is a minute.
    const SDL_AudioDeviceID id = std::exchange(device_, 0);
    if (run_within(kCloseWait, [id] { SDL_CloseAudioDevice(id); }, nullptr))
        return {};
    ++left_behind_;
    return "the sound device did not close within " + seconds_text(kCloseWait) + "; it was left behind";
}

void SdlWaveDevice::collect_done()
{
    if (!device_ || queued_bytes_ == 0)
        return;
    const uint64_t pending = SDL_GetQueuedAudioSize(device_);
    // The min keeps the unsigned subtraction from wrapping below zero.
    const uint64_t taken = queued_bytes_ - std::min(pending, queued_bytes_);
    queued_.complete_until(taken);
    const uint64_t phase = chunk_bytes_ ? taken % chunk_bytes_ : 0;
    // Whole device buffers leave the remainder unchanged, so a new remainder means SDL took a
    // short one: with 1024-byte chunks, going from 2048 to 2500 bytes taken moves it from 0 to
    // 452. dry_ makes a continuous dry spell count once; it ends when the remainder holds and at
    // least a whole chunk is pending.
    if (pending == 0 || phase != pull_phase_) {
        if (!dry_)
            ++underruns_;
        dry_ = true;
    } else if (pending >= chunk_bytes_) {
        dry_ = false;
    }
    pull_phase_ = phase;
}

}  // namespace korvel
