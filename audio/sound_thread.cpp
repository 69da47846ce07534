// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "audio/audio_output.h"

namespace korvel {

namespace {

// The most favourable nice value the system grants this thread, up to -10
// (well above normal work, short of real-time scheduling). Without the
// privilege the thread keeps its priority.
void raise_priority()
{
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    for (int nice = -10; nice < 0; ++nice)
        if (setpriority(PRIO_PROCESS, tid, nice) == 0)
            return;
}

}  // namespace

TSoundThread::TSoundThread(AudioOutput& output) : output_(output) {}

TSoundThread::~TSoundThread()
{
    Terminate();
    WaitFor();
}

void TSoundThread::Start()
{
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(sleep_mutex_);
        if (terminated_)
            return;
    }
    thread_ = std::thread([this] { Execute(); });
}

void TSoundThread::Terminate()
{
    {
        std::lock_guard lock(sleep_mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void TSoundThread::WaitFor()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TSoundThread::Execute()
{
    raise_priority();
    std::unique_lock lock(sleep_mutex_);
    while (!terminated_) {
        lock.unlock();
        output_.fill_ring();
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return terminated_; });
    }
}

}  // namespace korvel
