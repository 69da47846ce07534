// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency setups: what they set, what they leave for the window to
// show, and when they restart device and thread.
#include "audio_fixture.h"

#include <chrono>
#include <thread>

namespace korvel::test {
namespace {

using FS = FrequencySetup;

// Starts the output from stored settings over a fake device, then makes menu picks while the sound
// thread runs. A restart shows as one more device open and one more thread start, so the tests
// take both counts before a pick and compare afterwards. The slider member carries the clock skip
// from one setup to the next, as the window's slider would. Settings are read under the engine's
// mutex or after stop(), because the running thread shares them. The table tests build a device
// and output for each case but reuse the one engine, storing its settings afresh.
class SetupTest : public ::testing::Test {
protected:
    // Once the ring is full, the thread gets one buffer back per collect instead of the whole
    // ring.
    SetupTest() { device.done_per_collect = 1; }

    // Starts as the program does with these stored settings.
    std::optional<SetupResult> start_with(int32_t rate, int32_t code, int32_t clock_skip = 45)
    {
        // The settings have to be stored before the output is prepared, since the device is opened
        // from them.
        store_output(engine, rate, code, clock_skip);
        output.prepare_wave_output();
        const std::optional<SetupResult> r = output.apply_stored_setup();
        // With no matching setup there is no result, and the slider keeps its old value.
        if (r) slider = r->clock_skip;
        return r;
    }
    void start_in(FS setup)
    {
        const FrequencySetupRow& row = frequency_setup_row(setup);
        // Fails when the row's own rate and code do not lead back to a setup.
        ASSERT_TRUE(start_with(row.sample_rate, row.oversampling_code));
    }
    // A menu pick with the clock-skip slider where the last setup left it.
    SetupResult pick(FS setup)
    {
        const SetupResult r = output.apply(setup, slider);
        // The result may be lower than what was passed in, and a later, higher bound does not
        // bring the old value back.
        slider = r.clock_skip;
        return r;
    }
    int32_t clock_skip()
    {
        std::lock_guard lock(engine.mutex);
        return engine.settings.clock_skip;
    }

    Engine engine{5};
    FakeWaveDevice device;
    // Last of the three that depend on each other, so it goes before the device and engine its
    // thread may use.
    AudioOutput output{engine, device};
    int32_t slider = 45;
};

TEST_F(SetupTest, MenuSetupsSetRateFrameOversamplingAndBound)
{
    struct Case {
        const char* name;
        FS from, pick;
        int32_t rate, frame, code, reload, bound, clock_skip;
        bool restarts;
    };
    // The clock skip is the smaller of the slider and the new bound. Starting in 11025 brings 45
    // down to 44, and Ox8 then gives 5; starting in Ox8 gives 5, which Ox2 with its bound of 20
    // leaves alone.
    const Case cases[] = {
        {"22050 Hz again restarts all the same", FS::Hz22050, FS::Hz22050, 22050, 441, 0, 0, 45, 45, true},
        {"11025 lowers the bound to 44", FS::Hz44100, FS::Hz11025, 11025, 220, 0, 0, 44, 44, true},
        {"Ox4 at 44100 Hz only changes the factor", FS::Hz44100, FS::Hz44100Ox4, 44100, 882, 8, 4, 10, 10, false},
        {"44100 Hz from 22050 restarts", FS::Hz22050, FS::Hz44100, 44100, 882, 0, 0, 45, 45, true},
        {"Ox8 from 11025 restarts at 44100", FS::Hz11025, FS::Hz44100Ox8, 44100, 882, 12, 7, 5, 5, true},
        {"Ox2 from Ox8 keeps clock skip 5", FS::Hz44100Ox8, FS::Hz44100Ox2, 44100, 882, 4, 2, 20, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWaveDevice dev;
        dev.done_per_collect = 1;
        AudioOutput out(engine, dev);
        const FrequencySetupRow& from = frequency_setup_row(c.from);
        store_output(engine, from.sample_rate, from.oversampling_code);
        out.prepare_wave_output();
        const std::optional<SetupResult> started = out.apply_stored_setup();
        ASSERT_TRUE(started);
        // Taken after the start-up setup, whose own opening and thread start would otherwise be
        // counted as the pick's.
        const int opens = dev.opens;
        const uint32_t starts = out.thread_starts();

        const SetupResult r = out.apply(c.pick, started->clock_skip);

        EXPECT_EQ(r.setup, c.pick);
        EXPECT_EQ(r.clock_skip_bound, c.bound);
        EXPECT_EQ(r.clock_skip, c.clock_skip);
        EXPECT_EQ(r.notice, "");
        EXPECT_EQ(dev.opens - opens, c.restarts ? 1 : 0);
        EXPECT_EQ(out.thread_starts() - starts, c.restarts ? 1u : 0u);
        EXPECT_TRUE(out.sound_running());
        // With the thread stopped, the engine's fields below can be read without the lock.
        out.stop();
        EXPECT_EQ(engine.settings.sample_rate, c.rate);
        // Holds for the picks that do not restart as well: there the rate is the one the device
        // was already opened at.
        EXPECT_EQ(dev.opened_rate, c.rate);
        EXPECT_EQ(engine.chip.render_settings.samples_per_frame, c.frame);
        EXPECT_EQ(engine.chip.render_settings.units_per_sample, kUnitsPerSecond / c.rate);
        EXPECT_EQ(engine.settings.oversampling_code, c.code);
        EXPECT_EQ(engine.settings.noise_divider_reload, c.reload);
        EXPECT_EQ(engine.settings.clock_skip, c.clock_skip);
        // The chip renders with its own copy: the same four values.
        const ChipSettings& chip = engine.chip.settings;
        EXPECT_EQ(chip.sample_rate, c.rate);
        EXPECT_EQ(chip.oversampling_code, c.code);
        EXPECT_EQ(chip.noise_divider_reload, c.reload);
        EXPECT_EQ(chip.clock_skip, c.clock_skip);
        EXPECT_EQ(dev.violations.load(), 0);
    }
}

TEST_F(SetupTest, The44100SetupsNeverRestartAndClockSkipStaysLowered)
{
    start_in(FS::Hz44100);
    EXPECT_EQ(clock_skip(), 45);
    const int opens = device.opens;
    EXPECT_EQ(pick(FS::Hz44100Ox8).clock_skip, 5);
    EXPECT_EQ(clock_skip(), 5);
    // The bound goes from 5 back up to 45, but the slider passed in is 5, and the smaller one
    // counts.
    const SetupResult back = pick(FS::Hz44100);
    EXPECT_EQ(back.clock_skip_bound, 45);
    EXPECT_EQ(back.clock_skip, 5) << "raising the bound leaves the slider where it is";
    EXPECT_EQ(clock_skip(), 5);
    for (FS s : {FS::Hz44100Ox2, FS::Hz44100Ox4, FS::Hz44100Ox8, FS::Hz44100, FS::Hz44100Ox4, FS::Hz44100Ox2})
        pick(s);
    EXPECT_EQ(device.opens, opens);
    // The single start is the one from start_in(); the eight picks, all at 44100 Hz, add none.
    EXPECT_EQ(output.thread_starts(), 1u);
}

TEST_F(SetupTest, ClockSkipMovesWithoutARestartAndASetupTakesTheSlider)
{
    start_in(FS::Hz22050);
    const int opens = device.opens;
    output.set_clock_skip(17);
    EXPECT_EQ(clock_skip(), 17);
    EXPECT_EQ(engine.chip.settings.clock_skip, 17);
    EXPECT_EQ(device.opens, opens) << "a slider move restarts nothing";
    // This goes to the output directly, not through pick(), because set_clock_skip() did not touch
    // the fixture's slider, which is still 45.
    const SetupResult r = output.apply(FS::Hz22050, 17);
    EXPECT_EQ(r.clock_skip, 17);
    EXPECT_EQ(device.opens, opens + 1);
    EXPECT_EQ(output.thread_starts(), 2u);
    EXPECT_EQ(clock_skip(), 17);
    EXPECT_EQ(output.apply(FS::Hz11025, 45).clock_skip, 44) << "a slider above the bound is brought down";
    EXPECT_EQ(clock_skip(), 44);
}

TEST_F(SetupTest, StoredSettingsPickTheStartUpSetup)
{
    struct Case {
        const char* name;
        int32_t rate, code;
        std::optional<FS> setup;
        int32_t rate_after;
    };
    // A known code decides alone and brings the rate to 44100, so 22050 with code 4 starts as Ox2.
    // The rate counts only with code 0: code 3 finds no setup even at 44100.
    const Case cases[] = {
        {"44100 Hz", 44100, 0, FS::Hz44100, 44100},
        {"22050 Hz", 22050, 0, FS::Hz22050, 22050},
        {"11025", 11025, 0, FS::Hz11025, 11025},
        {"code 4 at any rate", 22050, 4, FS::Hz44100Ox2, 44100},
        {"code 8 whatever the rate", 11025, 8, FS::Hz44100Ox4, 44100},
        {"code 12", 44100, 12, FS::Hz44100Ox8, 44100},
        {"48000 Hz matches nothing", 48000, 0, std::nullopt, 48000},
        {"code 3 matches nothing", 44100, 3, std::nullopt, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipSettings s;
        s.sample_rate = c.rate;
        s.oversampling_code = c.code;
        // The lookup is checked by itself first, then through a whole start-up below.
        EXPECT_EQ(stored_frequency_setup(s), c.setup);

        FakeWaveDevice dev;
        AudioOutput out(engine, dev);
        store_output(engine, c.rate, c.code);
        out.prepare_wave_output();
        const std::optional<SetupResult> r = out.apply_stored_setup();
        EXPECT_EQ(r.has_value(), c.setup.has_value());
        EXPECT_EQ(out.sound_running(), c.setup.has_value());
        // Without a setup no thread is started at all, and the stored rate stays as it was.
        EXPECT_EQ(out.thread_starts(), c.setup ? 1u : 0u);
        if (r) {
            EXPECT_EQ(r->setup, *c.setup);
        }
        out.stop();
        EXPECT_EQ(engine.settings.sample_rate, c.rate_after);
        if (c.setup) {
            EXPECT_EQ(dev.opened_rate, c.rate_after);
        }
    }
}

TEST_F(SetupTest, AMenuPickStartsSoundThatStoredSettingsLeftOff)
{
    ASSERT_FALSE(start_with(44100, 3));
    EXPECT_FALSE(output.sound_running());
    // The failed start left the slider at 45, so this pick passes 45.
    pick(FS::Hz44100);
    EXPECT_TRUE(output.sound_running());
    EXPECT_EQ(output.thread_starts(), 1u);
}

TEST_F(SetupTest, RestartJoinsTheOldThreadBeforeTheDeviceCloses)
{
    device.done_per_collect = INT_MAX;   // keep the thread busy
    device.collect_delay_ms = 5;         // and inside the device most of the time
    // The thread runs without pause here, so a record of each buffer would keep growing.
    device.record = false;
    engine.settings.buffer_count = 3;
    start_in(FS::Hz44100);
    for (int i = 0; i < 12; ++i) {
        // Alternates 11025 and 22050, so each pick changes the rate and has to restart.
        pick(i % 2 ? FS::Hz22050 : FS::Hz11025);
        // Shorter than the 5 ms a collect takes, so a restart is likely to find the old thread
        // inside the device.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // The last thread renders before it is stopped, however busy the
    // machine (the ones before may have been replaced before their first).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.frames_rendered() == 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    output.stop();
    EXPECT_EQ(device.violations.load(), 0);
    // One start from start_in() and one for each of the twelve picks.
    EXPECT_EQ(output.thread_starts(), 13u);
    EXPECT_GT(output.frames_rendered(), 0u);
}

}  // namespace
}  // namespace korvel::test
