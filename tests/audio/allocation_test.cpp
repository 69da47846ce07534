// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing is allocated per frame: the ring, the render and the frame
// listener run on what exists from the start.
#include "audio_fixture.h"

#include <cstdlib>
#include <new>

namespace {
// Counts every allocation of this test program.
std::atomic<uint64_t> allocations{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace korvel::test {
namespace {

TEST(Allocation, NoneWhileTheRingRuns)
{
    for (const FrequencySetupRow& row : kFrequencySetups) {
        SCOPED_TRACE(row.caption);
        Engine engine(2);
        use_setup(engine, row, 30);
        write_test_tune(engine.chip);
        CountingListener listener;
        engine.frame_listener = &listener;
        FakeWaveDevice device;
        device.record = false;
        AudioOutput output(engine, device);
        output.prepare_wave_output();
        output.fill_ring();
        const uint64_t before = allocations.load();
        for (int pass = 0; pass < 10; ++pass)
            output.fill_ring();
        EXPECT_EQ(allocations.load() - before, 0u);
        EXPECT_EQ(listener.calls, 11 * 30);
    }
}

}  // namespace
}  // namespace korvel::test
