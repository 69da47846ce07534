// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli info: what a score file holds.
#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "base/program_end.h"
#include "base/refusal.h"
#include "cli/commands.h"
#include "cli/standard_input.h"
#include "export/sound_file.h"
#include "export/ay_export.h"
#include "export/export_score.h"
#include "formats/sndh/sndh_source.h"
#include "formats/ym/ym_effects.h"
#include "player/score_reader.h"
#include "player/time_text.h"

namespace korvel::cli {

// Turns each file named on the command line into a description on stdout, as a block of text or,
// with --json, as one JSON object a line. cmd_info keeps the names as typed beside the paths to
// open, then tries the readers in turn: tracker score, AY file, and read_score for the rest. The
// LoadedScore that read_score returns goes to print_info or info_json, which share the small text
// helpers. A Refused exception is caught file by file, so the rest of the list still runs, and the
// text mode counts outcomes in a Tally for its last line.
const char* const kInfoHelp =
    "usage: korvel-cli info [--json] FILE...\n\n"
    "Reads each score file (YM2!, YM3!, YM3b, YM4!, YM5!, YM6!, the sample\n"
    "songs MIX1, YMT1 and YMT2, plain or LHA packed, or an own .ymk file) and\n"
    "prints its layout tag, packing, frame count, loop frame, chip clock and\n"
    "machine, player rate, digidrums, the timer effects it uses (kind, voice,\n"
    "frames, timer range), names and duration, and what had to be mended to\n"
    "read it (a damaged archive header, register data cut short).\n"
    "An AY file (ZXAYEMUL) shows its versions, author and misc text and a table\n"
    "of its songs: length and fade, init and interrupt addresses, start value\n"
    "of the registers, stack, name and memory blocks.\n"
    "A tracker score (.Sco, or the older .mco) shows its names, length, line\n"
    "and sound speed and the instruments it plays. A file that cannot be read\n"
    "is reported on stderr; the exit status is then 1. Over several files, a\n"
    "last line sums up how many loaded, were mended, or were refused and why.\n\n"
    "  --json             one JSON object a line for each file, with every field\n"
    "                     above (the duration in seconds) and, for a file that\n"
    "                     cannot be read, \"refused\": {\"reason\", \"message\"}\n"
    "A FILE of - is standard input.\n";

namespace {

// The result points at a string literal, so it may be kept or printed freely. print_info sets the
// empty case in brackets after the clock rate, while info_json tests for it first and writes null
// instead.
const char* machine_name(const std::optional<Machine>& m)
{
    if (!m)
        return "no machine's clock: the machine shown stays as it was";
    // A machine other than the two named cases is shown as the Atari ST, so a new enum value needs
    // its own case here.
    switch (*m) {
    case Machine::Amstrad: return "Amstrad";
    case Machine::Spectrum: return "ZX Spectrum";
    default: return "Atari ST";
    }
}

// "1 frame", "2 frames".
std::string counted(size_t n, const char* one, const char* many)
{
    // Only exactly 1 takes the singular; zero gives "0 frames".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string frames_text(uint32_t n) { return counted(n, "frame", "frames"); }

std::string hz_range(uint32_t lo, uint32_t hi)
{
    // Equal ends collapse to one number: 200 and 200 give "200 Hz", 100 and 200 give "100-200 Hz".
    return lo == hi ? std::to_string(lo) + " Hz" : std::to_string(lo) + "-" + std::to_string(hi) + " Hz";
}

// Prints one line for each use of an effect, then the YM2! drums, then the ignored frames. Each
// part is left out when it has nothing to show.
void print_effects(const LoadedScore& s)
{
    static constexpr char kVoices[] = "ABC";
    const EffectSurvey& e = s.effects;
    const char* label = "  effects      ";
    // The lambda holds label by reference and blanks it after its first call, so only the first
    // line printed carries the heading. Both strings are 15 characters wide, which keeps the
    // column aligned.
    auto line = [&label](const std::string& text) {
        std::printf("%s%s\n", label, text.c_str());
        label = "               ";
    };
    // The voice indexes the three letters directly, so it must be 0 to 2.
    for (const EffectUse& u : e.uses)
        line(std::string(effect_name(u.kind)) + " on voice " + kVoices[u.voice] + ": " + frames_text(u.frames) +
             ", timer " + hz_range(u.min_hz, u.max_hz));
    if (e.ym2_drum_frames) {
        std::string numbers;
        // Collects the positions of the drums that are set, counted from 0: with entries 0 and 3
        // set, the text becomes "0, 3".
        for (size_t k = 0; k < e.ym2_drums.size(); ++k)
            if (e.ym2_drums[k])
                numbers += (numbers.empty() ? "" : ", ") + std::to_string(k);
        line("YM2! drums " + numbers + " on voice C: " + frames_text(e.ym2_drum_frames) + ", timer " +
             hz_range(e.ym2_min_hz, e.ym2_max_hz) + " (not played: the file holds no drum samples)");
    }
    if (e.ignored_frames)
        line("ignored: " + frames_text(e.ignored_frames) + " with an effect code that names no timer, drum or voice");
    if (!e.any() && !e.ym2_drum_frames && !e.ignored_frames)
        line("none");
}

// These strings are the keys of the refusal counts in Tally and also the "reason" values in the
// JSON output, so rewording one changes both.
const char* problem_name(RefusalKind p)
{
    // Tested before the switch, so all kinds that count as file problems share one reason.
    if (is_file_problem(p))
        return "unreadable";
    switch (p) {
    case RefusalKind::NotAScore: return "not a score file";
    case RefusalKind::DamagedArchive: return "damaged archive";
    case RefusalKind::ShortData: return "data cut short";
    case RefusalKind::BadHeader: return "inconsistent header";
    default: return "other";
    }
}

// Anything that is not a Mix is printed as a tracker song, so the caller has to rule out
// SampleSongKind::None first, as print_info does.
void print_sample_song(const SampleSong& song)
{
    if (song.kind == SampleSongKind::Mix) {
        // A low of 0 means no block has been seen yet; without that test the minimum would stay 0.
        // Rates of 8000, 6000 and 10000 end as low 6000 and high 10000, printed as "6000 to
        // 10000".
        uint32_t low = 0, high = 0;
        for (const MixBlock& b : song.blocks) {
            low = low ? std::min(low, b.rate) : b.rate;
            high = std::max(high, b.rate);
        }
        std::printf("  samples      %zu bytes in %s, played at %u", song.samples.size(),
                    counted(song.blocks.size(), "block", "blocks").c_str(), low);
        if (high != low)
            std::printf(" to %u", high);
        std::printf(" samples per second\n");
    } else {
        std::printf("  tracker      %s, %s at %u per second, %s (%zu bytes)",
                    counted(size_t(song.voices), "voice", "voices").c_str(),
                    counted(song.line_count, "line", "lines").c_str(), song.line_rate,
                    counted(song.instruments.size(), "sample", "samples").c_str(), song.samples.size());
        // The shift is a power of two: a value of 2 prints "frequencies times 4", and 0 prints
        // nothing.
        if (song.frequency_shift)
            std::printf(", frequencies times %u", 1u << song.frequency_shift);
        std::printf("\n");
    }
}

// An SNDH file's replay and subtunes, each with its name and length.
void print_sndh(const LoadedScore& s)
{
    // The static_cast checks nothing by itself. The pointer is used only once the format tag says
    // SNDH and it is not null, so print_info can call this for any score.
    const auto* f = static_cast<const sndh::SndhFile*>(s.program.get());
    if (s.format_tag != "SNDH" || !f)
        return;
    std::printf("  replay       %s at %u Hz%s%s\n", f->timer == 'V' ? "the vertical blank" : (std::string("timer ") + f->timer).c_str(),
                f->rate, f->flags.empty() ? "" : ", flags ", f->flags.c_str());
    if (!f->year.empty())
        std::printf("  year         %s\n", latin1_to_utf8(f->year).c_str());
    // default_subtune counts from 0, while the numbers shown here and in the list below count from
    // 1.
    std::printf("  subtunes     %zu, the first to play %d\n", f->subtunes.size(), f->default_subtune + 1);
    for (size_t i = 0; i < f->subtunes.size(); ++i) {
        // Zero frames means the file gives no length. The default is turned into frames as well,
        // so that one division by the rate serves both cases.
        const uint32_t frames = f->length_frames(i);
        const uint32_t shown = frames ? frames : sndh::kDefaultSeconds * f->rate;
        std::printf("  subtune %-4zu %s%s%s\n", i + 1, seconds_text(double(shown) / double(f->rate)).c_str(),
                    frames ? "" : " (not given: the default length)",
                    f->subtunes[i].name.empty() ? "" : ("  " + latin1_to_utf8(f->subtunes[i].name)).c_str());
    }
}

void print_info(const std::string& path, const LoadedScore& s)
{
    std::printf("%s\n", path.c_str());
    // Three cases: no packing, a method that starts with "ICE!" (rfind with position 0 matches
    // only at the start), and otherwise LHA. The unpacked size is printed only for ICE! and the
    // header level only for LHA.
    if (s.packing.empty())
        std::printf("  format       %s, not packed\n", latin1_to_utf8(s.format_tag).c_str());
    else if (s.packing.rfind("ICE!", 0) == 0)
        std::printf("  format       %s, packed (%s, %zu bytes unpacked)\n", latin1_to_utf8(s.format_tag).c_str(),
                    s.packing.c_str(), s.unpacked_size);
    else
        std::printf("  format       %s, packed (LHA %s, header level %d)\n", latin1_to_utf8(s.format_tag).c_str(),
                    s.packing.c_str(), s.lha_header_level);
    for (const std::string& w : s.warnings)
        std::printf("  warning      %s\n", w.c_str());
    // A sample song has its own rates and block or tracker details, so the chip clock, player
    // rate, digidrums and effects are left out for it further down.
    const bool samples = s.sample_song.kind != SampleSongKind::None;
    if (samples)
        print_sample_song(s.sample_song);
    std::printf("  frames       %d\n", s.frame_count);
    // Frames count from 0, so with 3000 frames a loop frame of 2999 is the last valid one and 3000
    // gets the note. An empty score gets no note.
    std::printf("  loop frame   %d%s\n", s.loop_frame,
                s.loop_frame >= s.frame_count && s.frame_count > 0 ? " (at or past the end: loops from frame 0)" : "");
    if (!samples) {
        std::printf("  clock        %u Hz (%s)\n", s.chip_clock, machine_name(s.machine));
        std::printf("  player rate  %u Hz\n", s.record_rate);
    }
    if (s.registers_per_frame)
        std::printf("  registers    %d per frame, %s\n", s.registers_per_frame,
                    s.interleaved ? "interleaved" : "frame by frame");
    if (!samples) {
        if (s.drums.count())
            std::printf("  digidrums    %u (%s samples)\n", s.drums.count(), s.drums.four_bit ? "4-bit" : "8-bit");
        else
            std::printf("  digidrums    0\n");
        print_effects(s);
    }
    std::printf("  song name    %s\n", latin1_to_utf8(s.song_name).c_str());
    std::printf("  author       %s\n", latin1_to_utf8(s.author).c_str());
    std::printf("  converter    %s\n", latin1_to_utf8(s.converter_name).c_str());
    // Widened to 64 bits before the multiplication, so a long score cannot overflow. The division
    // cuts off rather than rounds: 1234 frames at 50 Hz give 2468 hundredths, shown as 24.68.
    const int64_t hundredths = int64_t{s.frame_count} * 100 / s.record_rate;
    std::printf("  duration     %s (%lld.%02lld s)\n",
                seconds_text(double(s.frame_count) / double(s.record_rate)).c_str(),
                static_cast<long long>(hundredths / 100), static_cast<long long>(hundredths % 100));
    print_sndh(s);
}

// The same fields as one JSON object (info --json), names as UTF-8.
nlohmann::ordered_json info_json(const std::string& path, const LoadedScore& s)
{
    using nlohmann::ordered_json;
    const bool samples = s.sample_song.kind != SampleSongKind::None;
    // ordered_json keeps keys in the order they are added, so the order of the assignments below
    // is the order in the output.
    ordered_json j;
    j["file"] = path;
    j["format"] = latin1_to_utf8(s.format_tag);
    if (s.packing.empty())
        j["packing"] = nullptr;
    else
        j["packing"] = {{"method", s.packing}, {"header_level", s.lha_header_level}};
    j["warnings"] = s.warnings;
    j["frames"] = s.frame_count;
    j["loop_frame"] = s.loop_frame;
    if (samples) {
        const SampleSong& song = s.sample_song;
        ordered_json sj;
        sj["kind"] = song.kind == SampleSongKind::Mix ? "mix" : "tracker";
        sj["sample_bytes"] = song.samples.size();
        if (song.kind == SampleSongKind::Mix) {
            sj["blocks"] = song.blocks.size();
        } else {
            sj["voices"] = song.voices;
            sj["lines"] = song.line_count;
            sj["lines_per_second"] = song.line_rate;
            sj["instruments"] = song.instruments.size();
            sj["frequency_shift"] = song.frequency_shift;
        }
        j["sample_song"] = sj;
        // The keys stay present with null for a sample song, so a consumer finds them in both
        // kinds of score.
        j["clock_hz"] = nullptr;
        j["machine"] = nullptr;
        j["player_rate_hz"] = nullptr;
    } else {
        j["clock_hz"] = s.chip_clock;
        // Both arms are wrapped in ordered_json because the conditional operator needs one common
        // type for a string and null.
        j["machine"] = s.machine ? ordered_json(machine_name(s.machine)) : ordered_json(nullptr);
        j["player_rate_hz"] = s.record_rate;
    }
    if (s.registers_per_frame)
        j["registers"] = {{"per_frame", s.registers_per_frame}, {"interleaved", s.interleaved}};
    if (!samples) {
        // With no drums the bit width is reported as 0, not as the 8 that an unset four_bit would
        // give.
        j["digidrums"] = {{"count", s.drums.count()}, {"bits", s.drums.count() ? (s.drums.four_bit ? 4 : 8) : 0}};
        // Made an array explicitly: a default constructed value would print as null, not [], when
        // no effect is used.
        ordered_json effects = ordered_json::array();
        static constexpr char kVoices[] = "ABC";
        for (const EffectUse& u : s.effects.uses)
            effects.push_back({{"kind", effect_name(u.kind)},
                               {"voice", std::string(1, kVoices[u.voice])},
                               {"frames", u.frames},
                               {"timer_min_hz", u.min_hz},
                               {"timer_max_hz", u.max_hz}});
        j["effects"] = effects;
        j["ignored_effect_frames"] = s.effects.ignored_frames;
    }
    j["song_name"] = latin1_to_utf8(s.song_name);
    j["author"] = latin1_to_utf8(s.author);
    j["converter"] = latin1_to_utf8(s.converter_name);
    // A player rate of 0 gives a duration of 0.0 instead of a division by zero.
    j["duration_seconds"] = s.record_rate ? double(s.frame_count) / double(s.record_rate) : 0.0;
    // A file of several songs (an AY file's songs, an SNDH file's
    // subtunes): each one's name and length, counted from 1 as --song does.
    if (s.subsong_count > 1) {
        ordered_json songs = ordered_json::array();
        for (size_t k = 0; k < size_t(s.subsong_count); ++k) {
            // The length and name lists may be shorter than subsong_count; a missing length
            // becomes 0 and a missing name an empty string.
            const int32_t frames = k < s.subsong_lengths.size() ? s.subsong_lengths[k] : 0;
            songs.push_back({{"song", k + 1},
                             {"name", k < s.subsong_names.size() ? latin1_to_utf8(s.subsong_names[k]) : ""},
                             {"length_seconds", s.record_rate ? double(frames) / double(s.record_rate) : 0.0}});
        }
        j["songs"] = songs;
    }
    // Null marks a file that was read. refused_json puts an object under the same key, so testing
    // this one key tells the two apart.
    j["refused"] = nullptr;
    return j;
}

// A file that could not be read, as JSON: its name and why.
nlohmann::ordered_json refused_json(const std::string& path, const std::string& reason, const std::string& message)
{
    // nlohmann::json turns a brace list made up of pairs that start with a string into an object,
    // so this is an object with another one under "refused".
    return {{"file", path}, {"refused", {{"reason", reason}, {"message", message}}}};
}

// The counts of the summary line over many files.
struct Tally {
    // Once a file has been handled it is counted either in loaded or under one reason in refused,
    // so those add up to files.
    int files = 0;
    int loaded = 0;
    // This and short_tails count among the loaded files, and one file can add to both, so they
    // need not add up to loaded.
    int recovered = 0;
    int short_tails = 0;
    // The map sorts by reason, so the summary lists reasons alphabetically, not in the order they
    // came up.
    std::map<std::string, int> refused;   // by reason

    void print() const
    {
        // A full line reads "5 files: 3 loaded (1 with a recovered archive header), 2 refused (1
        // damaged archive, 1 not a score file)". A bracket appears only when it has something to
        // hold.
        int refused_total = 0;
        for (const auto& [reason, n] : refused)
            refused_total += n;
        std::printf("%d files: %d loaded", files, loaded);
        if (recovered || short_tails) {
            std::printf(" (");
            if (recovered)
                std::printf("%d with a recovered archive header%s", recovered, short_tails ? ", " : "");
            if (short_tails)
                std::printf("%d with short register data", short_tails);
            std::printf(")");
        }
        std::printf(", %d refused", refused_total);
        if (refused_total) {
            std::printf(" (");
            const char* separator = "";
            for (const auto& [reason, n] : refused) {
                std::printf("%s%d %s", separator, n, reason.c_str());
                separator = ", ";
            }
            std::printf(")");
        }
        std::printf("\n");
    }
};

// One JSON object a line for each file, refused ones too; exit 1 when any
// was refused.
int info_as_json(const std::vector<std::string>& files, const std::vector<std::string>& named)
{
    int status = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        nlohmann::ordered_json j;
        // The tracker reader reports a refusal inside its object, not by an exception, so the
        // status comes from the "refused" key.
        if (is_tracker_score_file(files[i])) {
            j = tracker_info_json(files[i], named[i]);
            if (!j["refused"].is_null())
                status = 1;
        } else {
            // There is no AY branch as in the text mode: whatever is not a tracker score goes
            // through read_score.
            try {
                j = info_json(named[i], read_score(files[i], ScoreDetail::Described));
            } catch (const Refused& e) {
                j = refused_json(named[i], problem_name(e.kind()), e.what());
                status = 1;
            }
        }
        // An indent of -1 keeps the object on one line. The replace handler matters because a file
        // name may hold bytes that are not UTF-8, on which dump would otherwise throw; they come
        // out as the replacement character.
        std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    }
    return status;
}

}  // namespace

int cmd_info(CLI::App& app, std::vector<std::string> args)
{
    std::vector<std::string> files;
    bool json = false;
    app.add_flag("--json", json);
    app.add_option("files", files);
    parse_command_line(app, std::move(args));
    StandardInput standard_input;
    // Copied before replace_dash changes the list, so that output shows the name as typed. One
    // index serves both lists, which therefore have to keep the same length and order.
    const std::vector<std::string> named = files;
    files = standard_input.replace_dash(std::move(files));
    if (files.empty())
        throw UsageError("no file given");
    // The JSON mode ends here, so it prints no summary line, which would not be a JSON object.
    if (json)
        return info_as_json(files, named);
    int status = 0;
    Tally tally;
    for (size_t i = 0; i < files.size(); ++i) {
        // A stop signal, or a reader of the output that has gone, ends the
        // list here (main ends the program by the signal).
        if (pending_ending_signal() != 0 || std::ferror(stdout) || std::ferror(stderr))
            return 1;
        // Counted after the check for a stop, so a file that was never begun is not in the total.
        ++tally.files;
        if (is_tracker_score_file(files[i])) {
            const int s = tracker_info(files[i], i > 0);
            // Or-ing keeps an earlier failure: a later file that loads cannot set the exit status
            // back to 0.
            status |= s;
            if (s == 0)
                ++tally.loaded;
            else
                ++tally.refused["unreadable tracker score"];
            continue;
        }
        try {
            if (is_ay_file(files[i])) {
                const ay::AyFile ay = read_ay_file(files[i]);
                // The blank line between blocks comes only after the read has succeeded, so a
                // refused file leaves no gap on stdout.
                if (i > 0)
                    std::printf("\n");
                print_ay_info(named[i], ay);
                ++tally.loaded;
                continue;
            }
            const LoadedScore s = read_score(files[i], ScoreDetail::Described);
            if (i > 0)
                std::printf("\n");
            print_info(named[i], s);
            ++tally.loaded;
            tally.recovered += s.recovered_header;
            tally.short_tails += s.short_tail;
        } catch (const Refused& e) {
            // stdout may be buffered; flushing it first keeps the message after the blocks already
            // printed when both streams go to the same place.
            std::fflush(stdout);
            std::fprintf(stderr, "korvel-cli info: %s\n", e.what());
            ++tally.refused[problem_name(e.kind())];
            status = 1;
        }
    }
    // Decided by the number of files named, not by how many loaded, so a single file gets no
    // summary.
    if (files.size() > 1) {
        std::printf("\n");
        tally.print();
    }
    return status;
}

}  // namespace korvel::cli
