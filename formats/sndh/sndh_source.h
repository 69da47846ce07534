// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An SNDH file as a song source: each subtune a subsong, played by the ST
// machine, one step a replay period (the play call and the timer
// interrupts around it), the chip's writes at their clock positions.
// Length: the subtune's TIME or FRMS, else the default length given, and a
// song of no known length ends after 10 s of silence. A seek replays the
// subtune without sound, from the latest of its snapshots (seek_snapshots.h)
// at or before the step, else from its start; work_ahead() builds them. The
// source renders the chip itself (its frame source), mixing in the STe's DMA
// sound through the LMC1992's levels (formats/sndh/ste_sound.h).
//
// Threading: as every song source (formats/song_source.h); the machine's
// memory is taken when the source is built, the snapshots' by the work
// ahead on its own thread.

#include <memory>
#include <vector>

#include "formats/sndh/seek_snapshots.h"
#include "formats/sndh/sndh_file.h"
#include "formats/sndh/st_machine.h"
#include "formats/song_source.h"

namespace korvel::sndh {

// Three minutes, for a subtune the file gives no length.
inline constexpr uint32_t kDefaultSeconds = 180;
inline constexpr uint32_t kSilenceSeconds = 10;

class SndhSource : public SongSource {
public:
    // Plays `file`, starting with subtune `first` (0-based; the file's
    // default when negative); `default_seconds` for subtunes of no length.
    explicit SndhSource(std::shared_ptr<const SndhFile> file, int32_t first = -1,
                        uint32_t default_seconds = kDefaultSeconds);

    const SongInfo& info() const override { return info_; }
    void start(int32_t subsong, Chip& chip) override;
    void advance(Chip& chip, TimedWrites& later) override;
    void restart_at(int32_t step, Chip& chip) override;
    bool finished() const override;
    FrameSource* frames() override { return &mixer_; }
    // Builds the snapshots of the subtune playing; nothing once they are.
    std::function<void(const std::atomic<bool>& stop)> work_ahead() override;

    const StMachine& machine() const { return *machine_; }
    // The snapshots of the subtune playing.
    const SeekSnapshots& snapshots() const { return *snapshots_[size_t(subsong_)]; }

private:
    void describe(int32_t subsong);
    void write_chip(Chip& chip) const;
    void after_step();
    // The log and the mixer from the machine's present on.
    void restart_sound(Chip& chip);

    std::shared_ptr<const SndhFile> file_;
    std::unique_ptr<StMachine> machine_;
    std::unique_ptr<SteSoundLog> sound_;
    SteMixer mixer_;
    SongInfo info_;
    uint32_t default_seconds_;
    int32_t subsong_ = 0;
    uint32_t silent_steps_ = 0;
    // A subtune's each, made empty with the source; their memory shared.
    std::vector<std::shared_ptr<SeekSnapshots>> snapshots_;
    std::shared_ptr<SnapshotBudget> budget_;
};

// What a subtune says of itself, before it plays.
SongInfo sndh_song_info(const SndhFile& file, int32_t subsong, uint32_t default_seconds = kDefaultSeconds);

}  // namespace korvel::sndh
