#include "formats/ay/ay_playback.h"

#include <algorithm>

namespace korvel::ay {

AyPlayback::AyPlayback() : machine_(std::make_unique<AyMachine>()), frame_(std::make_unique<AyFrame>()) {}
AyPlayback::~AyPlayback() = default;

namespace {

void set_clock(Chip& chip, uint32_t clock)
{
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
    if (r[13])
        chip.write(13, r[13]);
}

}  // namespace

void AyPlayback::start(std::shared_ptr<const AyFile> file, int song, Chip& chip)
{
    file_ = std::move(file);
    song_ = song;
    times_ = song_times(file_->songs.at(static_cast<size_t>(song)));
    interval_ = std::max(kSnapshotFrames, (times_.frames + kMaxSnapshots - 1) / kMaxSnapshots);
    snapshots_.clear();
    snapshots_.resize(times_.frames / interval_ + 1);
    snapshots_taken_ = 0;
    machine_->start(*file_, song);
    hearing_.reset();
    beeper_.reset();
    position_ = 0;
    ended_ = false;
    chip_clock_ = machine_->chip_clock();
    set_clock(chip, chip_clock_);
    keep_snapshot();
    machine_->run_frame(*frame_);
    next_event_ = 0;
}

void AyPlayback::keep_snapshot()
{
    const size_t k = position_ / interval_;
    if (position_ % interval_ != 0 || k != snapshots_taken_ || k >= snapshots_.size())
        return;
    machine_->save(snapshots_[k]);
    ++snapshots_taken_;
}

void AyPlayback::write_due(Chip& chip, int32_t written, int32_t samples)
{
    if (!started() || samples <= 0)
        return;
    while (next_event_ < frame_->count) {
        const AyEvent& e = frame_->events[static_cast<size_t>(next_event_)];
        // An event affects the first sample at or after its time.
        const int32_t first = static_cast<int32_t>(
            (uint64_t{e.tstate} * static_cast<uint32_t>(samples) + frame_->tstates - 1) / frame_->tstates);
        if (first > written)
            break;
        if (e.target < 14)
            chip.write(e.target, e.value);
        ++next_event_;
    }
}

int32_t AyPlayback::next_due(int32_t samples) const
{
    for (int i = next_event_; i < frame_->count; ++i) {
        const AyEvent& e = frame_->events[static_cast<size_t>(i)];
        if (e.target == kBeeper)
            continue;
        const int64_t first = (uint64_t{e.tstate} * static_cast<uint32_t>(samples) + frame_->tstates - 1) /
                              frame_->tstates;
        return first < samples ? static_cast<int32_t>(std::max<int64_t>(first, 1)) : kNoRecordSample;
    }
    return kNoRecordSample;
}

void AyPlayback::finish_frame(Chip& chip, int16_t* out, int32_t samples)
{
    if (!started() || ended_)
        return;
    write_due(chip, samples, samples);
    beeper_.mix(*frame_, out, samples);
    apply_fade(times_, position_, out, samples);
    hearing_.frame(*frame_, machine_->registers());
    ++position_;
    if (position_ >= times_.frames || machine_->stopped() != AyStop::None ||
        (!times_.from_file && hearing_.silent_frames() >= kSilenceEndFrames)) {
        ended_ = true;
        frame_->count = 0;
        return;
    }
    run_next_frame(chip);
}

void AyPlayback::run_next_frame(Chip& chip)
{
    keep_snapshot();
    machine_->run_frame(*frame_);
    next_event_ = 0;
    if (machine_->chip_clock() != chip_clock_) {
        chip_clock_ = machine_->chip_clock();
        set_clock(chip, chip_clock_);
    }
    // Events at the frame's very start go in before it renders.
    write_due(chip, 0, chip.render_settings.samples_per_frame);
}

void AyPlayback::seek(uint32_t frame, Chip& chip)
{
    if (!started())
        return;
    frame = std::min(frame, times_.frames > 0 ? times_.frames - 1 : 0);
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
    chip.reset();
    chip_clock_ = machine_->chip_clock();
    set_clock(chip, chip_clock_);
    write_registers(chip, machine_->registers());
    machine_->run_frame(*frame_);
    next_event_ = 0;
    write_due(chip, 0, chip.render_settings.samples_per_frame);
}

}  // namespace korvel::ay
