// A tracker song rendered from event to event gives the plain step loop's
// samples: the sequencer and instrument engine tick inside the frames, the
// synth wave plays through a volume register, a muted channel's player
// keeps writing 0.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../output_setting.h"
#include "demo_song.h"
#include "tracker_fixture.h"

namespace korvel::test {
namespace {

struct SongSetup {
    int32_t rate, code, skip;
    int speed;          // instrument engine ticks per sequencer tick
    bool exact;
    int muted = -1;     // channel muted from frame 40 on
};

std::vector<int16_t> render_song(const SongSetup& s, RenderLoop loop, int frames)
{
    auto engine = std::make_unique<Engine>(uint64_t{0x2149});
    Tracker& t = engine->tracker;
    Chip& chip = engine->chip;
    set_output_setting(*engine, s.rate, s.code, s.skip);
    chip.set_exact_timing(s.exact);
    chip.render_loop = loop;
    make_demo_instruments(t);
    make_demo_score(t);
    chip.hook.tracker_mode = 1;
    chip.Reset_Ym2149();
    set_sound_speed(t, chip, s.speed);
    play_score(t, chip, PlayFrom::Start);

    std::vector<int16_t> out;
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    for (int f = 0; f < frames; ++f) {
        if (f == 40 && s.muted >= 0)
            chip.channel_mute[s.muted] = 1;
        chip.render_frame(frame.data());
        out.insert(out.end(), frame.begin(), frame.begin() + chip.render_settings.samples_per_frame);
    }
    return out;
}

TEST(TrackerEventRendering, TheDemoSongGivesTheStepLoopsSamples)
{
    std::vector<SongSetup> setups;
    for (const SongSetup s : {SongSetup{11025, 0, 44, 6, false}, {22050, 0, 45, 6, false}, {44100, 0, 45, 6, false},
                              {44100, 4, 20, 6, false}, {44100, 8, 10, 6, false}, {44100, 12, 5, 6, false}}) {
        setups.push_back(s);
        SongSetup exact = s;
        exact.exact = true;
        setups.push_back(exact);
    }
    // Other engine speeds, a finer skip, and each channel muted in turn.
    setups.push_back({44100, 0, 45, 1, false});
    setups.push_back({44100, 12, 5, 3, true});
    setups.push_back({44100, 0, 9, 4, false});
    for (int c = 0; c < 3; ++c)
        setups.push_back({44100, 4, 20, 6, c == 1, c});

    for (const SongSetup& s : setups) {
        SCOPED_TRACE(::testing::Message() << s.rate << " Hz, code " << s.code << ", skip " << s.skip << ", speed "
                                          << s.speed << (s.exact ? ", exact timing" : "")
                                          << (s.muted >= 0 ? ", channel muted " + std::to_string(s.muted) : ""));
        const std::vector<int16_t> want = render_song(s, RenderLoop::Steps, 200);
        const std::vector<int16_t> got = render_song(s, RenderLoop::Events, 200);
        ASSERT_EQ(got.size(), want.size());
        const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin());
        EXPECT_TRUE(g == got.end()) << "first difference at sample " << (g - got.begin()) << ": " << *g
                                    << " instead of " << *w;
    }
}

}  // namespace
}  // namespace korvel::test
