#pragma once
// Block editing: copy, cut and paste the marked block through the system
// clipboard as plain text, paste by inserting, over the lines, or mixed into
// empty cells only; transpose the block by any number of semitones; and
// interpolate a command's parameters down the block.
//
// The channels a block covers are those not muted (the mute flags are the
// editor's channel selection, as for the line commands). A pasted block
// starts at the cursor line and the cursor's channel.
//
// The text is one line per score line, each channel's cell as the score
// shows it ("C-3 01 00000"), cells separated by a blank, under a header
// line; a text editor keeps it as it is, and it reads back to the same
// cells. Lines that are not cells (the header, blank lines) are skipped.
//
// Threading: the functions on Tracker and Chip expect the caller to hold the
// engine mutex; the ones on Engine take it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chip/chip.h"
#include "tracker/tables.h"

namespace korvel {
class Engine;
}

namespace korvel::tracker {

// Cells copied from the score: lines of one to three channels.
struct Block {
    int channels = 0;
    std::vector<ScoreCell> cells;   // line by line, `channels` per line
    int lines() const { return channels == 0 ? 0 : int(cells.size()) / channels; }
    const ScoreCell& at(int line, int channel) const { return cells[size_t(line * channels + channel)]; }
};

enum class PasteMode {
    Insert,   // the lines at the cursor move down, as "Insert Mark" does
    Over,     // the block's cells replace the lines at the cursor
    Mix,      // only into empty notes and empty commands
};

// The marked block's cells in the channels not muted; nothing when no block
// is marked or every channel is muted.
std::optional<Block> copy_block(const Tracker& t, const Chip& chip);
// Copies, then empties the block's cells (the lines stay).
std::optional<Block> cut_block(Tracker& t, const Chip& chip);
// Pastes at the cursor. False when nothing could be pasted (an empty block,
// the cursor on the End line for Over and Mix, no room for Insert).
bool paste_block(Tracker& t, const Block& block, PasteMode mode);

// The block as text, and back. Nothing when the text holds no cells or its
// lines hold different numbers of cells.
std::string block_text(const Block& block);
std::optional<Block> parse_block_text(std::string_view text);

// The block's notes moved by `semitones` (the same wrapping within 1..107 as
// one step of Alt+Plus, repeated); false when no block is marked.
bool transpose_block_by(Tracker& t, const Chip& chip, int semitones);
// In the cursor's channel, between the first and the last line of the block
// holding a command, every line gets that command with its parameters
// running evenly from the first line's to the last line's. False when the
// block has no two such lines with the same command.
bool interpolate_command(Tracker& t);

// The same on the engine.
std::optional<std::string> copy_block_text(Engine& engine);
std::optional<std::string> cut_block_text(Engine& engine);
bool paste_block_text(Engine& engine, std::string_view text, PasteMode mode);
bool transpose_block_by(Engine& engine, int semitones);
bool interpolate_command(Engine& engine);

}  // namespace korvel::tracker
