// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ay/ay_song.h"

#include <algorithm>
#include <memory>

namespace korvel::ay {

// Times, measures, dumps and post-processes songs that run on an AyMachine. song_times picks the
// frame count that dump_song and measure_song_frames loop up to. Both run the machine frame by
// frame and hand each frame to AyHearing, whose count of silent frames ends a song that has no
// length of its own. BeeperMixer and apply_fade work on rendered samples instead, and the mixer's
// filter carries over from one frame to the next, so frames must reach it in playing order.
AySongTimes song_times(const AySong& song)
{
    AySongTimes t;
    // A zero length means the file gives none: the fade is then ignored, and from_file stays
    // false, which turns the silence rule on in the loops below.
    if (song.length_frames == 0) {
        t.frames = kDefaultSongFrames;
        return t;
    }
    t.frames = uint32_t{song.length_frames} + song.fade_frames;
    t.fade_frames = song.fade_frames;
    t.from_file = true;
    return t;
}

// The registers show only the state at the end of the frame, so the events are searched first: a
// volume raised and cleared again within the frame still counts.
bool AyHearing::frame(const AyFrame& frame, const uint8_t* r)
{
    bool heard = false;
    for (int i = 0; i < frame.count && !heard; ++i) {
        const AyEvent& e = frame.events[static_cast<size_t>(i)];
        heard = e.target == kBeeper || (e.target >= 8 && e.target <= 10 && (e.value & 0x1F) != 0);
    }
    for (int ch = 0; ch < 3 && !heard; ++ch) {
        // The enable bits of register 7 are active low: 0x3E clears only bit 0, so channel 0 has
        // its tone on and no channel has noise. The volume mask 0x1F includes the envelope bit, so
        // 0x10 counts as sounding.
        const bool tone = (r[7] >> ch & 1) == 0;
        const bool noise = (r[7] >> (ch + 3) & 1) == 0;
        heard = (tone || noise) && (r[8 + ch] & 0x1F) != 0;
    }
    silent_frames_ = heard ? 0 : silent_frames_ + 1;
    return heard;
}

void BeeperMixer::reset()
{
    previous_in_ = 0;
    filtered_ = 0;
    heard_ = false;
}

// Event times must ascend, as one index walks the events once across all samples. Each sample
// averages the level over its own span.
void BeeperMixer::mix(const AyFrame& frame, int16_t* out, int32_t samples)
{
    if (samples <= 0)
        return;
    // Without any beeper movement, and with the filter settled, nothing to add.
    if (frame.count == 0 && frame.beeper_at_start == 0 && previous_in_ == 0 && filtered_ == 0)
        return;
    int level = frame.beeper_at_start;
    int e = 0;
    heard_ = false;
    const uint64_t length = frame.tstates;
    for (int32_t i = 0; i < samples; ++i) {
        // Rounding both ends the same way makes the spans meet without gap or overlap: 100
        // T-states over 3 samples give 0-33, 33-66 and 66-100.
        const uint64_t from = length * static_cast<uint64_t>(i) / static_cast<uint64_t>(samples);
        const uint64_t to = length * static_cast<uint64_t>(i + 1) / static_cast<uint64_t>(samples);
        uint64_t high = 0, at = from;
        while (e < frame.count && frame.events[static_cast<size_t>(e)].tstate < to) {
            const AyEvent& ev = frame.events[static_cast<size_t>(e++)];
            if (ev.target != kBeeper)
                continue;
            const uint64_t t = std::max<uint64_t>(ev.tstate, from);
            if (level)
                high += t - at;
            at = t;
            level = ev.value;
            heard_ = true;
        }
        if (level)
            high += to - at;
        // A level high for 20 of 80 T-states gives 8192 * 20 / 80 = 2048. A span is empty when
        // there are more samples than T-states, and the test avoids dividing by zero.
        const int64_t in = to > from ? kAmplitude * static_cast<int64_t>(high) / static_cast<int64_t>(to - from) : 0;
        // One-pole DC blocker: y = x - x' + y' (1 - 1/256), y in 1/256 units.
        filtered_ = (in - previous_in_) * 256 + filtered_ - filtered_ / 256;
        previous_in_ = in;
        const int64_t mixed = out[i] + filtered_ / 256;
        out[i] = static_cast<int16_t>(std::clamp<int64_t>(mixed, -32768, 32767));
    }
    // Below 256 the division by 256 yields 0, so the filter would stop decaying and keep a
    // remainder. Clearing it lets the early return above take over in idle frames.
    if (!heard_ && frame.count == 0 && filtered_ > -256 && filtered_ < 256 && previous_in_ == 0)
        filtered_ = 0;
}

void apply_fade(const AySongTimes& times, uint32_t frame, int16_t* out, int32_t samples)
{
    if (times.fade_frames == 0 || frame + times.fade_frames < times.frames)
        return;
    // Counts the frames left, this one included. With 100 frames and a fade of 10, frame 90 starts
    // at full gain, frame 95 at half, and frames from 100 on are silent.
    const int64_t left = frame < times.frames ? times.frames - frame : 0;
    for (int32_t i = 0; i < samples; ++i) {
        // Gain falls linearly over the fade, sample by sample.
        const int64_t g = (left * samples - i) * 65536 / (int64_t{times.fade_frames} * samples);
        out[i] = static_cast<int16_t>(std::max<int64_t>(g, 0) * out[i] / 65536);
    }
}

// A value held for this fraction of a frame or longer is heard.
constexpr uint32_t kHeldFraction = 8;

AyRegisterFrames dump_song(const AyFile& file, int song)
{
    AyRegisterFrames out;
    const AySongTimes times = song_times(file.songs.at(static_cast<size_t>(song)));
    auto machine = std::make_unique<AyMachine>();
    auto frame = std::make_unique<AyFrame>();
    machine->start(file, song);
    AyHearing hearing;
    out.registers.reserve(size_t{16} * times.frames);
    uint32_t last_heard = 0;
    for (uint32_t f = 0; f < times.frames; ++f) {
        machine->run_frame(*frame);
        // -1 marks a register not yet written in this frame, so a first write replaces nothing. In
        // a frame of 64000 T-states, a value written at 1000 and replaced at 9000 stood for 8000,
        // just the eighth that counts.
        int written[16];
        uint32_t written_at[16] = {};
        std::fill(std::begin(written), std::end(written), -1);
        bool r13 = false;
        for (int i = 0; i < frame->count; ++i) {
            const AyEvent& e = frame->events[static_cast<size_t>(i)];
            if (e.target == kBeeper) {
                out.beeper_used = true;
                continue;
            }
            // A value replaced within a frame is lost to the dump; one that
            // lasted a moment (a player setting a register up) is not heard.
            if (written[e.target] >= 0 && written[e.target] != e.value &&
                e.tstate - written_at[e.target] >= frame->tstates / kHeldFraction)
                out.writes_within_frames = true;
            written[e.target] = e.value;
            written_at[e.target] = e.tstate;
            r13 |= e.target == 13;
        }
        const uint8_t* r = machine->registers();
        // Writing register 13 restarts the envelope even with an unchanged value, so the dump must
        // tell a write from a value merely kept; 0xFF stands for no write.
        for (int k = 0; k < 16; ++k)
            out.registers.push_back(k == 13 ? (r13 ? r[13] : 0xFF) : k < 14 ? r[k] : 0);
        if (hearing.frame(*frame, r))
            last_heard = f + 1;
        // Tested after the registers are stored, so the frame in which the program stopped stays
        // in the dump.
        if (machine->stopped() != AyStop::None) {
            out.stop_text = machine->stop_text();
            break;
        }
        if (!times.from_file && hearing.silent_frames() >= kSilenceEndFrames)
            break;
    }
    // A song without a length ends where it was last heard.
    out.frame_count = static_cast<uint32_t>(out.registers.size() / 16);
    // If frame 99 is the last one heard, the loop ends after frame 299 with 300 frames stored, and
    // 100 are kept. At least one frame remains even if nothing was heard.
    if (!times.from_file && last_heard < out.frame_count) {
        out.frame_count = std::max<uint32_t>(last_heard, 1);
        out.registers.resize(size_t{16} * out.frame_count);
    }
    out.chip_clock = machine->chip_clock();
    return out;
}

// Without a length in the file, this applies the same stop and silence rules as dump_song and
// arrives at the same frame count. With one, the machine is never run.
uint32_t measure_song_frames(const AyFile& file, int song)
{
    const AySongTimes times = song_times(file.songs.at(static_cast<size_t>(song)));
    if (times.from_file)
        return times.frames;
    auto machine = std::make_unique<AyMachine>();
    auto frame = std::make_unique<AyFrame>();
    machine->start(file, song);
    AyHearing hearing;
    uint32_t last_heard = 0;
    for (uint32_t f = 0; f < times.frames; ++f) {
        machine->run_frame(*frame);
        if (hearing.frame(*frame, machine->registers()))
            last_heard = f + 1;
        if (machine->stopped() != AyStop::None || hearing.silent_frames() >= kSilenceEndFrames)
            break;
    }
    return std::max<uint32_t>(last_heard, 1);
}

}  // namespace korvel::ay
