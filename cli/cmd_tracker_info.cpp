// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli info for tracker scores (.Sco and the older .mco): names,
// length, line and sound speed, and the instruments the score plays.
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "base/files.h"
#include "cli/commands.h"
#include "export/sound_file.h"
#include "tracker/commands/file_commands.h"
#include "tracker/file_io.h"
#include "tracker/tracker_score_file.h"

namespace korvel::cli {

namespace {

// The line speed the program starts with; a ".Sco" file does not store one.
constexpr int kStartLineSpeed = 4;

// The time of a number of 1/50-second frames, as the command line shows times.
std::string tracker_time(int64_t frames) { return seconds_text(double(frames) / 50); }

// What info tells of a tracker score beside its stored fields.
struct TrackerSummary {
    int start_speed = kStartLineSpeed;
    // Points at a string literal, so nothing owns or frees it.
    const char* start_from = "";
    int64_t frames = 0;     // one pass
    int speed_lines = 0;    // lines that change the speed
    // A set, so an instrument found in many cells counts once and the listings come out in
    // ascending order.
    std::set<int> used;     // instruments played
};

TrackerSummary summarize(const tracker::ScoreImage& s)
{
    const bool own = s.format == tracker::ScoreFormat::Tracker;
    const ScoreLine* lines = s.lines.data();
    const int length = s.score_length;

    // Line speed at the start: a speed command on line 0, else (old format)
    // the first one of the score, which loading makes the current speed.
    int start_speed = lines[0].speed_set();
    const char* start_from = "set on line 0";
    // The sources are tried in order of precedence, and a negative start_speed means none has
    // answered yet. Speed 0 is a valid answer and stops the search.
    if (start_speed < 0 && !own && s.line_speed) {
        start_speed = *s.line_speed;
        start_from = "the score's first speed command";
    }
    if (start_speed < 0) {
        start_speed = kStartLineSpeed;
        start_from = "the program's start value";
    }
    int64_t frames = 0;
    int speed = start_speed, speed_lines = 0;
    for (int i = 0; i < length; ++i) {
        const int set = lines[i].speed_set();
        if (set >= 0) {
            speed = set;
            ++speed_lines;
        }
        frames += speed + 1;
    }

    // Instruments played: every instrument cell, and instrument 1 for notes
    // before the first instrument of their channel.
    std::set<int> used;
    // Channels form the outer loop because the instrument in force carries down one channel and
    // never across to another.
    for (int c = 0; c < 3; ++c) {
        // 0 stands for no instrument chosen yet in this channel.
        int current = 0;
        for (int i = 0; i < length; ++i) {
            const ScoreCell& cell = lines[i].cell[c];
            if (cell.instrument != 0)
                current = cell.instrument;
            if (cell.instrument != 0)
                used.insert(cell.instrument);
            else if (cell.note != kNoNote && cell.note != kNoteRelease && current == 0)
                used.insert(1);
        }
    }

    // Filled by position, so the order must match the fields of TrackerSummary; the structured
    // binding in print_tracker_info depends on the same order.
    return {start_speed, start_from, frames, speed_lines, used};
}

void print_tracker_info(const std::string& path, const tracker::ScoreImage& s)
{
    const bool own = s.format == tracker::ScoreFormat::Tracker;
    const int length = s.score_length;
    const auto [start_speed, start_from, frames, speed_lines, used] = summarize(s);
    std::printf("%s\n", path.c_str());
    std::printf("  format       %s\n", own ? "tracker score (2149Bet)" : "old Atari score (FIZZ)");
    std::printf("  song name    %s\n", latin1_to_utf8(s.names.song_name.view()).c_str());
    std::printf("  composer     %s\n", latin1_to_utf8(s.names.composer.view()).c_str());
    std::printf("  converter    %s\n", latin1_to_utf8(s.names.converter.view()).c_str());
    std::printf("  length       %d line%s, %s per pass\n", length, length == 1 ? "" : "s",
                tracker_time(frames).c_str());
    std::printf("  line speed   %d at the start (%s; %d frames per line), changed on %d line%s\n", start_speed,
                start_from, start_speed + 1, speed_lines, speed_lines == 1 ? "" : "s");
    if (own) {
        std::printf("  sound speed  %d engine ticks per frame\n", s.sound_speed);
        std::printf("  bar size     %d lines\n", s.bar_size);
    } else {
        std::printf("  sound speed  not stored (the current setting stays)\n");
    }
    std::printf("  instruments  %zu used\n", used.size());
    for (int n : used) {
        // Instruments count from 1 and the name arrays from 0. The range test comes first so that
        // a number above kInstrumentCount never reaches the arrays; it is still listed, with an
        // empty name, as are the instruments of an old-format score.
        const bool named = n <= kInstrumentCount && own && s.instrument_named[n - 1];
        std::printf("    %02X  %s\n", n, named ? latin1_to_utf8(s.instrument_names[n - 1].view()).c_str() : "");
    }
    const std::string bank = tracker::find_matching_bank(path, "");
    std::printf("  bank         %s\n", bank.empty() ? "none beside the score" : bank.c_str());
}

// Builds the object for a score that was read successfully. `name` is only reported, while `path`
// is what the bank search uses.
nlohmann::ordered_json tracker_json(const std::string& name, const std::string& path, const tracker::ScoreImage& s)
{
    const bool own = s.format == tracker::ScoreFormat::Tracker;
    const TrackerSummary t = summarize(s);
    // Made an array explicitly, so that a score without instruments gives [] and not null.
    nlohmann::ordered_json instruments = nlohmann::ordered_json::array();
    for (int n : t.used) {
        const bool named = n <= kInstrumentCount && own && s.instrument_named[n - 1];
        // A braced list of pairs that each begin with a string becomes a JSON object, here one per
        // instrument.
        instruments.push_back(
            {{"number", n}, {"name", named ? latin1_to_utf8(s.instrument_names[n - 1].view()) : std::string()}});
    }
    const std::string bank = tracker::find_matching_bank(path, "");
    nlohmann::ordered_json j;
    j["file"] = name;
    j["format"] = own ? "2149Bet" : "FIZZ";
    j["song_name"] = latin1_to_utf8(s.names.song_name.view());
    j["author"] = latin1_to_utf8(s.names.composer.view());
    j["converter"] = latin1_to_utf8(s.names.converter.view());
    j["lines"] = s.score_length;
    j["line_speed"] = {{"start", t.start_speed}, {"from", t.start_from}, {"changed_on_lines", t.speed_lines}};
    // null tells a reader that the format stores no such value, which a 0 would not.
    j["sound_speed"] = own ? nlohmann::ordered_json(s.sound_speed) : nlohmann::ordered_json(nullptr);
    j["bar_size"] = own ? nlohmann::ordered_json(s.bar_size) : nlohmann::ordered_json(nullptr);
    j["instruments"] = instruments;
    j["bank"] = bank.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(bank);
    j["duration_seconds"] = double(t.frames) / 50;
    // Present on success too, so a reader can test this one key: null here, an object with reason
    // and message when the score was refused.
    j["refused"] = nullptr;
    return j;
}

// Reads and parses a tracker score; false with the message when refused.
bool read_tracker_score(const std::string& path, tracker::ScoreImage& image, std::string& message)
{
    std::vector<uint8_t> bytes;
    std::optional<Refusal> status = tracker::read_tracker_file(path, tracker::kMaxScoreFileBytes, bytes);
    std::string problem;
    // Parsing runs only on bytes that were read without a refusal, and its problem text is wrapped
    // in a Refusal so both kinds of failure yield their message the same way.
    if (!status && !tracker::parse_score(bytes, image, problem))
        status = Refusal(RefusalKind::Unfit, path, problem);
    message = status ? status->message() : std::string();
    return !status;
}

}  // namespace

nlohmann::ordered_json tracker_info_json(const std::string& path, const std::string& name)
{
    auto image = std::make_unique<tracker::ScoreImage>();
    std::string message;
    // A refused score still gives an object, holding just the file name and the refusal, so the
    // caller gets a result instead of an exception.
    if (!read_tracker_score(path, *image, message))
        return {{"file", name}, {"refused", {{"reason", "unreadable tracker score"}, {"message", message}}}};
    return tracker_json(name, path, *image);
}

int tracker_info(const std::string& path, bool separate)
{
    std::vector<uint8_t> bytes;
    std::optional<Refusal> status = tracker::read_tracker_file(path, tracker::kMaxScoreFileBytes, bytes);
    auto image = std::make_unique<tracker::ScoreImage>();
    std::string problem;
    if (!status && !tracker::parse_score(bytes, *image, problem))
        status = Refusal(RefusalKind::Unfit, path, problem);
    if (status) {
        // Flushes what was printed for earlier scores, so that the message lands after it when
        // stdout and stderr share a terminal or file.
        std::fflush(stdout);
        std::fprintf(stderr, "korvel-cli info: %s\n", status->message().c_str());
        return 1;
    }
    // The blank line waits until the score has been accepted, so a refused one leaves no gap in
    // stdout.
    if (separate)
        std::printf("\n");
    print_tracker_info(path, *image);
    return 0;
}

}  // namespace korvel::cli
