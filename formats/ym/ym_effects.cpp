// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ym/ym_effects.h"

#include <algorithm>

#include "formats/ym/ym_file.h"

namespace korvel {

namespace {

// Turns a frame's register bytes into timer effects, stores drum samples as chip volumes and
// tallies the effects a file uses. Playback and the YM4 to YM6 survey share one decoder, so both
// judge a frame alike. Samples have to be in the bank before frames are decoded, because a
// digidrum code counts only when its sample exists. The surveyor takes frames one at a time and
// gives its totals at the end; the walk over a whole matrix hands it only frames with a trigger
// bit set.
constexpr std::array<uint8_t, 256> make_pcm_volumes()
{
    // 255 is the top fixed volume's amplitude; the rest in proportion.
    const int32_t top = volume_table[31];
    std::array<uint8_t, 256> t{};
    // Adding 127 rounds to nearest: 0 stays 0 and 255 gives exactly the top amplitude.
    for (int32_t s = 0; s < 256; ++s)
        t[size_t(s)] = nearest_fixed_volume((s * top + 127) / 255);
    return t;
}

constexpr std::array<uint8_t, 256> kPcmVolumes = make_pcm_volumes();

constexpr uint32_t kYm2DrumClock = 614400;

// One slot: the code's nibble, the timer registers, and what the kind reads
// from the voice's volume register.
TimerEffect decode_slot(unsigned code, uint8_t predivisor_reg, uint8_t count, const uint8_t (&regs)[16],
                        const DrumBank& drums, bool* ignored)
{
    TimerEffect t;
    // No code at all is a plain frame, not an ignored effect.
    if (code == 0)
        return t;
    const unsigned voice_bits = code & 3;
    const uint32_t predivisor = kTimerPredivisors[predivisor_reg >> 5];
    if (voice_bits == 0 || predivisor == 0 || count == 0) {
        if (ignored)
            *ignored = true;
        return t;
    }
    // Voice bits 1 to 3 become voices 0 to 2, which keeps the volume register within 8 to 10.
    t.voice = static_cast<uint8_t>(voice_bits - 1);
    t.timer_cycles = predivisor * count;
    const uint8_t volume = regs[8 + t.voice];
    static constexpr EffectKind kKinds[4] = {EffectKind::Sid, EffectKind::Digidrum, EffectKind::SinusSid,
                                             EffectKind::SyncBuzzer};
    // Code 6 (binary 0110) has voice bits 2 and kind 1: a digidrum on voice 1, its number in
    // register 9.
    t.kind = kKinds[(code >> 2) & 3];
    if (t.kind == EffectKind::Digidrum) {
        const uint32_t number = volume & 31;
        if (number >= drums.count() || drums.sample(number).empty()) {
            if (ignored)
                *ignored = true;
            // A fresh effect, since t already carries a kind, a voice and a timer and would pass
            // for a real one.
            return TimerEffect{};
        }
        const std::span<const uint8_t> s = drums.sample(number);
        // The effect points at the sample instead of copying it, so the bank's levels must stay in
        // place while it is in use.
        t.drum = s.data();
        t.drum_length = static_cast<uint32_t>(s.size());
        t.param = static_cast<uint8_t>(number);
    } else {
        t.param = volume & 15;
    }
    return t;
}

}  // namespace

uint8_t pcm_to_volume(uint8_t pcm) { return kPcmVolumes[pcm]; }

void add_drum_sample(DrumBank& bank, std::span<const uint8_t> stored)
{
    // starts holds one entry more than there are samples: sizes 100 and 50 give 0, 100, 150. An
    // empty sample repeats an offset and so keeps its number.
    if (bank.starts.empty())
        bank.starts.push_back(0);
    for (const uint8_t b : stored)
        bank.levels.push_back(bank.four_bit ? b & 15 : pcm_to_volume(b));
    bank.starts.push_back(static_cast<uint32_t>(bank.levels.size()));
}

FrameEffects decode_frame_effects(EffectLayout layout, const uint8_t (&r)[16], const DrumBank& drums, bool* ignored)
{
    FrameEffects fx;
    switch (layout) {
    case EffectLayout::Ym6:
        fx.slot[0] = decode_slot(r[1] >> 4, r[6], r[14], r, drums, ignored);
        fx.slot[1] = decode_slot(r[3] >> 4, r[8], r[15], r, drums, ignored);
        break;
    case EffectLayout::Ym5:
        // Kind 0 (SID) in slot 1, kind 1 (digidrum) in slot 2.
        fx.slot[0] = decode_slot((r[1] >> 4) & 3, r[6], r[14], r, drums, ignored);
        // Register 3 at 0x20 gives 2 | 4 = 6, a digidrum on voice 1. The 4 is added only with
        // voice bits present; alone it would be a code without a voice, and each frame without a
        // drum would count as ignored.
        fx.slot[1] = decode_slot(((r[3] >> 4) & 3) | ((r[3] & 0x30) ? 4u : 0u), r[8], r[15], r, drums, ignored);
        break;
    case EffectLayout::None:
        break;
    }
    return fx;
}

namespace {

// Counts a frame at `hz` into a frame count and a frequency range.
void count_frame(uint32_t& frames, uint32_t& lo, uint32_t& hi, uint32_t hz)
{
    // The first frame sets both ends, or the initial 0 would stay the minimum.
    lo = frames == 0 ? hz : std::min(lo, hz);
    hi = frames == 0 ? hz : std::max(hi, hz);
    ++frames;
}

}  // namespace

EffectSurveyor::EffectSurveyor(EffectLayout layout, const DrumBank& drums, bool ym2)
    : layout_(layout), drums_(drums), ym2_(ym2)
{
    static constexpr uint8_t kYm2[] = {10, 12};
    // Codes, timers, and the volumes that hold the effects' parameters.
    static constexpr uint8_t kTimers[] = {1, 3, 6, 8, 9, 10, 14, 15};
    std::span<const uint8_t> regs;
    if (ym2_)
        regs = kYm2;
    else if (layout_ != EffectLayout::None)
        regs = kTimers;
    // registers_ has room for eight, just what kTimers fills; a longer list needs a larger array.
    std::copy(regs.begin(), regs.end(), registers_);
    register_count_ = regs.size();
    code_bits_ = layout_ == EffectLayout::Ym6 ? 0xF0 : 0x30;
}

void EffectSurveyor::frame(const uint8_t (&regs)[16])
{
    if (ym2_) {
        // The test of register 12 also guards the division: a count of 100 gives 6144 Hz, a count
        // of 0 goes to the ignored frames.
        if ((regs[10] & 0x80) && regs[12] != 0) {
            survey_.ym2_drums[regs[10] & 0x7F] = true;
            count_frame(survey_.ym2_drum_frames, survey_.ym2_min_hz, survey_.ym2_max_hz, kYm2DrumClock / regs[12]);
        } else if (regs[10] & 0x80) {
            ++survey_.ignored_frames;
        }
        return;
    }
    // Most frames carry no effect code at all.
    if (layout_ == EffectLayout::None || ((regs[1] | regs[3]) & code_bits_) == 0)
        return;
    bool ignored = false;
    const FrameEffects fx = decode_frame_effects(layout_, regs, drums_, &ignored);
    // Adds at most one a frame, even when both slots are ignored.
    survey_.ignored_frames += ignored;
    bool seen[5][3] = {};
    for (const TimerEffect& t : fx.slot) {
        // Two slots asking for the same kind on the same voice count as one frame, at the first
        // slot's frequency.
        if (t.kind == EffectKind::None || seen[int(t.kind)][t.voice])
            continue;
        seen[int(t.kind)][t.voice] = true;
        EffectUse& u = uses_[int(t.kind)][t.voice];
        u.kind = t.kind;
        u.voice = t.voice;
        // timer_cycles cannot be 0 here: the decoder gives a kind only after checking predivisor
        // and count.
        count_frame(u.frames, u.min_hz, u.max_hz, kEffectTimerClock / t.timer_cycles);
    }
}

EffectSurvey EffectSurveyor::finish() const
{
    // Works on a copy, so the running totals stay as they are; uses come out by kind, then voice,
    // whatever order the file had them in.
    EffectSurvey out = survey_;
    for (const auto& kind : uses_)
        for (const EffectUse& u : kind)
            if (u.frames)
                out.uses.push_back(u);
    return out;
}

EffectSurvey survey_effects(const RegisterMatrix& m, EffectLayout layout, const DrumBank& drums, bool ym2)
{
    EffectSurveyor surveyor(layout, drums, ym2);
    const std::span<const uint8_t> wanted = surveyor.registers();
    if (wanted.empty())
        return surveyor.finish();
    // Where register r of frame f lies: first[r] + f * step, as in RegisterMatrix::at.
    size_t first[16] = {};
    // Register 3 of frame 5 lies at 3005 in an interleaved matrix of 1000 frames, and at 3 + 5 *
    // 16 = 83 in a plain one of 16 registers.
    for (const uint8_t r : wanted)
        first[r] = m.interleaved ? size_t(r) * m.frames : size_t(r);
    const size_t step = m.interleaved ? 1 : size_t(m.registers);
    const size_t size = m.data.size();
    auto value = [&](uint8_t r, uint32_t f) -> uint8_t {
        const size_t i = first[r] + size_t(f) * step;
        // Bytes past a short tail read as 0, as in the conversion.
        return r < m.registers && i < size ? m.data[i] : 0;
    };
    // Most frames carry no effect code: their other registers are not read.
    // The two code registers come before any short tail, which cuts only
    // the last registers; where they do not, each read is checked.
    const auto [ra, rb] = surveyor.trigger_registers();
    const uint8_t bits = surveyor.trigger_bits();
    // Offsets only grow with the frame, so checking the last one covers them all; with no frames
    // the guard keeps the subtraction from wrapping.
    const size_t last_a = first[ra] + size_t(m.frames ? m.frames - 1 : 0) * step;
    const size_t last_b = first[rb] + size_t(m.frames ? m.frames - 1 : 0) * step;
    const bool whole = ra < m.registers && rb < m.registers && last_a < size && last_b < size;
    // When the check fails, a and b are not read and every byte goes through value().
    const uint8_t* a = m.data.data() + (whole ? first[ra] : 0);
    const uint8_t* b = m.data.data() + (whole ? first[rb] : 0);
    uint8_t regs[16] = {};
    for (uint32_t f = 0; f < m.frames; ++f) {
        const uint8_t codes = whole ? a[size_t(f) * step] | b[size_t(f) * step] : value(ra, f) | value(rb, f);
        if ((codes & bits) == 0)
            continue;
        // The other registers stay 0; the surveyor does not read them.
        for (const uint8_t r : wanted)
            regs[r] = value(r, f);
        surveyor.frame(regs);
    }
    return surveyor.finish();
}

const char* effect_name(EffectKind kind)
{
    switch (kind) {
    case EffectKind::Sid: return "SID";
    case EffectKind::Digidrum: return "digidrum";
    case EffectKind::SinusSid: return "Sinus-SID";
    case EffectKind::SyncBuzzer: return "sync-buzzer";
    default: return "none";
    }
}

}  // namespace korvel
