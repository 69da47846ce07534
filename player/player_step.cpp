// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame step: records applied at the score's own rate, inside the
// rendering or at a frame's end, and the end-of-score rule (loop, repeat,
// or the next playlist entry). Sound thread, engine mutex held.
#include "player/player.h"

#include <algorithm>
#include <limits>

#include "player/player_detail.h"

namespace korvel {

using namespace player_detail;

bool Player::records_run_locked() const
{
    const Chip& chip = engine_.chip;
    return chip.hook.tracker_mode == 0 && chip.playing == PlayState::Playing && !advance_.pending;
}

void Player::step_record_locked()
{
    PlayerState& ps = engine_.player;
    step_writes_.clear();
    source_->advance(engine_.chip, step_writes_);
    queue_step_writes_locked();
    ps.position = std::clamp(ps.position + 1, 0, std::max(ps.frame_count, 0));
    if (ps.position == ps.frame_count || source_->finished())
        end_of_score_locked();
}

int64_t Player::due_after(int64_t clock_units) const
{
    // A second is 50 * rate * kFrameUnits frame units, kUnitsPerSecond clock units.
    return clock_units * 50 * int64_t{engine_.player.record_rate} * kFrameUnits / kUnitsPerSecond;
}

void Player::queue_step_writes_locked()
{
    for (const TimedWrites::Write& w : step_writes_.writes()) {
        if (pending_count_ == kPendingWrites)
            return;
        const PendingWrite p{record_now_ + due_after(w.at), w.reg, w.value};
        // Latest first: a write goes after every one due no later than it.
        int i = pending_count_++;
        for (; i > 0 && pending_[static_cast<size_t>(i - 1)].due <= p.due; --i)
            pending_[static_cast<size_t>(i)] = pending_[static_cast<size_t>(i - 1)];
        pending_[static_cast<size_t>(i)] = p;
    }
}

void Player::restart_source_locked(int32_t step)
{
    pending_count_ = 0;
    source_->restart_at(step, engine_.chip);
}

void Player::start_source_locked()
{
    // The length, loop and name the loaded score holds (for the subsong it
    // names) stay as installed.
    pending_count_ = 0;
    source_->start(source_->info().first_subsong, engine_.chip);
}

void Player::start_subsong_locked(int32_t subsong)
{
    PlayerState& ps = engine_.player;
    pending_count_ = 0;
    source_->start(subsong, engine_.chip);
    request_work_ahead_locked();
    const SongInfo& info = source_->info();
    ps.subsong = subsong;
    ps.subsong_count = std::max(info.subsong_count, 1);
    if (ps.subsong_count > 1) {
        // Each subsong has its own length and loop; the name is assigned,
        // not grown: it was given room when the file was installed.
        ps.frame_count = info.length;
        ps.loop_frame = info.loop_step;
        ps.position = 0;
        const size_t k = static_cast<size_t>(subsong);
        if (k < info.subsong_names.size() && !info.subsong_names[k].empty())
            ps.song_name.assign(info.subsong_names[k], 0, kMaxNameBytes - 1);
        compose_title(ps);
    }
}

void Player::apply_records_due_locked(int64_t limit)
{
    while (records_run_locked()) {
        const int64_t write_due =
            pending_count_ > 0 ? pending_[static_cast<size_t>(pending_count_ - 1)].due
                               : std::numeric_limits<int64_t>::max();
        if (record_due_ <= limit && record_due_ < write_due) {
            record_now_ = record_due_;
            record_due_ += kRecordLength;
            step_record_locked();
        } else if (write_due <= limit) {
            const PendingWrite& w = pending_[static_cast<size_t>(--pending_count_)];
            engine_.chip.write(w.reg, w.value);
        } else {
            break;
        }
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
    // The record (or write) affects the first sample at or after its time.
    const int64_t due = pending_count_ > 0 ? std::min(record_due_, pending_[static_cast<size_t>(pending_count_ - 1)].due)
                                           : record_due_;
    const int64_t n = (due + per_sample - 1) / per_sample;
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
    // A seek while playing jumps at the frame's end, in place of its records.
    if (run_pending_seek_locked())
        return;
    // The records at the frame's end, and any the rendering did not reach.
    if (records_run_locked()) {
        apply_records_due_locked(frame_length(engine_.player.record_rate));
        record_due_ -= frame_length(engine_.player.record_rate);
        for (int i = 0; i < pending_count_; ++i)
            pending_[static_cast<size_t>(i)].due -= frame_length(engine_.player.record_rate);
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
    restart_source_locked(ps.position);
    chip.playing = PlayState::Playing;
}

void Player::choose_next_entry_locked(bool forward)
{
    PlaylistState& pl = engine_.playlist;
    pl.playlist_index = next_playlist_index(pl, forward, seed_source_);
}

void Player::end_of_score_locked()
{
    PlayerState& ps = engine_.player;
    // The songs of a file play in turn, unless one of them was named.
    if (!ps.one_subsong && ps.subsong + 1 < ps.subsong_count) {
        engine_.chip.reset();
        start_subsong_locked(ps.subsong + 1);
        ps.refresh_after_load = 1;
        return;
    }
    PlaylistState& pl = engine_.playlist;
    int32_t v = engine_.player.loop_frame;
    if (pl.playlist_count > 0) {
        // Counted without going below zero: a stored count may be anything.
        if (pl.repeat_counter > 0) {
            --pl.repeat_counter;
        } else {
            pl.repeat_counter = pl.repeat_reload;
            engine_.player.refresh_after_load = true;
            v = 0;
            if (pl.play_mode != PlayMode::Repeat) {
                advance_.failures = 0;
                choose_next_entry_locked(true);
                begin_advance_locked();
                return;
            }
        }
    }
    restart_at_locked(v);
}

}  // namespace korvel
