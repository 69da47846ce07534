// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small SNDH files built in the tests, and the shared fixtures when present.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvel::test {

#ifdef KORVEL_FIXTURES_SNDH
inline std::vector<uint8_t> read_sndh_fixture(const std::string& name)
{
    std::ifstream in(std::string(KORVEL_FIXTURES_SNDH) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline bool have_sndh_fixtures() { return std::filesystem::is_directory(KORVEL_FIXTURES_SNDH); }
#endif

// An SNDH file: the three branches (to init, exit and play at `code`,
// `code` + 2 and `code` + 4 past the header), "SNDH", `tags` as given
// (zero bytes and all), "HDNS", then `code` (68000 words).
inline std::vector<uint8_t> build_sndh(const std::string& tags, const std::vector<uint16_t>& init,
                                       const std::vector<uint16_t>& play = {0x4e75})
{
    std::vector<uint8_t> f(12);
    f.insert(f.end(), {'S', 'N', 'D', 'H'});
    f.insert(f.end(), tags.begin(), tags.end());
    f.insert(f.end(), {'H', 'D', 'N', 'S'});
    if (f.size() & 1)
        f.push_back(0);
    const size_t code = f.size();
    std::vector<uint16_t> words = init;
    const size_t play_at = code + 2 * words.size();
    words.insert(words.end(), play.begin(), play.end());
    const size_t exit_at = code + 2 * words.size();
    words.push_back(0x4e75);
    for (uint16_t w : words) {
        f.push_back(uint8_t(w >> 8));
        f.push_back(uint8_t(w));
    }
    const auto branch = [&](size_t at, size_t to) {
        const int32_t disp = int32_t(to) - int32_t(at + 2);
        f[at] = 0x60, f[at + 1] = 0;
        f[at + 2] = uint8_t(disp >> 8), f[at + 3] = uint8_t(disp);
    };
    branch(0, code);
    branch(4, exit_at);
    branch(8, play_at);
    return f;
}

}  // namespace korvel::test
