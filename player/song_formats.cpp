// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/song_formats.h"

#include "player/register_stream_source.h"
#include "player/sample_song.h"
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

constexpr SongFormat kSongFormats[] = {
    // name                                claims            read              source
    {"own score file (.ymk)",              is_own_file,      load_own_file,    make_register_stream},
    {"song of samples (MIX1, YMT1, YMT2)", is_sample_song,   load_sample_song, make_sample_song},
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
    return score.sample_song.kind != SampleSongKind::None ? kSongFormats[1] : kSongFormats[std::size(kSongFormats) - 1];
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

}  // namespace korvel
