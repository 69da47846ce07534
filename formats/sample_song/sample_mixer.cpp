// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sample_song/sample_mixer.h"

#include <algorithm>

namespace korvel {

namespace {

// Renders a sample song frame by frame, either from a list of blocks or from tracker lines. The
// render method compares the player's frame and the frame size with what it expects, seeks if
// either differs, then hands the buffer to the routine for the song's kind. Positions are whole
// samples plus a fraction counted in 1/ticks_, so seek must set ticks_ before any step or fraction
// is computed. Seeking and steady playing use the same integer arithmetic, which lets a seek land
// on the state that playing would reach.
constexpr uint64_t kFramesPerSecond = 50;
// A full-scale sample (±128) times this is about the swing of the chip's
// three channels at full volume.
constexpr int32_t kMixGain = 124;

// Linear interpolation between a sample and the next, in 1/256 steps.
int32_t interpolate(const int8_t* s, uint64_t index, uint64_t length, int32_t weight)
{
    // The result is 256 times the sample value: 10 and 20 at weight 64 give 10 × 192 + 20 × 64 =
    // 3200, which is 12.5 × 256. The index must lie inside the sample; its last value is held,
    // since nothing follows it.
    const int32_t a = s[index];
    const int32_t b = index + 1 < length ? s[index + 1] : a;
    return a * (256 - weight) + b * weight;
}

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

void SampleMixer::set_step(Voice& v, uint64_t rate) const
{
    // Splitting the rate here spares step() a division per output sample. With ticks_ 11000, a
    // rate of 16000 becomes 1 whole sample and 5000/11000. A new ticks_ makes these values stale.
    v.step = rate;
    v.step_index = rate / ticks_;
    v.step_fraction = rate % ticks_;
}

bool SampleMixer::render(int16_t* out, int32_t samples)
{
    const SampleSong& song = player_.sample_song;
    const Chip& chip = chip_;
    if (song.kind == SampleSongKind::None || chip.hook.tracker_mode != 0 || chip.playing != PlayState::Playing || samples <= 0)
        return false;
    const int64_t frame = player_.position + song.first_frame;
    // The second test notices a changed output rate: 220 samples a frame give ticks_ 11000, and
    // any other frame size needs steps and fractions in a new unit.
    if (frame != next_frame_ || uint64_t(samples) * kFramesPerSecond != ticks_)
        seek(frame, samples);
    if (song.kind == SampleSongKind::Mix)
        render_mix(out, samples);
    else
        render_tracker(out, samples);
    next_frame_ = frame + 1;
    // A finished song also returns true, having filled the frame with zeros, so the frame still
    // counts as rendered.
    return true;
}

void SampleMixer::seek(int64_t frame, int32_t samples)
{
    const SampleSong& song = player_.sample_song;
    const uint64_t per_frame = static_cast<uint64_t>(std::max(samples, 1));
    ticks_ = per_frame * kFramesPerSecond;
    // A reciprocal rounded up, so that weight() needs a multiplication and a shift. For ticks_
    // 11000 it is 1561807, and the fraction 5500 gives 128; without the + 1 it would give 127.
    weight_factor_ = (uint64_t{256} << 26) / ticks_ + 1;
    next_frame_ = frame;
    const uint64_t at = static_cast<uint64_t>(std::max<int64_t>(frame, 0)) * per_frame;
    if (song.kind == SampleSongKind::Mix && song.loop_block >= 0 && frame == song.loop_block_frame)
        start_block(static_cast<size_t>(song.loop_block));   // the loop starts with the block, not before it
    else if (song.kind == SampleSongKind::Mix)
        seek_mix(at);
    else
        seek_tracker(at);
}

// ---- Blocks of samples -------------------------------------------------------

uint64_t SampleMixer::block_ticks(const MixBlock& b) const { return (uint64_t(b.length) * ticks_ + b.rate - 1) / b.rate; }

void SampleMixer::seek_mix(uint64_t tick)
{
    const SampleSong& song = player_.sample_song;
    finished_ = true;
    for (size_t b = 0; b < song.blocks.size(); ++b) {
        const uint64_t d = block_ticks(song.blocks[b]);
        const uint64_t whole = d * song.blocks[b].plays;
        // A block of no ticks has a whole of 0 and fails this test, so the division by d below is
        // not reached with zero. For d = 300 and 3 plays, tick 650 is play 2 at time 50.
        if (tick < whole) {
            block_ = b;
            play_ = static_cast<uint32_t>(tick / d);
            time_in_play_ = tick % d;
            finished_ = false;
            enter_block_play();
            return;
        }
        tick -= whole;
    }
}

void SampleMixer::start_block(size_t block)
{
    block_ = block;
    play_ = 0;
    time_in_play_ = 0;
    finished_ = false;
    enter_block_play();
}

// The position within the block follows from the time into the play.
void SampleMixer::enter_block_play()
{
    const MixBlock& b = player_.sample_song.blocks[block_];
    play_ticks_ = block_ticks(b);
    // Time in the play stays below play_ticks_, the rounded-up length × ticks_ / rate, so the
    // resulting index is below the block's length. render_mix relies on this and does not check
    // the index.
    const uint64_t at = time_in_play_ * b.rate;
    mix_.index = at / ticks_;
    mix_.fraction = at % ticks_;
    set_step(mix_, b.rate);
}

void SampleMixer::render_mix(int16_t* out, int32_t samples)
{
    const SampleSong& song = player_.sample_song;
    for (int32_t i = 0; i < samples; ++i) {
        if (finished_) {
            out[i] = 0;
            continue;
        }
        const MixBlock& b = song.blocks[block_];
        // The shift by 8 removes the interpolation's factor of 256; a sample of -128 comes out as
        // -15872.
        out[i] = clamp16(
            (interpolate(song.samples.data() + b.start, mix_.index, b.length, weight(mix_.fraction)) * kMixGain) >>
            8);
        if (++time_in_play_ < play_ticks_) {
            step(mix_);
            continue;
        }
        // The play ends with this sample; blocks shorter than a sample end
        // several at once.
        while (time_in_play_ >= play_ticks_) {
            time_in_play_ -= play_ticks_;
            if (++play_ >= song.blocks[block_].plays) {
                play_ = 0;
                // The looping block plays again until the player loops.
                if (static_cast<int64_t>(block_) == song.loop_block)
                    continue;
                if (++block_ >= song.blocks.size()) {
                    finished_ = true;
                    break;
                }
            }
            play_ticks_ = block_ticks(song.blocks[block_]);
        }
        // The position is recomputed from the time instead of stepped, so a new play starts at the
        // block's first sample without the old play's fraction.
        if (!finished_)
            enter_block_play();
    }
}

// ---- Tracker -----------------------------------------------------------------

void SampleMixer::wrap(Voice& v) const
{
    const TrackerSample& s = player_.sample_song.instruments[v.instrument];
    if (v.index < s.length)
        return;
    // The loop is the sample's tail. With length 100 and loop length 30, index 105 becomes 70 + 5
    // = 75; the remainder also handles a jump over several loops.
    if (v.loop && s.loop_length > 0)
        v.index = s.length - s.loop_length + (v.index - s.length) % s.loop_length;
    else
        v.running = false;
}

void SampleMixer::advance(Voice& v, uint64_t samples) const
{
    if (!v.running || samples == 0)
        return;
    // One jump equal to that many calls of step() and wrap(): the fraction is carried exactly, and
    // wrapping once at the end reaches the same loop position.
    const uint64_t total = v.fraction + samples * v.step;
    v.index += total / ticks_;
    v.fraction = total % ticks_;
    wrap(v);
}

void SampleMixer::apply_line(uint64_t line)
{
    const SampleSong& song = player_.sample_song;
    const uint8_t* row = song.lines.data() + line * static_cast<uint64_t>(song.voices) * kTrackerLineBytes;
    for (int32_t i = 0; i < song.voices; ++i, row += kTrackerLineBytes) {
        Voice& v = voices_[i];
        // Widened to 64 bits before the shift, so the high bits survive. A zero frequency stops
        // the voice, whatever note the row holds.
        const uint64_t frequency = static_cast<uint64_t>((row[2] << 8) | row[3]) << song.frequency_shift;
        if (frequency == 0) {
            v.running = false;
            continue;
        }
        v.volume = row[1] & 63;
        v.loop = (row[1] & 0x40) != 0;
        set_step(v, frequency);
        const uint8_t note = row[0];
        // 0xFF starts no note: a sounding sample goes on from its place with the new volume, loop
        // flag and frequency, and a stopped voice stays stopped.
        if (note == 0xFF)
            continue;
        // A note of a sample the song does not have silences the voice.
        v.running = note < song.instruments.size() && song.instruments[note].length > 0;
        // This may be out of range for the instrument list, so code that looks the instrument up
        // must first see that the voice is running.
        v.instrument = note;
        v.index = 0;
        v.fraction = 0;
    }
}

void SampleMixer::seek_tracker(uint64_t tick)
{
    const SampleSong& song = player_.sample_song;
    for (Voice& v : voices_)
        v = Voice{};
    // The gain is shared among the voices with 10 extra bits. Four voices get 31744; the final
    // shift by 24 removes these 10 bits, 8 of interpolation and 6 of volume.
    tracker_gain_ = (int64_t{kMixGain} << 10) / song.voices;
    const uint64_t clock = tick * song.line_rate;
    line_ = clock / ticks_;
    line_clock_ = clock % ticks_;
    finished_ = line_ >= song.line_count;
    if (finished_)
        return;
    // Line j begins at the first sample n with n × line_rate >= j × ticks_.
    const uint64_t rate = song.line_rate;
    auto line_start = [&](uint64_t j) { return (j * ticks_ + rate - 1) / rate; };
    // Lines are replayed from the first, because a row without a note depends on the notes before
    // it. Lines that begin at the same sample advance the voices by 0.
    for (uint64_t j = 0; j <= line_; ++j) {
        apply_line(j);
        const uint64_t until = j < line_ ? line_start(j + 1) : tick;
        const uint64_t from = line_start(j);
        for (int32_t i = 0; i < song.voices; ++i)
            advance(voices_[i], until - from);
    }
}

void SampleMixer::render_tracker(int16_t* out, int32_t samples)
{
    const SampleSong& song = player_.sample_song;
    for (int32_t i = 0; i < samples; ++i) {
        if (finished_) {
            out[i] = 0;
            continue;
        }
        int64_t sum = 0;
        for (int32_t k = 0; k < song.voices; ++k) {
            Voice& v = voices_[k];
            if (!v.running)
                continue;
            const TrackerSample& s = song.instruments[v.instrument];
            sum += int64_t{interpolate(song.samples.data() + s.start, v.index, s.length, weight(v.fraction))} *
                   v.volume;
            // Wrapping must follow the step at once: the next interpolation reads at this index
            // unchecked.
            step(v);
            wrap(v);
        }
        // Level 63 of 64 on every voice at once is the full range.
        out[i] = clamp16((sum * tracker_gain_) >> 24);
        line_clock_ += song.line_rate;
        // More than one line can fall due within a single output sample when line_rate exceeds
        // ticks_; they are applied in order and heard from the next sample.
        while (line_clock_ >= ticks_) {
            line_clock_ -= ticks_;
            if (++line_ >= song.line_count) {
                finished_ = true;
                break;
            }
            apply_line(line_);
        }
    }
}

}  // namespace korvel
