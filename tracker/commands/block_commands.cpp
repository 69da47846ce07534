/*
 * Moves rectangles of score cells between the tracker's score and plain text, and edits the marked
 * block in place. Copying gathers the cells of the unmuted channels into a Block, which is written
 * out as text; pasting parses text back into a Block and writes it at the cursor. The functions on
 * Tracker do the work on shared state without locking, and the overloads on Engine at the end wrap
 * them in the engine mutex. Text that does not parse, or a block that is not marked, leaves the
 * score unchanged.
 */
#include "tracker/commands/block_commands.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/engine.h"
#include "tracker/commands/score_commands.h"
#include "tracker/presets.h"
#include "tracker/commands/score_editor.h"

namespace korvel::tracker {

namespace {

// Written for the reader only: parsing does not look for it, and drops the line because its pieces
// are not cells.
constexpr std::string_view kHeader = "Korvel tracker block";

bool muted(const Chip& chip, int channel) { return chip.channel_mute[channel] != 0; }

int cursor_channel(const TrackerState& s) { return channel_of_column(s.cursor_column); }

bool empty_note(const ScoreCell& c) { return c.note == kNoNote; }
// A command number of 0 with a parameter other than zero still counts as a command here, so Mix
// does not overwrite it.
bool empty_command(const ScoreCell& c) { return c.command == 0 && c.param1 == 0 && c.param2 == 0; }

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two hex digits at s[at], or -1.
int hex_byte(std::string_view s, size_t at)
{
    // Reads two characters without checking the length; parse_cell has already made sure of 12,
    // and its last call reads s[10] and s[11].
    const int hi = hex_value(s[at]), lo = hex_value(s[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// One cell as "NNN II CPPQQ" (12 characters), or nothing.
std::optional<ScoreCell> parse_cell(std::string_view s)
{
    if (s.size() != 12 || s[3] != ' ' || s[6] != ' ') return std::nullopt;
    ScoreCell c;
    const std::string_view note = s.substr(0, 3);
    c.note = note_of_name(note);
    // kNoNote stands both for the empty note and for a name that is not known, so only the text
    // "---" tells them apart.
    if (c.note == kNoNote && note != "---") return std::nullopt;
    const int instrument = hex_byte(s, 4), command = hex_value(s[7]), p1 = hex_byte(s, 8), p2 = hex_byte(s, 10);
    if (instrument < 0 || command < 0 || p1 < 0 || p2 < 0) return std::nullopt;
    c.instrument = uint8_t(instrument);
    c.command = uint8_t(command);
    c.param1 = uint8_t(p1);
    c.param2 = uint8_t(p2);
    return c;
}

// Cuts fixed pieces of 12 characters instead of splitting at blanks: "C-3 01 00000 --- 00 00000"
// gives pieces at 0 and 13. A shorter rest is kept as a piece, which parse_cell then refuses. The
// views point into `line`.
std::vector<std::string_view> words(std::string_view line)
{
    // Cells are separated by one or more blanks; a cell itself holds two.
    std::vector<std::string_view> cells;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size()) break;
        cells.push_back(line.substr(at, std::min<size_t>(12, line.size() - at)));
        at += 12;
    }
    return cells;
}

}  // namespace

std::optional<Block> copy_block(const Tracker& t, const Chip& chip)
{
    const TrackerState& s = t.state;
    if (!s.block_complete()) return std::nullopt;
    const int first = std::clamp(s.block_start, 0, kScoreLineCount - 1);
    const int last = std::clamp(s.block_end, first, kScoreLineCount - 1);
    Block b;
    for (int c = 0; c < 3; ++c)
        if (!muted(chip, c)) ++b.channels;
    if (b.channels == 0) return std::nullopt;
    for (int line = first; line <= last; ++line)
        for (int c = 0; c < 3; ++c)
            if (!muted(chip, c)) b.cells.push_back(t.score_lines[line].cell[c]);
    return b;
}

std::optional<Block> cut_block(Tracker& t, const Chip& chip)
{
    std::optional<Block> b = copy_block(t, chip);
    if (!b) return b;
    const TrackerState& s = t.state;
    for (int line = s.block_start; line < s.block_start + b->lines(); ++line)
        for (int c = 0; c < 3; ++c)
            if (!muted(chip, c)) t.score_lines[line].cell[c] = ScoreCell{};
    return b;
}

bool paste_block(Tracker& t, const Block& block, PasteMode mode)
{
    TrackerState& s = t.state;
    const int n = block.lines();
    const int at = s.cursor_line;
    const int length = s.score_length;
    if (n == 0 || at < 0 || at > length) return false;
    const int first_channel = cursor_channel(s);
    // Channels that would fall past the third are dropped: a block of three pasted from the second
    // channel writes its first two.
    const int channels = std::min(block.channels, 3 - first_channel);

    if (mode == PasteMode::Insert) {
        // Refused before anything is changed; the End line moves to length + n, which must still
        // be an index into the score.
        if (length + n >= kScoreLineCount) return false;
        for (int c = 0; c < 3; ++c)
            t.score_lines[length].cell[c].note = kNoNote;
        for (int c = 0; c < 3; ++c) {
            const bool target = c >= first_channel && c < first_channel + channels;
            if (target) {
                for (int line = length - 1; line >= at; --line)
                    t.score_lines[line + n].cell[c] = t.score_lines[line].cell[c];
            } else {
                // Channels outside the paste do not shift; they only get empty cells in the lines
                // added at the end.
                for (int line = length; line < length + n; ++line)
                    t.score_lines[line].cell[c] = ScoreCell{};
            }
        }
        // A play range over the whole score grows with it; a narrower one keeps its bounds.
        if (s.play_range_start == 0 && s.play_range_end == length) s.play_range_end += n;
        if (s.play_line > at) s.play_line += n;
        // The marks follow their cells only when all three channels moved down together.
        if (channels == 3 && s.block_complete() && s.block_start >= at) {
            s.block_start += n;
            s.block_end += n;
        }
        s.score_length = length + n;
    } else if (at >= length) {
        return false;
    }

    const int end = std::min(at + n, s.score_length);
    for (int line = at; line < end; ++line)
        for (int k = 0; k < channels; ++k) {
            const ScoreCell& from = block.at(line - at, k);
            ScoreCell& to = t.score_lines[line].cell[first_channel + k];
            if (mode != PasteMode::Mix) {
                to = from;
                continue;
            }
            // Note and instrument are taken together, as are a command and its parameters below,
            // so a cell can keep its own note and still receive the block's command.
            if (empty_note(to) && !empty_note(from)) {
                to.note = from.note;
                to.instrument = from.instrument;
            }
            if (empty_command(to) && !empty_command(from)) {
                to.command = from.command;
                to.param1 = from.param1;
                to.param2 = from.param2;
            }
        }
    return true;
}

std::string block_text(const Block& block)
{
    std::string out = std::string(kHeader) + ", " + std::to_string(block.channels) + " channel" +
                      (block.channels == 1 ? "" : "s") + ", " + std::to_string(block.lines()) + " lines\n";
    char cell[16];
    for (int line = 0; line < block.lines(); ++line) {
        for (int c = 0; c < block.channels; ++c) {
            const ScoreCell& x = block.at(line, c);
            // Masking the command to one hex digit keeps the cell at the width the parser expects:
            // command 10 with parameters 5 and 255 gives "A05FF".
            std::snprintf(cell, sizeof cell, "%s %02X %X%02X%02X", note_text(x.note).c_str(), x.instrument,
                          x.command & 15, x.param1, x.param2);
            if (c > 0) out += ' ';
            out += cell;
        }
        out += '\n';
    }
    return out;
}

std::optional<Block> parse_block_text(std::string_view text)
{
    Block b;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Left in place, the carriage return would become a piece of its own and the whole line
        // would be skipped.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> parts = words(line);
        if (parts.empty() || parts.size() > 3) continue;
        std::vector<ScoreCell> cells;
        for (std::string_view p : parts) {
            const std::optional<ScoreCell> c = parse_cell(p);
            if (!c) break;
            cells.push_back(*c);
        }
        if (cells.size() != parts.size()) continue;   // a header or a note between the lines
        if (b.channels == 0) b.channels = int(cells.size());
        if (int(cells.size()) != b.channels) return std::nullopt;
        // Checked before the line is added, so a block holds at most kScoreLineCount lines however
        // long the text is.
        if (b.lines() >= kScoreLineCount) return std::nullopt;
        b.cells.insert(b.cells.end(), cells.begin(), cells.end());
    }
    if (b.channels == 0) return std::nullopt;
    return b;
}

bool transpose_block_by(Tracker& t, const Chip& chip, int semitones)
{
    if (!t.state.block_complete()) return false;
    for (int k = 0; k < std::abs(semitones); ++k)
        transpose_block(t, chip, semitones > 0 ? +1 : -1);
    return true;
}

bool interpolate_command(Tracker& t)
{
    TrackerState& s = t.state;
    if (!s.block_complete()) return false;
    const int c = cursor_channel(s);
    const int first = std::clamp(s.block_start, 0, kScoreLineCount - 1);
    const int last = std::clamp(s.block_end, first, kScoreLineCount - 1);
    int from = -1, to = -1;
    // Finds the outermost lines with a command; other commands between them do not stop the search
    // and are overwritten below.
    for (int line = first; line <= last; ++line)
        if (t.score_lines[line].cell[c].command != 0) {
            if (from < 0) from = line;
            to = line;
        }
    if (from < 0 || to <= from) return false;
    const ScoreCell a = t.score_lines[from].cell[c], b = t.score_lines[to].cell[c];
    if (a.command != b.command) return false;
    const int span = to - from;
    // Rounds to the nearest value, halves away from x, in integers: from 0 to 10 over a span of 4,
    // k = 1 gives (20 + 4) / 8 = 3; from 10 to 0 it gives 10 - 3 = 7.
    auto between = [span](int x, int y, int k) { return uint8_t(x + ((y - x) * k * 2 + (y >= x ? span : -span)) / (2 * span)); };
    for (int line = from + 1; line < to; ++line) {
        ScoreCell& cell = t.score_lines[line].cell[c];
        const int k = line - from;
        cell.command = a.command;
        cell.param1 = between(a.param1, b.param1, k);
        cell.param2 = between(a.param2, b.param2, k);
    }
    return true;
}

std::optional<std::string> copy_block_text(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    const std::optional<Block> b = copy_block(engine.tracker, engine.chip);
    if (!b) return std::nullopt;
    return block_text(*b);
}

std::optional<std::string> cut_block_text(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    const std::optional<Block> b = cut_block(engine.tracker, engine.chip);
    if (!b) return std::nullopt;
    return block_text(*b);
}

bool paste_block_text(Engine& engine, std::string_view text, PasteMode mode)
{
    // Parsed before the lock is taken, so a long text does not hold up other users of the engine.
    const std::optional<Block> b = parse_block_text(text);
    if (!b) return false;
    std::lock_guard lock(engine.mutex);
    return paste_block(engine.tracker, *b, mode);
}

bool transpose_block_by(Engine& engine, int semitones)
{
    // One lock covers all the steps, so no other holder of the mutex sees the block partly
    // transposed.
    std::lock_guard lock(engine.mutex);
    return transpose_block_by(engine.tracker, engine.chip, semitones);
}

bool interpolate_command(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    return interpolate_command(engine.tracker);
}

}  // namespace korvel::tracker
