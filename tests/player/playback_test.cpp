// Playing YM files as they were written: the file's own player rate, records
// at their sample positions, and a plain 50 Hz file rendering as it always did.
#include <gtest/gtest.h>

#include "player/register_stream.h"
#include "player_fixture.h"
#include "sha256.h"

namespace korvel {
namespace {

using test::Bytes;
using test::HeaderOptions;
using test::Matrix;

// A YM6! tune of 150 frames that uses every generator and carries timer
// effect codes (a SID on B with its timer, a digidrum trigger on C), with
// register 13 written only while channel C follows the envelope.
Bytes busy_effect_tune()
{
    Matrix m(150, 16);
    for (int f = 0; f < m.frames; ++f) {
        const bool sid = f >= 20 && f < 60;
        const bool drum = f == 80;
        const bool envelope = f >= 100 && f < 130;
        m.at(f, 0) = uint8_t((f * 13) & 0xFF);
        m.at(f, 1) = uint8_t(1 | (sid ? 0x20 : 0));               // SID on voice B
        m.at(f, 2) = uint8_t(200 - f);
        m.at(f, 3) = uint8_t(drum ? 0x70 : 0);                    // digidrum on voice C
        m.at(f, 4) = uint8_t(40 + (f % 7));
        m.at(f, 5) = 0;
        m.at(f, 6) = uint8_t(((f / 5) & 31) | (sid ? 0xA0 : 0));  // predivisor 64
        m.at(f, 7) = uint8_t(f % 30 < 20 ? 0x38 : 0x30);
        m.at(f, 8) = uint8_t(12 | (drum ? 0x20 : 0));             // predivisor 4
        m.at(f, 9) = uint8_t(10 + (f % 5));
        m.at(f, 10) = uint8_t(envelope ? 0x10 : drum ? 1 : 9);
        m.at(f, 11) = uint8_t(30 + f / 10);
        m.at(f, 12) = 0;
        m.at(f, 13) = uint8_t(f == 100 ? 8 : f == 115 ? 12 : 255);
        m.at(f, 14) = uint8_t(sid ? 48 : 0);
        m.at(f, 15) = uint8_t(drum ? 102 : 0);
    }
    HeaderOptions o;
    o.digidrums = {Bytes(40, 0x80), Bytes(300, 0)};
    for (size_t i = 0; i < o.digidrums[1].size(); ++i)
        o.digidrums[1][i] = uint8_t((i * 37) & 0xFF);
    return test::make_ym56(m, o, "YM6!");
}

class Playback : public test::PlayerFixture {
protected:
    void set_output(int32_t rate, int32_t code, int32_t skip)
    {
        Settings& s = engine.settings;
        s.sample_rate = rate;
        s.oversampling_code = code;
        s.noise_divider_reload = code == 12 ? 7 : code == 8 ? 4 : code == 4 ? 2 : 0;
        s.clock_skip = skip;
        chip().render_settings.units_per_sample = kUnitsPerSecond / rate;
        chip().render_settings.samples_per_frame = rate / 50;
    }

    // Renders `frames` frames as the sound thread does: a frame, then the
    // player's step.
    std::vector<int16_t> render(int frames)
    {
        std::vector<int16_t> out;
        std::vector<int16_t> frame(kMaxSamplesPerFrame);
        for (int i = 0; i < frames; ++i) {
            std::lock_guard<std::mutex> lock(engine.mutex);
            chip().render_frame(frame.data());
            player->after_frame();
            out.insert(out.end(), frame.begin(), frame.begin() + chip().render_settings.samples_per_frame);
        }
        return out;
    }

    static std::string hash(const std::vector<int16_t>& s)
    {
        return test::sha256_hex({reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2}).substr(0, 16);
    }
};

TEST_F(Playback, FiftyHertzFileWithoutEffectsRendersAsBefore)
{
    // Hashes of this tune rendered before the effects and the file's own
    // rate were played: with both switched off nothing may change.
    struct Case { int32_t rate, code, skip; const char* sha; };
    const std::string path = dir.write("busy.ym", busy_effect_tune());
    engine.set_play_ym_effects(false);
    for (const Case c : {Case{44100, 0, 45, "e4d394cd70193004"}, {44100, 12, 5, "58e170a11f8a37db"},
                         {11025, 0, 44, "cd4319976fca8573"}}) {
        set_output(c.rate, c.code, c.skip);
        ASSERT_TRUE(player->LoadYMFile(path));
        player->play();
        EXPECT_EQ(hash(render(160)), c.sha) << c.rate << "/" << c.code;
        player->stop();
    }
}

}  // namespace
}  // namespace korvel
