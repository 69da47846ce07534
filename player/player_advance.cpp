// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist advance at the end of a score: the next entry's file is read
// by the loader thread outside the mutex (or inline in tests) and swapped
// in under it; a stale read is dropped by its id.
#include "player/player.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "player/player_detail.h"
#include "player/player_prompts.h"

namespace korvel {

using namespace player_detail;

void Player::begin_advance_locked()
{
    copy_entry_path_locked();
    advance_.pending = true;
    ++advance_.id;
    work_stop_ = true;   // the source it works for is about to go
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
        // Inside the sound step: what there is to tell waits for the
        // window thread.
        if (const std::optional<Refusal> refused = read_score_refusal(path, score)) {
            queue_refusal_locked(refused->message());
            advance_failed_locked();
        } else {
            queue_warnings_locked(score, path);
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
        run_work_ahead();
    }
}

void Player::request_work_ahead_locked()
{
    work_stop_ = true;
    work_wanted_ = true;
    if (loading_ == AdvanceLoading::Background) {
        wake_.fetch_add(1);
        wake_.notify_one();
    }
}

void Player::run_work_ahead()
{
    // One worker at a time: the loader thread, or a caller of work_ahead_now.
    const std::lock_guard<std::mutex> one(work_mutex_);
    while (!stopping_ && work_wanted_.exchange(false)) {
        std::function<void(const std::atomic<bool>&)> work;
        {
            Lock lock(engine_.mutex);
            if (advance_.pending)
                return;   // the next source asks again once installed
            work = source_->work_ahead();
            work_stop_ = false;
        }
        if (work)
            work(work_stop_);
    }
}

void Player::work_ahead_now()
{
    work_wanted_ = true;
    run_work_ahead();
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
        const std::optional<Refusal> refused = read_score_refusal(path, score);
        // Nothing here is told from this thread: it waits in the notices.
        Lock lock(engine_.mutex);
        if (!refused)
            queue_warnings_locked(score, path);
        if (!advance_.pending || advance_.id != id)
            continue;   // cancelled or replaced meanwhile
        if (!refused) {
            finish_advance_locked(score, path);
            return;
        }
        advance_failed_locked();
        queue_refusal_locked(refused->message());
    }
}

void Player::queue_warnings_locked(const LoadedScore& score, const std::string& path)
{
    for (const std::string& w : score.warnings)
        notices_.push_back({true, path + ": " + w});
}

void Player::queue_refusal_locked(std::string text) { notices_.push_back({false, std::move(text)}); }

void Player::deliver_notices()
{
    std::vector<Notice> taken;
    {
        Lock lock(engine_.mutex);
        taken.swap(notices_);
    }
    for (const Notice& n : taken) {
        if (n.warning)
            prompts_.warning(n.text);
        else
            prompts_.show(n.text, player_prompts::kLoadCaption);
    }
}

}  // namespace korvel
