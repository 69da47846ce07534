// SPDX-License-Identifier: GPL-3.0-or-later
// The transport: play, stop, pause, next, previous, and the seek bars.
#include "player/player.h"

#include <algorithm>
#include <utility>


#include "player/player_detail.h"

namespace korvel {

using namespace player_detail;

namespace {

// Previous goes back an entry only this close to the start of a score.
constexpr int32_t kPreviousWindowBytes = 580;
// A song of a file of several: two seconds of 50 Hz steps.
constexpr int32_t kPreviousWindowSteps = 100;

}  // namespace

void Player::set_position_locked(int32_t position)
{
    PlayerState& ps = engine_.player;
    position = std::clamp(position, 0, std::max(ps.frame_count, 0));
    if (position == ps.position)
        return;
    ps.position = position;
    Chip& chip = engine_.chip;
    if (chip.playing == PlayState::Stopped) {
        restart_source_locked(ps.position);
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
    pending_seek_ = -1;
    chip.reset();
    restart_source_locked(engine_.player.position);
    chip.playing = PlayState::Playing;
    record_due_ = kRecordLength;
    schedule_record_locked();
}

void Player::request_seek_locked(int32_t position)
{
    if (engine_.chip.hook.tracker_mode != 0 || advance_.pending || !score_loaded_locked())
        return;
    pending_seek_ = std::clamp(position, 0, std::max(engine_.player.frame_count, 0));
    engine_.output_fade.out = true;
}

bool Player::run_pending_seek_locked()
{
    if (pending_seek_ < 0)
        return false;
    const int32_t target = std::exchange(pending_seek_, -1);
    if (!records_run_locked())
        return false;
    engine_.player.position = target;
    start_locked();
    return true;
}

bool Player::play()
{
    bool reload = false;
    {
        Lock lock(engine_.mutex);
        if (engine_.chip.hook.tracker_mode != 0)
            return false;   // the tracker window plays its own score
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
        return;
    }
    clear_synth_locked();
    advance_.pending = false;
    pending_seek_ = -1;
    chip.playing = PlayState::Stopped;
    engine_.player.stream_position = 0;
    set_position_locked(0);
    restart_source_locked(engine_.player.position);
    chip.reset();
}

void Player::pause()
{
    Lock lock(engine_.mutex);
    Chip& chip = engine_.chip;
    if (chip.hook.tracker_mode != 0) {
        chip.playing = PlayState::Paused;
        return;
    }
    clear_synth_locked();
    advance_.pending = false;
    pending_seek_ = -1;
    chip.playing = PlayState::Paused;
    chip.reset();
}

bool Player::select_subsong(int32_t subsong)
{
    Lock lock(engine_.mutex);
    return select_subsong_locked(subsong);
}

bool Player::select_subsong_locked(int32_t subsong)
{
    PlayerState& ps = engine_.player;
    Chip& chip = engine_.chip;
    if (chip.hook.tracker_mode != 0 || !loaded_ || subsong < 0 || subsong >= ps.subsong_count)
        return false;
    clear_synth_locked();
    const PlayState run = chip.playing;
    chip.reset();
    start_subsong_locked(subsong);
    record_due_ = kRecordLength;
    if (run == PlayState::Stopped)
        chip.reset();
    ps.refresh_after_load = 1;
    schedule_record_locked();
    return true;
}

void Player::next()
{
    bool listed = false;
    {
        Lock lock(engine_.mutex);
        if (engine_.chip.hook.tracker_mode != 0)
            return;
        const PlayerState& ps = engine_.player;
        if (score_loaded_locked() && ps.subsong + 1 < ps.subsong_count) {
            select_subsong_locked(ps.subsong + 1);
            return;
        }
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
        if (chip.hook.tracker_mode != 0)
            return;
        if (playlist_empty_locked() && !score_loaded_locked())
            return;   // nothing to restart
        const PlayerState& ps = engine_.player;
        if (score_loaded_locked() && ps.subsong_count > 1 && (ps.subsong > 0 || ps.position >= kPreviousWindowSteps)) {
            // The song before in the first two seconds of a song, else its start.
            select_subsong_locked(ps.position < kPreviousWindowSteps ? ps.subsong - 1 : ps.subsong);
            return;
        }
        clear_synth_locked();
        if (!playlist_empty_locked() && engine_.player.stream_position < kPreviousWindowBytes) {
            choose_next_entry_locked(false);
            load = true;
        } else {
            chip.reset();
            restart_source_locked(engine_.player.position);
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
        request_seek_locked(position);
    else
        set_position_locked(position);
}

void Player::seek_by(int32_t records)
{
    Lock lock(engine_.mutex);
    const int64_t from = pending_seek_ >= 0 ? pending_seek_ : engine_.player.position;
    const auto to = static_cast<int32_t>(std::clamp<int64_t>(from + records, 0, std::max(engine_.player.frame_count, 0)));
    if (engine_.chip.playing == PlayState::Playing)
        request_seek_locked(to);
    else
        set_position_locked(to);
}

bool Player::seek_and_hold(int32_t position)
{
    Lock lock(engine_.mutex);
    if (engine_.chip.playing == PlayState::Playing) {
        request_seek_locked(position);
        return true;
    }
    if (engine_.chip.playing != PlayState::Stopped)
        return false;
    set_position_locked(position);   // replays to the position and silences the chip
    // Replayed once more, so that the chip holds the sound at the position.
    restart_source_locked(engine_.player.position);
    return true;
}

}  // namespace korvel
