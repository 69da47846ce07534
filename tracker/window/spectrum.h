// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Spectrum Analyzer": 22 bands estimated from the chip's tone and
// envelope periods as read back from its registers, not from the sound.
// Each refresh collects the energy of every audible tone and of the
// repeating envelope, with their odd harmonics; a band jumps up to its
// energy and falls by 8 pixels per refresh.
//
// Plain C++: the meters panel draws what it returns.

#include <array>
#include <cstdint>

namespace korvel::ui {

inline constexpr int kSpectrumBands = 22;
inline constexpr int kSpectrumMaxHeight = 64;
inline constexpr int kSpectrumFall = 8;

// Band b (1..22) lies between band_periods[b - 2] and band_periods[b - 1].
inline constexpr std::array<int, kSpectrumBands + 1> kBandPeriods = {
    4095, 3125, 2083, 1562, 1041, 781, 520, 390, 260, 195, 130, 100,
    66,   50,   33,   25,   16,   12,  8,   6,   4,   3,   1,
};

// Energy per band, index b - 1 for band b, from registers 0..14.
std::array<int, kSpectrumBands> band_energies(const uint8_t (&registers)[15]);

class Spectrum {
public:
    // One refresh: the bands jump up to the new energies (at most 64) and
    // the heights to draw are returned; then every band falls by 8 for the
    // next refresh.
    std::array<int, kSpectrumBands> refresh(const uint8_t (&registers)[15]);

private:
    std::array<int, kSpectrumBands> height_{};
};

}  // namespace korvel::ui
