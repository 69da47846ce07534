// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/commands/edit_history.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/engine.h"

namespace korvel::tracker {

namespace {

// The song's parts in the order they are stored, then the context that
// steps carry along.
constexpr size_t kScoreBytes = sizeof(ScoreLine) * kScoreLineCount;
constexpr size_t kLengthAt = kScoreBytes;
constexpr size_t kNamesAt = kLengthAt + sizeof(int32_t);
constexpr size_t kInstrumentsAt = kNamesAt + sizeof(ScoreNames);
constexpr size_t kInstrumentBytes = sizeof(InstrumentRecord) * kLastEditorInstrument;
constexpr size_t kInstrumentNamesAt = kInstrumentsAt + kInstrumentBytes;
constexpr size_t kInstrumentNameBytes = sizeof(NameField) * kLastEditorInstrument;
constexpr size_t kWavesAt = kInstrumentNamesAt + kInstrumentNameBytes;
constexpr size_t kContentSize = kWavesAt + sizeof(Tracker::synth_waves);
constexpr size_t kContextFields = 5;
constexpr size_t kSongSize = kContentSize + kContextFields * sizeof(int32_t);

// The names are copied as one 99-byte block, so a change of its size fails the build. The odd size
// puts the instruments at unaligned offsets, so the buffer must be reached through memcpy or byte
// by byte, not through typed pointers.
static_assert(sizeof(ScoreNames) == 99);

// Two changed runs closer than this are stored as one.
constexpr size_t kJoinGap = 16;

// The context kept with the song, after it: the play range and the block.
struct Context {
    int32_t play_range_start, play_range_end, block_start, block_end, block_state;
};
static_assert(sizeof(Context) == kContextFields * sizeof(int32_t));

Context context_of(const TrackerState& s)
{
    return {s.play_range_start, s.play_range_end, s.block_start, s.block_end, static_cast<int32_t>(s.block_state)};
}

void set_context(TrackerState& s, const Context& c)
{
    s.play_range_start = c.play_range_start;
    s.play_range_end = c.play_range_end;
    s.block_start = c.block_start;
    s.block_end = c.block_end;
    s.block_state = static_cast<BlockState>(c.block_state);
}

void put(std::vector<uint8_t>& song, size_t at, const void* from, size_t n)
{
    std::memcpy(song.data() + at, from, n);
}

void get(const std::vector<uint8_t>& song, size_t at, void* to, size_t n)
{
    std::memcpy(to, song.data() + at, n);
}

}  // namespace

size_t EditHistory::Step::bytes() const
{
    return sizeof(Step) + name.capacity() + ranges.capacity() * sizeof(Range) + before.capacity() + after.capacity();
}

EditHistory::EditHistory(size_t step_limit, size_t byte_budget)
    : step_limit_(std::max<size_t>(step_limit, 1)), byte_budget_(byte_budget)
{
}

size_t EditHistory::content_size() { return kContentSize; }

std::vector<uint8_t> EditHistory::capture(const Tracker& t)
{
    std::vector<uint8_t> song(kSongSize);
    put(song, 0, t.score_lines, kScoreBytes);
    put(song, kLengthAt, &t.state.score_length, sizeof(int32_t));
    put(song, kNamesAt, &t.names, sizeof(ScoreNames));
    put(song, kInstrumentsAt, t.instruments, kInstrumentBytes);
    put(song, kInstrumentNamesAt, t.instrument_names, kInstrumentNameBytes);
    put(song, kWavesAt, t.synth_waves, sizeof(t.synth_waves));
    const Context context = context_of(t.state);
    put(song, kContentSize, &context, sizeof context);
    return song;
}

// Mirrors capture part by part, so a field added to one must be added to the other at the same
// offset. The cursor and the current instrument are not in the buffer; move sets them afterwards.
void EditHistory::restore(Tracker& t, const std::vector<uint8_t>& song)
{
    get(song, 0, t.score_lines, kScoreBytes);
    get(song, kLengthAt, &t.state.score_length, sizeof(int32_t));
    get(song, kNamesAt, &t.names, sizeof(ScoreNames));
    get(song, kInstrumentsAt, t.instruments, kInstrumentBytes);
    get(song, kInstrumentNamesAt, t.instrument_names, kInstrumentNameBytes);
    get(song, kWavesAt, t.synth_waves, sizeof(t.synth_waves));
    Context context{};
    get(song, kContentSize, &context, sizeof context);
    set_context(t.state, context);
}

// Joins changed runs that lie close together. With changes at bytes 100, 110 and 140, the nine
// equal bytes after 100 do not end the run, but the sixteen after 110 do, which gives the ranges
// {100, 11} and {140, 1}. Both buffers come from capture and are of equal length.
EditHistory::Step EditHistory::diff(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to)
{
    Step step;
    const size_t n = std::min(from.size(), to.size());
    size_t at = 0;
    // Only the content decides whether there is a step at all.
    while (at < kContentSize) {
        if (from[at] == to[at]) {
            ++at;
            continue;
        }
        size_t end = at + 1, same = 0;
        for (size_t k = end; k < kContentSize && same < kJoinGap; ++k) {
            if (from[k] == to[k]) {
                ++same;
            } else {
                same = 0;
                end = k + 1;
            }
        }
        step.ranges.push_back({uint32_t(at), uint32_t(end - at)});
        at = end;
    }
    if (step.ranges.empty()) return step;
    // The context goes in as the last range even when it did not change, so undo and redo bring
    // back the play range and block that belonged to the song on that side of the step.
    step.ranges.push_back({uint32_t(kContentSize), uint32_t(n - kContentSize)});
    for (const Range& r : step.ranges) {
        step.before.insert(step.before.end(), from.begin() + r.offset, from.begin() + r.offset + r.length);
        step.after.insert(step.after.end(), to.begin() + r.offset, to.begin() + r.offset + r.length);
    }
    step.ranges.shrink_to_fit();
    return step;
}

// The song must stand on the side of the step being left, since only the changed ranges are
// overwritten. With the ranges {100, 11} and {140, 1}, stored bytes 0 to 10 go to 100 and byte 11
// goes to 140.
void EditHistory::apply(std::vector<uint8_t>& song, const Step& step, bool forward)
{
    const std::vector<uint8_t>& bytes = forward ? step.after : step.before;
    size_t from = 0;
    for (const Range& r : step.ranges) {
        std::memcpy(song.data() + r.offset, bytes.data() + from, r.length);
        from += r.length;
    }
}

void EditHistory::reset(const Tracker& t)
{
    song_ = capture(t);
    steps_.clear();
    position_ = 0;
    step_bytes_ = 0;
    // One fresh id for both makes the history unmodified. next_id_ is not rewound and starts at 1,
    // so 0 in saved_id_, as mark_unsaved sets it, matches no song numbered here.
    base_id_ = saved_id_ = next_id_++;
    sealed_ = false;
}

bool EditHistory::record(const Tracker& t, std::string_view name, uint32_t merge_key)
{
    if (song_.empty()) reset(t);
    std::vector<uint8_t> now = capture(t);
    // Only the newest step can be joined, and only with nothing left to redo; position_ > 0 also
    // keeps back() off an empty deque.
    const bool merge = merge_key != 0 && !sealed_ && position_ > 0 && position_ == steps_.size() &&
                       steps_.back().merge_key == merge_key;
    if (merge) {
        if (std::memcmp(now.data(), song_.data(), kContentSize) == 0) {
            song_ = std::move(now);
            return false;
        }
        // One step from the song before the last step to the song now; none
        // when the control went back to where it started.
        std::vector<uint8_t> before = song_;
        // Rolling a copy back by one step gives the song before the whole drag. A value taken from
        // 10 to 11 and now to 12 becomes a single step from 10 to 12; back at 10 the diff is empty
        // and no step remains.
        apply(before, steps_.back(), false);
        Step step = diff(before, now);
        std::string last_name = std::move(steps_.back().name);
        step_bytes_ -= steps_.back().bytes();
        steps_.pop_back();
        --position_;
        song_ = std::move(now);
        if (!step.ranges.empty()) {
            // The step takes the latest name: notes joined into a chord.
            step.name = name.empty() ? std::move(last_name) : std::string(name);
            step.merge_key = merge_key;
            push(std::move(step));
        }
        return true;
    }
    Step step = diff(song_, now);
    if (step.ranges.empty()) {
        song_ = std::move(now);   // the range and the block, taken in silently
        return false;
    }
    step.name = std::string(name.empty() ? std::string_view("Edit") : name);
    step.merge_key = merge_key;
    song_ = std::move(now);
    push(std::move(step));
    sealed_ = false;
    return true;
}

void EditHistory::push(Step step)
{
    // A new step drops what could have been redone.
    while (steps_.size() > position_) {
        step_bytes_ -= steps_.back().bytes();
        steps_.pop_back();
    }
    // A joined step gets a new id here too, so a song saved in the middle of a drag counts as
    // modified after the next change.
    step.id = next_id_++;
    step_bytes_ += step.bytes();
    steps_.push_back(std::move(step));
    position_ = steps_.size();
    trim();
}

void EditHistory::trim()
{
    while (steps_.size() > 1 && (steps_.size() > step_limit_ || step_bytes_ > byte_budget_)) {
        // The song after the dropped step is now the oldest one undo can reach, so the base takes
        // that step's id. The newest step is kept even when it alone exceeds the byte budget.
        base_id_ = steps_.front().id;
        step_bytes_ -= steps_.front().bytes();
        steps_.pop_front();
        --position_;
    }
}

// The steps stay as they are, so a later undo rewrites only its own ranges and keeps what was
// absorbed elsewhere. The ids do not move either, so modified() answers as before.
void EditHistory::absorb(const Tracker& t) { song_ = capture(t); }

std::string EditHistory::undo_name() const { return can_undo() ? steps_[position_ - 1].name : std::string(); }

std::string EditHistory::redo_name() const { return can_redo() ? steps_[position_].name : std::string(); }

bool EditHistory::modified(const Tracker& t) const
{
    if (modified()) return true;
    if (song_.empty()) return false;
    const std::vector<uint8_t> now = capture(t);
    return std::memcmp(now.data(), song_.data(), kContentSize) != 0;
}

HistoryMove EditHistory::undo(Tracker& t)
{
    // Also brings song_ level with the tracker; move restores the whole of song_ and would
    // otherwise wipe changes not yet recorded.
    record(t, "Edit");
    return move(t, false);
}

HistoryMove EditHistory::redo(Tracker& t)
{
    // Changes made since the undo would be lost by a redo: they become a
    // step, which ends what could be redone.
    record(t, "Edit");
    return move(t, true);
}

HistoryMove EditHistory::move(Tracker& t, bool forward)
{
    HistoryMove m;
    if (forward ? !can_redo() : !can_undo()) return m;
    const Step& step = forward ? steps_[position_] : steps_[position_ - 1];
    apply(song_, step, forward);
    restore(t, song_);
    m.done = true;
    m.name = step.name;
    for (const Range& r : step.ranges) {
        if (r.offset < kLengthAt + sizeof(int32_t)) {
            m.score = true;
            // Ranges ascend, so the first one here has the lowest line. A change of the length
            // alone gives kScoreLineCount, which is cut to the song's length when the cursor is
            // set below.
            if (m.line < 0) m.line = int(std::min<size_t>(r.offset / sizeof(ScoreLine), kScoreLineCount));
        } else if (r.offset < kInstrumentsAt) {
            m.song_names = true;
        } else if (r.offset < kContentSize) {
            m.instruments = true;
            if (m.instrument < 0 && r.offset < kWavesAt) {
                // Instrument 1 is stored at index 0, hence the added 1: an offset inside the third
                // record gives 3. Records come before names, so a changed record wins over a
                // changed name of a lower number.
                const size_t in = r.offset - kInstrumentsAt;
                m.instrument = in < kInstrumentBytes ? int(in / sizeof(InstrumentRecord)) + 1
                                                     : int((in - kInstrumentBytes) / sizeof(NameField)) + 1;
            }
        }
    }
    // size_t(-1) wraps around and takes one off, as in 3 to 2; can_undo has made sure there is one
    // to take.
    position_ += forward ? 1 : size_t(-1);
    sealed_ = true;

    TrackerState& s = t.state;
    if (m.line >= 0) s.cursor_line = std::min(m.line, s.score_length);
    s.cursor_line = std::clamp(s.cursor_line, 0, std::clamp(s.score_length, 0, kScoreLineCount));
    if (m.instrument >= 1 && m.instrument <= kLastEditorInstrument) s.current_instrument = uint8_t(m.instrument);
    return m;
}

void reset_history(Engine& engine, EditHistory& history)
{
    std::lock_guard lock(engine.mutex);
    history.reset(engine.tracker);
}

bool record_edit(Engine& engine, EditHistory& history, std::string_view name, uint32_t merge_key)
{
    std::lock_guard lock(engine.mutex);
    return history.record(engine.tracker, name, merge_key);
}

HistoryMove undo(Engine& engine, EditHistory& history)
{
    std::lock_guard lock(engine.mutex);
    // Recording and moving happen under one lock, so no edit made under the mutex can slip in
    // between.
    return history.undo(engine.tracker);
}

HistoryMove redo(Engine& engine, EditHistory& history)
{
    std::lock_guard lock(engine.mutex);
    return history.redo(engine.tracker);
}

void absorb_song(Engine& engine, EditHistory& history)
{
    std::lock_guard lock(engine.mutex);
    history.absorb(engine.tracker);
}

bool song_modified(Engine& engine, const EditHistory& history)
{
    std::lock_guard lock(engine.mutex);
    return history.modified(engine.tracker);
}

}  // namespace korvel::tracker
