// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sndh/sndh_source.h"

#include <algorithm>

namespace korvel::sndh {

// Keeps a simulated machine, a log of its DMA sound and a mixer in step to play one subtune at a
// time. Starting or seeking first brings the machine to the wanted step, then copies its sound
// registers to the chip, then resets the log and mixer, because both take their levels and timing
// from the machine's present state. Ordinary playback runs one replay period per advance() and
// counts silent steps, which finished() uses for songs of unknown length.
SongInfo sndh_song_info(const SndhFile& file, int32_t subsong, uint32_t default_seconds)
{
    SongInfo info;
    info.format_tag = "SNDH";
    info.subsong_count = int32_t(file.subtunes.size());
    info.first_subsong = file.default_subtune;
    info.step_rate = file.rate;
    const uint32_t frames = file.length_frames(size_t(subsong));
    info.length_known = frames != 0;
    info.length = int32_t(std::min<uint64_t>(frames ? frames : uint64_t(default_seconds) * file.rate, INT32_MAX));
    info.loop_step = 0;
    for (const SndhSubtune& s : file.subtunes)
        info.subsong_names.push_back(s.name);
    return info;
}

SndhSource::SndhSource(std::shared_ptr<const SndhFile> file, int32_t first, uint32_t default_seconds)
    : file_(std::move(file)),
      machine_(std::make_unique<StMachine>()),
      sound_(std::make_unique<SteSoundLog>()),
      mixer_(*sound_),
      default_seconds_(default_seconds)
{
    // The machine keeps this as a plain pointer, so the log must live as long as the machine
    // writes to it; the source owns both.
    machine_->log_sound_to(sound_.get());
    const int32_t count = int32_t(file_->subtunes.size());
    subsong_ = first >= 0 && first < count ? first : file_->default_subtune;
    info_ = sndh_song_info(*file_, subsong_, default_seconds_);
    info_.first_subsong = subsong_;
    budget_ = std::make_shared<SnapshotBudget>();
    // One set per subtune, in file order, because the subtune's index is used directly to look it
    // up later.
    for (int32_t k = 0; k < count; ++k)
        snapshots_.push_back(
            std::make_shared<SeekSnapshots>(uint64_t(sndh_song_info(*file_, k, default_seconds_).length), file_->rate));
}

void SndhSource::after_step() { silent_steps_ = machine_->audible() ? 0 : silent_steps_ + 1; }

std::function<void(const std::atomic<bool>&)> SndhSource::work_ahead()
{
    std::shared_ptr<SeekSnapshots> snapshots = snapshots_[size_t(subsong_)];
    if (snapshots->complete())
        return {};
    // The job captures shared pointers and the subtune number, not this source, so it can outlive
    // the source or a change of subtune.
    return [file = file_, snapshots, budget = budget_, subtune = subsong_](const std::atomic<bool>& stop) {
        snapshots->build(*file, subtune, stop, *budget);
    };
}

void SndhSource::describe(int32_t subsong)
{
    // Only numbers change: nothing allocates on the sound thread.
    subsong_ = std::clamp(subsong, 0, int32_t(file_->subtunes.size()) - 1);
    const uint32_t frames = file_->length_frames(size_t(subsong_));
    info_.length_known = frames != 0;
    info_.length =
        int32_t(std::min<uint64_t>(frames ? frames : uint64_t(default_seconds_) * file_->rate, INT32_MAX));
}

void SndhSource::write_chip(Chip& chip) const
{
    const uint8_t* r = machine_->chip_registers();
    for (unsigned i = 0; i < 13; ++i)
        chip.write(i, r[i]);
}

void SndhSource::restart_sound(Chip& chip)
{
    sound_->reset(machine_->sound_levels());
    mixer_.attach(chip);
    mixer_.reset(file_->rate);
}

void SndhSource::start(int32_t subsong, Chip& chip)
{
    describe(subsong);
    silent_steps_ = 0;
    machine_->start(file_->image, subsong_ + 1, file_->rate);
    write_chip(chip);
    restart_sound(chip);
}

void SndhSource::advance(Chip&, TimedWrites& later)
{
    machine_->run_step(&later);
    after_step();
}

void SndhSource::restart_at(int32_t step, Chip& chip)
{
    // From the machine as it stands when the step lies ahead of it and no
    // snapshot is nearer, else from the latest snapshot at or before the
    // step, else from the start.
    const uint64_t target = uint64_t(std::max(step, 0));
    const SeekSnapshots::Point from = snapshots_[size_t(subsong_)]->latest(target);
    const uint64_t at = machine_->steps();
    // Example: for target 500 with the machine at 450, a snapshot at 400 is ignored and 50 steps
    // are run, while one at 480 is loaded and only 20 are run.
    const bool ahead = !machine_->stopped() && at <= target && (!from.machine || at >= from.machine->step());
    if (!ahead) {
        if (from.machine) {
            machine_->load(*from.machine);
            silent_steps_ = from.silent_steps;
        } else {
            machine_->start(file_->image, subsong_ + 1, file_->rate);
            silent_steps_ = 0;
        }
    }
    // Silent steps are counted here as in normal play, so the silence limit falls at the same step
    // after a seek.
    while (machine_->steps() < target && !machine_->stopped()) {
        machine_->run_step(nullptr);
        after_step();
    }
    write_chip(chip);
    restart_sound(chip);
}

bool SndhSource::finished() const
{
    // At 50 steps a second the limit is 500 silent steps in a row.
    return machine_->stopped() || (!info_.length_known && silent_steps_ >= kSilenceSeconds * file_->rate);
}

}  // namespace korvel::sndh
