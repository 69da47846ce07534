#include "player/player.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/random.h"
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

// The first draw of a generator seeded with `seed`, reduced to 0..count-1.
int32_t draw(uint64_t seed, int32_t count)
{
    return static_cast<int32_t>(SeededRandom(seed).below(static_cast<uint64_t>(count)));
}

bool name_present(const std::string& s) { return !s.empty() && s != " "; }

// A frame (1/50 s) is rate * kFrameUnits long, a record 50 * kFrameUnits:
// whole numbers for every rate, and the samples of a frame (882, 441 or 220)
// divide it, so a sample is a whole number of units too.
constexpr int64_t kFrameUnits = 97020;

int64_t frame_length(uint32_t rate) { return int64_t{rate} * kFrameUnits; }
constexpr int64_t kRecordLength = int64_t{kDefaultRecordRate} * kFrameUnits;

// Reads the score at `path` into `out`; the message when it is refused. Any
// failure refuses the file, running out of memory for it included: the
// loader thread must never end the program.
std::optional<std::string> read_score_refusal(const std::string& path, LoadedScore& out)
{
    try {
        out = read_score(path);
        return std::nullopt;
    } catch (const LoadError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return path + ": not enough memory to read it";
    } catch (const std::exception& e) {
        return path + ": " + e.what();
    } catch (...) {
        return path + ": cannot be read";
    }
}

}  // namespace

Player::Player(Engine& engine, PlayerView& view, AdvanceLoading loading)
    : engine_(engine), view_(view), seed_source_(&clock_seed), loading_(loading)
{
    {
        Lock lock(engine_.mutex);
        engine_.chip.records = RecordHook{kNoRecordSample, this};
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
    if (engine_.chip.records.ticks == this)
        engine_.chip.records = RecordHook{};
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

void Player::copy_entry_path_locked()
{
    PlaylistState& pl = engine_.playlist;
    const PlaylistEntry& e = pl.playlist[pl.playlist_index];
    std::copy(e.name, e.name + e.name_length, advance_.path);
    advance_.path[e.name_length] = '\0';
    pl.repeat_counter = pl.repeat_reload = e.repeats;
}

// ---- Loading ---------------------------------------------------------------

void Player::install_locked(LoadedScore& s, const std::string& path)
{
    Chip& chip = engine_.chip;
    PlayerState& ps = engine_.player;
    advance_.pending = false;

    ps.file_name = ps.display_name = file_name_of(path);
    ps.path = path;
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
    // A new rate counts from the record being applied, if any.
    const uint32_t old_rate = ps.record_rate;
    ps.record_rate = std::max<uint32_t>(s.record_rate, 1);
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

    ps.title_line = name_present(ps.song_name) ? ps.song_name : ps.display_name;
    if (name_present(ps.author))
        ps.title_line += " / " + ps.author;
    if (name_present(ps.converter_name))
        ps.title_line += " / " + ps.converter_name;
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
    replay_to_position(ps, chip);
    if (chip.playing == PlayState::Stopped)
        chip.reset();
    ps.refresh_after_load = 1;
    schedule_record_locked();
}

void Player::report_warnings(const LoadedScore& score, const std::string& path)
{
    for (const std::string& w : score.warnings)
        view_.load_warning(path + ": " + w);
}

bool Player::LoadYMFile(const std::string& path)
{
    LoadedScore score;
    if (const std::optional<std::string> refused = read_score_refusal(path, score)) {
        view_.message(kLoadCaption, *refused);
        return false;
    }
    report_warnings(score, path);
    Lock lock(engine_.mutex);
    install_locked(score, path);
    return true;
}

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

bool Player::save_score()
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
        write_or_throw(*path, image);
    } catch (const std::exception& e) {
        view_.message(kSaveCaption, e.what());
        return false;
    }
    return true;
}

std::optional<std::string> Player::try_load_entry()
{
    std::string path;
    int32_t repeats = 0;
    {
        Lock lock(engine_.mutex);
        const PlaylistState& pl = engine_.playlist;
        if (pl.playlist_count <= 0)
            return "the playlist is empty";
        const PlaylistEntry& e = pl.playlist[std::clamp(pl.playlist_index, 0, pl.playlist_count - 1)];
        path = e.path();
        repeats = e.repeats;
    }
    LoadedScore score;
    if (std::optional<std::string> refused = read_score_refusal(path, score))
        return refused;
    report_warnings(score, path);
    Lock lock(engine_.mutex);
    engine_.playlist.repeat_counter = engine_.playlist.repeat_reload = repeats;
    install_locked(score, path);
    return std::nullopt;
}

bool Player::load_entry_now()
{
    {
        Lock lock(engine_.mutex);
        if (playlist_empty_locked())
            return false;
    }
    if (const std::optional<std::string> refused = try_load_entry()) {
        view_.message(kLoadCaption, *refused);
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
            if (playlist_empty_locked() || tries >= engine_.playlist.playlist_count)
                break;
            if (tries > 0)
                choose_next_entry_locked(true);
        }
        ++tries;
        const std::optional<std::string> why = try_load_entry();
        if (!why) {
            loaded = true;
            break;
        }
        if (refused.size() < kListedRefusals)
            refused.push_back(*why);
        else
            ++more;
    }
    if (!loaded) {
        Lock lock(engine_.mutex);
        engine_.playlist.playlist_index = std::clamp(first, 0, std::max(engine_.playlist.playlist_count - 1, 0));
    }
    if (!refused.empty()) {
        std::string text;
        for (const std::string& line : refused)
            text += (text.empty() ? "" : "\n") + line;
        if (more > 0)
            text += "\n... and " + std::to_string(more) + " more entries that cannot be read";
        view_.message(kLoadCaption, text);
    }
    return loaded;
}

bool Player::load_current_entry() { return load_entry_now(); }

bool Player::load_and_play(const std::string& path)
{
    if (!LoadYMFile(path))
        return false;
    Lock lock(engine_.mutex);
    engine_.player.position = 0;
    start_locked();
    return true;
}

// ---- The per-frame step and the end of a score -----------------------------

bool Player::records_run_locked() const
{
    const Chip& chip = engine_.chip;
    return chip.hook.tracker_mode == 0 && chip.playing == PlayState::Playing && !advance_.pending;
}

void Player::step_record_locked()
{
    PlayerState& ps = engine_.player;
    apply_record(ps, engine_.chip);
    ps.position = std::clamp(ps.position + 1, 0, std::max(ps.frame_count, 0));
    if (ps.position == ps.frame_count)
        end_of_score_locked();
}

void Player::apply_records_due_locked(int64_t limit)
{
    while (records_run_locked() && record_due_ <= limit) {
        record_now_ = record_due_;
        record_due_ += kRecordLength;
        step_record_locked();
    }
    record_now_ = 0;
}

void Player::schedule_record_locked()
{
    Chip& chip = engine_.chip;
    const int32_t samples = chip.render_settings.samples_per_frame;
    chip.records.record_sample = kNoRecordSample;
    if (!records_run_locked() || samples <= 0)
        return;
    const int64_t per_sample = frame_length(engine_.player.record_rate) / samples;
    if (per_sample <= 0)
        return;
    // The record affects the first sample at or after its time.
    const int64_t n = (record_due_ + per_sample - 1) / per_sample;
    if (n < samples)
        chip.records.record_sample = static_cast<int32_t>(std::max<int64_t>(n, 1));
}

void Player::record_tick()
{
    Chip& chip = engine_.chip;
    const int32_t samples = chip.render_settings.samples_per_frame;
    if (samples > 0)
        apply_records_due_locked(frame_length(engine_.player.record_rate) / samples * chip.render.sample_count);
    schedule_record_locked();
}

void Player::after_frame()
{
    // The records at the frame's end, and any the rendering did not reach.
    if (records_run_locked()) {
        apply_records_due_locked(frame_length(engine_.player.record_rate));
        record_due_ -= frame_length(engine_.player.record_rate);
    }
    schedule_record_locked();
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
    chip.reset();
    replay_to_position(ps, chip);
    chip.playing = PlayState::Playing;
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
    copy_entry_path_locked();
    advance_.pending = true;
    ++advance_.id;
    // Silent until the next score is in; the player goes on playing.
    engine_.chip.reset();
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
        copy_entry_path_locked();
        ++advance_.id;
        return true;
    }
    // Nothing in the list can be read: stop.
    advance_.pending = false;
    Chip& chip = engine_.chip;
    chip.playing = PlayState::Stopped;
    engine_.player.stream_position = 0;
    engine_.player.position = 0;
    chip.reset();
    return false;
}

void Player::run_inline_advance_locked()
{
    while (advance_.pending) {
        const std::string path = advance_.path;
        LoadedScore score;
        if (const std::optional<std::string> refused = read_score_refusal(path, score)) {
            view_.message(kLoadCaption, *refused);
            advance_failed_locked();
        } else {
            report_warnings(score, path);
            finish_advance_locked(score, path);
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
        const std::optional<std::string> refused = read_score_refusal(path, score);
        if (!refused)
            report_warnings(score, path);
        {
            Lock lock(engine_.mutex);
            if (!advance_.pending || advance_.id != id)
                continue;   // cancelled or replaced meanwhile
            if (!refused) {
                finish_advance_locked(score, path);
                return;
            }
            advance_failed_locked();
        }
        view_.message(kLoadCaption, *refused);
    }
}

// ---- Transport ---------------------------------------------------------------

void Player::set_position_locked(int32_t position)
{
    PlayerState& ps = engine_.player;
    position = std::clamp(position, 0, std::max(ps.frame_count, 0));
    if (position == ps.position)
        return;
    ps.position = position;
    Chip& chip = engine_.chip;
    if (chip.playing == PlayState::Stopped) {
        replay_to_position(ps, chip);
        chip.reset();
    }
}

bool Player::start_playlist()
{
    if (!load_readable_entry())
        return false;
    Lock lock(engine_.mutex);
    clear_synth_locked();
    engine_.player.position = 0;
    start_locked();
    return true;
}

void Player::start_locked()
{
    Chip& chip = engine_.chip;
    advance_.pending = false;
    chip.reset();
    replay_to_position(engine_.player, chip);
    chip.playing = PlayState::Playing;
    engine_.player.seek_enabled = false;
    record_due_ = kRecordLength;
    schedule_record_locked();
}

bool Player::play()
{
    bool reload = false;
    {
        Lock lock(engine_.mutex);
        if (engine_.chip.hook.tracker_mode != 0) {
            if (tracker_)
                tracker_->play();
            return false;
        }
        // Nothing to play: the chip keeps what the front panel set.
        if (playlist_empty_locked() && !score_loaded_locked())
            return false;
        clear_synth_locked();
        reload = !playlist_empty_locked() && engine_.chip.playing != PlayState::Paused;
    }
    if (reload && !load_readable_entry())
        return false;
    Lock lock(engine_.mutex);
    start_locked();
    return true;
}

void Player::stop()
{
    Lock lock(engine_.mutex);
    Chip& chip = engine_.chip;
    if (chip.hook.tracker_mode != 0) {
        chip.playing = PlayState::Stopped;
        if (tracker_)
            tracker_->stop();
        return;
    }
    clear_synth_locked();
    advance_.pending = false;
    chip.playing = PlayState::Stopped;
    engine_.player.seek_enabled = true;
    engine_.player.stream_position = 0;
    set_position_locked(0);
    replay_to_position(engine_.player, chip);
    chip.reset();
}

void Player::pause()
{
    Lock lock(engine_.mutex);
    Chip& chip = engine_.chip;
    if (chip.hook.tracker_mode != 0) {
        chip.playing = PlayState::Paused;
        if (tracker_)
            tracker_->pause();
        return;
    }
    clear_synth_locked();
    advance_.pending = false;
    chip.playing = PlayState::Paused;
    engine_.player.seek_enabled = true;
    chip.reset();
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
    set_position_locked(0);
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
        if (playlist_empty_locked() && !score_loaded_locked())
            return;   // nothing to restart
        clear_synth_locked();
        if (!playlist_empty_locked() && engine_.player.stream_position < kPreviousWindowBytes) {
            choose_next_entry_locked(false);
            load = true;
        } else {
            chip.reset();
            replay_to_position(engine_.player, chip);
        }
    }
    if (load && !load_entry_now())
        return;
    Lock lock(engine_.mutex);
    engine_.player.stream_position = 0;
    set_position_locked(0);
}

void Player::seek(int32_t position)
{
    Lock lock(engine_.mutex);
    if (engine_.chip.playing == PlayState::Playing)
        return;   // the bar is disabled while playing
    set_position_locked(position);
}

bool Player::seek_and_hold(int32_t position)
{
    Lock lock(engine_.mutex);
    if (engine_.chip.playing != PlayState::Stopped)
        return false;
    set_position_locked(position);   // replays to the position and silences the chip
    // Replayed once more, so that the chip holds the sound at the position.
    replay_to_position(engine_.player, engine_.chip);
    return true;
}

void Player::select_machine(int32_t machine)
{
    Lock lock(engine_.mutex);
    engine_.player.machine = machine;
    engine_.chip.state.chip_clock = machine_clock(machine);
    engine_.chip.build_tone_table();
}

void Player::set_remaining_time(bool remaining)
{
    Lock lock(engine_.mutex);
    engine_.player.remaining_time = remaining ? 1 : 0;
}

void Player::set_name(int index, const std::string& text)
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    std::string* names[3] = {&ps.song_name, &ps.author, &ps.converter_name};
    if (index >= 0 && index < 3)
        *names[index] = text;
}

Player::ScoreTimes Player::score_times()
{
    Lock lock(engine_.mutex);
    const PlayerState& ps = engine_.player;
    return {ps.loop_frame, ps.frame_count, ps.position, ps.remaining_time == 1, ps.record_rate};
}

// ---- Loop and length ---------------------------------------------------------

void Player::loop_minus()
{
    Lock lock(engine_.mutex);
    if (engine_.player.loop_frame > 0)
        --engine_.player.loop_frame;
}

void Player::loop_plus()
{
    Lock lock(engine_.mutex);
    if (engine_.player.loop_frame < engine_.player.frame_count)
        ++engine_.player.loop_frame;
}

void Player::loop_to_position()
{
    Lock lock(engine_.mutex);
    engine_.player.loop_frame = engine_.player.position;
}

void Player::length_minus()
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    if (ps.frame_count > 0) {
        --ps.frame_count;
        set_position_locked(ps.position);
    }
}

void Player::length_plus_11()
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    ps.frame_count = ps.frame_count > std::numeric_limits<int32_t>::max() - 11 ? ps.frame_count
                                                                                : ps.frame_count + 11;
}

void Player::end_to_position()
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    ps.frame_count = ps.position;
}

void Player::cut_before_position()
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    Chip& chip = engine_.chip;
    const int32_t p = ps.position;
    if (p > ps.loop_frame)
        ps.loop_frame = p;
    // The replay runs even while playing: the new first record is built from
    // what it finds.
    replay_to_position(ps, chip);
    ps.loop_frame -= p;
    ps.frame_count -= p;
    ps.sample_song.first_frame += p;
    if (ps.frame_count > 0)
        cut_before(ps, p);
    ps.position = 0;
    if (chip.playing == PlayState::Stopped) {
        // A stopped player stays silent, ready at the new frame 0.
        replay_to_position(ps, chip);
        chip.reset();
    }
}

}  // namespace korvel
