// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export_score.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/files.h"
#include "player/player.h"
#include "tracker/commands/file_commands.h"
#include "tracker/sequencer.h"

namespace korvel {

namespace {

// Gathers a song into an ExportScore that shares no state with the engine or player it came from.
// A file is told apart by its first bytes: tracker scores are loaded into a scratch engine and
// copied out, others go through the score reader. Two more routes copy what a player or a tracker
// engine holds at the moment. Each route also fills in the name, the sources and the chip clock
// where it applies, and the result holds either registers or a tracker song.
std::string name_text(const NameField& n) { return std::string(n.view()); }

}  // namespace

// A tracker song is looked at first, then a register score; with neither set the tags stay empty.
SoundTags ExportScore::tags() const
{
    if (tracker)
        return {name_text(tracker->names.song_name), name_text(tracker->names.composer),
                name_text(tracker->names.converter)};
    if (registers)
        return {registers->song_name, registers->author, registers->converter_name};
    return {};
}

bool is_tracker_score_file(const std::string& path)
{
    std::vector<uint8_t> head;
    if (read_file_start(path, 8, head))
        return false;   // the score reader says why
    const size_t n = head.size();
    // The second mark starts at byte 1, so it needs 8 bytes for its 7 letters, and byte 0 is not
    // looked at. The length tests keep memcmp inside a short file's bytes.
    return (n >= 4 && std::memcmp(head.data(), "FIZZ", 4) == 0) ||
           (n >= 8 && std::memcmp(head.data() + 1, "2149Bet", 7) == 0);
}

// Copies field by field instead of assigning the whole Tracker, because the rest of the state in
// `to` must survive. A new field that belongs to the song has to be added here, or exports will
// miss it.
void copy_song(const Tracker& from, Tracker& to)
{
    std::copy(std::begin(from.score_lines), std::end(from.score_lines), to.score_lines);
    std::copy(std::begin(from.instruments), std::end(from.instruments), to.instruments);
    std::copy(std::begin(from.instrument_names), std::end(from.instrument_names), to.instrument_names);
    std::memcpy(to.synth_waves, from.synth_waves, sizeof to.synth_waves);
    to.names = from.names;
    to.state.score_length = from.state.score_length;
    to.state.line_speed = from.state.line_speed;
    to.state.sound_speed = from.state.sound_speed;
    to.state.bar_size = from.state.bar_size;
    to.state.periods = from.state.periods;
}

ExportScore read_export_score(const std::string& path, const std::string& bank, std::vector<std::string>& warnings,
                              int tuning)
{
    ExportScore out;
    out.name = path;
    out.sources.push_back(path);
    if (!is_tracker_score_file(path)) {
        auto score = std::make_shared<LoadedScore>(read_score(path));
        for (const std::string& w : score->warnings)
            warnings.push_back(path + ": " + w);
        out.registers = std::move(score);
        return out;
    }
    // The tracker's files are read into an engine of their own, as the
    // tracker window reads them, and the song is taken from there.
    auto scratch = std::make_unique<Engine>(uint64_t{0});
    // The score goes in before its bank, and a refusal of either ends the read by an exception.
    if (const std::optional<Refusal> s = tracker::load_score_file(*scratch, path); s)
        refuse(*s);
    const std::string bank_path = bank.empty() ? tracker::find_matching_bank(path, "") : bank;
    if (!bank_path.empty()) {
        if (const std::optional<Refusal> s = tracker::load_bank_file(*scratch, bank_path); s)
            refuse(*s);
        // The bank counts as a source too, so an export cannot be written over it.
        out.sources.push_back(bank_path);
    } else {
        warnings.push_back(path + ": no bank beside it; every instrument is silent");
    }
    auto song = std::make_shared<Tracker>();
    copy_song(scratch->tracker, *song);
    // Must follow copy_song, which has just brought over the scratch engine's own periods.
    song->state.periods = tracker::tuning_tables(tuning);
    out.tracker = std::move(song);
    out.chip_clock = scratch->chip.state.chip_clock;
    return out;
}

ExportScore copy_player_score(Player& player)
{
    ExportScore out;
    std::string path;
    auto score = std::make_shared<LoadedScore>(player.copy_score(&path));
    // A register score has records; a song a source plays (an SNDH or AY
    // program, a song of samples) has its format instead.
    if (score->stream_length <= 0 && !score->format)
        throw std::runtime_error("no score is loaded");
    out.name = path;
    out.sources.push_back(path);
    // Repeats the clock that the register score carries, so that chip_clock is right for both
    // kinds.
    out.chip_clock = score->chip_clock;
    out.registers = std::move(score);
    return out;
}

ExportScore copy_tracker_score(Engine& engine, std::vector<std::string> sources)
{
    ExportScore out;
    auto song = std::make_shared<Tracker>();
    {
        // One lock covers the song and the clock, so the two belong to the same moment. The text
        // work below uses the copy and needs no lock.
        std::lock_guard lock(engine.mutex);
        copy_song(engine.tracker, *song);
        out.chip_clock = engine.chip.state.chip_clock;
    }
    const std::string song_name = name_text(song->names.song_name);
    // Takes the first source, then the song name, then a fixed text. This has to come before
    // `sources` is moved from.
    out.name = !sources.empty() ? sources.front() : song_name.empty() ? std::string("tracker score") : song_name;
    out.sources = std::move(sources);
    out.tracker = std::move(song);
    return out;
}

}  // namespace korvel
