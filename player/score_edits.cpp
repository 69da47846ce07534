// SPDX-License-Identifier: GPL-3.0-or-later
// The score information window's loop and length edits.
#include "player/player.h"

#include <limits>

#include "formats/ym/register_stream.h"

#include "player/player_detail.h"

namespace korvel {

using namespace player_detail;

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
