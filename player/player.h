// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The YM player: loading, the per-frame step with the end-of-score rule,
// the transport, the seek bar and the score information window's edits.
//
// Records are applied at the score's own rate: record k at k / rate seconds
// of frames (1/50 s each), at its own sample. Those that fall inside a frame
// are applied by record_tick from within the rendering, those at a frame's
// end by after_frame; at 50 Hz every record falls at a frame's end.
//
// What the windows show of the player (positions, ranges, names, whether the
// seek bar may move) is PlayerState, read with the display snapshot; the
// commands here return what their window needs at once.
//
// Threading: after_frame and record_tick run on the sound thread with the
// engine mutex held.
// Every other public function runs on the window thread and takes the mutex
// itself, around each step; files are read and written outside it. When the
// end of a score advances the playlist, the next file is read by the
// player's loader thread (outside the mutex) and swapped in under it; until
// then the step applies nothing. The owner clears Engine::frame_listener and
// stops the sound thread before destroying the Player.
//
// What the player asks and tells goes through its Prompts, on the window
// thread only: what the loader thread or the sound step has to say (a file
// the playlist advance could not read, what was mended in one it read)
// waits in the player's notices until the window thread takes them with
// deliver_notices.
//
// The player hands the chip its sample mixer (Chip::frame_source) for as
// long as it lives: sample songs play through it, register scores through
// the chip.

#include <array>
#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/refusal.h"
#include "engine/engine.h"
#include "base/prompts.h"
#include "formats/sample_song/sample_mixer.h"
#include "player/score_reader.h"
#include "player/song_formats.h"

namespace korvel {

enum class AdvanceLoading {
    Background,   // a loader thread reads the next entry's file
    Inline,       // the step reads it itself (tests, single-threaded use)
};

class Player : public FrameListener, public RecordTicks {
public:
    Player(Engine& engine, Prompts prompts, AdvanceLoading loading = AdvanceLoading::Background);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // One frame of music: applies the next record, moves the position on,
    // and at the end of the score loops, repeats or advances the playlist.
    void after_frame() override;
    // The records that fall at the sample the rendering has just written.
    void record_tick() override;

    // Loads a score file and replays its record 0, keeping the run state:
    // a playing player plays the new score from frame 0, a stopped one stays
    // silent. A refused file leaves everything as it was and is told (caption
    // "Load File"); returns whether it loaded. What had to be mended to read
    // the file goes to the prompts' warning.
    bool LoadYMFile(const std::string& path);
    // Installs a score already read (an export's copy) as LoadYMFile would
    // install the file `path`.
    void load_score(LoadedScore score, const std::string& path);
    // The loaded score as it stands, edits included, with the path it was
    // loaded from: what an export renders apart from the live engine. An
    // empty stream when nothing is loaded.
    LoadedScore copy_score(std::string* path = nullptr);
    // The menu's "&Load": dialog, existence check, LoadYMFile.
    bool open_score();
    // The menu's "&Save": dialog, overwrite question, own file written. A
    // sample song has no register score to save: refused with a message.
    bool save_score();
    // Hands what the loader thread and the sound step left to tell to the
    // prompts, in the order it came. Window thread; takes the mutex.
    void deliver_notices();
    // Loads the current playlist entry with its repeat count (double click).
    bool load_current_entry();
    // Loads a score and plays it from frame 0 whatever the run state and the
    // playlist (the command line, a file dropped on the main window); a
    // refused file is reported and nothing changes.
    bool load_and_play(const std::string& path);
    // Plays the playlist from its current entry whatever the run state (a
    // playlist dropped on the main window); unreadable entries are passed
    // over as Play passes them over.
    bool start_playlist();

    // Starts the score from the seek bar's position; true when it did (false
    // in tracker mode, where the tracker window plays). From Stop with a playlist
    // it loads the current entry first; entries that cannot be read are
    // passed over for the next readable one, reported together in one
    // message, and when none can be read nothing starts. With no score
    // loaded and an empty playlist it does nothing.
    bool play();
    void stop();
    void pause();
    // In a file of several songs, next and previous move between its songs
    // first (previous: back to the song before in its first two seconds,
    // else to its start); past the first or last they go on to the
    // playlist's entries as for any file.
    void next();
    void previous();
    // The user moved the main seek bar (or pressed a seek key): a stopped
    // player moves to `position` and stays silent; a paused one keeps it for
    // the next Play; a playing one jumps there when the frame being rendered
    // ends, the chip replayed to the frame as Play replays it, the sound
    // fading out and in again across a few milliseconds. Only the last of
    // several moves within a frame counts.
    void seek(int32_t position);
    // seek() by `records` from the position, or from the target of a jump
    // still to come (keys pressed faster than the frames).
    void seek_by(int32_t records);
    // The score information window's seek bar: a stopped player moves to
    // `position` and the chip is left sounding that frame; a playing one
    // seeks as seek() does. Returns false, changing nothing, while paused.
    bool seek_and_hold(int32_t position);
    // Starts subsong `subsong` (0 .. count-1) of the loaded song at its
    // step 0, its length and loop as its source gives them; the run state
    // stays. False, changing nothing, for a subsong the song does not have.
    bool select_subsong(int32_t subsong);

    // The machine buttons: the machine shown and the chip clock it selects,
    // also while a score plays.
    void select_machine(Machine machine);
    // The main window's remaining-time switch.
    void set_remaining_time(bool remaining);
    // A name typed into the score information window: 0 song, 1 author,
    // 2 converter.
    void set_name(int index, const std::string& text);

    // The loop frame, the length and the position, for the score
    // information window.
    struct ScoreTimes {
        int32_t loop_frame = 0;
        int32_t frame_count = 0;
        int32_t position = 0;
        bool remaining_time = false;
        uint32_t record_rate = kDefaultRecordRate;   // records per second
    };
    ScoreTimes score_times();
    // The name the loaded file gives its song `subsong`; empty when it gives
    // none (and for a file of one song).
    std::string subsong_name(int32_t subsong);

    // The score information window's loop and length buttons.
    void loop_minus();
    void loop_plus();
    void loop_to_position();
    void length_minus();
    void length_plus_11();
    void end_to_position();
    void cut_before_position();

    // Seeds the draws of Random play; the clock by default.
    void set_seed_source(uint64_t (*source)());

    // True while a playlist advance waits for its file.
    bool advance_pending();

    // Runs the work the source asks to have done ahead (an SNDH subtune's
    // seek snapshots) on the calling thread, until done. The loader thread
    // does it by itself after each load and change of song; this is for
    // tests and single-threaded use (AdvanceLoading::Inline).
    void work_ahead_now();

private:
    struct Advance {
        bool pending = false;
        uint64_t id = 0;
        int32_t failures = 0;         // entries refused in a row
        char path[256] = {};          // copied from the entry: no allocation
    };

    // All *_locked functions expect the engine mutex held.
    void install_locked(LoadedScore& score, const std::string& path);
    void set_position_locked(int32_t position);
    void restart_at_locked(int32_t frame);
    void end_of_score_locked();
    void choose_next_entry_locked(bool forward);
    void begin_advance_locked();
    // Returns false when no entry is left to try (the player then stops).
    bool advance_failed_locked();
    void finish_advance_locked(LoadedScore& score, const std::string& path);
    void run_inline_advance_locked();
    void loader_main();
    void run_pending_advance();
    // Asks the loader thread for the source's work ahead, stopping any that
    // runs for an older source or song (no allocation: also on the sound
    // thread).
    void request_work_ahead_locked();
    // The loader thread's side: runs the work asked for until none is left
    // or an advance is pending.
    void run_work_ahead();
    // Reads the current entry's file outside the mutex and installs it with
    // the entry's repeats; false (reported) when refused or the list is empty.
    bool load_entry_now();
    // The same, unreported: the reader's message when refused.
    std::optional<Refusal> try_load_entry();
    // Loads the current entry or, when it cannot be read, the next readable
    // one after it; one message for all that were passed over.
    bool load_readable_entry();
    bool score_loaded_locked() const { return loaded_; }
    // Starts the loaded score at the position (playing := 1).
    void start_locked();
    // A seek while playing: asks for the fade and the jump at the frame's end.
    void request_seek_locked(int32_t position);
    // The jump itself, from after_frame; false when there was none to make.
    bool run_pending_seek_locked();
    bool playlist_empty_locked() const { return engine_.playlist.playlist_count <= 0; }
    // Reports what was mended to read `score`, one line each: to the
    // prompts, or (from the loader thread or the step) to the notices.
    void report_warnings(const LoadedScore& score, const std::string& path);
    void queue_warnings_locked(const LoadedScore& score, const std::string& path);
    void queue_refusal_locked(std::string text);
    void clear_synth_locked();
    void copy_entry_path_locked();
    // The per-frame step of one record: apply it, move the position on,
    // handle the end of the score.
    void step_record_locked();
    bool records_run_locked() const;
    // Applies every record due up to `limit` (frame units from the start of
    // the frame being rendered).
    void apply_records_due_locked(int64_t limit);
    // Tells the rendering after which sample of the frame the next record
    // or later write falls, if it falls inside the frame.
    void schedule_record_locked();
    // The source restarted at `step` (a seek, a loop, a stop), its later
    // writes dropped; and the same at the start of the song.
    void restart_source_locked(int32_t step);
    void start_source_locked();
    // Starts song `subsong` of the source and takes its length and name.
    void start_subsong_locked(int32_t subsong);
    bool select_subsong_locked(int32_t subsong);
    // Queues the step's later writes by their due times.
    void queue_step_writes_locked();
    // Frame units from a step's start to a write `clock_units` after it.
    int64_t due_after(int64_t clock_units) const;

    Engine& engine_;
    const Prompts prompts_;                 // window thread only
    // What the loader thread and the sound step left to tell, in order.
    // Engine mutex.
    struct Notice {
        bool warning = false;   // a load warning, else a "Load File" message
        std::string text;
    };
    std::vector<Notice> notices_;
    SampleMixer mixer_{engine_.player, engine_.chip};   // engine mutex
    // What plays the loaded score, and the row of the format table that
    // made it; a register stream over the empty score before any load.
    // Engine mutex.
    std::unique_ptr<SongSource> source_;
    // What the source plays beside the stream, and a file's songs, kept for
    // copy_score (engine mutex).
    std::shared_ptr<const void> program_;
    std::vector<int32_t> subsong_lengths_;
    std::vector<std::string> subsong_names_;
    const SongFormat* format_ = nullptr;
    bool loaded_ = false;   // a score with records or a source of a format
    // The later writes of the step being applied, and those of earlier
    // steps still to come, latest first, due in frame units from the start
    // of the frame being rendered. Engine mutex.
    struct PendingWrite {
        int64_t due = 0;
        uint8_t reg = 0;
        uint8_t value = 0;
    };
    static constexpr int kPendingWrites = 4096;
    TimedWrites step_writes_;
    std::array<PendingWrite, kPendingWrites> pending_{};
    int pending_count_ = 0;
    uint64_t (*seed_source_)();
    AdvanceLoading loading_;
    Advance advance_;                       // engine mutex
    int32_t pending_seek_ = -1;             // engine mutex; -1: none
    // Time of the next record from the start of the frame being rendered, and
    // of the record being applied (0 between records), in frame units: a
    // frame is record_rate * kFrameUnits, a record 50 * kFrameUnits. Engine mutex.
    int64_t record_due_ = 0;
    int64_t record_now_ = 0;
    std::atomic<uint32_t> wake_{0};
    std::atomic<bool> stopping_{false};
    // The work ahead: asked for, and told to stop (set with the engine mutex
    // held, cleared by the loader thread under it as it takes the work).
    std::atomic<bool> work_wanted_{false};
    std::atomic<bool> work_stop_{false};
    std::mutex work_mutex_;   // held while the work runs; never with the engine mutex first
    std::thread loader_;
};

}  // namespace korvel
