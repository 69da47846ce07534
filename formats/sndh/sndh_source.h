// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An SNDH file as a song source: each subtune a subsong, played by the ST
// machine, one step a replay period (the play call and the timer
// interrupts around it), the chip's writes at their clock positions.
// Length: the subtune's TIME or FRMS, else the default length given, and a
// song of no known length ends after 10 s of silence. A seek replays the
// subtune from its start without sound. The source renders the chip itself
// (its frame source), mixing in the STe's DMA sound through the LMC1992's
// levels (formats/sndh/ste_sound.h).
//
// Threading: as every song source (formats/song_source.h); the machine's
// memory is taken when the source is built.

#include <memory>
#include <vector>

#include "formats/sndh/sndh_file.h"
#include "formats/sndh/st_machine.h"
#include "formats/song_source.h"

namespace korvel::sndh {

// Three minutes, for a subtune the file gives no length.
inline constexpr uint32_t kDefaultSeconds = 180;
inline constexpr uint32_t kSilenceSeconds = 10;
// Seeks resume from snapshots taken every 10 s of a subtune as it plays or
// replays, of a driver whose memory stays within 512 KiB.
inline constexpr uint32_t kSnapshotSeconds = 10;
inline constexpr size_t kSnapshots = 60;
inline constexpr size_t kSnapshotRoom = 512u << 10;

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

    const StMachine& machine() const { return *machine_; }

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
    // Snapshot k resumes step k * kSnapshotSeconds * rate of the subtune playing.
    std::vector<StMachine::Snapshot> snapshots_;
};

// What a subtune says of itself, before it plays.
SongInfo sndh_song_info(const SndhFile& file, int32_t subsong, uint32_t default_seconds = kDefaultSeconds);

}  // namespace korvel::sndh
