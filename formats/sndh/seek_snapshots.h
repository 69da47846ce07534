// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Snapshots of one subtune's machine every few seconds of play, for seeks:
// built ahead by replaying the subtune without sound on a machine of their
// own (on a worker thread, never the sound thread), read by the source that
// plays the subtune. A seek resumes from the latest snapshot at or before
// its step and replays at most one interval from there.
//
// Memory: at most kMaxSnapshots a subtune (longer songs space them wider),
// the first one whole (the memory the driver has used), the later ones as
// the pages that differ from it; all the subtunes of a file share one
// SnapshotBudget, and a build stops when it is spent (seeks then replay
// from the last snapshot there is).
//
// Threading: build() runs on one thread at a time; latest() and the other
// readers from any thread meanwhile. A snapshot is published (its slot
// filled, then the count raised) only once complete, and is neither changed
// nor freed while the SeekSnapshots lives.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/sndh/sndh_file.h"
#include "formats/sndh/st_machine.h"

namespace korvel::sndh {

inline constexpr uint32_t kSnapshotSeconds = 5;
inline constexpr size_t kMaxSnapshots = 96;
inline constexpr size_t kSnapshotBudgetBytes = size_t(32) << 20;

// The bytes the snapshots of one file may take, all subtunes together.
struct SnapshotBudget {
    explicit SnapshotBudget(size_t bytes = kSnapshotBudgetBytes) : limit(bytes) {}
    const size_t limit;
    std::atomic<size_t> used{0};
};

class SeekSnapshots {
public:
    // For a subtune `length_steps` long, played `rate` steps a second.
    SeekSnapshots(uint64_t length_steps, uint32_t rate);
    SeekSnapshots(const SeekSnapshots&) = delete;
    SeekSnapshots& operator=(const SeekSnapshots&) = delete;

    // Where a seek may resume: the machine, and the steps of silence before
    // it (the source's count for a song of no known length).
    struct Point {
        const StMachine::Snapshot* machine = nullptr;
        uint32_t silent_steps = 0;
    };
    // The latest snapshot at or before `step`; machine null when none.
    Point latest(uint64_t step) const;

    // Takes the snapshots on from the last one taken (or from the start of
    // subtune `subtune`, 0-based, of `file`) to the subtune's end. Returns
    // early once `stop` is set, and for good when the driver stops, the
    // slots are full or `budget` is spent.
    void build(const SndhFile& file, int32_t subtune, const std::atomic<bool>& stop, SnapshotBudget& budget);

    // Whether build() has nothing left to do.
    bool complete() const { return complete_.load(std::memory_order_acquire); }
    size_t count() const { return count_.load(std::memory_order_acquire); }
    // Steps between two snapshots.
    uint64_t interval() const { return interval_; }
    // The bytes the snapshots taken hold.
    size_t bytes() const;

private:
    struct Slot {
        std::unique_ptr<StMachine::Snapshot> machine;
        uint32_t silent_steps = 0;
    };
    uint64_t length_;
    uint64_t interval_;
    std::vector<Slot> slots_;            // sized when made; filled in order
    std::atomic<size_t> count_{0};
    std::atomic<bool> complete_{false};
};

}  // namespace korvel::sndh
