#include "player/song_formats.h"

#include "formats/sndh/sndh_source.h"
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

bool claims_sndh(std::span<const uint8_t> file) { return sndh::looks_like_sndh(file); }

void read_sndh(std::span<const uint8_t> file, const std::string& name, LoadedScore& out)
{
    std::string problem;
    auto parsed = sndh::parse_sndh(file, problem);
    if (!parsed)
        refuse(name, problem, LoadProblem::NotAScore);
    auto sndh_file = std::make_shared<const sndh::SndhFile>(std::move(*parsed));
    const int32_t first = out.start_subsong.value_or(sndh_file->default_subtune);
    if (first < 0 || first >= int32_t(sndh_file->subtunes.size()))
        refuse(name, "there is no subtune " + std::to_string(first + 1) + " (the file has " +
                         std::to_string(sndh_file->subtunes.size()) + ")");
    // The driver's init runs once here, so that one that fails is refused now.
    {
        auto machine = std::make_unique<sndh::StMachine>();
        if (!machine->start(sndh_file->image, first + 1, sndh_file->rate))
            refuse(name, std::string("the SNDH driver was stopped: ") + machine->problem());
    }
    const SongInfo info = sndh::sndh_song_info(*sndh_file, first);
    out.format_tag = "SNDH";
    out.song_name = sndh_file->title;
    out.author = sndh_file->composer;
    out.converter_name = sndh_file->ripper.empty() ? sndh_file->converter : sndh_file->ripper;
    out.machine = static_cast<int32_t>(Machine::AtariST);
    out.chip_clock = kAtariClock;
    out.record_rate = sndh_file->rate;
    out.player_rate = sndh_file->rate;
    out.frame_count = info.length;
    out.loop_frame = 0;
    out.packing = sndh_file->ice_packed ? "ICE! 2.4" : "";
    out.unpacked_size = sndh_file->image.size();
    out.warnings = sndh_file->warnings;
    out.start_subsong = first;
    out.program = std::move(sndh_file);
}

std::unique_ptr<SongSource> make_sndh(const LoadedScore& score, PlayerState&, SampleMixer&)
{
    return std::make_unique<sndh::SndhSource>(std::static_pointer_cast<const sndh::SndhFile>(score.program),
                                              score.start_subsong.value_or(-1));
}

constexpr SongFormat kSongFormats[] = {
    // name                                claims            read              source
    // Before the own file: its kin of tags ("..E!") take in ICE!-packed SNDH files.
    {"SNDH file (an Atari ST program)",   claims_sndh,      read_sndh,        make_sndh},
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

}  // namespace korvel
