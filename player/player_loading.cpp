// SPDX-License-Identifier: GPL-3.0-or-later
// Loading: read and check outside the lock, install under it; the load
// and save menu commands and the playlist entries loaded from the window.
#include "player/player.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/refusal.h"
#include "formats/ym/register_stream.h"
#include "formats/ym/ymk_file.h"

#include "player/player_detail.h"
#include "player/player_prompts.h"

namespace korvel {

using namespace player_detail;
using namespace player_prompts;

// Takes a score from a path, or from memory, to the installed state. Paths go through
// read_score_refusal, which turns every failure into a Refusal. The result reaches install_locked,
// the one place where the player's stream, names, drums and source are exchanged. The window
// commands hold the engine mutex just for short copies of settings or playlist data and for the
// install itself, so dialogs, messages and file access never hold up the sound thread.
bool player_detail::name_present(const std::string& s) { return !s.empty() && s != " "; }

// The name tests treat "" and " " alike, so the result is the same before and after install_locked
// fills empty names with a space. The subsong is counted from 0 but shown from 1: subsong 1 of 5
// gives " (song 2 of 5)".
void player_detail::compose_title(PlayerState& ps)
{
    ps.title_line.assign(name_present(ps.song_name) ? ps.song_name : ps.display_name);
    if (name_present(ps.author))
        ps.title_line.append(" / ").append(ps.author);
    if (name_present(ps.converter_name))
        ps.title_line.append(" / ").append(ps.converter_name);
    if (ps.subsong_count > 1) {
        char song[48];
        std::snprintf(song, sizeof song, " (song %d of %d)", ps.subsong + 1, ps.subsong_count);
        ps.title_line.append(song);
    }
}

std::optional<Refusal> player_detail::read_score_refusal(const std::string& path, LoadedScore& out)
{
    try {
        // Assigned once read_score has returned, so a read that throws leaves `out` as the caller
        // passed it.
        out = read_score(path);
        return std::nullopt;
    } catch (const Refused& e) {
        // The reader's own refusal is passed on unchanged. The bad_alloc handler has to stand
        // before the std::exception one, its base class, or it would never be reached.
        return e.refusal();
    } catch (const std::bad_alloc&) {
        return Refusal(RefusalKind::CannotRead, path, "not enough memory to read it");
    } catch (const std::exception& e) {
        return Refusal(RefusalKind::Unfit, path, e.what());
    } catch (...) {
        return Refusal(RefusalKind::CannotRead, path, "cannot be read");
    }
}

// Exchanges the score with what the player holds. Much of the old score, its stream and drums
// included, comes back in `s`, so the caller must keep `s` alive until the mutex is released.
void Player::install_locked(LoadedScore& s, const std::string& path)
{
    Chip& chip = engine_.chip;
    PlayerState& ps = engine_.player;
    // A loader thread still reading the next entry finds nothing pending when it comes back, and
    // drops its score instead of replacing this one.
    advance_.pending = false;
    // The source is made while the score still holds what it read; it plays
    // the stream once that is the player's.
    use_default_length(s, engine_.settings.default_song_seconds);
    const SongFormat& format = song_format_for(s);
    std::unique_ptr<SongSource> source = format.make_source(s, ps, mixer_);
    format_ = s.format;   // for copy_score: none for a score built in memory
    program_.swap(s.program);
    subsong_lengths_.swap(s.subsong_lengths);
    subsong_names_.swap(s.subsong_names);
    // A format's song may have no register stream at all, so a length of 0 still counts as loaded
    // when a format is named.
    loaded_ = s.stream_length > 0 || s.format != nullptr;
    // A jump asked for in the old score would otherwise be made in the new one.
    pending_seek_ = -1;

    ps.file_name = ps.display_name = file_name_of(path);
    ps.path = path;
    chip.hook.tracker_mode = 0;
    ps.frame_count = s.frame_count;
    ps.loop_frame = s.loop_frame;
    ps.subsong = source->info().first_subsong;
    ps.subsong_count = source->info().subsong_count;
    // A score that names no machine leaves the one selected; the frame rate byte below is treated
    // the same way.
    if (s.machine)
        ps.machine = *s.machine;
    chip.state.chip_clock = s.chip_clock;
    if (s.frame_rate_byte)
        ps.frame_rate_byte = *s.frame_rate_byte;
    ps.format_tag = s.format_tag;
    ps.player_rate = s.player_rate;
    ps.digidrum_count = s.digidrum_count;
    // A new rate counts from the record being applied, if any.
    const uint32_t old_rate = ps.record_rate;
    // At least 1, because this value is the divisor when the next score is installed.
    ps.record_rate = std::max<uint32_t>(s.record_rate, 1);
    // Units per frame grow with the rate, so the time reached is rescaled. Halfway through a frame
    // at rate 50, record_now_ is 2,425,500; at rate 100 it becomes 4,851,000, and one record
    // length more gives 9,702,000, exactly the end of the frame. Between records record_now_ is 0
    // and the next record is due one record length on.
    record_due_ = record_now_ * ps.record_rate / old_rate + kRecordLength;
    ps.effect_layout = s.effect_layout;
    // Swapped like the stream below. The chip may point into the old drums:
    // its effects stop first.
    chip.stop_effects();
    std::swap(ps.effects, s.effects);
    std::swap(ps.drums, s.drums);
    ps.packing = s.packing;
    ps.position = 0;

    // Swapped, so that the old stream is freed by the caller, outside.
    ps.stream.swap(s.stream);
    ps.stream_length = s.stream_length;
    ps.song_name.swap(s.song_name);
    ps.author.swap(s.author);
    ps.converter_name.swap(s.converter_name);
    std::swap(ps.sample_song, s.sample_song);
    mixer_.song_changed();
    source_.swap(source);
    // Set before this function returns, since the old source, now in the local `source`, is
    // destroyed there.
    chip.frame_source = source_->frames();

    // Room for any song's name and the caption made of it: a file of
    // several songs changes them on the sound thread, which allocates nothing.
    ps.song_name.reserve(kMaxNameBytes);
    // Three names of 256 bytes, two separators of 3 and a song suffix of at most 47 come to 821
    // bytes, within these 1024.
    ps.title_line.reserve(4 * kMaxNameBytes);
    ps.one_subsong = s.start_subsong.has_value();
    compose_title(ps);
    for (std::string* n : {&ps.song_name, &ps.author, &ps.converter_name})
        if (n->empty())
            *n = " ";
    const bool listed = !playlist_empty_locked();
    ps.names_in_playlist = listed;
    ++ps.load_count;
    if (!listed)
        clear_synth_locked();

    // The run state stays: a playing player plays the new score from frame
    // 0, a stopped one is left silent.
    chip.build_tone_table();   // the readers refuse clocks it cannot take
    ps.stream_position = 0;
    ps.position = 0;
    chip.reset();
    start_source_locked();
    // Composed again because starting the source can change the song's name.
    compose_title(ps);
    // Starting the source has applied its first step to the chip; a stopped player must not be
    // left sounding it.
    if (chip.playing == PlayState::Stopped)
        chip.reset();
    ps.refresh_after_load = true;
    schedule_record_locked();
    request_work_ahead_locked();
}

void Player::report_warnings(const LoadedScore& score, const std::string& path)
{
    for (const std::string& w : score.warnings)
        prompts_.warning(path + ": " + w);
}

bool Player::LoadYMFile(const std::string& path)
{
    // Declared before the lock, so it is destroyed after it: the old stream swapped into it is
    // freed with the mutex already released.
    LoadedScore score;
    if (const std::optional<Refusal> refused = read_score_refusal(path, score)) {
        prompts_.show(refused->message(), kLoadCaption);
        return false;
    }
    report_warnings(score, path);
    Lock lock(engine_.mutex);
    install_locked(score, path);
    return true;
}

// The score is taken by value and outlives the lock, so the old stream is freed outside the mutex
// here too. Its warnings are not reported.
void Player::load_score(LoadedScore score, const std::string& path)
{
    Lock lock(engine_.mutex);
    install_locked(score, path);
}

LoadedScore Player::copy_score(std::string* path)
{
    Lock lock(engine_.mutex);
    const PlayerState& ps = engine_.player;
    LoadedScore s;
    // Copies just the part in use, as the vector may be longer than stream_length; a negative
    // length copies nothing.
    s.stream.assign(ps.stream.begin(), ps.stream.begin() + std::max(ps.stream_length, 0));
    s.stream_length = ps.stream_length;
    s.frame_count = ps.frame_count;
    s.loop_frame = ps.loop_frame;
    s.machine = ps.machine;
    s.chip_clock = engine_.chip.state.chip_clock;
    s.frame_rate_byte = ps.frame_rate_byte;
    s.song_name = ps.song_name;
    s.author = ps.author;
    s.converter_name = ps.converter_name;
    s.format_tag = ps.format_tag;
    s.record_rate = ps.record_rate;
    s.effect_layout = ps.effect_layout;
    s.drums = ps.drums;
    s.effects = ps.effects;
    s.player_rate = ps.player_rate;
    s.digidrum_count = ps.digidrum_count;
    s.packing = ps.packing;
    s.sample_song = ps.sample_song;
    s.format = format_;
    // A program's songs: the one playing, alone.
    s.program = program_;
    s.subsong_count = ps.subsong_count;
    s.subsong_lengths = subsong_lengths_;
    s.subsong_names = subsong_names_;
    // Names the playing song for a program with several, so that installing the copy sets
    // one_subsong.
    if (program_ && ps.subsong_count > 1)
        s.start_subsong = ps.subsong;
    if (path)
        *path = ps.path;
    return s;
}

bool Player::open_score()
{
    std::string dir;
    {
        Lock lock(engine_.mutex);
        dir = engine_.settings.ym_files_dir;
    }
    const std::optional<std::string> path = prompts_.choose(player_prompts::open_score(dir));
    if (!path)
        return false;
    std::error_code ec;
    // With the error code, a failed check does not throw; it counts as not found, as does a
    // folder.
    if (!std::filesystem::is_regular_file(*path, ec)) {
        prompts_.show(kNotFound, kLoadCaption);
        return false;
    }
    {
        Lock lock(engine_.mutex);
        // Remembered before the load, so the next dialog opens here even if the file is refused.
        engine_.settings.ym_files_dir = folder_of(*path);
    }
    return LoadYMFile(*path);
}

bool Player::save_score()
{
    std::string proposed, dir, sample_song;
    {
        Lock lock(engine_.mutex);
        if (engine_.player.sample_song.kind != SampleSongKind::None || program_)
            sample_song = engine_.player.display_name;
        const std::string& f = engine_.player.file_name;
        // Cut at the first dot: "tune.v2.ym" proposes "tune". Without a dot, find gives npos and
        // the whole name is kept.
        proposed = f.substr(0, f.find('.'));
        dir = engine_.settings.ym_files_dir;
    }
    // A non-empty name doubles as the sign that the song cannot be saved.
    if (!sample_song.empty()) {
        const std::string_view why = program_ ? kProgramNotSaved : kSampleSongNotSaved;
        prompts_.show(sample_song + ": " + std::string(why), kSaveCaption);
        return false;
    }
    const std::optional<std::string> path = prompts_.choose(player_prompts::save_score(proposed, dir));
    if (!path)
        return false;
    std::error_code ec;
    if (std::filesystem::exists(*path, ec) && !prompts_.yes(kOverwrite))
        return false;
    std::vector<uint8_t> image;
    {
        Lock lock(engine_.mutex);
        engine_.settings.ym_files_dir = folder_of(*path);
        // The image is built in memory under the mutex, so no edit or step can change the score
        // halfway; the slow write follows without it.
        image = build_own_file(engine_.player);
    }
    try {
        write_or_throw(*path, image);
    } catch (const std::exception& e) {
        prompts_.show(e.what(), kSaveCaption);
        return false;
    }
    return true;
}

std::optional<Refusal> Player::try_load_entry()
{
    std::string path;
    int32_t repeats = 0;
    {
        Lock lock(engine_.mutex);
        const PlaylistState& pl = engine_.playlist;
        if (pl.playlist_count <= 0)
            return Refusal(RefusalKind::NotFound, {}, "the playlist is empty");
        // An index outside the list is brought to its nearest end: 7 in a list of 3 reads entry 2.
        // Path and repeats are copied because the list may change once the lock is gone.
        const PlaylistEntry& e = pl.playlist[std::clamp(pl.playlist_index, 0, pl.playlist_count - 1)];
        path = e.path();
        repeats = e.repeats;
    }
    LoadedScore score;
    if (std::optional<Refusal> refused = read_score_refusal(path, score))
        return refused;
    report_warnings(score, path);
    Lock lock(engine_.mutex);
    // Set under the same lock as the install, and only after a successful read, so a refused entry
    // leaves the running repeat count alone.
    engine_.playlist.repeat_counter = engine_.playlist.repeat_reload = repeats;
    install_locked(score, path);
    return std::nullopt;
}

bool Player::load_entry_now()
{
    {
        Lock lock(engine_.mutex);
        // Checked first so that an empty playlist returns false without a message; try_load_entry
        // would give a refusal to show.
        if (playlist_empty_locked())
            return false;
    }
    if (const std::optional<Refusal> refused = try_load_entry()) {
        prompts_.show(refused->message(), kLoadCaption);
        return false;
    }
    return true;
}

bool Player::load_readable_entry()
{
    // Each entry is tried at most once per press; a long run of unreadable
    // entries is summed up rather than listed whole.
    constexpr size_t kListedRefusals = 8;
    std::vector<std::string> refused;
    size_t more = 0;
    bool loaded = false;
    int32_t tries = 0;
    int32_t first = 0;
    {
        Lock lock(engine_.mutex);
        first = engine_.playlist.playlist_index;
    }
    for (;;) {
        {
            Lock lock(engine_.mutex);
            // The count is read afresh each time, as the lock is dropped during the read. With 3
            // entries there are at most 3 tries.
            if (playlist_empty_locked() || tries >= engine_.playlist.playlist_count)
                break;
            // The first try takes the current entry; moving on before it would skip that one.
            if (tries > 0)
                choose_next_entry_locked(true);
        }
        ++tries;
        const std::optional<Refusal> why = try_load_entry();
        if (!why) {
            loaded = true;
            break;
        }
        if (refused.size() < kListedRefusals)
            refused.push_back(why->message());
        else
            ++more;
    }
    if (!loaded) {
        Lock lock(engine_.mutex);
        // When nothing loaded, the selection goes back to where it began. The inner max keeps the
        // upper bound from falling below 0 if the list has become empty.
        engine_.playlist.playlist_index = std::clamp(first, 0, std::max(engine_.playlist.playlist_count - 1, 0));
    }
    // Shown after a successful load too, to tell which entries were passed over. With 11 refusals,
    // 8 are listed and the last line counts 3 more.
    if (!refused.empty()) {
        std::string text;
        for (const std::string& line : refused)
            text += (text.empty() ? "" : "\n") + line;
        if (more > 0)
            text += "\n... and " + std::to_string(more) + " more entries that cannot be read";
        prompts_.show(text, kLoadCaption);
    }
    return loaded;
}

bool Player::load_current_entry() { return load_entry_now(); }

bool Player::load_and_play(const std::string& path)
{
    if (!LoadYMFile(path))
        return false;
    Lock lock(engine_.mutex);
    // LoadYMFile has released the mutex, so a player already playing may have moved on since the
    // install; start_locked starts from this position.
    engine_.player.position = 0;
    start_locked();
    return true;
}

}  // namespace korvel
