// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ay/ay_playback.h"

#include <algorithm>

namespace korvel::ay {

AyPlayback::AyPlayback() : machine_(std::make_unique<AyMachine>()), frame_(std::make_unique<AyFrame>()) {}
AyPlayback::~AyPlayback() = default;

namespace {

void set_clock(Chip& chip, uint32_t clock)
{
    // Skipped when nothing changes, as the tone table has to be rebuilt for each new clock.
    if (chip.state.chip_clock == clock)
        return;
    chip.state.chip_clock = clock;
    chip.build_tone_table();
}

// Every register the song's program left, as the chip is to hold them after
// a jump; register 13 only when the song wrote an envelope shape.
void write_registers(Chip& chip, const uint8_t* r)
{
    for (unsigned k = 0; k < 13; ++k)
        chip.write(k, r[k]);
    // Writing register 13 restarts the envelope, whatever the value. A shape of 0 cannot be told
    // from one never written and is left out too.
    if (r[13])
        chip.write(13, r[13]);
}

}  // namespace

// The closing run_frame saves snapshot 0 before it runs frame 0, and seek relies on there being at
// least one.
void AyPlayback::start(std::shared_ptr<const AyFile> file, int song, Chip& chip)
{
    file_ = std::move(file);
    chip_ = &chip;
    song_ = song;
    times_ = song_times(file_->songs.at(static_cast<size_t>(song)));
    interval_ = snapshot_interval(times_);
    // Room for every song's snapshots is made once (prepare): a song
    // started from the sound thread allocates nothing.
    if (snapshots_.size() < times_.frames / interval_ + 1)
        snapshots_.resize(times_.frames / interval_ + 1);
    snapshots_taken_ = 0;
    machine_->start(*file_, song);
    hearing_.reset();
    beeper_.reset();
    position_ = 0;
    ended_ = false;
    // No machine has this clock, so run_frame is sure to set the chip's.
    chip_clock_ = 0;
    run_frame();
}

uint32_t AyPlayback::snapshot_interval(const AySongTimes& t)
{
    // Rounds up: 64000 frames give 1000 apart, while 15000 give 235, raised to the minimum of 500.
    return std::max(kSnapshotFrames, (t.frames + kMaxSnapshots - 1) / kMaxSnapshots);
}

void AyPlayback::prepare(const AyFile& file)
{
    size_t most = 1;
    for (const AySong& song : file.songs) {
        const AySongTimes t = song_times(song);
        most = std::max<size_t>(most, t.frames / snapshot_interval(t) + 1);
    }
    if (snapshots_.size() < most)
        snapshots_.resize(most);
}

// Must be called before the machine runs frame position_. Snapshots are taken strictly in order,
// so replaying frames that already have one saves nothing.
void AyPlayback::keep_snapshot()
{
    const size_t k = position_ / interval_;
    if (position_ % interval_ != 0 || k != snapshots_taken_ || k >= snapshots_.size())
        return;
    machine_->save(snapshots_[k]);
    ++snapshots_taken_;
}

namespace {

// The first sample of a frame of `samples` that an event at `tstate` of a
// frame of `length` T-states reaches.
int64_t first_sample(uint32_t tstate, uint32_t length, int32_t samples)
{
    // Rounded up, so a write is never early. With 882 samples, T-state 1 of 70908 reaches sample
    // 1, and T-state 70907 gives 882, past the last sample.
    return (uint64_t{tstate} * static_cast<uint32_t>(samples) + length - 1) / length;
}

}  // namespace

void AyPlayback::write_due(int32_t written, int32_t samples)
{
    while (next_event_ < frame_->count) {
        const AyEvent& e = frame_->events[static_cast<size_t>(next_event_)];
        if (e.target == kBeeper) {
            ++next_event_;
            continue;
        }
        // Stops at the first event still to come, which keeps the writes in the song's order.
        if (first_sample(e.tstate, frame_->tstates, samples) > written)
            break;
        chip_->write(e.target, e.value);
        ++next_event_;
    }
}

int32_t AyPlayback::next_due(int32_t samples) const
{
    for (int i = next_event_; i < frame_->count; ++i) {
        const AyEvent& e = frame_->events[static_cast<size_t>(i)];
        if (e.target == kBeeper)
            continue;
        const int64_t first = first_sample(e.tstate, frame_->tstates, samples);
        // At least 1, because render writes what falls on sample 0 before the chip starts. Events
        // past the last sample need no stop; render writes them afterwards.
        return first < samples ? static_cast<int32_t>(std::max<int64_t>(first, 1)) : kNoRecordSample;
    }
    return kNoRecordSample;
}

void AyPlayback::record_tick()
{
    // Must equal the count given to render, or the writes of one frame would be placed on two
    // different scales.
    const int32_t samples = chip_->render_settings.samples_per_frame;
    write_due(chip_->render.sample_count, samples);
    chip_->records.record_sample = next_due(samples);
}

bool AyPlayback::render(int16_t* out, int32_t samples)
{
    if (!started() || ended_ || chip_->playing != PlayState::Playing || samples <= 0)
        return false;
    Chip& chip = *chip_;
    // The chip renders this frame with the playback's hook in place of its
    // own source and of the player's records.
    const RecordHook records = chip.records;
    FrameSource* const source = chip.frame_source;
    // The playback is itself the chip's frame source, so leaving it set would lead render_frame
    // back into this method.
    chip.frame_source = nullptr;
    chip.records.ticks = this;
    write_due(0, samples);
    chip.records.record_sample = next_due(samples);
    chip.render_frame(out);
    chip.records = records;
    chip.frame_source = source;
    write_due(samples, samples);
    // Mixed before the fade, so the beeper fades along with the chip.
    beeper_.mix(*frame_, out, samples);
    apply_fade(times_, position_, out, samples);
    hearing_.frame(*frame_, machine_->registers());
    return true;
}

void AyPlayback::advance()
{
    if (!started() || ended_)
        return;
    ++position_;
    // A program that stops partway through a frame still has that frame rendered, and the song
    // ends here on the next call. Silence ends only songs whose length the file does not give.
    if (position_ >= times_.frames || machine_->stopped() != AyStop::None ||
        (!times_.from_file && hearing_.silent_frames() >= kSilenceEndFrames)) {
        ended_ = true;
        frame_->count = 0;
        return;
    }
    run_frame();
}

void AyPlayback::run_frame()
{
    keep_snapshot();
    machine_->run_frame(*frame_);
    next_event_ = 0;
    // Compared after the frame has run, since a CPC may be recognised during it; the clock is then
    // right before that frame is rendered.
    if (machine_->chip_clock() != chip_clock_) {
        chip_clock_ = machine_->chip_clock();
        set_clock(*chip_, chip_clock_);
    }
}

void AyPlayback::seek(uint32_t frame)
{
    if (!started())
        return;
    frame = std::min(frame, times_.frames > 0 ? times_.frames - 1 : 0);
    // The last snapshot at or before the target: for frame 1730, 500 apart with 3 taken, it is
    // number 2, and 730 frames are replayed from 1000.
    const size_t k = std::min<size_t>(frame / interval_, snapshots_taken_ - 1);
    machine_->restore(snapshots_[k]);
    position_ = static_cast<uint32_t>(k * interval_);
    ended_ = false;
    hearing_.reset();
    beeper_.reset();
    while (position_ < frame && machine_->stopped() == AyStop::None) {
        machine_->run_frame(*frame_);
        ++position_;
        keep_snapshot();
    }
    chip_->reset();
    chip_clock_ = 0;
    // Done before run_frame, which moves the machine's registers on to the end of the target
    // frame; those writes belong to render.
    write_registers(*chip_, machine_->registers());
    run_frame();
}

}  // namespace korvel::ay
