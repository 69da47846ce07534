// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/program_end.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvel {

namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU};

// Whether the program was started with `s` ignored (nohup ignores SIGHUP,
// a shell's background job SIGINT). Blocked, such a signal would still be
// held pending for us to take, as if it had been asked for.
bool started_ignoring(int s)
{
    struct sigaction now {};
    return ::sigaction(s, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

}  // namespace

sigset_t ending_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals)
        if (!started_ignoring(s))
            sigaddset(&set, s);
    return set;
}

void block_ending_signals()
{
    const sigset_t set = ending_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int pending_ending_signal()
{
    sigset_t pending;
    if (::sigpending(&pending) != 0)
        return 0;
    const sigset_t ending = ending_signals();
    for (const int s : kEndingSignals)
        if (sigismember(&ending, s) == 1 && sigismember(&pending, s) == 1)
            return s;
    return 0;
}

void hold_closed_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Input reads as empty. Output goes nowhere and cannot be reopened
        // by its name either: /dev/stdout then leads to a folder, which no
        // writer writes, where /dev/null would take the output and say
        // nothing.
        const int held = fd == 0 ? ::open("/dev/null", O_RDONLY) : ::open("/", O_RDONLY | O_DIRECTORY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

int finish_standard_output(const char* program, int status)
{
    errno = 0;
    const bool out_lost = std::fflush(stdout) != 0 || std::ferror(stdout);
    const int out_error = errno;
    if (out_lost && out_error != EPIPE) {
        if (out_error != 0)
            std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(out_error));
        else
            std::fprintf(stderr, "%s: cannot write to standard output\n", program);
    }
    const bool err_lost = std::fflush(stderr) != 0 || std::ferror(stderr);
    return status == 0 && (out_lost || err_lost) ? 1 : status;
}

void end_by_pending_signal()
{
    for (;;) {
        const int s = pending_ending_signal();
        if (s == 0)
            return;
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, s);
        if (s == SIGPIPE) {
            const timespec now{0, 0};
            while (::sigtimedwait(&one, nullptr, &now) < 0 && errno == EINTR) {
            }
            continue;
        }
        struct sigaction by_default {};
        by_default.sa_handler = SIG_DFL;
        sigemptyset(&by_default.sa_mask);
        ::sigaction(s, &by_default, nullptr);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);   // delivered here, and the program ends
        return;
    }
}

}  // namespace korvel
