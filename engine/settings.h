#pragma once
// The program's settings: the values kept in the settings file between runs.
//
// Threading: written by the window thread (menus, sliders, start-up) and read
// by the sound thread inside every render; both sides hold the engine mutex.

#include <cstdint>
#include <string>

namespace korvel {

struct Settings {
    int32_t sample_rate = 44100;        // 11025, 22050 or 44100
    int32_t oversampling_code = 0;      // 0, 4, 8, 12 for factors 1, 2, 4, 8
    int32_t noise_divider_reload = 0;   // 0, 2, 4 or 7
    int32_t buffer_count = 30;          // 3..127
    int32_t clock_skip = 45;            // clock units per emulation step, 1..45
    int32_t score_dim_level = 2;        // 0..3
    int32_t list_dim_level = 2;         // 0..3
    std::string ym_files_dir;
    std::string playlist_dir;
    std::string tracker_dir;
    std::string instruments_bank_dir;
    std::string instrument_dir;
    std::string sample_dir;
};

}  // namespace korvel
