// SPDX-License-Identifier: GPL-3.0-or-later
// The live session: complete when built, its sound started on request and
// stopped before the player goes, and messages from other threads held
// until the building thread takes them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/null_wave_device.h"
#include "session/live_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

// Records every message with the thread it came on.
struct RecordingViews {
    struct Heard {
        std::string text;
        std::thread::id thread;
    };
    // Messages are kept in order of arrival, whether they came through tell or warn.
    std::vector<Heard> heard;

    // Both callbacks capture this, so the recorder must outlive the session that uses them.
    Prompts bind()
    {
        Prompts p;
        p.tell = [this](std::string_view text, std::string_view) {
            heard.push_back({std::string(text), std::this_thread::get_id()});
        };
        p.warn = [this](std::string_view text) { heard.push_back({std::string(text), std::this_thread::get_id()}); };
        return p;
    }
};

// All sessions here get the same fixed noise seed, and the other options keep their defaults.
SessionOptions seeded()
{
    SessionOptions o;
    o.noise_seed = 1;
    return o;
}

TEST(LiveSession, IsCompleteWhenBuiltAndStartsItsSoundOnlyWhenAsked)
{
    // The device and the views are declared before the session, so they are destroyed after it.
    NullWaveDevice device;
    RecordingViews views;
    LiveSession session(Settings(), device, views.bind(), seeded());
    EXPECT_EQ(session.engine().frame_listener, &session.player()) << "the player hears every frame";
    EXPECT_FALSE(session.audio().sound_running());

    const SoundStart start = session.start_sound();
    ASSERT_TRUE(start.setup.has_value()) << "the default settings name 44100 Hz";
    EXPECT_EQ(start.setup->setup, FrequencySetup::Hz44100);
    EXPECT_TRUE(session.audio().sound_running());
}

TEST(LiveSession, StoredSettingsThatNameNoSetupLeaveTheSoundOff)
{
    NullWaveDevice device;
    RecordingViews views;
    Settings stored;
    // No frequency setup matches 12345 Hz. The result must be an empty setup, not a fallback to
    // some other rate.
    stored.sample_rate = 12345;
    LiveSession session(stored, device, views.bind(), seeded());
    EXPECT_FALSE(session.start_sound().setup.has_value());
    EXPECT_FALSE(session.audio().sound_running());
}

TEST(LiveSession, AMessageFromTheLoaderThreadWaitsForTheBuildingThread)
{
    TempDir dir;
    NullWaveDevice device;
    RecordingViews views;
    LiveSession session(Settings(), device, views.bind(), seeded());
    // The good score lasts two frames; the bad file is four bytes that form no score.
    const std::string good = dir.write("good.ym", make_ym56(korvel_test_matrix(2)));
    const std::string bad = dir.write("bad.ym", Bytes{'n', 'o', 'p', 'e'});
    ASSERT_TRUE(session.player().LoadYMFile(good));
    {
        // The braces limit the lock to the list changes, so it is released before play() and the
        // rendering below.
        std::lock_guard lock(session.engine().mutex);
        PlaylistState& pl = session.engine().playlist;
        pl.playlist[0].set_path(good);
        pl.playlist[1].set_path(bad);
        pl.playlist_count = 2;
    }
    ASSERT_TRUE(session.player().play());
    // The score ends after two frames; the loader thread then reads the
    // unreadable entry and passes it over.
    int16_t frame[kMaxSamplesPerFrame];
    // Two frames use up the score and the third goes past its end, which makes the player move on
    // to entry 1.
    for (int i = 0; i < 3; ++i)
        session.engine().render_next_frame(frame);
    // The loader thread takes an unknown time, so the loop keeps delivering and sleeping until
    // something arrives. The deadline turns a lost message into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (views.heard.empty() && std::chrono::steady_clock::now() < deadline) {
        session.deliver_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(views.heard.empty());
    EXPECT_NE(views.heard[0].text.find("bad.ym"), std::string::npos) << views.heard[0].text;
    // A message handed over directly by the loader thread would carry that thread's id and fail
    // here.
    for (const RecordingViews::Heard& h : views.heard)
        EXPECT_EQ(h.thread, std::this_thread::get_id()) << "delivered on the building thread";
}

}  // namespace
}  // namespace korvel::test
