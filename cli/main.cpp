// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli: the emulated chip, the YM player and the tracker without windows.
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Picks a command by its first argument, runs it and turns whatever it throws into a message and
// an exit status. This table feeds both the overview text and the lookup in run, so a new entry
// appears in both. Control goes from main, which blocks the ending signals, through run to the
// chosen command and back by return value, so that main can finish stdout and deal with a pending
// signal last. Status 2 stands for a bad command line, 1 for a failure; other values come from the
// command itself.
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
                 "\nEvery command takes -h/--help and --version; an option's value follows\n"
                 "it or an equals sign (--seconds=3), and after -- every argument is a\n"
                 "file. Times are seconds (225.3) or minutes and seconds (3:45.3).\n"
                 "\nFiles: only regular files are read; a folder, pipe or device given as\n"
                 "input is refused, and so is a file larger than its kind can be (a score\n"
                 "file 16 MiB). An output file (-o) is written beside its name and takes\n"
                 "its place only when complete, keeping the old file's permissions; a\n"
                 "symbolic link is followed, so the file it names is replaced and the\n"
                 "link stays; a pipe or device (such as /dev/null or /dev/stdout) is\n"
                 "written directly, and a named pipe that nothing reads from is refused.\n");
}

// CLI11's "The following argument was not expected: --x" in our words.
std::string unexpected_text(const std::string& what)
{
    const std::string prefix = "The following argument was not expected: ";
    const std::string prefix_many = "The following arguments were not expected: ";
    // rfind with position 0 tests only the start of the text, so it works as a prefix check.
    if (what.rfind(prefix, 0) == 0) {
        const std::string arg = what.substr(prefix.size());
        // A lone "-" is too short to be an option and is called an argument: "--x" gives "unknown
        // option '--x'", "-" gives "unexpected argument '-'".
        return arg.size() > 1 && arg[0] == '-' ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
    }
    if (what.rfind(prefix_many, 0) == 0)
        return "unexpected arguments: " + what.substr(prefix_many.size());
    // Wording that matches neither prefix passes through unchanged, so a different CLI11 text
    // costs only the nicer phrasing.
    return what;
}

int run(std::vector<std::string> args)
{
    if (args.empty()) {
        print_overview(stderr);
        return 2;
    }
    // Handled before any App exists, and only in first place; after a command name, -h and
    // --version belong to that command's App.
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
        std::fprintf(stderr, "korvel-cli: unknown command '%s'\nsee korvel-cli --help\n", args[0].c_str());
        return 2;
    }
    // The command must see only its own arguments. `command` points into the table and not into
    // args, so it stays valid after this.
    args.erase(args.begin());
    const std::string name = std::string("korvel-cli ") + command->name;
    auto usage_error = [&](const std::string& message) {
        std::fprintf(stderr, "%s: %s\nsee %s --help\n", name.c_str(), message.c_str(), name.c_str());
        return 2;
    };
    // The settings below must precede command->run: CLI11 copies the option defaults into an
    // option when it is added, so later changes would miss it.
    CLI::App app{command->synopsis, name};
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", std::string("korvel-cli ") + KORVEL_VERSION);
    // An option given twice: the last one counts.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    int status = 0;
    // The order of the handlers matters. CLI11's help, version, extras and mismatch types all
    // derive from ParseError, and that from std::exception, so a general handler placed earlier
    // would report --help as an error. bad_alloc likewise has to precede std::exception.
    try {
        status = command->run(app, std::move(args));
    } catch (const CLI::CallForHelp&) {
        // Prints the command's own help text, not the one CLI11 would generate from the options.
        std::fputs(command->help, stdout);
        status = 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        status = 0;
    } catch (const CLI::ExtrasError& e) {
        return usage_error(unexpected_text(e.what()));
    } catch (const CLI::ArgumentMismatch& e) {
        // "--reg: 1 required TEXT missing"
        const std::string what = e.what();
        // Keeps what stands before the first colon, so the example above becomes "--reg needs a
        // value"; a mismatch of another kind keeps CLI11's text.
        const size_t colon = what.find(':');
        return usage_error(what.find("missing") != std::string::npos && colon != std::string::npos
                               ? what.substr(0, colon) + " needs a value"
                               : what);
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what());
    } catch (const UsageError& e) {
        return usage_error(e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: not enough memory\n", name.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
        return 1;
    }
    return status;
}

}  // namespace
}  // namespace korvel::cli

int main(int argc, char** argv)
{
    korvel::hold_closed_standard_descriptors();
    korvel::block_ending_signals();   // before any thread starts: every one inherits the mask
    // run returns its status and does not exit, so the steps after it still happen. Its result
    // passes through finish_standard_output, whose return value becomes the exit status.
    const int status =
        korvel::finish_standard_output("korvel-cli", korvel::cli::run(std::vector<std::string>(argv + 1, argv + argc)));
    // Comes after stdout is finished, so that a signal held back by the mask does not cut the
    // output short.
    korvel::end_by_pending_signal();
    return status;
}
