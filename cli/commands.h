// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of korvel-cli. Each declares its options on the App it is
// given, reads its arguments with parse_command_line, and returns the
// process exit code; it throws UsageError (or CLI11's errors) for a bad
// command line, std::runtime_error for a failure.

#include "cli/args.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/ay/ay_file.h"

namespace korvel::cli {

struct Command {
    const char* name;
    const char* synopsis;   // one line for the overview
    const char* help;       // the command's own --help text
    int (*run)(CLI::App& app, std::vector<std::string> args);
};

int cmd_chip(CLI::App& app, std::vector<std::string> args);
extern const char* const kChipHelp;
int cmd_soak(CLI::App& app, std::vector<std::string> args);
extern const char* const kSoakHelp;
int cmd_info(CLI::App& app, std::vector<std::string> args);
extern const char* const kInfoHelp;
// Tracker scores (.Sco, .mco) within `info`: tracker_info prints one and
// returns the exit status.
int tracker_info(const std::string& path, bool separate);
// The same as one JSON object (info --json); `name` is the file as named.
nlohmann::ordered_json tracker_info_json(const std::string& path, const std::string& name);
// AY files within `info`: the header and the table of songs.
void print_ay_info(const std::string& path, const ay::AyFile& file);
int cmd_render(CLI::App& app, std::vector<std::string> args);
extern const char* const kRenderHelp;
int cmd_convert(CLI::App& app, std::vector<std::string> args);
extern const char* const kConvertHelp;
int cmd_play(CLI::App& app, std::vector<std::string> args);
extern const char* const kPlayHelp;

}  // namespace korvel::cli
