// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sndh/ste_sound.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvel::sndh {

namespace {

// Gains of -12..+80 dB of attenuation in 2 dB steps: 10^(-steps / 10).
constexpr int kMinSteps = -6, kMaxSteps = 60;
constexpr std::array<int32_t, kMaxSteps - kMinSteps + 1> kGains = [] {
    std::array<int32_t, kMaxSteps - kMinSteps + 1> g{};
    double v = 1;
    for (int k = 0; k < -kMinSteps; ++k)
        v /= 0.7943282347242815;
    for (size_t i = 0; i < g.size(); ++i) {
        g[i] = int32_t(v * (1 << kGainBits) + 0.5);
        v *= 0.7943282347242815;
    }
    return g;
}();

// The grid band-limited to the output: a Kaiser-windowed sinc, cut at 44% of
// the output rate, tabled at kPhases positions between two grid samples,
// each phase's taps summing to 1 << kTapBits.
constexpr int kPhaseBits = 7;
constexpr int kPhases = 1 << kPhaseBits;
constexpr int kTapBits = 15;
constexpr double kGridRate = double(kStClock) / SteSoundLog::kGridCycles;

struct Kernel {
    int taps = 0;
    std::vector<int16_t> h;   // kPhases rows of `taps`
    const int16_t* row(uint32_t phase) const { return h.data() + size_t(phase) * size_t(taps); }
};

double bessel_i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

Kernel make_kernel(double output_rate, int taps)
{
    constexpr double kBeta = 8.0;
    const double cut = 0.44 * output_rate / kGridRate;   // cycles a grid sample
    Kernel k;
    k.taps = taps;
    k.h.resize(size_t(kPhases) * size_t(taps));
    const double half = taps / 2.0;
    for (int p = 0; p < kPhases; ++p) {
        std::vector<double> row(static_cast<size_t>(taps));
        double sum = 0;
        for (int i = 0; i < taps; ++i) {
            const double x = double(p) / kPhases + half - 1 - i;
            const double arg = 2 * cut * x;
            const double sinc = std::abs(arg) < 1e-12 ? 1 : std::sin(M_PI * arg) / (M_PI * arg);
            const double r = x / half;
            const double w = std::abs(r) >= 1 ? 0 : bessel_i0(kBeta * std::sqrt(1 - r * r)) / bessel_i0(kBeta);
            row[size_t(i)] = 2 * cut * sinc * w;
            sum += row[size_t(i)];
        }
        int total = 0, largest = 0;
        for (int i = 0; i < taps; ++i) {
            const int v = int(std::lround(row[size_t(i)] / sum * (1 << kTapBits)));
            k.h[size_t(p * taps + i)] = int16_t(v);
            total += v;
            if (row[size_t(i)] > row[size_t(largest)])
                largest = i;
        }
        k.h[size_t(p * taps + largest)] = int16_t(k.h[size_t(p * taps + largest)] + (1 << kTapBits) - total);
    }
    return k;
}

// One kernel for each output rate the chip renders at, wide enough to keep
// the transition band within the top of the output's range.
struct Kernels {
    Kernel k44 = make_kernel(44100, 48);
    Kernel k22 = make_kernel(22050, 96);
    Kernel k11 = make_kernel(11025, 192);
    const Kernel& at(int32_t rate) const { return rate >= 33000 ? k44 : rate >= 16500 ? k22 : k11; }
};

const Kernels& kernels()
{
    static const Kernels k;
    return k;
}

// Grid samples the mixer reads behind the log's end: half the widest kernel.
constexpr int64_t kDelay = 96 + 1;

// A full-scale DMA sample step on one side, in the chip's output units:
// 31743 (the three voices at full volume, peak to peak) / 6 / 256 / 2 sides,
// 8 fraction bits.
constexpr int64_t kSideStep = 2645;

// First-order smoothing coefficient of a corner `hz` at `rate`, 16 fraction bits.
int32_t corner(int32_t hz, int32_t rate)
{
    const int64_t w = 411775LL * hz;   // 2 pi hz, 16 fraction bits
    return int32_t(w * 65536 / (int64_t(rate) * 65536 + w));
}

// Both sides' taps at once; `taps` a multiple of 8.
void dot(const int16_t* left, const int16_t* right, const int16_t* h, int taps, int32_t& l, int32_t& r)
{
#if defined(__SSE2__)
    __m128i sl = _mm_setzero_si128(), sr = _mm_setzero_si128();
    for (int t = 0; t < taps; t += 8) {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + t));
        sl = _mm_add_epi32(sl, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + t)), k));
        sr = _mm_add_epi32(sr, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(right + t)), k));
    }
    const auto sum = [](__m128i v) {
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4e));
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xb1));
        return _mm_cvtsi128_si32(v);
    };
    l = sum(sl);
    r = sum(sr);
#else
    l = r = 0;
    for (int t = 0; t < taps; ++t) {
        l += left[t] * h[t];
        r += right[t] * h[t];
    }
#endif
}

}  // namespace

int32_t attenuation_gain(int steps) { return kGains[size_t(std::clamp(steps, kMinSteps, kMaxSteps) - kMinSteps)]; }

bool Lmc1992::command(uint16_t bits)
{
    if (((bits >> 9) & 3) != 2)
        return false;
    const uint8_t v = bits & 63;
    switch ((bits >> 6) & 7) {
    case 0: mix = v & 3; break;
    case 1: bass = std::min<uint8_t>(v, 12); break;
    case 2: treble = std::min<uint8_t>(v, 12); break;
    case 3: master = std::min<uint8_t>(v, 40); break;
    case 4: right = std::min<uint8_t>(v, 20); break;
    case 5: left = std::min<uint8_t>(v, 20); break;
    default: return false;
    }
    return true;
}

SteSoundLog::SteSoundLog() : left_(kSize), right_(kSize) {}

void SteSoundLog::reset(const Lmc1992& levels)
{
    std::fill(left_.begin(), left_.end(), 0);
    std::fill(right_.begin(), right_.end(), 0);
    written_ = 0;
    sound_end_ = 0;
    heard_ = false;
    changes_ = 0;
    set_levels(levels);
}

void SteSoundLog::put(DmaSample s, uint32_t count)
{
    if (!heard_ && s.left == 0 && s.right == 0) {
        written_ += count;
        return;
    }
    heard_ = true;
    if (s.left != 0 || s.right != 0)
        sound_end_ = written_ + count;
    if (count > kSize) {
        written_ += count - kSize;
        count = kSize;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = size_t((written_ + i) & (kSize - 1));
        left_[at] = s.left;
        right_[at] = s.right;
    }
    written_ += count;
}

void SteSoundLog::set_levels(const Lmc1992& levels)
{
    // Several changes at one grid sample: the last one holds.
    if (changes_ > 0 && settings_[(changes_ - 1) % kSettings].from == written_) {
        settings_[(changes_ - 1) % kSettings].levels = levels;
        return;
    }
    settings_[changes_ % kSettings] = {written_, levels};
    ++changes_;
}

SteMixer::SteMixer(const SteSoundLog& log) : log_(log)
{
    kernels();
    reset(50);
}

void SteMixer::reset(uint32_t step_rate)
{
    const uint64_t rate = std::max<uint32_t>(step_rate, 1);
    grid_ = -int64_t((kStClock + SteSoundLog::kGridCycles / 2 * rate) / (SteSoundLog::kGridCycles * rate)) - kDelay;
    fraction_ = 0;
    changes_taken_ = 0;
    gains_ = Gains{};
    std::fill(std::begin(low_), std::end(low_), 0);
    std::fill(std::begin(high_), std::end(high_), 0);
    take_changes(0);
}

SteMixer::Gains SteMixer::gains_of(const Lmc1992& l)
{
    Gains g;
    const int master = 40 - l.master;
    g.left = attenuation_gain(master + 20 - l.left);
    g.right = attenuation_gain(master + 20 - l.right);
    g.chip = l.mix == 1 ? (g.left + g.right) / 2 : 0;
    g.bass = attenuation_gain(6 - l.bass) - (1 << kGainBits);
    g.treble = attenuation_gain(6 - l.treble) - (1 << kGainBits);
    g.flat = l == Lmc1992{};
    return g;
}

void SteMixer::take_changes(uint64_t upto)
{
    const uint64_t n = log_.changes();
    if (n - changes_taken_ > SteSoundLog::kSettings)
        changes_taken_ = n - SteSoundLog::kSettings;
    while (changes_taken_ < n && log_.change(changes_taken_).from <= upto)
        gains_ = gains_of(log_.change(changes_taken_++).levels);
}

int64_t SteMixer::shelve(int k, int64_t y, int32_t bass_corner, int32_t treble_corner)
{
    // The part below 100 Hz and the part above 10 kHz, raised or lowered by
    // their gains.
    const int32_t x = int32_t(std::clamp<int64_t>(y, -65536, 65535));
    low_[k] += int32_t((int64_t(x) * 256 - low_[k]) * bass_corner >> 16);
    high_[k] += int32_t((int64_t(x) * 256 - high_[k]) * treble_corner >> 16);
    const int64_t low = low_[k] >> 8, high = x - (high_[k] >> 8);
    return x + (low * gains_.bass >> kGainBits) + (high * gains_.treble >> kGainBits);
}

bool SteMixer::render(int16_t* out, int32_t samples)
{
    if (!chip_ || chip_->playing != PlayState::Playing || samples <= 0)
        return false;
    Chip& chip = *chip_;
    FrameSource* const self = chip.frame_source;
    chip.frame_source = nullptr;
    chip.render_frame(out);
    chip.frame_source = self;
    samples = std::min(samples, kMaxSamplesPerFrame);
    side_.present = false;

    // The read position moves kStClock / (160 x rate) grid samples an
    // output sample; a frame is 1/50 s whatever its length in samples.
    const int32_t rate = samples * 50;
    const uint64_t whole = uint64_t(SteSoundLog::kGridCycles) * uint64_t(rate);
    const Kernel& kernel = kernels().at(rate);
    const bool heard = log_.heard();
    const bool classic = chip.options.output_stage == OutputStage::Classic;
    const int32_t bass_corner = corner(100, rate), treble_corner = corner(10000, rate);
    if (apart_) {
        side_.present = heard;
        side_.samples = samples;
    }
    if (!heard && gains_.flat && changes_taken_ == log_.changes()) {
        // No DMA sound yet and nothing to shape: the chip's frame as it is.
        fraction_ += uint64_t(kStClock) * uint64_t(samples);
        grid_ += int64_t(fraction_ / whole);
        fraction_ %= whole;
        return true;
    }
    for (int32_t i = 0; i < samples; ++i) {
        if (changes_taken_ < log_.changes())
            take_changes(uint64_t(std::max<int64_t>(grid_, 0)));
        if (!heard && gains_.flat) {
            // Nothing to add or shape: the chip's frame as it is.
        } else {
            int64_t y = int64_t(out[i]) * gains_.chip >> kGainBits;
            int64_t side[2] = {0, 0};
            if (heard) {
                int32_t l = 0, r = 0;
                const uint32_t phase = uint32_t(fraction_ * kPhases / whole);
                const int16_t* h = kernel.row(phase);
                const int64_t first = grid_ - kernel.taps / 2 + 1;
                const uint64_t written = log_.written();
                const size_t at = size_t(first & (SteSoundLog::kSize - 1));
                if (first >= 0 && uint64_t(first) >= log_.sound_end()) {
                    // Silence since the last sound.
                } else if (first >= 0 && uint64_t(first + kernel.taps) <= written &&
                           at + size_t(kernel.taps) <= SteSoundLog::kSize &&
                           written - uint64_t(first) <= SteSoundLog::kSize) {
                    dot(log_.left() + at, log_.right() + at, h, kernel.taps, l, r);
                } else {
                    for (int t = 0; t < kernel.taps; ++t) {
                        const int64_t g = first + t;
                        if (g < 0 || uint64_t(g) >= written || written - uint64_t(g) > SteSoundLog::kSize)
                            continue;
                        const size_t k = size_t(g & (SteSoundLog::kSize - 1));
                        l += log_.left()[k] * h[t];
                        r += log_.right()[k] * h[t];
                    }
                }
                // Sample steps with kTapBits fraction bits, through each side's
                // gain, in output units; the classic stage's sum is negated.
                const int64_t sign = classic ? -1 : 1;
                side[0] = sign * (int64_t(l) * gains_.left >> kGainBits) * kSideStep >> (kTapBits + 8);
                side[1] = sign * (int64_t(r) * gains_.right >> kGainBits) * kSideStep >> (kTapBits + 8);
            }
            if (apart_) {
                for (int k = 0; k < 2 && (gains_.bass || gains_.treble); ++k)
                    side[k] = shelve(1 + k, side[k], bass_corner, treble_corner);
                side_.left[i] = int16_t(std::clamp<int64_t>(side[0], -32768, 32767));
                side_.right[i] = int16_t(std::clamp<int64_t>(side[1], -32768, 32767));
            } else {
                y += side[0] + side[1];
            }
            if (gains_.bass || gains_.treble)
                y = shelve(0, y, bass_corner, treble_corner);
            out[i] = int16_t(std::clamp<int64_t>(y, -32768, 32767));
        }
        fraction_ += kStClock;
        while (fraction_ >= whole) {
            fraction_ -= whole;
            ++grid_;
        }
    }
    return true;
}

}  // namespace korvel::sndh
