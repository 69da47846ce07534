// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/song_formats.h"

#include <algorithm>

#include "base/refusal.h"
#include "formats/ay/ay_source.h"
#include "formats/sample_song/sample_song_file.h"
#include "formats/sample_song/sample_song_source.h"
#include "formats/sndh/sndh_source.h"
#include "formats/ym/register_stream_source.h"
#include "formats/ym/ym_file.h"
#include "formats/ym/ymk_file.h"
#include "player/score_reader.h"

namespace korvel {

namespace {

bool claims_anything(std::span<const uint8_t>) { return true; }

std::unique_ptr<SongSource> make_register_stream(const LoadedScore& score, PlayerState& player, SampleMixer&)
{
    return std::make_unique<RegisterStreamSource>(song_info_of(score), player);
}

std::unique_ptr<SongSource> make_sample_song(const LoadedScore& score, PlayerState& player, SampleMixer& mixer)
{
    return std::make_unique<SampleSongSource>(song_info_of(score), player, mixer);
}

bool claims_sndh(std::span<const uint8_t> file) { return sndh::looks_like_sndh(file); }

void read_sndh(std::span<const uint8_t> file, const std::string& name, LoadedScore& out)
{
    std::string problem;
    auto parsed = sndh::parse_sndh(file, problem);
    if (!parsed)
        refuse(name, problem, RefusalKind::NotAScore);
    auto sndh_file = std::make_shared<const sndh::SndhFile>(std::move(*parsed));
    const int32_t first = sndh_file->default_subtune;
    // The driver's init runs once here, so that one that fails is refused now.
    {
        auto machine = std::make_unique<sndh::StMachine>();
        if (!machine->start(sndh_file->image, first + 1, sndh_file->rate))
            refuse(name, std::string("the SNDH driver was stopped: ") + machine->problem());
    }
    const SongInfo info = sndh::sndh_song_info(*sndh_file, first, out.default_seconds);
    out.format_tag = "SNDH";
    out.song_name = sndh_file->title;
    out.author = sndh_file->composer;
    out.converter_name = sndh_file->ripper.empty() ? sndh_file->converter : sndh_file->ripper;
    out.machine = Machine::AtariST;
    out.chip_clock = kAtariClock;
    out.record_rate = sndh_file->rate;
    out.player_rate = sndh_file->rate;
    out.frame_count = info.length;
    out.loop_frame = 0;
    out.packing = sndh_file->ice_packed ? "ICE! 2.4" : "";
    out.unpacked_size = sndh_file->image.size();
    out.warnings = sndh_file->warnings;
    // Each subtune a song: "tune.sndh#3" and --song name one to start alone.
    out.subsong_count = int32_t(sndh_file->subtunes.size());
    for (size_t k = 0; k < sndh_file->subtunes.size(); ++k) {
        out.subsong_lengths.push_back(sndh::sndh_song_info(*sndh_file, int32_t(k), out.default_seconds).length);
        out.subsong_names.push_back(sndh_file->subtunes[k].name);
    }
    out.program = std::move(sndh_file);
}

std::unique_ptr<SongSource> make_sndh(const LoadedScore& score, PlayerState&, SampleMixer&)
{
    return std::make_unique<sndh::SndhSource>(std::static_pointer_cast<const sndh::SndhFile>(score.program),
                                              score.start_subsong.value_or(-1), score.default_seconds);
}

bool claims_ay(std::span<const uint8_t> file) { return ay::looks_like_ay(file); }

void read_ay(std::span<const uint8_t> file, const std::string& name, LoadedScore& out)
{
    std::string problem;
    auto parsed = ay::parse_ay(file, problem);
    if (!parsed)
        refuse(name, problem);
    auto ay_file = std::make_shared<const ay::AyFile>(std::move(*parsed));
    const ay::AySong& first = ay_file->songs[static_cast<size_t>(ay_file->first_song)];
    out.format_tag = "ZXAYEMUL";
    out.song_name = first.name;
    out.author = ay_file->author;
    out.converter_name = ay_file->misc;
    out.machine = Machine::Spectrum;
    out.chip_clock = kSpectrumClock;
    out.record_rate = 50;
    // Songs without a length are run once without sound to find where they end.
    for (size_t k = 0; k < ay_file->songs.size(); ++k) {
        out.subsong_lengths.push_back(static_cast<int32_t>(ay::measure_song_frames(*ay_file, static_cast<int>(k))));
        out.subsong_names.push_back(ay_file->songs[k].name);
    }
    out.frame_count = out.subsong_lengths[static_cast<size_t>(ay_file->first_song)];
    out.loop_frame = 0;
    out.warnings = ay_file->warnings;
    out.subsong_count = static_cast<int32_t>(ay_file->songs.size());
    out.program = std::move(ay_file);
}

std::unique_ptr<SongSource> make_ay(const LoadedScore& score, PlayerState&, SampleMixer&)
{
    return std::make_unique<ay::AySource>(std::static_pointer_cast<const ay::AyFile>(score.program),
                                          score.start_subsong.value_or(-1), score.subsong_lengths);
}

constexpr SongFormat kSongFormats[] = {
    // name                                claims            read              source
    // Before the own file: its kin of tags ("..E!") take in ICE!-packed SNDH files.
    {"SNDH file (an Atari ST program)",   claims_sndh,      read_sndh,        make_sndh},
    {"own score file (.ymk)",              is_own_file,      load_own_file,    make_register_stream},
    {"song of samples (MIX1, YMT1, YMT2)", is_sample_song,   load_sample_song, make_sample_song},
    {"AY file (ZXAYEMUL, a Z80 program)",  claims_ay,        read_ay,          make_ay},
    {"YM register dump (YM2! to YM6!)",    claims_anything,  read_ym_file,     make_register_stream},
};

}  // namespace

std::span<const SongFormat> song_formats() { return kSongFormats; }

const SongFormat& song_format_of(std::span<const uint8_t> file)
{
    for (const SongFormat& f : kSongFormats)
        if (f.claims(file))
            return f;
    return kSongFormats[std::size(kSongFormats) - 1];
}

const SongFormat& song_format_for(const LoadedScore& score)
{
    if (score.format)
        return *score.format;
    if (score.sample_song.kind != SampleSongKind::None)
        for (const SongFormat& f : kSongFormats)
            if (f.read == load_sample_song)
                return f;
    return kSongFormats[std::size(kSongFormats) - 1];
}

SongInfo song_info_of(const LoadedScore& score)
{
    SongInfo info;
    info.format_tag = score.format_tag;
    info.step_rate = score.record_rate;
    info.length = score.frame_count;
    info.loop_step = score.loop_frame;
    return info;
}

void use_default_length(LoadedScore& score, int32_t seconds)
{
    score.default_seconds = uint32_t(std::clamp(seconds, 1, 24 * 3600));
    if (score.format != &kSongFormats[0] || !score.program)
        return;
    const auto& file = *static_cast<const sndh::SndhFile*>(score.program.get());
    score.subsong_lengths.clear();
    for (size_t k = 0; k < file.subtunes.size(); ++k)
        score.subsong_lengths.push_back(sndh::sndh_song_info(file, int32_t(k), score.default_seconds).length);
    score.frame_count = score.subsong_lengths[size_t(std::clamp(score.start_subsong.value_or(file.default_subtune), 0, int32_t(file.subtunes.size()) - 1))];
}

}  // namespace korvel
