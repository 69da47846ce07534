// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one pseudo-random generator: splitmix64. Small, fast and the
// same on every platform, so that a fixed seed repeats a run bit for bit.

#include <chrono>
#include <cstdint>

namespace korvel {

class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}

    // The next 64 random bits.
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A draw in 0 .. count-1 (count above 0); the bias is below count / 2^64.
    uint64_t below(uint64_t count) { return next() % count; }

private:
    uint64_t state_;
};

// A seed from the clock, for runs that need not repeat.
inline uint64_t clock_seed()
{
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace korvel
