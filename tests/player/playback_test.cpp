// SPDX-License-Identifier: GPL-3.0-or-later
// Playing YM files as they were written: the file's own player rate, records
// at their sample positions, and a plain 50 Hz file rendering as it always did.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "formats/ym/register_stream.h"
#include "formats/ym/ymk_file.h"
#include "player/score_reader.h"
#include "player/time_text.h"
#include "player_fixture.h"
#include "tests/support/measure.h"
#include "tests/support/sha256.h"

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

// A tune whose every record changes voice A between volumes 15 and 5, so
// the output shows the sample at which each record was applied.
Bytes alternating_tune(int frames, uint32_t rate)
{
    Matrix m(frames, 16);
    for (int f = 0; f < frames; ++f) {
        m.at(f, 7) = 0x3F;
        m.at(f, 8) = uint8_t(f % 2 ? 5 : 15);
        m.at(f, 13) = 255;
    }
    HeaderOptions o;
    o.rate = rate;
    return test::make_ym56(m, o, "YM6!");
}

TEST_F(Playback, RecordsLandAtTheirOwnSampleAtTheFilesRate)
{
    // Record k is applied after ceil(k * 50 * L / rate) samples of a play
    // that started at a frame's start, L samples a frame.
    struct Case { uint32_t rate; int32_t sample_rate, skip; };
    for (const Case c : {Case{200, 44100, 45}, {200, 22050, 45}, {200, 11025, 44}, {60, 44100, 45}, {56, 44100, 45}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz at " + std::to_string(c.sample_rate));
        set_output(c.sample_rate, 0, c.skip);
        ASSERT_TRUE(player->LoadYMFile(dir.write("alt.ym", alternating_tune(400, c.rate))));
        player->play();
        const std::vector<int16_t> out = render(12);
        std::vector<int64_t> log;
        for (size_t i = 1; i < out.size(); ++i)
            if (std::abs(out[i] - out[i - 1]) > 1000)
                log.push_back(int64_t(i));
        const int64_t per_frame = c.sample_rate / 50;
        const int64_t records = 12 * per_frame * int64_t(c.rate) / (50 * per_frame);
        ASSERT_GE(int64_t(log.size()), records - 1);
        for (size_t k = 1; k <= log.size(); ++k)
            ASSERT_EQ(log[k - 1], (int64_t(k) * 50 * per_frame + c.rate - 1) / c.rate) << "record " << k;
        EXPECT_EQ(ps().position, int32_t(records));   // the last at the end of the last frame
        player->stop();
    }
}

// A tune whose record k sets voice A's tone period to k, so the registers
// tell which record was applied last; loops back to `loop`.
Bytes numbered_tune(int frames, uint32_t rate, uint32_t loop)
{
    Matrix m(frames, 16);
    for (int f = 0; f < frames; ++f) {
        m.at(f, 0) = uint8_t(f & 0xFF);
        m.at(f, 1) = uint8_t(f >> 8);
        m.at(f, 7) = 0x3E;
        m.at(f, 8) = 15;
        m.at(f, 13) = 255;
    }
    HeaderOptions o;
    o.rate = rate;
    o.loop = loop;
    return test::make_ym56(m, o, "YM6!");
}

// Stands between the rendering and the player and notes, whenever the
// player has applied records, the sample of the play at which they take
// effect and the record the registers now hold.
class RegisterLog : public RecordTicks {
public:
    struct Entry {
        int64_t sample;
        int record;
        bool operator==(const Entry&) const = default;
    };

    RegisterLog(Engine& engine, Player& player) : engine_(engine), player_(player)
    {
        std::lock_guard<std::mutex> lock(engine_.mutex);
        engine_.chip.records.ticks = this;
    }
    ~RegisterLog() override
    {
        std::lock_guard<std::mutex> lock(engine_.mutex);
        engine_.chip.records.ticks = &player_;
    }

    void record_tick() override
    {
        player_.record_tick();
        note(frame_start_ + engine_.chip.render.sample_count);
    }
    // A frame as the sound thread renders it, then the player's step.
    std::vector<int16_t> frame()
    {
        std::lock_guard<std::mutex> lock(engine_.mutex);
        Chip& chip = engine_.chip;
        std::vector<int16_t> out(kMaxSamplesPerFrame);
        chip.render_frame(out.data());
        out.resize(size_t(chip.render_settings.samples_per_frame));
        frame_start_ += chip.render_settings.samples_per_frame;
        player_.after_frame();
        note(frame_start_);
        return out;
    }

    std::vector<Entry> entries;

private:
    void note(int64_t sample)
    {
        const uint8_t* r = engine_.chip.state.registers;
        const int record = r[0] | (r[1] << 8);
        if (entries.empty() || entries.back().record != record)
            entries.push_back({sample, record});
    }

    Engine& engine_;
    Player& player_;
    int64_t frame_start_ = 0;
};

TEST(RecordLog, EachRecordIsAppliedAtItsOwnSampleInOrderAndThroughTheLoop)
{
    // Record j of the play (j = 1, 2, ...) takes effect at sample
    // ceil(j * 50 * L / rate), L samples a frame, and is record j until the
    // end of the score, where the loop frame follows, and so on. The frame loops give
    // the same samples from event to event and step by step.
    struct Case {
        uint32_t rate;
        int32_t sample_rate, code, skip;
    };
    const Case cases[] = {{200, 44100, 0, 45}, {200, 11025, 0, 44}, {1000, 22050, 0, 45},
                          {56, 44100, 12, 5},  {60, 44100, 0, 45},  {50, 44100, 4, 20}};
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz at " + std::to_string(c.sample_rate) + ", code " +
                     std::to_string(c.code));
        const int records = int(c.rate) * 3 / 5;   // 0.6 s, played twice over
        const int loop = records / 3;
        const std::string path = dir.write("numbered.ym", numbered_tune(records, c.rate, uint32_t(loop)));
        std::vector<int16_t> heard[2];
        for (const RenderLoop render_loop : {RenderLoop::Steps, RenderLoop::Events}) {
            Engine engine(3);
            test::ScriptedPlayerPrompts view;
            Player player(engine, view.bind(), AdvanceLoading::Inline);
            test::set_output_setting(engine, c.sample_rate, c.code, c.skip);
            engine.chip.render_loop = render_loop;
            ASSERT_TRUE(player.LoadYMFile(path));
            player.play();
            RegisterLog log(engine, player);
            std::vector<int16_t>& out = heard[render_loop == RenderLoop::Events];
            for (int f = 0; f < 60; ++f) {
                const std::vector<int16_t> frame = log.frame();
                out.insert(out.end(), frame.begin(), frame.end());
            }
            const int64_t per_frame = c.sample_rate / 50;
            const int64_t played = 60 * int64_t(c.rate) / 50;
            std::vector<RegisterLog::Entry> want;
            for (int64_t j = 1; j <= played; ++j) {
                const int record = j < records ? int(j) : loop + int((j - records) % (records - loop));
                want.push_back({(j * 50 * per_frame + c.rate - 1) / c.rate, record});
            }
            ASSERT_EQ(log.entries.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(log.entries[i], want[i]) << "entry " << i << ": record " << log.entries[i].record
                                                   << " at sample " << log.entries[i].sample << ", want record "
                                                   << want[i].record << " at " << want[i].sample;
        }
        EXPECT_TRUE(heard[0] == heard[1]);
    }
}

TEST_F(Playback, TimesAndTheEndOfTheScoreFollowTheRate)
{
    ASSERT_TRUE(player->LoadYMFile(dir.write("fast.ym", alternating_tune(1000, 200))));
    EXPECT_EQ(ps().record_rate, 200u);
    EXPECT_EQ(Print_len(ps()), "00:05:00");   // 1000 records at 200 Hz
    player->play();
    steps(10);   // frame steps alone apply the four records of each frame
    EXPECT_EQ(ps().position, 40);
    EXPECT_EQ(Print_Scoretime(ps()), "00:00:10");
    steps(240);
    EXPECT_EQ(ps().position, 0);   // 1000 records: the end, back to the loop frame 0
    // An own file plays at 50 Hz whatever rate byte it keeps.
    std::vector<uint8_t> own = build_own_file(ps());
    ASSERT_TRUE(player->LoadYMFile(dir.write("fast.ymk", own)));
    EXPECT_EQ(ps().record_rate, 50u);
}

TEST_F(Playback, YmTwoEnvelopeIsTheTriangleAtTheFirstPeriodRegisterAlone)
{
    // As YM2! files hold it: where the shape byte is not 255, register 12
    // carries a drum timer count; elsewhere 11, 12 and 13 hold 255. Voice C
    // follows the envelope; frame 6 triggers a drum (register 10 bit 7).
    Matrix m(30, 14);
    for (int f = 0; f < m.frames; ++f) {
        const bool shape = f == 0;
        m.at(f, 7) = 0x3F;
        m.at(f, 10) = f == 6 ? 0x84 : 0x10;
        m.at(f, 11) = shape ? 50 : 255;
        m.at(f, 12) = shape ? 101 : 255;
        m.at(f, 13) = shape ? 0 : 255;
    }
    ASSERT_TRUE(player->LoadYMFile(dir.write("ym2.bin", test::make_ym2(m, "YM2!"))));
    player->play();
    EXPECT_EQ(chip().state.registers[12], 0);
    EXPECT_EQ(chip().state.registers[13], 10);
    steps(6);
    EXPECT_EQ(chip().state.registers[10], 0x04);   // the drum trigger's low five bits
    steps(6);
    EXPECT_EQ(chip().state.registers[11], 50);
    EXPECT_EQ(chip().state.registers[12], 0);

    // Shape 10 at period 50 on through the frames after the drum: 64
    // values of 401 clock units each, 9 steps of 45 with the classic timing.
    player->stop();
    player->play();
    const std::vector<int16_t> out = render(28);
    EXPECT_NEAR(test::measured_frequency({out.begin() + 8 * 882, out.end()}, 44100), 1984500.0 / (64 * 9 * 45), 0.05);
}

}  // namespace
}  // namespace korvel
