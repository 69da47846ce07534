// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/time_text.h"

#include <cstdio>

namespace korvel {

namespace {

// Formats playing times as three colon-separated fields of at least two digits. record_time_text
// rescales record counts to 1/50 s frames and hands them to frame_time_text; the score and length
// texts both go that way, while tracker_time_text splits its frames itself.
std::string three_fields(int64_t mm, int64_t ss, int64_t last)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(mm),
                  static_cast<long long>(ss), static_cast<long long>(last));
    return text;
}

}  // namespace

std::string frame_time_text(int64_t x)
{
    if (x < 0)
        x = 0;
    return three_fields(x / 50 / 60, (x / 50) % 60, x % 50);
}

std::string record_time_text(int64_t records, uint32_t rate)
{
    if (rate == 0)
        rate = kDefaultRecordRate;
    return frame_time_text(records * int64_t{kDefaultRecordRate} / rate);
}

std::string tracker_time_text(int64_t x)
{
    if (x < 0)
        x = 0;
    // A frame is two hundredths, so 3075 frames give 01:01:50 here and 01:01:25 in
    // frame_time_text.
    return three_fields(x / 50 / 60, (x / 50) % 60, (2 * x) % 100);
}

std::string Print_Scoretime(const PlayerState& p)
{
    return position_time_text(p.position, p.frame_count, p.remaining_time, p.record_rate);
}

std::string position_time_text(int32_t position, int32_t frame_count, bool remaining, uint32_t rate)
{
    // Widened first so that the difference cannot overflow; a position past the end shows as
    // 00:00:00.
    return record_time_text(remaining ? int64_t{frame_count} - position : position, rate);
}

std::string Print_len(const PlayerState& p) { return record_time_text(p.frame_count, p.record_rate); }

}  // namespace korvel
