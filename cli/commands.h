#pragma once
// The commands of korvel-cli. Each returns the process exit code and throws
// UsageError for a bad command line, std::runtime_error for a failure.

#include "cli/args.h"

#include <string>

#include "formats/ay/ay_file.h"

namespace korvel::cli {

struct Command {
    const char* name;
    const char* synopsis;   // one line for the overview
    const char* help;       // the command's own --help text
    int (*run)(ArgReader& args);
};

int cmd_chip(ArgReader& args);
extern const char* const kChipHelp;
int cmd_soak(ArgReader& args);
extern const char* const kSoakHelp;
int cmd_info(ArgReader& args);
extern const char* const kInfoHelp;
// Tracker scores (.Sco, .mco) within `info`: tracker_info prints one and
// returns the exit status.
int tracker_info(const std::string& path, bool separate);
// AY files within `info`: the header and the table of songs.
void print_ay_info(const std::string& path, const ay::AyFile& file);
int cmd_render(ArgReader& args);
extern const char* const kRenderHelp;
int cmd_convert(ArgReader& args);
extern const char* const kConvertHelp;
int cmd_play(ArgReader& args);
extern const char* const kPlayHelp;

}  // namespace korvel::cli
