// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL device through SDL's disk driver, which writes in real time what
// it is given (after maybe a buffer of silence).
#include "audio_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "audio/sdl_wave_device.h"
#include "engine/manual_controls.h"

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

class DiskAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run in parallel from writing to one
        // another's file.
        path_ = ::testing::TempDir() + "korvel_audio_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
        // The last argument 1 overwrites a value already in the environment, so a driver chosen by
        // the user cannot take over.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    }
    void TearDown() override { std::remove(path_.c_str()); }

    std::vector<int16_t> written() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    std::string path_;
};

// Aligns two recordings at their first non-zero sample. Input of nothing but zeros gives an empty
// vector.
std::vector<int16_t> without_leading_silence(const std::vector<int16_t>& s)
{
    auto first = std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
    return {first, s.end()};
}

TEST_F(DiskAudioTest, DeviceMarksBuffersDoneOnceItHasTakenThem)
{
    SdlWaveDevice device;
    ASSERT_GE(device.device_count(), 1);
    WaveCaps caps;
    EXPECT_TRUE(device.device_caps(0, caps));
    EXPECT_FALSE(device.device_caps(device.device_count(), caps));
    // The number just past the last device, which device_caps has refused one line earlier, must
    // still open. An empty string means success.
    ASSERT_EQ(device.open(device.device_count(), 11025), "");
    // 220 samples are 440 bytes, the length given in the headers below, and about 20 ms at 11025
    // Hz.
    std::vector<int16_t> samples(220, 1000);
    WaveHeader h[3];
    // Taken by reference, because the flags are watched in h itself after queueing.
    for (WaveHeader& x : h) {
        x = WaveHeader{samples.data(), 440, 0, 0};
        device.prepare(x);
        ASSERT_TRUE(device.queue(x));
        EXPECT_FALSE(x.flags & kWaveDone);
    }
    EXPECT_FALSE(device.queue(h[0])) << "still queued";
    // A deadline turns a device that never finishes into a failed check instead of a hung test.
    const auto give_up = std::chrono::steady_clock::now() + 3s;
    while (!(h[2].flags & kWaveDone) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(5ms);
        device.collect_done();
    }
    EXPECT_TRUE(h[0].flags & kWaveDone);
    EXPECT_TRUE(h[2].flags & kWaveDone);

    // The record is done by now, so it may be queued a second time.
    device.queue(h[0]);
    device.reset();
    EXPECT_TRUE(h[0].flags & kWaveDone) << "reset hands queued records back";
    device.close();
    EXPECT_FALSE(device.is_open());
    // A different rate and a real device number, to show that close left nothing behind that
    // blocks a new open.
    EXPECT_EQ(device.open(0, 22050), "") << "opens again after close";
}

// At 1 Hz SDL's audio thread sleeps a minute over each buffer, and closing
// the device joins it: the close is given up after a moment, with a
// message, and the next device opens as usual.
TEST_F(DiskAudioTest, ADeviceThatDoesNotCloseInAMomentIsLeftBehind)
{
    SdlWaveDevice device;
    ASSERT_EQ(device.open(device.device_count(), 1), "");
    std::vector<int16_t> samples(64, 1000);
    WaveHeader h{samples.data(), 128, 0, 0};
    device.prepare(h);
    ASSERT_TRUE(device.queue(h));
    std::this_thread::sleep_for(100ms);   // SDL's thread is in its buffer's sleep

    const auto start = std::chrono::steady_clock::now();
    const WaveError said = device.close();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 10s) << "the window thread waited for the device";
    EXPECT_EQ(said, "the sound device did not close within 0.5 s; it was left behind");
    EXPECT_EQ(device.left_behind(), 1);
    EXPECT_FALSE(device.is_open());
    EXPECT_EQ(device.close(), "") << "said once";

    ASSERT_EQ(device.open(device.device_count(), 44100), "") << "another device opens";
    EXPECT_EQ(device.close(), "");
    EXPECT_EQ(device.left_behind(), 1);
}

// One run of the test tune through the disk driver; how many times the
// sound thread fell behind the device.
uint64_t play_test_tune_to_disk(const std::function<size_t()>& written_samples)
{
    Engine engine(9);
    store_output(engine, 11025, 0, 44);
    engine.settings.buffer_count = 5;
    engine.chip.Reset_Ym2149();
    write_test_tune(engine.chip);
    SdlWaveDevice device;
    uint64_t underruns = 0;
    {
        AudioOutput output(engine, device);
        output.prepare_wave_output();
        EXPECT_TRUE(output.apply_stored_setup());
        EXPECT_FALSE(output.silent());
        // Until 25 frames are written; the disk driver's thread may be slow
        // on a busy machine.
        const auto give_up = std::chrono::steady_clock::now() + 5s;
        while (written_samples() < 26u * 220 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(50ms);
        output.stop();
        underruns = output.underruns();
    }
    device.close();
    return underruns;
}

TEST_F(DiskAudioTest, WhatReachesTheDeviceIsWhatWasRenderedInOrder)
{
    // A fall behind puts the device's silence between the frames: that is a
    // busy machine, not a fault of the order, so such a run is tried again.
    // Falling behind every time is a fault.
    uint64_t underruns = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        underruns = play_test_tune_to_disk([this] { return written().size(); });
        if (underruns == 0)
            break;
    }
    ASSERT_EQ(underruns, 0u) << "the sound thread fell behind in each of three runs";

    // Between the stop and the close the device plays its own silence.
    std::vector<int16_t> got = without_leading_silence(written());
    while (!got.empty() && got.back() == 0)
        got.pop_back();
    ASSERT_GE(got.size(), 20u * 220) << "less than 20 frames played in 5 s";
    ReferenceFrames reference(9, 11025);
    std::vector<int16_t> rendered;
    while (rendered.size() < got.size() + 220) {
        const auto f = reference.next();
        rendered.insert(rendered.end(), f.begin(), f.end());
    }
    rendered = without_leading_silence(rendered);
    // The disk driver writes whole device buffers: the last may be partial.
    const size_t n = got.size() - got.size() % 220;
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(got[i], rendered[i]) << "sample " << i << " (frame " << i / 220 << ")";
}

TEST_F(DiskAudioTest, WindowSideChangesSettingsWhilePlaying)
{
    Engine engine(4);
    engine.settings.buffer_count = 4;
    engine.chip.Reset_Ym2149();
    write_test_tune(engine.chip);
    CountingListener listener;
    // The listener is declared before the output, so it outlives the output that makes the engine
    // call it.
    engine.frame_listener = &listener;
    SdlWaveDevice device;
    AudioOutput output(engine, device);
    output.prepare_wave_output();
    ASSERT_TRUE(output.apply_stored_setup());

    // The window thread: sliders, register writes and menu picks, through
    // the core's commands only.
    std::thread window_thread([&] {
        const FrequencySetup picks[] = {FrequencySetup::Hz44100Ox2, FrequencySetup::Hz44100,
                                        FrequencySetup::Hz22050, FrequencySetup::Hz44100Ox4};
        // The clock-skip limit of the setup in force; apply returns a new one with every pick.
        int32_t bound = 45;
        for (int i = 0; i < 40; ++i) {
            output.set_clock_skip(std::min(1 + i % 10, bound));
            set_register_field(engine, RegisterField::TonePeriod, 0, i * 7);
            set_register_field(engine, RegisterField::Volume, 8, i % 16);
            output.set_buffer_count(3 + i % 5);
            // True for i = 9, 19, 29 and 39, which takes picks[0] to picks[3] in turn with a
            // slider of 10. The last is Hz44100Ox4, hence code 8 and 44100 Hz at the end.
            if (i % 10 == 9)
                bound = output.apply(picks[i / 10], 1 + i % 10).clock_skip_bound;
            std::this_thread::sleep_for(10ms);
        }
    });
    // Meanwhile the display takes its snapshots.
    int64_t sum = 0;
    DisplaySnapshot shot;
    for (int i = 0; i < 25; ++i) {
        output.take_display_snapshot(shot, true);
        // Reads every sample the snapshot says it holds; the total itself is not checked.
        for (int k = 0; k < shot.frame_samples; ++k)
            sum += shot.frame[k];
        std::this_thread::sleep_for(15ms);
    }
    window_thread.join();
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    // The sleep comes before the lock, so the mutex is free for the sound thread while this one
    // waits. The loop ends above 10 calls, the same limit the check below uses.
    for (int calls = 0; calls <= 10 && std::chrono::steady_clock::now() < give_up;) {
        std::this_thread::sleep_for(20ms);
        std::lock_guard lock(engine.mutex);
        calls = listener.calls;
    }
    output.stop();
    EXPECT_GT(listener.calls, 10) << "the music went on advancing";
    EXPECT_EQ(engine.settings.oversampling_code, 8);
    EXPECT_EQ(engine.settings.sample_rate, 44100);
    (void)sum;
}

}  // namespace
}  // namespace korvel::test
