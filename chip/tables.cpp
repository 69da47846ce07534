#include "chip/chip.h"

namespace korvel {

const int32_t volume_table[32] = {
    0,    0,    69,   82,   98,   116,  139,  165,
    196,  233,  278,  330,  393,  467,  556,  661,
    786,  935,  1112, 1322, 1572, 1870, 2224, 2645,
    3145, 3741, 4448, 5290, 6291, 7482, 8897, 10581,
};

namespace {

// The eight distinct envelope sequences, one after another.
struct EnvelopeTable {
    std::array<int32_t, kEnvelopeEntryCount> entries{};
    std::array<uint16_t, 8> starts{};
};

constexpr EnvelopeTable make_envelope_table()
{
    EnvelopeTable t;
    int n = 0;
    auto fall = [&] { for (int v = 31; v >= 0; --v) t.entries[n++] = v; };
    auto rise = [&] { for (int v = 0; v <= 31; ++v) t.entries[n++] = v; };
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
    return t;
}

constexpr EnvelopeTable kEnvelope = make_envelope_table();
constexpr uint8_t kShapeSequence[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 0, 3, 4, 5, 6, 7, 1};

}  // namespace

const std::array<int32_t, kEnvelopeEntryCount> envelope_entries = kEnvelope.entries;

uint16_t envelope_shape_start(unsigned shape)
{
    return kEnvelope.starts[kShapeSequence[shape & 15]];
}

void make_tracker_volume_list(uint8_t (&list)[16][16])
{
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            list[i][j] = static_cast<uint8_t>((i * j * 2 + 15) / 30);
}

}  // namespace korvel
