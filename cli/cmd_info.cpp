// korvel-cli info: what a score file holds.
#include <cstdio>

#include "cli/commands.h"
#include "cli/player_view.h"
#include "player/load_error.h"
#include "player/score_file.h"
#include "player/time_text.h"

namespace korvel::cli {

const char* const kInfoHelp =
    "usage: korvel-cli info FILE...\n\n"
    "Reads each score file (YM2!, YM3!, YM3b, YM4!, YM5!, YM6!, plain or LHA\n"
    "packed, or an own .ymk file) and prints its layout tag, packing, frame\n"
    "count, loop frame, chip clock and machine, player rate, digidrums, names\n"
    "and duration. A tracker score (.Sco, or the older .mco) shows its names,\n"
    "length, line and sound speed and the instruments it plays. A file that\n"
    "cannot be read is reported on stderr; the exit status is then 1.\n";

namespace {

const char* machine_name(const std::optional<int32_t>& m)
{
    if (!m)
        return "no machine's clock: the machine shown stays as it was";
    switch (*m) {
    case 1: return "Amstrad";
    case 2: return "ZX Spectrum";
    default: return "Atari ST";
    }
}

void print_info(const std::string& path, const LoadedScore& s)
{
    std::printf("%s\n", path.c_str());
    if (s.packing.empty())
        std::printf("  format       %s, not packed\n", latin1_to_utf8(s.format_tag).c_str());
    else
        std::printf("  format       %s, packed (LHA %s, header level %d)\n", latin1_to_utf8(s.format_tag).c_str(),
                    s.packing.c_str(), s.lha_header_level);
    std::printf("  frames       %d\n", s.frame_count);
    std::printf("  loop frame   %d%s\n", s.loop_frame,
                s.loop_frame >= s.frame_count && s.frame_count > 0 ? " (at or past the end: loops from frame 0)" : "");
    std::printf("  clock        %u Hz (%s)\n", s.chip_clock, machine_name(s.machine));
    if (s.player_rate)
        std::printf("  player rate  %u Hz%s\n", s.player_rate,
                    s.player_rate != 50 ? " (played at 50 frames per second)" : "");
    else
        std::printf("  player rate  50 Hz\n");
    if (s.registers_per_frame)
        std::printf("  registers    %d per frame, %s\n", s.registers_per_frame,
                    s.interleaved ? "interleaved" : "frame by frame");
    std::printf("  digidrums    %u%s\n", s.digidrum_count, s.digidrum_count ? " (not played)" : "");
    std::printf("  song name    %s\n", latin1_to_utf8(s.song_name).c_str());
    std::printf("  author       %s\n", latin1_to_utf8(s.author).c_str());
    std::printf("  converter    %s\n", latin1_to_utf8(s.converter_name).c_str());
    std::printf("  duration     %s (%d.%02d s)\n", frame_time_text(s.frame_count).c_str(), s.frame_count / 50,
                (s.frame_count % 50) * 2);
}

}  // namespace

int cmd_info(ArgReader& args)
{
    std::vector<std::string> files;
    while (!args.done()) {
        const std::string& a = args.next();
        if (a.size() > 1 && a[0] == '-')
            throw UsageError("unknown option '" + a + "'");
        files.push_back(a);
    }
    if (files.empty())
        throw UsageError("no file given");
    int status = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (is_tracker_score(files[i])) {
            status |= tracker_info(files[i], i > 0);
            continue;
        }
        try {
            const LoadedScore s = read_score(files[i]);
            if (i > 0)
                std::printf("\n");
            print_info(files[i], s);
        } catch (const LoadError& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "korvel-cli info: %s\n", e.what());
            status = 1;
        }
    }
    return status;
}

}  // namespace korvel::cli
