// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Undo and redo for the tracker: the history of the song as the user edits
// it. The song here is what a score and a bank file keep and the user makes:
// the score lines and the song's length, the song's three names, instruments
// 1..254 with their names, and the synth waves. Along with it go the play
// range and the marked block, which line commands move with the lines; they
// are restored with a step but never make one.
//
// The history does not need to know the commands. It keeps a copy of the
// song as it stood after the last step; after each command the caller
// records under the command's name, and what changed since becomes one step,
// stored as the changed byte ranges before and after. A command that changed
// nothing leaves no step. Edits with the same merge key in a row (one slider
// dragged, one field typed into) become a single step until `seal`.
//
// Steps are kept within a byte budget and a count; the oldest are dropped
// first. Loading a score or clearing the song starts a new history (`reset`).
//
// Threading: the functions on Tracker expect the caller to hold the engine
// mutex; the ones on Engine take it themselves. One history per window
// thread; not shared between threads.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tracker/tables.h"

namespace korvel {
class Engine;
}

namespace korvel::tracker {

// What an undo or a redo did, for the window to follow.
struct HistoryMove {
    bool done = false;          // false: nothing to undo or redo
    std::string name;           // the step's name
    bool score = false;         // score lines or the song's length changed
    bool song_names = false;    // the song's names changed
    bool instruments = false;   // instruments, their names or the synth waves changed
    int line = -1;              // the first score line changed (the cursor went there)
    int instrument = -1;        // the first instrument changed (made current)
};

class EditHistory {
public:
    // Default bounds: 1000 steps, 16 MiB of step data.
    static constexpr size_t kDefaultStepLimit = 1000;
    static constexpr size_t kDefaultByteBudget = size_t{16} << 20;

    explicit EditHistory(size_t step_limit = kDefaultStepLimit, size_t byte_budget = kDefaultByteBudget);

    // A new history from the tracker as it stands: no undo, no redo, not
    // modified.
    void reset(const Tracker& t);
    // What changed since the last step becomes a step named `name`, or joins
    // the last step when `merge_key` is not 0 and equals the last step's key
    // (and nothing was undone or sealed between), under the name given last.
    // Returns true when the song changed. A change of the play range or the
    // block alone is taken in silently.
    bool record(const Tracker& t, std::string_view name, uint32_t merge_key = 0);
    // The next record starts a new step even with the same merge key (a
    // slider let go, a field left).
    void seal() { sealed_ = true; }

    bool can_undo() const { return position_ > 0; }
    bool can_redo() const { return position_ < steps_.size(); }
    // The names of the steps undo and redo would take back or do again.
    std::string undo_name() const;
    std::string redo_name() const;

    // One step back or forward. Changes not yet recorded become a step of
    // their own first ("Edit"), so nothing typed is lost to an undo.
    HistoryMove undo(Tracker& t);
    HistoryMove redo(Tracker& t);

    // The song as the history last saw it differs from the one last saved
    // (or loaded). Undoing back to the saved song clears it.
    bool modified() const { return current_id() != saved_id_; }
    // The song as it stands now has been saved (or is the one on disk).
    void mark_saved() { saved_id_ = current_id(); }
    // The song is unsaved work even without a step (a restored copy).
    void mark_unsaved() { saved_id_ = 0; }
    // The song as it stands becomes the history's without a step: what a
    // save tidied, what the window's own rules set.
    void absorb(const Tracker& t);
    // Changes not yet recorded, or a modified history.
    bool modified(const Tracker& t) const;

    size_t depth() const { return steps_.size(); }
    size_t position() const { return position_; }
    // Bytes held by the steps (not the copy of the song itself).
    size_t step_bytes() const { return step_bytes_; }

    // The song's bytes as the history stores them (also for tests).
    static std::vector<uint8_t> capture(const Tracker& t);
    static size_t content_size();

private:
    struct Range {
        uint32_t offset;
        uint32_t length;
    };
    struct Step {
        std::string name;
        uint32_t merge_key = 0;
        uint64_t id = 0;              // identifies the song after this step
        std::vector<Range> ranges;
        std::vector<uint8_t> before;  // the ranges' bytes before, in order
        std::vector<uint8_t> after;   // and after
        size_t bytes() const;
    };

    // The step that turns `from` into `to`; empty ranges when they agree.
    static Step diff(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to);
    static void apply(std::vector<uint8_t>& song, const Step& step, bool forward);
    static void restore(Tracker& t, const std::vector<uint8_t>& song);
    HistoryMove move(Tracker& t, bool forward);
    void push(Step step);
    void trim();
    uint64_t current_id() const { return position_ == 0 ? base_id_ : steps_[position_ - 1].id; }

    size_t step_limit_;
    size_t byte_budget_;
    std::vector<uint8_t> song_;   // the song after the last step
    std::deque<Step> steps_;
    size_t position_ = 0;         // steps applied
    size_t step_bytes_ = 0;
    uint64_t next_id_ = 1;
    uint64_t base_id_ = 0;        // the song before the oldest step kept
    uint64_t saved_id_ = 0;
    bool sealed_ = false;
};

// The same on the engine's tracker, under the engine mutex. Undo and redo
// also put the cursor on the first line they changed and make the first
// instrument they changed current.
void reset_history(Engine& engine, EditHistory& history);
bool record_edit(Engine& engine, EditHistory& history, std::string_view name, uint32_t merge_key = 0);
HistoryMove undo(Engine& engine, EditHistory& history);
HistoryMove redo(Engine& engine, EditHistory& history);
bool song_modified(Engine& engine, const EditHistory& history);
void absorb_song(Engine& engine, EditHistory& history);

}  // namespace korvel::tracker
