// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signals that would end the program (base/program_end.h: Ctrl+C,
// termination, hang-up, a broken pipe, the user signals, the timers) as
// readable data rather than a handler: while a QuitSignals lives they are
// blocked in every thread started after it (main blocks them from the start
// anyway), and its descriptor becomes readable when one arrives. A signal
// read from fd() is spent; one still pending when the object goes is
// drained first, so that unblocking it does not end the program after a
// clean stop.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "base/program_end.h"

namespace korvel::cli {

class QuitSignals {
public:
    QuitSignals() : set_(ending_signals())
    {
        pthread_sigmask(SIG_BLOCK, &set_, &old_);   // before any thread starts
        fd_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~QuitSignals()
    {
        if (fd_ >= 0) {
            while (take())
                ;
            close(fd_);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    int fd() const { return fd_; }
    const sigset_t& set() const { return set_; }
    // Reads one pending signal and returns its number; 0 when none is pending.
    int take() const
    {
        signalfd_siginfo info{};
        if (fd_ < 0 || read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
            return 0;
        return static_cast<int>(info.ssi_signo);
    }

private:
    sigset_t set_{};
    sigset_t old_{};
    int fd_ = -1;
};

// The exit status of a command stopped by `signal`: 1 for a broken pipe,
// which is lost output like any failed write, else 128 + its number as a
// shell counts it.
inline int stopped_status(int signal) { return signal == SIGPIPE ? 1 : 128 + signal; }

}  // namespace korvel::cli
