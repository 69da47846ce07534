/*
 * Feeds SDL's audio queue and infers progress from how much of it is left. open starts SDL's audio
 * on first use and leaves the device paused until the first successful queue call. queue files
 * each record under the running total of bytes given to SDL; collect_done subtracts what is still
 * pending from that total to find which records have been taken, and detects underruns from the
 * same figures. reset empties SDL's queue and zeroes the totals together, because the subtraction
 * is right only while both count from the same point.
 */
#define SDL_MAIN_HANDLED
#include "audio/sdl_wave_device.h"

#include <SDL.h>

#include <cstring>
#include <mutex>
#include <string>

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

}  // namespace

SdlWaveDevice::~SdlWaveDevice()
{
    close();
    if (sdl_started_)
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
    SDL_AudioSpec got{};
    // Clears any older error text, so a failure below reports its own reason or the fallback
    // message.
    SDL_ClearError();
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &got, 0);
    if (id == 0)
        return sdl_error("the device did not open");
    device_ = id;
    paused_ = true;
    chunk_bytes_ = got.size;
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
    if (SDL_QueueAudio(device_, h.data, h.length_bytes) != 0)
        return false;
    // Added before the push, so a record's end is the position just past its last byte: two
    // 1764-byte buffers end at 1764 and 3528.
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

void SdlWaveDevice::close()
{
    reset();
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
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
