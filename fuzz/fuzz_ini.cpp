// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file. Its reader refuses nothing: what does not parse gives
// the default. So the promise checked here is the writer's: updating any
// file with the settings read from it, or with other settings, and reading
// it again gives exactly those settings.
#include <string>

#include "engine/settings_file.h"
#include "fuzz/known_good.h"

namespace korvel::fuzz {
namespace {

bool same(const Settings& a, const Settings& b)
{
    return a.sample_rate == b.sample_rate && a.oversampling_code == b.oversampling_code &&
           a.noise_divider_reload == b.noise_divider_reload && a.buffer_count == b.buffer_count &&
           a.clock_skip == b.clock_skip && a.score_dim_level == b.score_dim_level &&
           a.list_dim_level == b.list_dim_level && a.ym_files_dir == b.ym_files_dir &&
           a.playlist_dir == b.playlist_dir && a.tracker_dir == b.tracker_dir &&
           a.instruments_bank_dir == b.instruments_bank_dir && a.instrument_dir == b.instrument_dir &&
           a.sample_dir == b.sample_dir;
}

// A folder holding a line break is not stored (a key line cannot carry it).
Settings storable(Settings s)
{
    for (std::string* d : {&s.ym_files_dir, &s.playlist_dir, &s.tracker_dir, &s.instruments_bank_dir,
                           &s.instrument_dir, &s.sample_dir})
        if (d->find_first_of("\r\n") != std::string::npos)
            d->clear();
    return s;
}

struct IniTarget {
    ScratchFile input{"-YM2149.INI"};
    Settings known = parse_settings(known_ini());

    void run(const uint8_t* data, size_t size)
    {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        input.write({data, size});
        Settings loaded = known;
        check(load_settings_file(input.path(), loaded), "a readable settings file was not read");
        check(same(parse_settings(update_settings_text(text, loaded)), storable(loaded)),
              "writing the settings read from a file back into it changed them");
        check(same(parse_settings(update_settings_text(text, known)), known),
              "settings written into a file do not read back");
    }
};

}  // namespace
}  // namespace korvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel::fuzz::IniTarget target;
    target.run(data, size);
    return 0;
}
