// korvel-cli: the emulated chip, the YM player and the tracker without windows.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_end.h"
#include "cli/commands.h"
#include "korvel_version.h"

namespace korvel::cli {
namespace {

const Command kCommands[] = {
    {"chip", "render a register setting to a sound file, or play it", kChipHelp, &cmd_chip},
    {"soak", "play through the sound output for a while, counting underruns", kSoakHelp, &cmd_soak},
    {"info", "describe score files: layout, frames, loop, clock, names", kInfoHelp, &cmd_info},
    {"render", "render a score file to a sound file", kRenderHelp, &cmd_render},
    {"convert", "convert a score file to an own .ymk score file", kConvertHelp, &cmd_convert},
    {"play", "play score files as a playlist through the sound device", kPlayHelp, &cmd_play},
};

void print_overview(std::FILE* to)
{
    std::fprintf(to,
                 "usage: korvel-cli COMMAND [OPTIONS]\n"
                 "       korvel-cli COMMAND --help\n"
                 "       korvel-cli --version\n\n"
                 "The YM2149 sound chip emulator, on the command line.\n\ncommands:\n");
    for (const Command& c : kCommands)
        std::fprintf(to, "  %-10s %s\n", c.name, c.synopsis);
    std::fprintf(to,
                 "\nFiles: only regular files are read; a folder, pipe or device given as\n"
                 "input is refused, and so is a file larger than its kind can be (a score\n"
                 "file 16 MiB). An output file (-o) is written beside its name and takes\n"
                 "its place only when complete, keeping the old file's permissions; a\n"
                 "symbolic link is followed, so the file it names is replaced and the\n"
                 "link stays; a pipe or device (such as /dev/null or /dev/stdout) is\n"
                 "written directly, and a named pipe that nothing reads from is refused.\n");
}

int run(std::vector<std::string> args)
{
    if (args.empty()) {
        print_overview(stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        print_overview(stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("korvel-cli %s\n", KORVEL_VERSION);
        return 0;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (args[0] == c.name)
            command = &c;
    if (!command) {
        std::fprintf(stderr, "korvel-cli: unknown command '%s'\n\n", args[0].c_str());
        print_overview(stderr);
        return 2;
    }
    args.erase(args.begin());
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(command->help, stdout);
            return 0;
        }
    try {
        ArgReader reader(std::move(args));
        return command->run(reader);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "korvel-cli %s: %s\n\n%s", command->name, e.what(), command->help);
        return 2;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "korvel-cli %s: not enough memory\n", command->name);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvel-cli %s: %s\n", command->name, e.what());
        return 1;
    }
}

}  // namespace
}  // namespace korvel::cli

int main(int argc, char** argv)
{
    korvel::hold_closed_standard_descriptors();
    korvel::block_ending_signals();   // before any thread starts: every one inherits the mask
    const int status =
        korvel::finish_standard_output("korvel-cli", korvel::cli::run(std::vector<std::string>(argv + 1, argv + argc)));
    korvel::end_by_pending_signal();
    return status;
}
