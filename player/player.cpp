#include "player/player.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>

#include "player/load_error.h"
#include "player/register_stream.h"

namespace korvel {

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr const char* kLoadCaption = "Load File";
constexpr const char* kSaveCaption = "Save Ym Score";
constexpr const char* kNotFound = "file was not found                   ";
constexpr const char* kOverwrite = "Overwrite old file                  ";
constexpr const char* kSampleSongNotSaved =
    "a song of samples cannot be saved as a register score (.ymk); keep the original file";
// Previous goes back an entry only this close to the start of a score.
constexpr int32_t kPreviousWindowBytes = 580;

uint64_t clock_seed()
{
    return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// splitmix64 of the seed, reduced to 0..count-1.
int32_t draw(uint64_t seed, int32_t count)
{
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<int32_t>(z % static_cast<uint64_t>(count));
}

bool name_present(const std::string& s) { return !s.empty() && s != " "; }

}  // namespace

std::string bare_file_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Player::Player(Engine& engine, PlayerView& view, AdvanceLoading loading)
    : engine_(engine), view_(view), seed_source_(&clock_seed), loading_(loading)
{
    {
        Lock lock(engine_.mutex);
        engine_.chip.frame_source = &mixer_;
    }
    if (loading_ == AdvanceLoading::Background)
        loader_ = std::thread([this] { loader_main(); });
}

Player::~Player()
{
    if (loader_.joinable()) {
        stopping_ = true;
        wake_.fetch_add(1);
        wake_.notify_one();
        loader_.join();
    }
    Lock lock(engine_.mutex);
    if (engine_.chip.frame_source == &mixer_)
        engine_.chip.frame_source = nullptr;
}

void Player::set_tracker(TrackerTransport* tracker)
{
    Lock lock(engine_.mutex);
    tracker_ = tracker;
}

void Player::set_seed_source(uint64_t (*source)())
{
    Lock lock(engine_.mutex);
    seed_source_ = source;
}

bool Player::advance_pending()
{
    Lock lock(engine_.mutex);
    return advance_.pending;
}

void Player::clear_synth_locked()
{
    for (SynthWavePlayer& s : engine_.chip.synth)
        s.active = 0;
}

// ---- Loading ---------------------------------------------------------------

void Player::install_locked(LoadedScore& s, const std::string& path)
{
    Chip& chip = engine_.chip;
    PlayerState& ps = engine_.player;
    const uint8_t was_playing = chip.playing;
    chip.playing = 0;
    advance_.pending = false;

    ps.file_name = ps.display_name = bare_file_name(path);
    chip.hook.tracker_mode = 0;
    ps.frame_count = s.frame_count;
    ps.loop_frame = s.loop_frame;
    if (s.machine)
        ps.machine = *s.machine;
    chip.state.chip_clock = s.chip_clock;
    if (s.frame_rate_byte)
        ps.frame_rate_byte = *s.frame_rate_byte;
    ps.format_tag = s.format_tag;
    ps.player_rate = s.player_rate;
    ps.digidrum_count = s.digidrum_count;
    ps.packing = s.packing;
    view_.machine_changed(ps.machine);

    ps.position = 0;
    view_.seek_bars_moved(0);
    view_.format_caption_changed("YM:" + ps.format_tag);

    // Swapped, so that the old stream is freed by the caller, outside.
    ps.stream.swap(s.stream);
    ps.stream_length = s.stream_length;
    ps.song_name.swap(s.song_name);
    ps.author.swap(s.author);
    ps.converter_name.swap(s.converter_name);
    std::swap(ps.sample_song, s.sample_song);
    mixer_.song_changed();

    ps.title_line = name_present(ps.song_name) ? ps.song_name : ps.display_name;
    if (name_present(ps.author))
        ps.title_line += " / " + ps.author;
    if (name_present(ps.converter_name))
        ps.title_line += " / " + ps.converter_name;
    for (std::string* n : {&ps.song_name, &ps.author, &ps.converter_name})
        if (n->empty())
            *n = " ";
    const bool listed = !playlist_empty_locked();
    view_.names_changed(ps, listed);
    if (!listed)
        clear_synth_locked();

    chip.build_tone_table();   // the readers refuse clocks it cannot take
    ps.stream_position = 0;
    ps.position = 0;
    chip.Reset_Ym2149();
    Update_Player_register(ps, chip);
    if (was_playing == 0)
        chip.Reset_Ym2149();
    ps.refresh_after_load = 1;
    chip.playing = was_playing;
}

void Player::report_warnings(const LoadedScore& score, const std::string& path)
{
    for (const std::string& w : score.warnings)
        view_.load_warning(path + ": " + w);
}

bool Player::LoadYMFile(const std::string& path)
{
    LoadedScore score;
    try {
        score = read_score(path);
    } catch (const LoadError& e) {
        view_.message(kLoadCaption, e.what());
        return false;
    }
    report_warnings(score, path);
    Lock lock(engine_.mutex);
    install_locked(score, path);
    return true;
}

bool Player::Open1Click()
{
    std::string dir;
    {
        Lock lock(engine_.mutex);
        dir = engine_.settings.ym_files_dir;
    }
    const std::optional<std::string> path = view_.choose_score_to_open(dir);
    if (!path)
        return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        view_.message(kLoadCaption, kNotFound);
        return false;
    }
    {
        Lock lock(engine_.mutex);
        engine_.settings.ym_files_dir = folder_of(*path);
    }
    return LoadYMFile(*path);
}

bool Player::Save1Click()
{
    std::string proposed, dir, sample_song;
    {
        Lock lock(engine_.mutex);
        if (engine_.player.sample_song.kind != SampleSongKind::None)
            sample_song = engine_.player.display_name;
        const std::string& f = engine_.player.file_name;
        proposed = f.substr(0, f.find('.'));
        dir = engine_.settings.ym_files_dir;
    }
    if (!sample_song.empty()) {
        view_.message(kSaveCaption, sample_song + ": " + kSampleSongNotSaved);
        return false;
    }
    const std::optional<std::string> path = view_.choose_score_to_save(proposed, dir);
    if (!path)
        return false;
    std::error_code ec;
    if (std::filesystem::exists(*path, ec) && !view_.ask(kSaveCaption, kOverwrite))
        return false;
    std::vector<uint8_t> image;
    {
        Lock lock(engine_.mutex);
        engine_.settings.ym_files_dir = folder_of(*path);
        image = build_own_file(engine_.player);
    }
    try {
        write_file_atomically(*path, image);
    } catch (const std::exception& e) {
        view_.message(kSaveCaption, e.what());
        return false;
    }
    return true;
}

bool Player::load_entry_now()
{
    std::string path;
    int32_t repeats = 0;
    {
        Lock lock(engine_.mutex);
        const PlaylistState& pl = engine_.playlist;
        if (pl.playlist_count <= 0)
            return false;
        const PlaylistEntry& e = pl.playlist[std::clamp(pl.playlist_index, 0, pl.playlist_count - 1)];
        path = e.path();
        repeats = e.repeats;
    }
    LoadedScore score;
    try {
        score = read_score(path);
    } catch (const LoadError& e) {
        view_.message(kLoadCaption, e.what());
        return false;
    }
    report_warnings(score, path);
    Lock lock(engine_.mutex);
    engine_.playlist.repeat_counter = engine_.playlist.repeat_reload = repeats;
    install_locked(score, path);
    return true;
}

bool Player::load_current_entry() { return load_entry_now(); }

// ---- The per-frame step and the end of a score -----------------------------

void Player::after_frame()
{
    Chip& chip = engine_.chip;
    PlayerState& ps = engine_.player;
    if (chip.hook.tracker_mode != 0 || chip.playing != 1 || advance_.pending)
        return;
    apply_record(ps, chip);
    ps.position = std::clamp(ps.position + 1, 0, std::max(ps.frame_count, 0));
    if (ps.position == ps.frame_count)
        end_of_score_locked();
}

void Player::restart_at_locked(int32_t frame)
{
    Chip& chip = engine_.chip;
    PlayerState& ps = engine_.player;
    // A loop frame at or past the end would end the score again at once,
    // every frame: such a score starts over from its first frame.
    if (frame >= ps.frame_count && ps.frame_count > 0)
        frame = 0;
    ps.position = std::clamp(frame, 0, std::max(ps.frame_count, 0));
    chip.playing = 0;
    chip.Reset_Ym2149();
    Update_Player_register(ps, chip);
    chip.playing = 1;
}

void Player::choose_next_entry_locked(bool forward)
{
    PlaylistState& pl = engine_.playlist;
    if (pl.play_mode == static_cast<int32_t>(PlayMode::Random)) {
        pl.playlist_index = draw(seed_source_(), pl.playlist_count);
    } else if (forward) {
        pl.playlist_index = pl.playlist_index + 1 > pl.playlist_count - 1 ? 0 : pl.playlist_index + 1;
    } else {
        pl.playlist_index = pl.playlist_index - 1 < 0 ? pl.playlist_count - 1 : pl.playlist_index - 1;
    }
}

void Player::end_of_score_locked()
{
    PlaylistState& pl = engine_.playlist;
    int32_t v = engine_.player.loop_frame;
    if (pl.playlist_count > 0) {
        // Counted without going below zero: a stored count may be anything.
        if (pl.repeat_counter > 0) {
            --pl.repeat_counter;
        } else {
            pl.repeat_counter = pl.repeat_reload;
            engine_.player.refresh_after_load = 1;
            v = 0;
            if (pl.play_mode != static_cast<int32_t>(PlayMode::Repeat)) {
                advance_.failures = 0;
                choose_next_entry_locked(true);
                begin_advance_locked();
                return;
            }
        }
    }
    restart_at_locked(v);
}

void Player::begin_advance_locked()
{
    PlaylistState& pl = engine_.playlist;
    const PlaylistEntry& e = pl.playlist[pl.playlist_index];
    std::copy(e.name, e.name + e.name_length, advance_.path);
    advance_.path[e.name_length] = '\0';
    pl.repeat_counter = pl.repeat_reload = e.repeats;
    advance_.pending = true;
    ++advance_.id;
    // Silent until the next score is in.
    Chip& chip = engine_.chip;
    chip.playing = 0;
    chip.Reset_Ym2149();
    chip.playing = 1;
    if (loading_ == AdvanceLoading::Inline) {
        run_inline_advance_locked();
    } else {
        wake_.fetch_add(1);
        wake_.notify_one();
    }
}

void Player::finish_advance_locked(LoadedScore& score, const std::string& path)
{
    install_locked(score, path);
    advance_.failures = 0;
    restart_at_locked(0);
}

bool Player::advance_failed_locked()
{
    PlaylistState& pl = engine_.playlist;
    ++advance_.failures;
    if (pl.playlist_count > 0 && advance_.failures < pl.playlist_count) {
        choose_next_entry_locked(true);
        const PlaylistEntry& e = pl.playlist[pl.playlist_index];
        std::copy(e.name, e.name + e.name_length, advance_.path);
        advance_.path[e.name_length] = '\0';
        pl.repeat_counter = pl.repeat_reload = e.repeats;
        ++advance_.id;
        return true;
    }
    // Nothing in the list can be read: stop.
    advance_.pending = false;
    Chip& chip = engine_.chip;
    chip.playing = 0;
    engine_.player.stream_position = 0;
    engine_.player.position = 0;
    chip.Reset_Ym2149();
    return false;
}

void Player::run_inline_advance_locked()
{
    while (advance_.pending) {
        const std::string path = advance_.path;
        try {
            LoadedScore score = read_score(path);
            report_warnings(score, path);
            finish_advance_locked(score, path);
        } catch (const LoadError& e) {
            view_.message(kLoadCaption, e.what());
            advance_failed_locked();
        }
    }
}

void Player::loader_main()
{
    uint32_t seen = 0;
    for (;;) {
        wake_.wait(seen);
        seen = wake_.load();
        if (stopping_)
            return;
        run_pending_advance();
    }
}

void Player::run_pending_advance()
{
    for (;;) {
        std::string path;
        uint64_t id = 0;
        {
            Lock lock(engine_.mutex);
            if (!advance_.pending)
                return;
            path = advance_.path;
            id = advance_.id;
        }
        LoadedScore score;
        std::string refused;
        try {
            score = read_score(path);
            report_warnings(score, path);
        } catch (const LoadError& e) {
            refused = e.what();
        }
        {
            Lock lock(engine_.mutex);
            if (!advance_.pending || advance_.id != id)
                continue;   // cancelled or replaced meanwhile
            if (refused.empty()) {
                finish_advance_locked(score, path);
                return;
            }
            advance_failed_locked();
        }
        view_.message(kLoadCaption, refused);
    }
}

// ---- Transport ---------------------------------------------------------------

void Player::set_position_locked(int32_t position, bool notify)
{
    PlayerState& ps = engine_.player;
    position = std::clamp(position, 0, std::max(ps.frame_count, 0));
    if (position == ps.position)
        return;
    ps.position = position;
    if (notify)
        view_.seek_bars_moved(position);
    Chip& chip = engine_.chip;
    if (chip.playing == 0) {
        Update_Player_register(ps, chip);
        chip.Reset_Ym2149();
    }
}

void Player::play()
{
    bool reload = false;
    {
        Lock lock(engine_.mutex);
        if (engine_.chip.hook.tracker_mode != 0) {
            if (tracker_)
                tracker_->play();
            return;
        }
        clear_synth_locked();
        reload = !playlist_empty_locked() && engine_.chip.playing != 3;
    }
    if (reload && !load_entry_now())
        return;
    Lock lock(engine_.mutex);
    Chip& chip = engine_.chip;
    advance_.pending = false;
    chip.playing = 0;
    chip.Reset_Ym2149();
    Update_Player_register(engine_.player, chip);
    chip.playing = 1;
    engine_.tracker.state.instrument_edit = 1;
    view_.seek_bar_enabled(false);
}

void Player::stop()
{
    Lock lock(engine_.mutex);
    Chip& chip = engine_.chip;
    if (chip.hook.tracker_mode != 0) {
        chip.playing = 0;
        if (tracker_)
            tracker_->stop();
        return;
    }
    clear_synth_locked();
    advance_.pending = false;
    chip.playing = 0;
    view_.seek_bar_enabled(true);
    engine_.player.stream_position = 0;
    set_position_locked(0, true);
    Update_Player_register(engine_.player, chip);
    chip.Reset_Ym2149();
}

void Player::pause()
{
    Lock lock(engine_.mutex);
    Chip& chip = engine_.chip;
    if (chip.hook.tracker_mode != 0) {
        chip.playing = 3;
        if (tracker_)
            tracker_->pause();
        return;
    }
    clear_synth_locked();
    advance_.pending = false;
    chip.playing = 3;
    view_.seek_bar_enabled(true);
    chip.Reset_Ym2149();
}

void Player::next()
{
    bool listed = false;
    {
        Lock lock(engine_.mutex);
        if (engine_.chip.hook.tracker_mode != 0)
            return;
        clear_synth_locked();
        listed = !playlist_empty_locked();
        if (listed)
            choose_next_entry_locked(true);
    }
    if (listed && !load_entry_now())
        return;
    Lock lock(engine_.mutex);
    engine_.player.stream_position = 0;
    set_position_locked(0, true);
}

void Player::previous()
{
    bool load = false;
    {
        Lock lock(engine_.mutex);
        Chip& chip = engine_.chip;
        if (chip.hook.tracker_mode != 0) {
            if (tracker_)
                tracker_->previous();
            return;
        }
        clear_synth_locked();
        if (!playlist_empty_locked() && engine_.player.stream_position < kPreviousWindowBytes) {
            choose_next_entry_locked(false);
            load = true;
        } else {
            const uint8_t was = chip.playing;
            chip.playing = 0;
            chip.Reset_Ym2149();
            Update_Player_register(engine_.player, chip);
            chip.playing = was;
        }
    }
    if (load && !load_entry_now())
        return;
    Lock lock(engine_.mutex);
    engine_.player.stream_position = 0;
    set_position_locked(0, true);
}

void Player::seek(int32_t position)
{
    Lock lock(engine_.mutex);
    if (engine_.chip.playing == 1)
        return;   // the bar is disabled while playing
    set_position_locked(position, false);
}

// ---- Loop and length ---------------------------------------------------------

void Player::loop_minus()
{
    Lock lock(engine_.mutex);
    if (engine_.player.loop_frame > 0)
        --engine_.player.loop_frame;
    view_.loop_or_length_changed();
}

void Player::loop_plus()
{
    Lock lock(engine_.mutex);
    if (engine_.player.loop_frame < engine_.player.frame_count)
        ++engine_.player.loop_frame;
    view_.loop_or_length_changed();
}

void Player::loop_to_position()
{
    Lock lock(engine_.mutex);
    engine_.player.loop_frame = engine_.player.position;
    view_.loop_or_length_changed();
}

void Player::length_minus()
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    if (ps.frame_count > 0) {
        --ps.frame_count;
        view_.seek_range_changed(ps.frame_count);
        set_position_locked(ps.position, true);
    }
    view_.loop_or_length_changed();
}

void Player::length_plus_11()
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    ps.frame_count = ps.frame_count > std::numeric_limits<int32_t>::max() - 11 ? ps.frame_count
                                                                                : ps.frame_count + 11;
    view_.seek_range_changed(ps.frame_count);
    view_.loop_or_length_changed();
}

void Player::end_to_position()
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    ps.frame_count = ps.position;
    view_.seek_range_changed(ps.frame_count);
    view_.loop_or_length_changed();
}

void Player::cut_before_position()
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    Chip& chip = engine_.chip;
    const int32_t p = ps.position;
    if (p > ps.loop_frame)
        ps.loop_frame = p;
    // The replay must run even while playing: the new first record is built
    // from what it finds.
    const uint8_t was = chip.playing;
    chip.playing = 0;
    Update_Player_register(ps, chip);
    chip.playing = was;
    ps.loop_frame -= p;
    ps.frame_count -= p;
    ps.sample_song.first_frame += p;
    view_.seek_range_changed(ps.frame_count);
    if (ps.frame_count > 0)
        cut_before(ps, p);
    ps.position = 0;
    view_.seek_bars_moved(0);
    if (chip.playing == 0) {
        // A stopped player stays silent, ready at the new frame 0.
        Update_Player_register(ps, chip);
        chip.Reset_Ym2149();
    }
    view_.loop_or_length_changed();
}

}  // namespace korvel
