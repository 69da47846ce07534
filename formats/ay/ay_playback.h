// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One AY song playing into the chip: the machine runs a frame ahead of the
// rendering, its chip writes are applied at the sample where they fall, the
// beeper and the fade are mixed into the rendered frame, and the song ends
// at its length (or by the silence rule). A seek replays the machine
// without sound from the nearest snapshot; snapshots are taken every
// kSnapshotFrames (or further apart) as the song plays and replays, in room reserved when the
// song starts.
//
// The playback renders the chip itself (as its frame source): it hands the
// chip its own record hook for the frame, so that each write lands at its
// sample, and mixes the beeper and the fade into what the chip rendered.
//
// Threading: start and seek run where the song is loaded or moved (the
// window thread), render and advance on the sound thread; all of them with
// the engine mutex held. Only prepare allocates (and start, unprepared).

#include <cstdint>
#include <memory>
#include <vector>

#include "chip/chip.h"
#include "formats/ay/ay_song.h"

namespace korvel::ay {

// Snapshots are taken this many frames apart, or further apart in a song
// so long that more than kMaxSnapshots would be needed (64 KiB each).
inline constexpr uint32_t kSnapshotFrames = 50 * 10;
inline constexpr uint32_t kMaxSnapshots = 64;

class AyPlayback : public FrameSource, private RecordTicks {
public:
    AyPlayback();
    ~AyPlayback() override;

    // Starts song `song` of `file` at frame 0 on `chip`, which the playback
    // renders from then on: the chip is set to the song's clock, and the
    // first frame is run, ready to be rendered.
    void start(std::shared_ptr<const AyFile> file, int song, Chip& chip);
    // Makes room for the snapshots of every song of `file`, so that start
    // allocates nothing for it.
    void prepare(const AyFile& file);
    bool started() const { return file_ != nullptr; }

    // The frame the machine has run, rendered by the chip with each write at
    // its sample, the beeper and the fade mixed in. Renders nothing (the
    // chip renders itself) while the chip is not playing or the song has
    // ended.
    bool render(int16_t* out, int32_t samples) override;
    // The next frame: the song moves one frame on and the machine runs it.
    void advance();

    // Whether the song has played out (its length, the silence rule, or a
    // program that stopped).
    bool ended() const { return ended_; }
    // The frame run and about to be rendered (or being rendered).
    uint32_t position() const { return position_; }
    const AySongTimes& times() const { return times_; }
    // Why the program stopped, when it did.
    const AyMachine& machine() const { return *machine_; }

    // Moves to frame `frame` (clamped to the length): replays the machine
    // from the nearest snapshot without sound and leaves the chip holding
    // the song's registers there, the frame run and ready to render.
    void seek(uint32_t frame);

private:
    void record_tick() override;
    // Writes the frame's events that take effect at or before sample
    // `written`; the sample after which the next one falls.
    void write_due(int32_t written, int32_t samples);
    int32_t next_due(int32_t samples) const;
    void run_frame();
    void keep_snapshot();
    static uint32_t snapshot_interval(const AySongTimes& t);

    std::shared_ptr<const AyFile> file_;
    Chip* chip_ = nullptr;
    int song_ = 0;
    std::unique_ptr<AyMachine> machine_;
    std::unique_ptr<AyFrame> frame_;
    AySongTimes times_;
    AyHearing hearing_;
    BeeperMixer beeper_;
    uint32_t position_ = 0;
    int next_event_ = 0;
    uint32_t chip_clock_ = 0;
    bool ended_ = false;
    // Snapshot k resumes frame k * interval_; reserved at start.
    uint32_t interval_ = kSnapshotFrames;
    std::vector<AySnapshot> snapshots_;
    size_t snapshots_taken_ = 0;
};

}  // namespace korvel::ay
