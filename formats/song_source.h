// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam between the player and the kinds of music it plays. A format is
// a folder with a reader and a song source; the player's table of formats
// (player/song_formats.h) names each once, and the player, its transport,
// the score information window, the playlist, the exports and korvel-cli
// reach a song only through these two.
//
// A song source is one song of a file, ready to play on the chip. It says
// what it is (SongInfo: names, subsongs, length when known, loop), starts
// at a subsong, advances by one step, and restarts at a step for a seek. A
// step is the song's own tick, step_rate a second (a YM file's record at
// 50, 60 or 200 Hz; a machine's frame): the player calls `advance` at the
// clock position each step falls on, inside or at the end of the frame
// being rendered, and the source writes the chip there through
// select_register/write_register. A source that makes its own sound (a
// song of samples) also hands the chip a FrameSource that renders in its
// place.
//
// A source that runs a program (an Atari ST SNDH driver on a 68000, an AY
// file's Z80 code) keeps its machine inside: memory bounded when built, a
// cycle budget per step, and nothing reaching beyond the chip it is given.
// A format library may use the chip, a processor core, the engine's plain
// records (engine/records/) and base/, nothing above (LAYERS).
//
// Threading: a source is built by the reader's caller on any thread, then
// handed to the player under the engine mutex. Every call below runs with
// the engine mutex held; `advance` and `frames` on the sound thread inside
// the rendering. None of them may allocate, lock, wait or use floating
// point; `start` and `restart_at` may take time in proportion to the song
// (a seek replays), never wait.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "chip/chip.h"

namespace korvel {

// What a song says of itself, filled by its reader.
struct SongInfo {
    std::string format_tag;    // "YM5!", "MIX1", "Ym-Korvel", ...
    // Subsongs, numbered 0..count-1, and the one the file names to start with.
    int32_t subsong_count = 1;
    int32_t first_subsong = 0;
    // Steps a second, and the current subsong's length and loop step; a
    // length not known (a program that never says) is the player's default
    // and length_known is false.
    uint32_t step_rate = 50;
    int32_t length = 0;
    bool length_known = true;
    int32_t loop_step = 0;
    // Each subsong's name, where the file gives them (empty otherwise).
    std::vector<std::string> subsong_names;
};

// The writes of a step that fall after its start, as a program makes them
// (a timer interrupt halfway through a frame): select_register and
// write_register as on the chip, each landing `at` clock units (1984500 a
// second) after the step's start, the last `at` given; a position earlier
// than the one before counts as that one. The player writes them at the
// first output sample at or after their time, in order, also when they fall
// after the next step's start. Room for kCapacity writes a step; the rest
// are dropped and counted. Writes at the step's own time may as well go to
// the chip at once.
class TimedWrites {
public:
    static constexpr int kCapacity = 1024;
    struct Write {
        int64_t at = 0;
        uint8_t reg = 0;
        uint8_t value = 0;
    };

    void at(int64_t clock_units) { at_ = clock_units > at_ ? clock_units : at_; }
    void select_register(unsigned r) { latch_ = static_cast<uint8_t>(r & 15); }
    void write_register(uint8_t value)
    {
        if (count_ < kCapacity)
            writes_[count_++] = {at_, latch_, value};
        else
            ++dropped_;
    }

    // The player's side.
    std::span<const Write> writes() const { return {writes_, static_cast<size_t>(count_)}; }
    uint32_t dropped() const { return dropped_; }
    void clear()
    {
        count_ = 0;
        at_ = 0;
    }

private:
    Write writes_[kCapacity];
    int count_ = 0;
    int64_t at_ = 0;
    uint8_t latch_ = 0;
    uint32_t dropped_ = 0;
};

class SongSource {
public:
    virtual ~SongSource() = default;

    virtual const SongInfo& info() const = 0;

    // Goes to step 0 of subsong `subsong` (0..count-1) and writes the chip
    // as the song's start has it.
    virtual void start(int32_t subsong, Chip& chip) = 0;

    // The next step: its writes to the chip, through select_register and
    // write_register (and, for a YM file, its timer effects), those at the
    // step's time to `chip`, later ones to `later`.
    virtual void advance(Chip& chip, TimedWrites& later) = 0;

    // For a seek: the state `step` steps into the current subsong exactly as
    // playing from its start would leave it (step 0 included), written to
    // the chip; the next advance plays step + 1.
    virtual void restart_at(int32_t step, Chip& chip) = 0;

    // What renders in the chip's place while this song plays, if anything.
    virtual FrameSource* frames() { return nullptr; }

    // True once the song has ended before its length: a program that
    // stopped, or one of no known length that has fallen silent. The player
    // then ends it as at its length.
    virtual bool finished() const { return false; }

    // Work that makes later calls faster, to be done ahead on a worker
    // thread (an SNDH machine's snapshots for seeks); empty when there is
    // none left. Asked for with the engine mutex held, and on a thread that
    // may allocate; the work itself runs without the mutex, may take long,
    // keeps alive what it works on (the source may go meanwhile) and
    // returns soon once `stop` is set.
    virtual std::function<void(const std::atomic<bool>& stop)> work_ahead() { return {}; }
};

}  // namespace korvel
