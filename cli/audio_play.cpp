// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/audio_play.h"

#include <malloc.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <stdexcept>

#include "audio/audio_output.h"
#include "audio/sdl_wave_device.h"
#include "base/program_end.h"

namespace korvel::cli {

namespace {

// Blocks the stop signals (base/program_end.h) in this thread (and so in
// every thread started from it) while alive, so that only wait_for_signal
// receives them.
class BlockedSignals {
public:
    // Keeps the caller's mask in previous_ for the destructor to restore. Threads inherit the mask
    // of the thread that starts them, so this object has to exist before the sound thread does.
    BlockedSignals() : set_(ending_signals()) { pthread_sigmask(SIG_BLOCK, &set_, &previous_); }
    ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

    // True when a signal came before `seconds` (none: wait for ever) ran out.
    bool wait_for_signal(std::optional<double> seconds) const
    {
        // A fixed end on the steady clock: a wait cut short resumes with the time that is left,
        // and changes to the system time don't matter.
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration<double>(seconds.value_or(0));
        for (;;) {
            if (!seconds) {
                // Returns the signal's number, or -1 when interrupted by a handler for some other
                // signal.
                if (sigwaitinfo(&set_, nullptr) > 0)
                    return true;
                continue;   // EINTR
            }
            const auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds(0))
                return false;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            // timespec wants whole seconds and the rest apart: 1.5 s becomes 1 and 500000000.
            const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            // A timeout returns -1 as well; the next turn then finds no time left and returns
            // false.
            if (sigtimedwait(&set_, nullptr, &timeout) > 0)
                return true;
        }
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
};

uint64_t heap_in_use()
{
    return mallinfo2().uordblks;
}

}  // namespace

void say(const std::string& notice)
{
    if (!notice.empty())
        std::fprintf(stderr, "%s\n", notice.c_str());
}

std::string describe_output(const Settings& s)
{
    const std::optional<FrequencySetup> setup = stored_frequency_setup(s);
    std::string text = setup ? frequency_setup_row(*setup).caption : std::to_string(s.sample_rate) + " Hz";
    // This caption is a bare number, so the unit is added here.
    if (text == "11025")
        text += " Hz";
    return text + ", " + std::to_string(s.buffer_count) + " buffers (" + std::to_string(s.buffer_count * 20) +
           " ms)";
}

PlayReport play_engine(Engine& engine, std::optional<double> seconds)
{
    // Checked before signals are blocked or the device is made, so a refusal has nothing to undo.
    if (!stored_frequency_setup(engine.settings))
        throw std::runtime_error("the output settings match no frequency setup");
    const BlockedSignals signals;
    // Declared outside the block so that it outlives the AudioOutput using it and can still name
    // its driver afterwards.
    SdlWaveDevice device;
    PlayReport report;
    {
        AudioOutput output(engine, device);
        say(output.prepare_wave_output());
        if (const std::optional<SetupResult> setup = output.apply_stored_setup())
            say(setup->notice);
        const auto start = std::chrono::steady_clock::now();
        // The wait is split to take a heap reading after the warm-up. With 10 seconds it is 1 and
        // then 9; with 0.4 it is 0.4 and no second wait; with no limit the 2 below stands in, and
        // the second wait lasts until a signal.
        const double warm_up = std::min(1.0, seconds.value_or(1.0));
        report.interrupted = signals.wait_for_signal(warm_up);
        report.heap_after_warm_up = heap_in_use();
        if (!report.interrupted && seconds.value_or(2) > warm_up)
            report.interrupted =
                signals.wait_for_signal(seconds ? std::optional<double>(*seconds - warm_up) : std::nullopt);
        // Read before stop(), so that what shutting down frees doesn't hide memory gained while
        // playing.
        report.heap_at_end = heap_in_use();
        output.stop();
        say(output.shut_down());
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The counters are read after shut_down() but inside the block, while output still exists.
        report.silent = output.silent();
        report.underruns = output.underruns();
        report.longest_pass_ns = output.longest_pass_ns();
        report.frames = output.frames_rendered();   // the sound thread has ended
    }
    if (!report.silent)
        report.driver = device.driver();
    return report;
}

}  // namespace korvel::cli
