// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measuring rendered sound in the tests: frequencies and jumps.

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace korvel::test {

// Frequency of a periodic signal: upward crossings of its mean, timed
// between samples by linear interpolation, over the whole window.
inline double measured_frequency(const std::vector<int16_t>& s, int rate)
{
    double mean = 0;
    for (const int16_t v : s)
        mean += v;
    mean /= double(s.size());
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < mean && s[i] >= mean) {
            const double t = double(i - 1) + (mean - s[i - 1]) / double(s[i] - s[i - 1]);
            first = first < 0 ? t : first;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * double(rate) / (last - first) : 0;
}

// Where the output jumps by more than `threshold` from one sample to the next.
struct Jump {
    size_t at;   // index of the sample after the jump
    int size;
};
inline std::vector<Jump> jumps(const std::vector<int16_t>& s, int threshold)
{
    std::vector<Jump> out;
    for (size_t i = 1; i < s.size(); ++i)
        if (std::abs(s[i] - s[i - 1]) > threshold)
            out.push_back({i, s[i] - s[i - 1]});
    return out;
}

}  // namespace korvel::test
