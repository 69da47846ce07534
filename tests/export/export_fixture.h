// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small scores to export, built for each test, and what the exports wrote,
// read back through libsndfile.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "export/sound_export.h"
#include "tests/support/demo_song.h"
#include "tests/support/refusals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ym_builders.h"
#include "tracker/commands/file_commands.h"

namespace korvel::test {

struct SoundRead {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;   // interleaved
    std::string title, artist, comment;
    int64_t frames() const { return channels ? int64_t(samples.size()) / channels : 0; }
    // Channel c of frame i.
    int16_t at(int64_t i, int c = 0) const { return samples[size_t(i * channels + c)]; }
};

inline SoundRead read_sound_file(const std::string& path)
{
    SoundRead s;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return s;
    }
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_short(f, s.samples.data(), info.frames);
    auto text = [f](int kind) {
        const char* t = sf_get_string(f, kind);
        return t ? std::string(t) : std::string();
    };
    s.title = text(SF_STR_TITLE);
    s.artist = text(SF_STR_ARTIST);
    s.comment = text(SF_STR_COMMENT);
    sf_close(f);
    return s;
}

// A YM6! tune of `frames` frames with tone, noise and the envelope on all
// three voices, and a SID voice on B for its first half (so that the timer
// effects take part).
inline Bytes busy_ym6(int frames = 100)
{
    Matrix m(frames, 16);
    for (int f = 0; f < frames; ++f) {
        const uint8_t row[16] = {uint8_t(40 + f % 60), 1, uint8_t(90 + (f * 3) % 50), 0, uint8_t(200 - f % 80), 0,
                                 uint8_t(f % 31), uint8_t(f % 30 < 20 ? 0x30 : 0x08),
                                 uint8_t(f % 16), uint8_t(f % 50 < 10 ? 16 : 11), 13, 20, 0,
                                 uint8_t(f % 25 ? 255 : 12), 0, 0};
        for (int r = 0; r < 16; ++r)
            m.at(f, r) = row[r];
        if (f < frames / 2) {
            m.at(f, 1) |= 0x20;   // SID on voice B, timer 800 Hz
            m.at(f, 6) |= 0xA0;
            m.at(f, 14) = 48;
        }
    }
    HeaderOptions o;
    o.song = "Caf\xE9 au lait";   // ISO 8859-1, as the files hold it
    o.author = "An Author";
    o.converter = " ";
    return make_ym56(m, o, "YM6!");
}

// The demo tracker song as NAME.Sco with its bank NAME.bnk beside it, at
// sound speed `speed`.
inline std::string write_demo_tracker_song(const TempDir& dir, const std::string& name = "song", int speed = 6)
{
    auto engine = std::make_unique<Engine>(uint64_t{1});
    make_demo_instruments(engine->tracker);
    make_demo_score(engine->tracker);
    engine->tracker.state.sound_speed = speed;
    engine->tracker.names.song_name.assign("Demo");
    engine->tracker.names.composer.assign("The Tests");
    engine->tracker.names.converter.assign("by hand");
    const std::string score = dir.file(name + ".Sco");
    EXPECT_EQ(tracker::save_score_file(*engine, score), std::nullopt);
    EXPECT_EQ(tracker::save_bank_file(*engine, dir.file(name + ".bnk")), std::nullopt);
    return score;
}

inline ExportScore read_score_or_fail(const std::string& path, const std::string& bank = "")
{
    std::vector<std::string> warnings;
    return read_export_score(path, bank, warnings);
}

// Every file of a folder with its bytes: what a refusal must leave as it was.
inline std::map<std::string, Bytes> folder_contents(const TempDir& dir)
{
    std::map<std::string, Bytes> out;
    for (const std::string& name : dir.entries())
        out[name] = read_bytes(dir.file(name));
    return out;
}

}  // namespace korvel::test
