// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sndh/seek_snapshots.h"

#include <algorithm>

namespace korvel::sndh {

// Spaces snapshots over a subtune and takes them by replaying it, so that a seek can start from a
// nearby one. The constructor fixes the interval and the slots: at 50 steps a second, 3000 steps
// give an interval of 250 and 13 slots, step 0 included. build() fills slots in order and raises
// the count after each, and latest() and bytes() read only below that count, so they need no lock.
SeekSnapshots::SeekSnapshots(uint64_t length_steps, uint32_t rate) : length_(length_steps)
{
    const uint64_t every = uint64_t(kSnapshotSeconds) * std::max<uint32_t>(rate, 1);
    interval_ = std::max(every, (length_ + kMaxSnapshots - 2) / (kMaxSnapshots - 1));
    slots_.resize(size_t(std::min<uint64_t>(kMaxSnapshots, length_ / interval_ + 1)));
}

SeekSnapshots::Point SeekSnapshots::latest(uint64_t step) const
{
    for (size_t k = count(); k > 0; --k)
        if (slots_[k - 1].machine->step() <= step)
            return {slots_[k - 1].machine.get(), slots_[k - 1].silent_steps};
    return {};
}

size_t SeekSnapshots::bytes() const
{
    size_t total = 0;
    for (size_t k = 0, n = count(); k < n; ++k)
        total += slots_[k].machine->bytes();
    return total;
}

void SeekSnapshots::build(const SndhFile& file, int32_t subtune, const std::atomic<bool>& stop,
                          SnapshotBudget& budget)
{
    if (complete())
        return;
    const auto done = [this] { complete_.store(true, std::memory_order_release); };
    auto machine = std::make_unique<StMachine>();
    size_t n = count();
    uint32_t silent = 0;
    uint64_t due = 0;
    if (n > 0) {
        // Resumed where an earlier build was stopped.
        const Slot& last = slots_[n - 1];
        machine->load(*last.machine);
        silent = last.silent_steps;
        // The next multiple of the interval after the last snapshot, the same grid an
        // uninterrupted build follows.
        due = (last.machine->step() / interval_ + 1) * interval_;
    } else if (!machine->start(file.image, subtune + 1, file.rate)) {
        // A subtune that does not start is marked complete with no snapshots, so later builds
        // return at once.
        done();
        return;
    }
    while (!stop.load(std::memory_order_relaxed)) {
        if (n == slots_.size() || due > length_ || machine->stopped()) {
            done();
            return;
        }
        if (machine->steps() >= due) {
            // Between two play calls only; a driver still busy is taken a step later.
            if (auto snapshot = machine->save(n > 0 ? slots_[0].machine.get() : nullptr)) {
                const size_t b = snapshot->bytes();
                // Reserves first and gives back on excess, so builds sharing the budget cannot
                // both take the same last bytes.
                if (budget.used.fetch_add(b) + b > budget.limit) {
                    budget.used.fetch_sub(b);
                    done();
                    return;
                }
                slots_[n] = {std::move(snapshot), silent};
                // The slot must be filled before this release store, which readers pair with the
                // acquire in count().
                count_.store(++n, std::memory_order_release);
                due = (machine->steps() / interval_ + 1) * interval_;
                continue;
            }
        }
        machine->run_step(nullptr);
        silent = machine->audible() ? 0 : silent + 1;
    }
}

}  // namespace korvel::sndh
