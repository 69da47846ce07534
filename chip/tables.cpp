// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>

#include "chip/chip.h"

namespace korvel {

namespace {

// The eight distinct envelope sequences, one after another.
struct EnvelopeTable {
    std::array<int32_t, kEnvelopeEntryCount> entries{};
    // Indexed by sequence, not by shape number. Hold sequences take 34 entries and single-slope
    // loops 33, so the starts run 0, 34, 68, 101 and so on.
    std::array<uint16_t, 8> starts{};
    std::array<uint16_t, 8> loop_lengths{};   // 0: ends on hold
};

constexpr EnvelopeTable make_envelope_table()
{
    EnvelopeTable t;
    int n = 0;
    auto fall = [&] { for (int v = 31; v >= 0; --v) t.entries[n++] = v; };
    auto rise = [&] { for (int v = 0; v <= 31; ++v) t.entries[n++] = v; };
    // The level to keep sits in the entry right after the marker.
    auto hold = [&](int last) { t.entries[n++] = kEnvelopeHold; t.entries[n++] = last; };
    auto loop = [&] { t.entries[n++] = kEnvelopeLoop; };

    t.starts[0] = uint16_t(n); fall(); hold(0);         // shapes 0-3, 9
    t.starts[1] = uint16_t(n); rise(); hold(0);         // shapes 4-7, 15
    t.starts[2] = uint16_t(n); fall(); loop();          // shape 8
    t.starts[3] = uint16_t(n); fall(); rise(); loop();  // shape 10
    t.starts[4] = uint16_t(n); fall(); hold(31);        // shape 11
    t.starts[5] = uint16_t(n); rise(); loop();          // shape 12
    t.starts[6] = uint16_t(n); rise(); hold(31);        // shape 13
    t.starts[7] = uint16_t(n); rise(); fall(); loop();  // shape 14
    for (int i = 0; i < 8; ++i) {
        int at = t.starts[i];
        // Levels are 0 to 31, so this scan relies on both markers being negative.
        while (t.entries[at] >= 0)
            ++at;
        // The marker itself is not counted: 32 for a single slope, 64 for a fall and rise.
        t.loop_lengths[i] = t.entries[at] == kEnvelopeLoop ? uint16_t(at - t.starts[i]) : 0;
    }
    return t;
}

constexpr EnvelopeTable kEnvelope = make_envelope_table();

// (1 - cos(2 pi k / 8)) / 2 in ten-thousandths: one period from silence
// through the peak and back.
constexpr int32_t kRaisedCosine[8] = {0, 1464, 5000, 8536, 10000, 8536, 5000, 1464};

// Each row scales its peak's amplitude by the cosine, multiplying before the division to keep
// precision, then picks the nearest fixed volume. A 4-bit peak reads the odd table entries, so 15
// reads entry 31.
constexpr std::array<std::array<uint8_t, 8>, 16> make_sinus_sid_steps()
{
    std::array<std::array<uint8_t, 8>, 16> t{};
    for (int peak = 0; peak < 16; ++peak)
        for (int k = 0; k < 8; ++k)
            t[std::size_t(peak)][std::size_t(k)] = nearest_fixed_volume(volume_table[2 * peak + 1] * kRaisedCosine[k] / 10000);
    return t;
}
// Maps the 16 shapes to the eight sequences; shapes 9 and 15 share those of 0-3 and 4-7.
constexpr uint8_t kShapeSequence[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 0, 3, 4, 5, 6, 7, 1};

}  // namespace

const std::array<int32_t, kEnvelopeEntryCount> envelope_entries = kEnvelope.entries;
const std::array<std::array<uint8_t, 8>, 16> sinus_sid_steps = make_sinus_sid_steps();

uint16_t envelope_shape_start(unsigned shape)
{
    return kEnvelope.starts[kShapeSequence[shape & 15]];
}

// Takes a value from envelope_shape_start. A result of 0 means a hold sequence, or a start that
// matches none.
uint32_t envelope_loop_length(uint16_t start)
{
    for (int i = 0; i < 8; ++i)
        if (kEnvelope.starts[i] == start)
            return kEnvelope.loop_lengths[i];
    return 0;
}

void make_tracker_volume_list(uint8_t (&list)[16][16])
{
    // Rounds i * j / 15 to the nearest integer: 7 and 8 give 127 / 30 = 4, and 15 leaves the other
    // factor unchanged.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            list[i][j] = static_cast<uint8_t>((i * j * 2 + 15) / 30);
}

}  // namespace korvel
