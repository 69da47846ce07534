// SPDX-License-Identifier: GPL-3.0-or-later
// A tracker song rendered from event to event gives the plain step loop's
// samples: the sequencer and instrument engine tick inside the frames, the
// synth wave plays through a volume register (its samples light events), a
// muted channel's player keeps writing 0.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/output_setting.h"
#include "tests/support/demo_song.h"
#include "tracker_fixture.h"

namespace korvel::test {
namespace {

struct SongSetup {
    int32_t rate, code, skip;
    int speed;          // instrument engine ticks per sequencer tick
    bool exact;
    int muted = -1;     // channel muted from frame 40 on
};

using SongMaker = void (*)(Tracker&);

void make_demo_song(Tracker& t)
{
    make_demo_instruments(t);
    make_demo_score(t);
}

// `frames` frames of the song `make` writes, played from line 0; the muted
// channel (if any) is muted from frame `mute_from` and again heard from
// `mute_until` on.
std::vector<int16_t> render_song(SongMaker make, const SongSetup& s, RenderLoop loop, int frames,
                                 int mute_from, int mute_until = INT32_MAX)
{
    auto engine = std::make_unique<Engine>(uint64_t{0x2149});
    Tracker& t = engine->tracker;
    Chip& chip = engine->chip;
    set_output_setting(*engine, s.rate, s.code, s.skip);
    chip.set_exact_timing(s.exact);
    chip.render_loop = loop;
    make(t);
    chip.hook.tracker_mode = 1;
    chip.Reset_Ym2149();
    set_sound_speed(t, chip, s.speed);
    play_score(t, chip, PlayFrom::Start);

    std::vector<int16_t> out;
    std::vector<int16_t> frame(kMaxSamplesPerFrame);
    for (int f = 0; f < frames; ++f) {
        if (s.muted >= 0 && (f == mute_from || f == mute_until))
            chip.channel_mute[s.muted] = f == mute_from ? 1 : 0;
        chip.render_frame(frame.data());
        out.insert(out.end(), frame.begin(), frame.begin() + chip.render_settings.samples_per_frame);
    }
    return out;
}

// The six frequency setups, each with exact timing off and on.
std::vector<SongSetup> every_setup(int speed)
{
    std::vector<SongSetup> setups;
    for (const SongSetup s : {SongSetup{11025, 0, 44, speed, false}, {22050, 0, 45, speed, false},
                              {44100, 0, 45, speed, false}, {44100, 4, 20, speed, false},
                              {44100, 8, 10, speed, false}, {44100, 12, 5, speed, false}}) {
        setups.push_back(s);
        SongSetup exact = s;
        exact.exact = true;
        setups.push_back(exact);
    }
    return setups;
}

// Events and steps give the same samples for every setup.
void expect_same_samples(SongMaker make, const std::vector<SongSetup>& setups, int frames, int mute_from,
                         int mute_until = INT32_MAX)
{
    for (const SongSetup& s : setups) {
        SCOPED_TRACE(::testing::Message() << s.rate << " Hz, code " << s.code << ", skip " << s.skip << ", speed "
                                          << s.speed << (s.exact ? ", exact timing" : "")
                                          << (s.muted >= 0 ? ", channel muted " + std::to_string(s.muted) : ""));
        const std::vector<int16_t> want = render_song(make, s, RenderLoop::Steps, frames, mute_from, mute_until);
        const std::vector<int16_t> got = render_song(make, s, RenderLoop::Events, frames, mute_from, mute_until);
        ASSERT_EQ(got.size(), want.size());
        const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin());
        EXPECT_TRUE(g == got.end()) << "first difference at sample " << (g - got.begin()) << ": " << *g
                                    << " instead of " << *w;
    }
}

TEST(TrackerEventRendering, TheDemoSongGivesTheStepLoopsSamples)
{
    std::vector<SongSetup> setups = every_setup(6);
    // Other engine speeds, a finer skip, and each channel muted in turn.
    setups.push_back({44100, 0, 45, 1, false});
    setups.push_back({44100, 12, 5, 3, true});
    setups.push_back({44100, 0, 9, 4, false});
    for (int c = 0; c < 3; ++c)
        setups.push_back({44100, 4, 20, 6, c == 1, c});
    expect_same_samples(make_demo_song, setups, 200, 40);
}

// Three synth-wave voices high enough that the wave moves on every few steps
// (some every step), every modulator running, noise on every voice and a
// note on every fourth line: the busiest case for the light events.
void make_busy_song(Tracker& t)
{
    for (unsigned n = 1; n <= 3; ++n) {
        InstrumentRecord& i = t.instrument(n);
        i.inst_type = n == 1 ? kInstStandard : kInstSynth;
        i.buzzer_on = n == 1;
        i.tone_on = i.tone_after_delay = 1;
        i.noise_on = i.noise_after_delay = 1;
        i.inst_volume = 15;
        i.start_volume = 100;
        i.attack = 2;
        i.decay = 1;
        i.sustain = 80;
        i.sustain_hold = 1;
        i.wave_transpose = uint8_t(12 * n);
        i.pwm_wave = uint8_t(n == 3 ? 0 : 5);
        i.pwm_speed = 1;
        i.arp_times = 60000;
        const int8_t arp[8] = {0, 3, 7, 12, 7, 3, -5, 1};
        std::copy(arp, arp + 8, i.arp_steps);
        i.arp_speed_changes = 200;
        i.arp_speed_add = 1;
        i.vib_times = 60000;
        for (int k = 0; k < 16; ++k)
            i.vib_steps[k] = int8_t(k - 8);
        i.amp_times = 60000;
        for (int k = 0; k < 16; ++k)
            i.amp_steps[k] = uint8_t(k & 7);
        i.noise_bend_times = 60000;
        i.noise_bend_rate = 1;
        i.noise_bend_depth = 20;
        i.noise_bend_mode = 2;
        i.tone_bend_times = 60000;
        i.tone_bend_mode = uint8_t(n);
        i.tone_bend_rate = 3;
        i.tone_bend_depth = 300;
        i.tone_bend_add_mode = 1;
        i.tone_bend_add = 1;
    }
    for (int k = 0; k < kWaveLength; ++k)
        t.synth_waves[0][k] = uint8_t(k < 5 ? 0 : 31 - k);
    t.state.score_length = 64;
    for (int line = 0; line < 64; line += 4)
        for (int c = 0; c < 3; ++c)
            t.score_lines[line].cell[c] = {uint8_t(40 + c * 12 + (line / 4) % 12), uint8_t(c + 1)};
    t.state.line_speed = 0;
}

TEST(TrackerEventRendering, ABusySynthWaveSongGivesTheStepLoopsSamples)
{
    std::vector<SongSetup> setups = every_setup(6);
    // A channel muted for a while, and heard again.
    setups.push_back({44100, 0, 13, 2, false, 1});
    setups.push_back({44100, 12, 5, 6, true, 2});
    expect_same_samples(make_busy_song, setups, 100, 30, 60);
}

}  // namespace
}  // namespace korvel::test
