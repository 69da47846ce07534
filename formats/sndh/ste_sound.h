// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The STe's sound beside the chip: what DMA sound plays, the LMC1992 volume
// and tone control the microwire sets, and the frame source that mixes them
// with the chip's frame.
//
// DMA sound is kept on one grid: a sample (left, right) every 160
// processor cycles, 50066 a second, of which the four rates are whole
// divisions (each of their samples held 8, 4, 2 or 1 grid samples, as the
// converter holds it). The machine writes the grid into an SteSoundLog as it
// runs a step; the mixer reads it behind the machine, band-limited to the
// output rate, at exactly the pace the music's time runs at.
//
// Levels as on an STe: the chip at its loudest (three voices at full
// volume) is six times a full-scale DMA sample; the LMC1992's master and
// left/right attenuation act on both, its mix command decides whether the
// chip is heard (01: chip and DMA; the others: DMA alone, which is also
// what the documented "chip at -12 dB" setting gives on the machine). Bass
// and treble are first-order shelves at 100 Hz and 10 kHz, +-12 dB.
//
// Threading: a log and a mixer belong to one song source; the machine
// writes the log inside its step and the mixer reads it inside the
// rendering, both on the sound thread with the engine mutex held. Nothing
// here allocates after construction or uses floating point in a frame.

#include <cstdint>
#include <vector>

#include "chip/chip.h"

namespace korvel::sndh {

inline constexpr uint32_t kStClock = 8010613;   // a PAL STe's processor, Hz

// The LMC1992 as the microwire leaves it: its register values (defaults:
// as the system sets them at start-up, everything flat and loud, chip on).
struct Lmc1992 {
    uint8_t master = 40;   // 0..40: -80..0 dB in 2 dB steps
    uint8_t left = 20;     // 0..20: -40..0 dB
    uint8_t right = 20;
    uint8_t bass = 6;      // 0..12: -12..+12 dB, 6 flat
    uint8_t treble = 6;
    uint8_t mix = 1;       // 1: chip and DMA; others: DMA alone

    // Takes an 11-bit command (device address 10, then 3 bits of register
    // and 6 of value); false when it is not addressed to the LMC1992.
    bool command(uint16_t bits);
    bool operator==(const Lmc1992&) const = default;
};

// Gain of `attenuation` 2 dB steps, 1 << kGainBits for none.
inline constexpr int kGainBits = 14;
int32_t attenuation_gain(int steps);

struct DmaSample {
    int8_t left = 0;
    int8_t right = 0;
};

// DMA sound's grid since the song started, and the LMC1992's settings with
// the grid sample each applies from.
class SteSoundLog {
public:
    static constexpr uint32_t kGridCycles = 160;
    // More than a replay period at the slowest rate (1 Hz) and a frame.
    static constexpr uint32_t kSize = 1u << 16;
    static constexpr uint32_t kSettings = 64;

    SteSoundLog();

    // Empty, from grid sample 0, with `levels` in force.
    void reset(const Lmc1992& levels);

    // The machine's side: `count` grid samples of `s`, then settings from
    // the next one. A log that has heard no DMA sound since its reset only
    // counts silence.
    void put(DmaSample s, uint32_t count);
    void set_levels(const Lmc1992& levels);

    uint64_t written() const { return written_; }
    bool heard() const { return heard_; }
    // One past the last grid sample that is not silence.
    uint64_t sound_end() const { return sound_end_; }
    // Grid sample `i` (0 outside what is written and still kept).
    const int16_t* left() const { return left_.data(); }
    const int16_t* right() const { return right_.data(); }

    struct Change {
        uint64_t from = 0;
        Lmc1992 levels;
    };
    // Settings changes so far, in order; the last kSettings of them kept.
    uint64_t changes() const { return changes_; }
    const Change& change(uint64_t n) const { return settings_[n % kSettings]; }

private:
    std::vector<int16_t> left_, right_;
    uint64_t written_ = 0;
    uint64_t sound_end_ = 0;
    bool heard_ = false;
    Change settings_[kSettings];
    uint64_t changes_ = 0;
};

// The chip's frame with the STe's sound mixed in: renders the chip itself
// (as its frame source), then adds DMA sound band-limited to the output
// rate, through the LMC1992's levels, in the polarity of the output stage.
class SteMixer : public FrameSource {
public:
    explicit SteMixer(const SteSoundLog& log);

    void attach(Chip& chip) { chip_ = &chip; }
    // From grid sample 0 again (a start or a seek), with the log's settings,
    // for music that steps `step_rate` times a second: the log's first step
    // is heard one step after the start, as the chip writes it makes are.
    void reset(uint32_t step_rate);

    bool render(int16_t* out, int32_t samples) override;
    void keep_side_apart(bool apart) override { apart_ = apart; }
    const SideFrame* side() const override { return apart_ && side_.present ? &side_ : nullptr; }

private:
    struct Gains {
        int32_t chip = 1 << kGainBits;   // on the chip's samples
        int32_t left = 1 << kGainBits;   // on each side of DMA sound
        int32_t right = 1 << kGainBits;
        bool flat = true;                // no gain or tone to apply
        int32_t bass = 0, treble = 0;    // shelf gains - 1, kGainBits fraction bits
    };
    static Gains gains_of(const Lmc1992& l);
    void take_changes(uint64_t upto);

    const SteSoundLog& log_;
    Chip* chip_ = nullptr;
    // Read position: grid sample `grid_` plus `fraction_` / (160 x the output's
    // samples a second) of one.
    int64_t grid_ = 0;
    uint64_t fraction_ = 0;
    uint64_t changes_taken_ = 0;
    Gains gains_;
    // Bass and treble on one signal (the frame, or a side kept apart).
    int64_t shelve(int k, int64_t y, int32_t bass_corner, int32_t treble_corner);
    // The shelves' state for each signal: it smoothed at each corner, 8
    // fraction bits.
    int32_t low_[3] = {};
    int32_t high_[3] = {};
    bool apart_ = false;
    SideFrame side_;
};

}  // namespace korvel::sndh
