// SPDX-License-Identifier: GPL-3.0-or-later
// The buffer ring: what goes to the device, in which order, from which slot.
#include "audio_fixture.h"

#include <chrono>
#include <thread>

namespace korvel::test {
namespace {

// Drives the buffer ring by hand: start() sets rate and buffer count, puts the tune in the chip
// and prepares the output without starting a sound thread, so each fill_ring() call is one pass on
// the test's own thread. The fake device records what is queued, and the tests compare it with
// slot numbers worked out from the data pointers and with frames from a second, independent
// renderer. The plain tests further down cover the choice of device, silent play when none opens,
// and the null device's pace under a clock moved by hand.
class RingTest : public ::testing::Test {
protected:
    void start(int32_t rate, int32_t buffers)
    {
        use_rate(engine, rate, buffers);
        engine.chip.Reset_Ym2149();
        write_test_tune(engine.chip);
        engine.frame_listener = &listener;
        output.prepare_wave_output();
        // The 7 matches the engine member's, so both sides give the same frames; rate must match
        // too, since it sets the frame length.
        reference = std::make_unique<ReferenceFrames>(7, rate);
    }
    int slot_of(const QueuedBuffer& b) const
    {
        // The distance is in samples, so dividing by the samples per frame gives the slot: at
        // 11025 Hz a frame is 11025 / 50 = 220 samples and an offset of 660 is slot 3. It holds
        // only while the rate setting is still the one the buffers were queued under.
        return static_cast<int>((b.data - output.state().sample_area) / (engine.settings.sample_rate / 50));
    }
    std::vector<int> slots_from(size_t first) const
    {
        std::vector<int> s;
        for (size_t i = first; i < device.queued.size(); ++i)
            s.push_back(slot_of(device.queued[i]));
        return s;
    }
    // Every buffer after the first holds the next frame of the reference.
    void expect_frames_in_order(size_t from = 1)
    {
        // Each next() moves the reference on for good, so this works once per start(). A larger
        // from skips buffers but no reference frames.
        for (size_t i = from; i < device.queued.size(); ++i)
            ASSERT_EQ(device.queued[i].samples, reference->next()) << "buffer " << i;
    }

    Engine engine{7};
    CountingListener listener;
    FakeWaveDevice device;
    // Declared after the engine and device it is built on, so it is destroyed before them.
    AudioOutput output{engine, device};
    std::unique_ptr<ReferenceFrames> reference;
};

TEST_F(RingTest, StartPlaysSilentSlotOneThenEveryRenderedFrameInOrder)
{
    start(11025, 5);
    EXPECT_EQ(device.opened_rate, 11025);
    for (int pass = 0; pass < 4; ++pass)
        EXPECT_EQ(output.fill_ring(), 5) << "pass " << pass;

    ASSERT_EQ(device.queued.size(), 20u);
    EXPECT_EQ(device.queued[0].samples, std::vector<int16_t>(220, 0)) << "slot 1 holds silence at start";
    // The ring starts at slot 1, so slot 0 comes last in each pass of five.
    EXPECT_EQ(slots_from(0), (std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}));
    expect_frames_in_order();
    // One step of music per queued buffer, after its frame was rendered.
    EXPECT_EQ(listener.calls, 20);
    // Twenty rendered but only 19 of them queued: the first buffer was silence, and the twentieth
    // frame waits in the slot at the ring index.
    EXPECT_EQ(output.frames_rendered(), 20u);
}

TEST_F(RingTest, BufferLengthFollowsTheRate)
{
    for (int32_t rate : {11025, 22050, 44100}) {
        FakeWaveDevice dev;
        AudioOutput out(engine, dev);
        // The output already exists here; the rate has to be set before prepare_wave_output(), not
        // before construction.
        use_rate(engine, rate, 3);
        out.prepare_wave_output();
        out.fill_ring();
        ASSERT_EQ(dev.queued.size(), 3u);
        for (const QueuedBuffer& b : dev.queued)
            EXPECT_EQ(int(b.samples.size()), rate / 50) << rate;
    }
}

TEST_F(RingTest, PassEndsAtTheFirstBufferTheDeviceStillHolds)
{
    start(22050, 5);
    device.done_per_collect = 2;
    EXPECT_EQ(output.fill_ring(), 5);   // every record starts out done
    // The device gives back two of its five records, so the third slot in turn is still held and
    // ends the pass.
    EXPECT_EQ(output.fill_ring(), 2);
    EXPECT_EQ(output.fill_ring(), 2);
    device.done_per_collect = 0;
    EXPECT_EQ(output.fill_ring(), 0);
    // 5 + 2 + 2 + 0 buffers: each short pass resumes at the slot where the one before stopped.
    EXPECT_EQ(slots_from(0), (std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4}));
    expect_frames_in_order();
}

// A buffer the device refuses ends the pass; the next pass offers the same
// frame again, and the ring goes on in order instead of stopping for good.
TEST_F(RingTest, ARefusedBufferIsOfferedAgainAtTheNextPass)
{
    start(22050, 5);
    EXPECT_EQ(output.fill_ring(), 5);
    device.refuse_queues = 1;
    EXPECT_EQ(output.fill_ring(), 0) << "the music does not advance past a refused buffer";
    EXPECT_EQ(listener.calls, 5);
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(output.fill_ring(), 5) << "pass " << pass;
    // The refused offer leaves no entry of its own, so 5 + 15 buffers show an unbroken slot order.
    EXPECT_EQ(slots_from(0), (std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}));
    expect_frames_in_order();
}

TEST_F(RingTest, BufferCountChangeGoesOnAtSlotZeroWithTheNextFrame)
{
    start(11025, 5);
    device.done_per_collect = 2;
    output.fill_ring();   // slots 1 2 3 4 0
    output.fill_ring();   // slots 1 2; the next frame waits in slot 3
    {
        // The lock covers just this read and is released before the output is called again.
        std::lock_guard lock(engine.mutex);
        EXPECT_EQ(output.state().ring_index, 3);
    }
    // Slot 3, where the next frame waits, lies outside the new range 0 to 2, so that frame has to
    // come out of slot 0 instead of being lost.
    output.set_buffer_count(3);
    device.done_per_collect = INT_MAX;
    output.fill_ring();
    output.fill_ring();
    // Seven buffers went out before the change (5 + 2), so index 7 is the first one under the new
    // count.
    EXPECT_EQ(slots_from(7), (std::vector<int>{0, 1, 2, 0, 1, 2}))
        << "slots past the new count are left alone";
    expect_frames_in_order();   // nothing skipped, nothing repeated
    EXPECT_EQ(engine.settings.buffer_count, 3);

    // Counts out of range are brought to the nearest limit, not refused.
    output.set_buffer_count(500);
    EXPECT_EQ(engine.settings.buffer_count, kMaxBufferCount);
    output.set_buffer_count(0);
    EXPECT_EQ(engine.settings.buffer_count, kMinBufferCount);
}

TEST_F(RingTest, LastFrameIsTheSlotAtTheRingIndex)
{
    start(44100, 4);
    output.fill_ring();
    std::lock_guard lock(engine.mutex);
    const auto last = output.last_frame();
    ASSERT_EQ(last.size(), 882u);
    // Four buffers from slot 1 on move the index 2, 3, 0, 1, so the last frame starts 882 samples
    // into the area.
    EXPECT_EQ(last.data(), output.state().sample_area + output.state().ring_index * 882);
    ReferenceFrames ref(7, 44100);
    std::vector<int16_t> expected;
    for (int i = 0; i < 4; ++i)
        expected = ref.next();
    EXPECT_TRUE(std::equal(last.begin(), last.end(), expected.begin()));
}

TEST(DeviceChoice, FirstDeviceTakingStereo16At44kElseTheDefault)
{
    // A device qualifies only with both two channels and the format flag; the first two caps each
    // lack one of them.
    const WaveCaps mono_flag = FakeWaveDevice::make_caps(1, true);
    const WaveCaps stereo_no_flag = FakeWaveDevice::make_caps(2, false);
    const WaveCaps stereo = FakeWaveDevice::make_caps(2, true);
    struct Case {
        const char* name;
        std::vector<WaveCaps> devices;
        // An index equal to the device count stands for the default device, which is 0 when the
        // list is empty.
        int opened;
    };
    const Case cases[] = {
        {"third qualifies", {mono_flag, stereo_no_flag, stereo, stereo}, 2},
        {"first qualifies", {stereo, mono_flag}, 0},
        {"none qualifies: past the last", {mono_flag, stereo_no_flag}, 2},
        {"no devices", {}, 0},
    };
    for (const Case& c : cases) {
        Engine engine(1);
        FakeWaveDevice device;
        device.devices = c.devices;
        AudioOutput output(engine, device);
        EXPECT_EQ(output.open_wave_device(), "") << c.name;
        EXPECT_EQ(device.opened_index, c.opened) << c.name;
        EXPECT_EQ(device.opened_rate, 44100) << c.name;
        EXPECT_FALSE(output.silent()) << c.name;
    }
}

TEST(NoDevice, SaysSoOnceAndThePlayGoesOnInSilence)
{
    Engine engine(3);
    use_rate(engine, 44100, 3);
    CountingListener listener;
    engine.frame_listener = &listener;
    FakeWaveDevice device;
    device.open_error = "no card";
    AudioOutput output(engine, device);
    EXPECT_EQ(output.prepare_wave_output(), "no audio output device: no card; playing silently");
    EXPECT_TRUE(output.silent());
    const std::optional<SetupResult> setup = output.apply_stored_setup();
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->notice, "") << "restarted: a second failed open, no second message";
    EXPECT_TRUE(output.sound_running());

    // The null device takes buffers back in real time: the music advances
    // past the first fill of the ring.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int calls = 0;
    // Eight calls are more than the three buffers of the ring, so they need buffers handed back;
    // at 20 ms each that takes far less than the 5 s allowed. The count is read under the lock
    // because the sound thread is running.
    while (calls < 8 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard lock(engine.mutex);
        calls = listener.calls;
    }
    output.stop();
    EXPECT_GE(listener.calls, 8);
    EXPECT_EQ(device.queued.size(), 0u);

    device.open_error.clear();
    // This setup restarts the output, and the restart is what tries the real device again.
    EXPECT_EQ(output.apply(FrequencySetup::Hz22050, 45).notice, "");
    EXPECT_FALSE(output.silent()) << "a device that opens again is used again";
    output.stop();
}

// A clock the test moves by hand.
class ManualClock final : public MonotonicClock {
public:
    int64_t now_ns() const override { return now; }
    int64_t now = 1000;
};

TEST(NullDevice, HandsBuffersBackAtRealTimePace)
{
    ManualClock clock;
    NullWaveDevice device(&clock);
    std::vector<int16_t> samples(882);
    WaveHeader h[4];
    // All four records share one block of samples; the device has to tell them apart by their
    // headers.
    for (WaveHeader& x : h)
        x = WaveHeader{samples.data(), 882 * 2, kWaveDone, 0};
    ASSERT_TRUE(device.open(0, 44100).empty());
    for (int i = 0; i < 3; ++i) {
        device.prepare(h[i]);
        ASSERT_TRUE(device.queue(h[i]));
    }
    EXPECT_FALSE(device.queue(h[0])) << "a record still queued";
    const auto done = [&] {
        device.collect_done();
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += (h[i].flags & kWaveDone) ? 1 : 0;
        return n;
    };
    const int64_t ms = 1000000;
    struct Step {
        int64_t at_ms;
        int done;
    };
    // Each buffer lasts 882 / 44100 s = 20 ms and they play end to end, so they finish at 20, 40
    // and 60 ms. Flags are not cleared between steps, so the counts add up.
    for (Step s : {Step{0, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {60, 3}}) {
        clock.now = 1000 + s.at_ms * ms;
        EXPECT_EQ(done(), s.done) << s.at_ms << " ms";
    }
    // After running dry, a buffer plays from the moment it is queued.
    clock.now += 500 * ms;
    // Queued at 560 ms, it is due at 580 ms. Timed from the end of the third buffer it would be
    // due at 80 ms and come back at once.
    device.prepare(h[3]);
    ASSERT_TRUE(device.queue(h[3]));
    clock.now += 19 * ms;
    device.collect_done();
    EXPECT_FALSE(h[3].flags & kWaveDone);
    clock.now += 1 * ms;
    device.collect_done();
    EXPECT_TRUE(h[3].flags & kWaveDone);

    device.prepare(h[0]);
    ASSERT_TRUE(device.queue(h[0]));
    // The clock has not moved since the record was queued, so only the reset can have marked it
    // done.
    device.reset();
    EXPECT_TRUE(h[0].flags & kWaveDone) << "reset hands everything back";
}

}  // namespace
}  // namespace korvel::test
