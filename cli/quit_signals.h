#pragma once
// Ctrl+C, termination and hang-up as readable data rather than a handler:
// while a QuitSignals lives they are blocked in every thread started after
// it, and its descriptor becomes readable when one arrives. A signal read
// from fd() is spent; one still pending when the object goes is drained
// first, so that unblocking it does not end the program after a clean stop.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace korvel::cli {

class QuitSignals {
public:
    QuitSignals()
    {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGHUP);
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
    // Reads one pending signal; false when none is pending.
    bool take() const
    {
        signalfd_siginfo info{};
        return fd_ >= 0 && read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
    }

private:
    sigset_t set_{};
    sigset_t old_{};
    int fd_ = -1;
};

}  // namespace korvel::cli
