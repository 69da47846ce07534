#include "player/song_formats.h"

#include "formats/ay/ay_source.h"
#include "player/load_error.h"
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
    out.machine = static_cast<int32_t>(Machine::Spectrum);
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
