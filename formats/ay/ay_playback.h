#pragma once
// One AY song playing into the chip: the machine runs a frame ahead of the
// rendering, its chip writes are applied at the sample where they fall, the
// beeper and the fade are mixed into the rendered frame, and the song ends
// at its length (or by the silence rule). A seek replays the machine
// without sound from the nearest snapshot; snapshots are taken every
// kSnapshotFrames (or further apart) as the song plays and replays, in room reserved when the
// song starts.
//
// Threading: start and seek run where the song is loaded or moved (the
// window thread), the per-frame calls on the sound thread; all of them with
// the engine mutex held. Only start allocates.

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

class AyPlayback {
public:
    AyPlayback();
    ~AyPlayback();

    // Starts song `song` of `file` (which the playback keeps a copy of) at
    // frame 0: the chip is set to the song's clock and silenced, and the
    // first frame is run, ready to be rendered.
    void start(std::shared_ptr<const AyFile> file, int song, Chip& chip);
    bool started() const { return file_ != nullptr; }

    // Writes the events of the frame about to be (or being) rendered that
    // fall at or before sample `written` of `samples`.
    void write_due(Chip& chip, int32_t written, int32_t samples);
    // After which sample of the frame the next event falls (counted from
    // 1), or kNoRecordSample when none is left within it.
    int32_t next_due(int32_t samples) const;
    // The frame has been rendered into `out`: the beeper and the fade go in,
    // the song moves one frame on and runs the next one.
    void finish_frame(Chip& chip, int16_t* out, int32_t samples);

    // Whether the song has played out (its length, the silence rule, or a
    // program that stopped).
    bool ended() const { return ended_; }
    // Frames played, and the song's length as far as it is known.
    uint32_t position() const { return position_; }
    const AySongTimes& times() const { return times_; }
    // Why the program stopped, when it did.
    const AyMachine& machine() const { return *machine_; }

    // Moves to frame `frame` (clamped to the length): replays the machine
    // from the nearest snapshot without sound and leaves the chip holding
    // the song's registers there.
    void seek(uint32_t frame, Chip& chip);

private:
    void run_next_frame(Chip& chip);
    void keep_snapshot();

    std::shared_ptr<const AyFile> file_;
    int song_ = 0;
    std::unique_ptr<AyMachine> machine_;
    std::unique_ptr<AyFrame> frame_;
    AySongTimes times_;
    AyHearing hearing_;
    BeeperMixer beeper_;
    uint32_t position_ = 0;   // the frame run and about to be rendered
    int next_event_ = 0;
    uint32_t chip_clock_ = 0;
    bool ended_ = false;
    // Snapshot k resumes frame k * interval_; reserved at start.
    uint32_t interval_ = kSnapshotFrames;
    std::vector<AySnapshot> snapshots_;
    size_t snapshots_taken_ = 0;
};

}  // namespace korvel::ay
