// The per-frame step: records applied at the score's own rate, inside the
// rendering or at a frame's end, and the end-of-score rule (loop, repeat,
// or the next playlist entry). Sound thread, engine mutex held.
#include "player/player.h"

#include <algorithm>

#include "player/register_stream.h"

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
    pl.playlist_index = next_playlist_index(pl, forward, seed_source_);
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

}  // namespace korvel
