// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ym/register_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "base/byte_reader.h"
#include "formats/ym/ym_effects.h"

namespace korvel {

namespace {

// Walks a stream of variable-length records, each a 16-bit register mask, low byte first, then one
// value byte per set bit, lowest register first. As lengths vary, finding a record means walking
// from the front. Playback applies one record and moves stream_position past it; a seek folds the
// records into register_cache, then writes the whole chip. Cutting the front off the stream takes
// its new first record from that cache, so the replay has to come first.
uint16_t mask_at(std::span<const uint8_t> data)
{
    return static_cast<uint16_t>(data[0] | (data[1] << 8));
}

std::span<const uint8_t> held(const PlayerState& p)
{
    return {p.stream.data(), static_cast<size_t>(p.stream_length)};
}

// Hands the chip the timer effects of the frame its registers now hold.
void apply_frame_effects(const PlayerState& p, Chip& chip)
{
    if (p.effect_layout == EffectLayout::None || !chip.options.play_effects)
        return;
    // Decoded from the registers the chip holds, so this has to follow the frame's register
    // writes.
    chip.set_frame_effects(decode_frame_effects(p.effect_layout, chip.state.registers, p.drums));
}

}  // namespace

size_t record_length(std::span<const uint8_t> data)
{
    uint16_t mask = 0;
    if (!ByteReader(data).u16le(mask))
        return 0;
    // Mask 0x0103 has three bits set, so its record is 5 bytes; an empty record is 2, which leaves
    // 0 free to mean cut short.
    const size_t n = 2 + static_cast<size_t>(std::popcount(mask));
    return n <= data.size() ? n : 0;
}

int64_t count_records(std::span<const uint8_t> data)
{
    int64_t count = 0;
    size_t at = 0;
    while (at < data.size()) {
        const size_t n = record_length(data.subspan(at));
        if (n == 0)
            return -1;
        at += n;
        ++count;
    }
    return count;
}

int32_t record_offset(const PlayerState& player, int64_t k)
{
    const std::span<const uint8_t> s = held(player);
    size_t at = 0;
    for (int64_t i = 0; i < k && at < s.size(); ++i)
        at += record_length(s.subspan(at));
    return static_cast<int32_t>(std::min(at, s.size()));
}

void apply_record(PlayerState& player, Chip& chip)
{
    const int32_t at = player.stream_position;
    if (at < 0 || at + 2 > player.stream_length)
        return;
    const uint8_t* rec = player.stream.data() + at;
    const unsigned mask = rec[0] | (rec[1] << 8);
    // Whole records are guaranteed by every writer of the stream.
    const uint8_t* value = rec + 2;
    // A register outside the mask is not written at all: an unchanged envelope shape must not
    // restart the envelope.
    for (unsigned r = 0; r < kRegisterCount; ++r)
        if (mask & (1u << r))
            chip.write(r, *value++);
    player.stream_position = static_cast<int32_t>(value - player.stream.data());
    apply_frame_effects(player, chip);
}

void Update_Player_register(PlayerState& player, Chip& chip)
{
    if (chip.playing != PlayState::Playing)
        replay_to_position(player, chip);
}

void replay_to(PlayerState& player, Chip& chip, int64_t position)
{
    // -1 marks a register no record has set; the & 0xFF below turns it into 0xFF.
    std::fill(std::begin(player.register_cache), std::end(player.register_cache), -1);
    const std::span<const uint8_t> s = held(player);
    size_t at = 0;
    for (int64_t k = 0; k <= position && at < s.size(); ++k) {
        unsigned mask = mask_at(s.subspan(at));
        size_t v = at + 2;
        // Clears the lowest set bit each round: mask 0x0103 yields registers 0, 1 and 8, the order
        // of the value bytes.
        for (; mask != 0; mask &= mask - 1)
            player.register_cache[std::countr_zero(mask)] = s[v++];
        at = v;
    }
    player.stream_position = static_cast<int32_t>(at);
    for (unsigned r = 0; r < kRegisterCount; ++r)
        chip.write(r, static_cast<uint8_t>(player.register_cache[r] & 0xFF));
    apply_frame_effects(player, chip);
}

void cut_before(PlayerState& player, int32_t p)
{
    if (player.frame_count <= 0)
        return;
    // With p = 10 and a reduced count of 50, records 11 to 60 are kept behind the new record 0.
    const int32_t from = record_offset(player, int64_t{p} + 1);
    const int32_t to = record_offset(player, int64_t{p} + 1 + player.frame_count);
    // Built in a buffer of its own: the full-state record can be longer than
    // the records it replaces.
    std::vector<uint8_t> rebuilt(static_cast<size_t>(kFullRecordLength + (to - from)));
    rebuilt[0] = 0xFF;
    rebuilt[1] = 0xFF;
    for (int r = 0; r < kRegisterCount; ++r)
        rebuilt[2 + r] = static_cast<uint8_t>(player.register_cache[r] & 0xFF);
    if (to > from)
        std::memcpy(rebuilt.data() + kFullRecordLength, player.stream.data() + from, static_cast<size_t>(to - from));
    player.stream.swap(rebuilt);
    player.stream_length = static_cast<int32_t>(player.stream.size());
    // Offsets into the old stream mean nothing after the swap.
    player.stream_position = kFullRecordLength;
}

}  // namespace korvel
