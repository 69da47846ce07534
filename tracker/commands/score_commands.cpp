// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/commands/score_commands.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/engine.h"
#include "tracker/sequencer.h"

namespace korvel::tracker {

namespace {

constexpr int kLastLine = kScoreLineCount - 1;
constexpr int kNewScoreLength = 64;

// A muted channel is left out of the block and line edits below, which lets the user edit single
// voices.
bool muted(const Chip& chip, int c) { return chip.channel_mute[c] != 0; }
bool all_muted(const Chip& chip) { return muted(chip, 0) && muted(chip, 1) && muted(chip, 2); }
bool any_muted(const Chip& chip) { return muted(chip, 0) || muted(chip, 1) || muted(chip, 2); }

ScoreCell& cell(Tracker& t, int line, int c) { return t.score_lines[line].cell[c]; }

void clear_cell(Tracker& t, int line, int c)
{
    // Lines outside the table are ignored here, whereas cell does no check of its own.
    if (line >= 0 && line <= kLastLine)
        cell(t, line, c) = ScoreCell{};
}

// The cursor line within 0..score_length.
int cursor(const Tracker& t)
{
    // The inner clamp keeps the upper limit from falling below 0, which std::clamp does not allow.
    // The result can equal score_length, one past the last line of the song.
    return std::clamp(t.state.cursor_line, 0, std::clamp(t.state.score_length, 0, kScoreLineCount));
}

// The play range covers only a part of the song.
bool range_is_part(const TrackerState& s)
{
    // play_range_end is the line after the range, while block_end is the block's last line. For a
    // 64-line song starting at 0, an end of 63 or 64 counts as the whole song and 62 as a part.
    return s.score_length - 1 > s.play_range_end || s.play_range_start > 0;
}

// A marked block whose lines all lie inside the song.
bool block_in_song(const TrackerState& s)
{
    return s.block_complete() && s.block_start >= 0 && s.block_start <= s.block_end
           && s.block_end < s.score_length;
}

void drop_block(TrackerState& s)
{
    s.block_start = 0;
    s.block_end = 0;
    s.block_state = BlockState::None;
}

void clear_song_names(Tracker& t) { t.names = ScoreNames{}; }

}  // namespace

void Clear_tracker_score(Tracker& t)
{
    std::fill(std::begin(t.score_lines), std::end(t.score_lines), ScoreLine{});
}

void Clear_Main_instrument_Bank(Tracker& t)
{
    // Records outside 1..254 are kept; delete_instrument copies its blank from one named by
    // kBlankInstrument.
    for (unsigned n = 1; n <= 254; ++n) {
        t.instrument_name(n) = NameField{};
        t.instrument(n) = InstrumentRecord{};
    }
    std::memset(t.synth_waves, 0, sizeof t.synth_waves);
}

ScoreReset new_score(Tracker& t, Chip& chip)
{
    TrackerState& s = t.state;
    chip.playing = PlayState::Stopped;
    Clear_tracker_score(t);
    s.score_length = kNewScoreLength;
    s.cursor_line = 0;
    clear_song_names(t);
    ScoreReset reset;
    int follow = stop_score_playing(t, chip);
    // A negative result leaves the scroll line at ScoreReset's default; otherwise it is held
    // within the new length. The cursor then takes the same line, so view and cursor agree.
    if (follow >= 0)
        reset.scroll_line = std::clamp(follow, 0, s.score_length);
    s.cursor_line = reset.scroll_line;
    return reset;
}

ScoreReset clear_all(Tracker& t, Chip& chip)
{
    Clear_Main_instrument_Bank(t);
    return new_score(t, chip);
}

bool copy_instrument_press(Tracker& t)
{
    TrackerState& s = t.state;
    // Takes two presses: the first remembers the source and returns false, the second copies onto
    // whichever instrument is current by then and returns true. Pressing twice on the same
    // instrument just ends the mode.
    if (!s.copy_instrument_mode) {
        s.copy_instrument_mode = true;
        s.copy_source = s.current_instrument;
        return false;
    }
    s.copy_instrument_mode = false;
    const unsigned from = s.copy_source, to = s.current_instrument;
    if (from != to) {
        t.instrument(to) = t.instrument(from);
        t.instrument_name(to) = t.instrument_name(from);
    }
    return true;
}

void delete_instrument(Tracker& t)
{
    const unsigned c = t.state.current_instrument;
    t.instrument_name(c) = NameField{};
    t.instrument(c) = t.instrument(kBlankInstrument);
}

bool insert_bar(Tracker& t, const Chip& chip)
{
    TrackerState& s = t.state;
    // The longer song must stay below kScoreLineCount, so every line written below, up to L + b -
    // 1, is inside the table.
    const int b = s.bar_size, L = s.score_length, c = cursor(t);
    if (all_muted(chip) || b < 1 || L < 0 || L + b >= kScoreLineCount)
        return false;
    // Line L was outside the song and now becomes part of it, so any note left there is removed,
    // in muted channels too.
    for (ScoreCell& end_cell : t.score_lines[L].cell)
        end_cell.note = kNoNote;
    for (int ch = 0; ch < 3; ++ch) {
        // A muted channel does not shift; it only gets empty cells at the end to match the greater
        // length.
        if (muted(chip, ch)) {
            for (int line = L; line < L + b; ++line)
                clear_cell(t, line, ch);
            continue;
        }
        for (int line = L - 1; line >= c; --line)
            cell(t, line + b, ch) = cell(t, line, ch);
        for (int line = c; line < c + b; ++line)
            clear_cell(t, line, ch);
    }
    // Block, range and play line follow the music only when all three channels have moved; with
    // one muted there is no single shift that fits them all.
    if (!any_muted(chip)) {
        if (s.block_complete() && c <= s.block_end) {
            // Uses the block's old position, so this must precede the block's own move. Block
            // 8..11 with the cursor at 4 and a bar of 4 gives range 12..16 and then block 12..15.
            if (range_is_part(s)) {
                if (s.block_start >= c)
                    s.play_range_start = s.block_start + b;
                if (s.block_end + 1 > c)
                    s.play_range_end = s.block_end + 1 + b;
            } else {
                s.play_range_end += b;
            }
            // A bar inserted inside the block makes it longer; one inserted at its first line or
            // above pushes it down whole.
            if (c > s.block_start) {
                s.block_end += b;
            } else {
                s.block_start += b;
                s.block_end += b;
            }
        } else if (!s.block_complete()) {
            s.play_range_end += b;
        }
        if (s.play_line > c)
            s.play_line += b;
    }
    s.score_length = L + b;
    return true;
}

bool insert_mark(Tracker& t, const Chip& chip)
{
    TrackerState& s = t.state;
    const int L = s.score_length, c = cursor(t);
    // A cursor on the block's first line is allowed, but one further inside is refused, since the
    // insertion would split the block being copied.
    if (!block_in_song(s) || (s.block_start < c && c <= s.block_end) || all_muted(chip))
        return false;
    const int n = s.block_end + 1 - s.block_start;
    if (L < kScoreLineCount)
        for (ScoreCell& end_cell : t.score_lines[L].cell)
            end_cell.note = kNoNote;
    if (L + n >= kScoreLineCount)
        return false;

    // A block below the cursor has moved down by the time it is copied.
    const int source = s.block_start >= c ? s.block_start + n : s.block_start;

    if (!any_muted(chip)) {
        if (s.block_start >= c) {
            if (range_is_part(s)) {
                s.play_range_start += n;
                s.play_range_end += n;
            }
            s.block_start += n;
            s.block_end += n;
        } else if (s.play_range_end == L && s.play_range_start == 0) {
            s.play_range_end += n;
        }
        if (s.play_line > c)
            s.play_line += n;
    }
    for (int ch = 0; ch < 3; ++ch) {
        if (muted(chip, ch)) {
            for (int line = L; line < L + n; ++line)
                clear_cell(t, line, ch);
            continue;
        }
        // Copies from the bottom up to open a gap of n lines at the cursor without losing any.
        for (int line = L - 1; line >= c; --line)
            cell(t, line + n, ch) = cell(t, line, ch);
        // Source and target cannot overlap: a block above ends before c, and one below now starts
        // at c + n or later.
        for (int i = 0; i < n; ++i)
            cell(t, c + i, ch) = cell(t, source + i, ch);
    }
    s.score_length = L + n;
    return true;
}

bool can_delete_mark(const Tracker& t, const Chip& chip)
{
    return block_in_song(t.state) && !all_muted(chip);
}

bool delete_mark(Tracker& t, const Chip& chip)
{
    // Tested again although delete_mark_command already asked, because that command releases the
    // mutex while the user answers.
    if (!can_delete_mark(t, chip))
        return false;
    TrackerState& s = t.state;
    const int L = s.score_length;
    const int n = s.block_end + 1 - s.block_start;
    for (int ch = 0; ch < 3; ++ch) {
        if (muted(chip, ch))
            continue;
        for (int line = s.block_start; line + n < L; ++line)
            cell(t, line, ch) = cell(t, line + n, ch);
        for (int line = L - n; line < L; ++line)
            clear_cell(t, line, ch);
    }
    // With a muted channel the song keeps its length and the block stays marked, since that
    // channel still holds its lines.
    if (!any_muted(chip)) {
        s.score_length = L - n;
        s.cursor_line = s.block_start;
        s.play_range_end = s.score_length;
        if (s.play_line >= s.block_end)
            s.play_line = std::max(s.play_line - n, 0);
        drop_block(s);
    }
    return true;
}

void cut_at_cursor(Tracker& t, const Chip& chip)
{
    TrackerState& s = t.state;
    const int c = cursor(t);
    // Empties whole lines, so muting does not protect a channel from this cut.
    for (int line = c; line < s.score_length && line <= kLastLine; ++line)
        t.score_lines[line] = ScoreLine{};
    // Must run before score_length and block_end change, as it compares with their old values.
    // Block 8..15 cut at 12 during play gives range end 12, then block 8..11.
    if (chip.playing == PlayState::Playing) {
        if (s.play_line > c)
            s.play_line = 0;
        if ((s.block_complete() && s.play_range_end < s.score_length - 1) || s.play_range_start > 0)
            s.play_range_end = s.block_end > c ? c : s.block_end + 1;
    }
    s.score_length = c;
    // A block reaching past the cut is shortened to end at c - 1, or dropped when it starts at or
    // after the cursor.
    if (s.block_complete() && c <= s.block_end) {
        if (c - 1 >= s.block_start)
            s.block_end = c - 1;
        else
            drop_block(s);
    }
}

bool delete_line(Tracker& t, const Chip& chip)
{
    TrackerState& s = t.state;
    const int L = s.score_length, c = cursor(t);
    // A song of one line is refused, so deleting lines never leaves the score empty.
    if (all_muted(chip) || L <= 1)
        return false;
    // A line deleted inside the block shortens it, and a block of one line loses its mark; a line
    // deleted above moves it up whole.
    if (s.block_complete() && c <= s.block_end) {
        if (c >= s.block_start) {
            s.block_end -= 1;
            if (s.block_end < s.block_start)
                s.block_state = BlockState::None;
        } else {
            s.block_start -= 1;
            s.block_end -= 1;
        }
        s.play_range_start = s.block_start;
        s.play_range_end = s.block_end + 1;
    }
    if (s.play_line > c)
        s.play_line -= 1;
    int last_written = c;
    for (int line = c; line <= L - 2; ++line) {
        for (int ch = 0; ch < 3; ++ch)
            if (!muted(chip, ch))
                cell(t, line, ch) = cell(t, line + 1, ch);
        last_written = line + 1;
    }
    for (int ch = 0; ch < 3; ++ch)
        if (!muted(chip, ch))
            clear_cell(t, last_written, ch);
    // The length shrinks only when every channel moved, or a muted channel would lose its last
    // line.
    if (!any_muted(chip))
        s.score_length = L - 1;
    return true;
}

bool insert_line(Tracker& t, const Chip& chip)
{
    TrackerState& s = t.state;
    const int L = s.score_length, c = cursor(t);
    // Guarantees that L is a valid index, since line L is written below.
    if (all_muted(chip) || L >= kScoreLineCount)
        return false;
    // Inserting below the block's first line lengthens it; inserting at that line or above moves
    // it down. The play range then takes the block's lines, with the exclusive end one past
    // block_end.
    if (s.block_complete() && c <= s.block_end) {
        if (c > s.block_start) {
            s.block_end += 1;
        } else {
            s.block_start += 1;
            s.block_end += 1;
        }
        s.play_range_start = s.block_start;
        s.play_range_end = s.block_end + 1;
    }
    if (s.play_line > c)
        s.play_line += 1;
    // Muted channels do not shift, so for them this empty line is what the added length shows.
    t.score_lines[L] = ScoreLine{};
    // Runs downwards in line number so each cell is read before it is replaced; with the cursor at
    // L nothing moves.
    for (int line = L; line > c; --line)
        for (int ch = 0; ch < 3; ++ch)
            if (!muted(chip, ch))
                cell(t, line, ch) = cell(t, line - 1, ch);
    for (int ch = 0; ch < 3; ++ch)
        if (!muted(chip, ch))
            clear_cell(t, c, ch);
    s.score_length = L + 1;
    return true;
}

bool transpose_block(Tracker& t, const Chip& chip, int direction)
{
    const TrackerState& s = t.state;
    if (!s.block_complete())
        return false;
    // Limits the block to the table rather than to the song, since a complete mark is the only
    // condition here.
    const int first = std::max(s.block_start, 0), last = std::min(s.block_end, kLastLine);
    for (int line = first; line <= last; ++line)
        for (int ch = 0; ch < 3; ++ch) {
            if (muted(chip, ch))
                continue;
            uint8_t& note = cell(t, line, ch).note;
            // Values outside 1..kHighestTypedNote are not notes that can be shifted, so they stay
            // as they are.
            if (note < 1 || note > kHighestTypedNote)
                continue;
            // Pitch wraps around: up from the highest note gives 1, and down from 1 gives the
            // highest. A direction of 0 counts as down.
            if (direction > 0)
                note = note == kHighestTypedNote ? 1 : static_cast<uint8_t>(note + 1);
            else
                note = note == 1 ? kHighestTypedNote : static_cast<uint8_t>(note - 1);
        }
    return true;
}

void switch_instrument_edit_on(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    engine.tracker.state.instrument_edit = true;
}

bool new_score_command(Engine& engine, const Prompts& prompts, ScoreReset* reset)
{
    // The question comes before the lock, so the engine is not held while the user decides.
    if (!prompts.yes(questions::kNewScore))
        return false;
    std::lock_guard lock(engine.mutex);
    ScoreReset r = new_score(engine.tracker, engine.chip);
    if (reset)
        *reset = r;
    return true;
}

bool clear_all_command(Engine& engine, const Prompts& prompts, ScoreReset* reset)
{
    if (!prompts.yes(questions::kClearAll))
        return false;
    std::lock_guard lock(engine.mutex);
    ScoreReset r = clear_all(engine.tracker, engine.chip);
    if (reset)
        *reset = r;
    return true;
}

bool new_instrument_bank_command(Engine& engine, const Prompts& prompts)
{
    if (!prompts.yes(questions::kNewBank))
        return false;
    std::lock_guard lock(engine.mutex);
    Clear_Main_instrument_Bank(engine.tracker);
    return true;
}

bool delete_instrument_command(Engine& engine, const Prompts& prompts)
{
    // The instrument deleted is the one current once the lock is taken, after the answer.
    if (!prompts.yes(questions::kDeleteInstrument))
        return false;
    std::lock_guard lock(engine.mutex);
    delete_instrument(engine.tracker);
    return true;
}

bool delete_mark_command(Engine& engine, const Prompts& prompts)
{
    {
        // This scope ends the lock before the question. Testing first means the user is not asked
        // about a mark that cannot be deleted.
        std::lock_guard lock(engine.mutex);
        if (!can_delete_mark(engine.tracker, engine.chip))
            return false;
    }
    if (!prompts.yes(questions::kDeleteMark))
        return false;
    std::lock_guard lock(engine.mutex);
    return delete_mark(engine.tracker, engine.chip);
}

}  // namespace korvel::tracker
