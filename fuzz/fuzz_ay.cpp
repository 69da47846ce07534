// SPDX-License-Identifier: GPL-3.0-or-later
// The AY reader and machine on raw bytes: every file accepted has its first
// songs run for half a second, and a snapshot taken on the way must resume
// the very same events.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/ay/ay_machine.h"
#include "fuzz/known_good.h"

namespace {

using korvel::ay::AyFrame;
using korvel::ay::AyMachine;
using korvel::fuzz::check;

// Parses the input, checks the block ranges of an accepted file, then runs up to three songs for
// 25 frames each. Frames 10 to 24 are kept, the machine is put back to its snapshot, and the same
// 15 frames are run again and compared by same. The machine and buffers are static and serve every
// input, so each song begins with start.
constexpr int kSongsRun = 3;
constexpr int kFrames = 25;
// Must stay below kFrames, or the loop would never save what restore then reads.
constexpr int kSnapshotFrame = 10;

// Compares only the first `count` events, as the reused buffers may hold older ones beyond them.
bool same(const AyFrame& a, const AyFrame& b)
{
    if (a.count != b.count || a.tstates != b.tstates)
        return false;
    for (int i = 0; i < a.count; ++i) {
        const auto& x = a.events[size_t(i)];
        const auto& y = b.events[size_t(i)];
        if (x.tstate != y.tstate || x.target != y.target || x.value != y.value)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static AyMachine machine;
    static auto frame = std::make_unique<AyFrame>();
    static auto again = std::make_unique<AyFrame>();
    static auto snapshot = std::make_unique<korvel::ay::AySnapshot>();
    // Indexed by frame number, so the slots before kSnapshotFrame stay unused.
    static auto after = std::make_unique<AyFrame[]>(kFrames);

    std::string problem;
    const auto file = korvel::ay::parse_ay({data, size}, problem);
    if (!file) {
        check(!problem.empty(), "a refused AY file has a reason");
        return 0;
    }
    check(!file->songs.empty() && file->first_song < int(file->songs.size()), "songs and the first song");
    for (const auto& song : file->songs)
        for (const auto& b : song.blocks)
            check(b.file_offset + b.length <= size && b.address + b.length <= 0x10000u, "blocks within file and memory");

    for (int s = 0; s < std::min<int>(kSongsRun, int(file->songs.size())); ++s) {
        machine.start(*file, s);
        for (int f = 0; f < kFrames; ++f) {
            // Saved before the frame runs, which makes frame 10 the first one to compare.
            if (f == kSnapshotFrame)
                machine.save(*snapshot);
            machine.run_frame(*frame);
            check(frame->count <= korvel::ay::kMaxFrameEvents, "events fit the frame");
            for (int e = 0; e < frame->count; ++e)
                check(frame->events[size_t(e)].tstate < frame->tstates, "events inside their frame");
            if (f >= kSnapshotFrame)
                after[f] = *frame;
        }
        machine.restore(*snapshot);
        for (int f = kSnapshotFrame; f < kFrames; ++f) {
            machine.run_frame(*again);
            // A snapshot not marked exact is still resumed, but its events are not compared.
            check(!snapshot->exact || same(after[f], *again), "a snapshot resumes the same events");
        }
    }
    return 0;
}
