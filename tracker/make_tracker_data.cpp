// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the tracker's installed files into a folder: the default bank a
// new song starts with, and the demo song with its bank of the same name.
//   korvel-make-tracker-data FOLDER
#include <cstdio>
#include <memory>
#include <string>

#include "tracker/file_io.h"
#include "tracker/instrument_file.h"
#include "tracker/presets.h"
#include "tracker/tracker_score_file.h"

namespace tk = korvel::tracker;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: korvel-make-tracker-data FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    auto t = std::make_unique<korvel::Tracker>();
    tk::put_default_bank(*t);
    std::optional<korvel::Refusal> status = tk::write_tracker_file(folder + "/" + std::string(tk::kDefaultBankName),
                                                   tk::build_bank_file(*t));
    t = std::make_unique<korvel::Tracker>();
    tk::put_demo_song(*t);
    if (!status)
        status = tk::write_tracker_file(folder + "/" + std::string(tk::kDemoSongName) + ".bnk", tk::build_bank_file(*t));
    if (!status)
        status = tk::write_tracker_file(folder + "/" + std::string(tk::kDemoSongName) + ".Sco", tk::build_score_file(*t));
    if (status) {
        std::fprintf(stderr, "korvel-make-tracker-data: %s\n", status->message().c_str());
        return 1;
    }
    return 0;
}
