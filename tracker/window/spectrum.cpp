// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/window/spectrum.h"

#include <algorithm>

namespace korvel::ui {

namespace {

// (x * 128) div y, then times a and back by 7 bits: a * x / y in the
// analyser's fixed point.
int share(int a, int x, int y) { return ((x * 128) / y * a) >> 7; }

// A tone of period p at amplitude a: its band gets a * upper / p, the band
// below it a * p / lower, where upper and lower are the band's bounds.
void spread(std::array<int, kSpectrumBands + 2>& energy, int p, int a)
{
    if (p == 0)
        p = 1;
    int b = 1;
    while (b < kSpectrumBands + 1 && kBandPeriods[static_cast<size_t>(b - 1)] >= p)
        ++b;
    energy[static_cast<size_t>(b)] += share(a, kBandPeriods[static_cast<size_t>(b - 1)], p);
    // Below the lowest bound (an envelope period beyond 4095) there is no
    // band under band 1 to share with.
    if (b >= 2)
        energy[static_cast<size_t>(b - 1)] += share(a, p, kBandPeriods[static_cast<size_t>(b - 2)]);
}

// The tone and its odd harmonics 3, 5 and 7.
void spread_with_harmonics(std::array<int, kSpectrumBands + 2>& energy, int q, int a)
{
    spread(energy, q, a);
    spread(energy, q / 3, a / 2);
    spread(energy, q / 5, a / 3);
    spread(energy, q / 7, a / 4);
}

}  // namespace

std::array<int, kSpectrumBands> band_energies(const uint8_t (&r)[15])
{
    // Index b for band b (index 0 unused); index 23 takes the share of
    // periods 1..3, which has no band to show.
    std::array<int, kSpectrumBands + 2> energy{};
    for (int c = 0; c < 3; ++c) {
        if (r[7] & (1 << c))
            continue;   // tone off
        const int q = (r[2 * c + 1] * 256 + r[2 * c]) & 0xFFF;
        const int a = 4 * std::min<int>(r[8 + c], 15);
        spread_with_harmonics(energy, q, a);
    }
    int e = 0;
    for (int c = 0; c < 3; ++c)
        if (r[8 + c] > 15)
            e += 15;
    const int shape = r[13];
    if (e > 0 && (shape == 8 || shape == 10 || shape == 12 || shape == 14)) {
        const int d = (r[12] * 256 + r[11]) & 0xFFF;
        const int q = (shape == 8 || shape == 12 ? 16 : 32) * d;
        spread_with_harmonics(energy, q, 4 * e);
    }
    std::array<int, kSpectrumBands> bands{};
    for (int b = 1; b <= kSpectrumBands; ++b)
        bands[static_cast<size_t>(b - 1)] = energy[static_cast<size_t>(b)];
    return bands;
}

std::array<int, kSpectrumBands> Spectrum::refresh(const uint8_t (&registers)[15])
{
    const std::array<int, kSpectrumBands> energy = band_energies(registers);
    std::array<int, kSpectrumBands> shown{};
    for (size_t b = 0; b < height_.size(); ++b) {
        if (energy[b] > height_[b])
            height_[b] = energy[b];
        height_[b] = std::min(height_[b], kSpectrumMaxHeight);
        shown[b] = height_[b];
        height_[b] = std::max(height_[b] - kSpectrumFall, 0);
    }
    return shown;
}

}  // namespace korvel::ui
