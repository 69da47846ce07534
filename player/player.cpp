// SPDX-License-Identifier: GPL-3.0-or-later
// The player's life: the hooks it takes in the chip, the loader thread,
// and the small commands of the main window.
#include "player/player.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "base/random.h"

#include "player/player_detail.h"

namespace korvel {

using namespace player_detail;

// Attaches a player to the engine's chip, optionally starts a loader thread, and offers small
// commands on the shared state. Methods that use engine state hold engine_.mutex; the two ending
// in _locked take no lock and need the caller to hold it. Destruction ends the thread first and
// then detaches the hooks.
Player::Player(Engine& engine, Prompts prompts, AdvanceLoading loading)
    : engine_(engine), prompts_(std::move(prompts)), seed_source_(&clock_seed), loading_(loading)
{
    {
        Lock lock(engine_.mutex);
        engine_.chip.records = RecordHook{kNoRecordSample, this};
        const LoadedScore nothing;
        // An empty score still yields a source, so source_ can be dereferenced before anything is
        // loaded.
        source_ = song_format_for(nothing).make_source(nothing, engine_.player, mixer_);
        engine_.chip.frame_source = source_->frames();
    }
    if (loading_ == AdvanceLoading::Background)
        loader_ = std::thread([this] { loader_main(); });
}

Player::~Player()
{
    if (loader_.joinable()) {
        // The stop flags are set before wake_ changes, so a woken loader finds them. The join
        // comes before the mutex is taken, since a loader waiting for that mutex could otherwise
        // never finish.
        stopping_ = true;
        work_stop_ = true;
        wake_.fetch_add(1);
        wake_.notify_one();
        loader_.join();
    }
    Lock lock(engine_.mutex);
    // Hooks are removed only if they are still this player's; one installed by someone else stays.
    if (engine_.chip.records.ticks == this)
        engine_.chip.records = RecordHook{};
    if (engine_.chip.frame_source == source_->frames())
        engine_.chip.frame_source = nullptr;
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
    // The copied name has no terminator of its own, so path needs room for name_length + 1
    // characters.
    advance_.path[e.name_length] = '\0';
    pl.repeat_counter = pl.repeat_reload = e.repeats;
}

void Player::select_machine(Machine machine)
{
    Lock lock(engine_.mutex);
    engine_.player.machine = machine;
    engine_.chip.state.chip_clock = machine_clock(machine);
    // The tone table is rebuilt after the new clock is stored.
    engine_.chip.build_tone_table();
}

void Player::set_remaining_time(bool remaining)
{
    Lock lock(engine_.mutex);
    engine_.player.remaining_time = remaining;
}

void Player::set_name(int index, const std::string& text)
{
    Lock lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    std::string* names[3] = {&ps.song_name, &ps.author, &ps.converter_name};
    // 0 is the song name, 1 the author, 2 the converter; other indexes change nothing.
    if (index >= 0 && index < 3)
        *names[index] = text;
}

Player::ScoreTimes Player::score_times()
{
    Lock lock(engine_.mutex);
    const PlayerState& ps = engine_.player;
    return {ps.loop_frame, ps.frame_count, ps.position, ps.remaining_time, ps.record_rate};
}

std::string Player::subsong_name(int32_t subsong)
{
    Lock lock(engine_.mutex);
    // A negative or too large number gives an empty string.
    return subsong >= 0 && size_t(subsong) < subsong_names_.size() ? subsong_names_[size_t(subsong)] : std::string();
}

}  // namespace korvel
