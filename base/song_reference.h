// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file that holds several songs named with one of them: "tune.ay#3" is
// song 3 of tune.ay, counted from 1, as a playlist entry or a command line
// names it. A file whose own name ends so is itself, when it exists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

struct SongReference {
    std::string file;
    std::optional<int32_t> song;   // 1-based; empty: the file's first song
};

// Splits "<file>#<1..9999>" unless `exists(path)` says the whole path is a
// file; anything else names the file alone.
template <class Exists>
SongReference split_song_reference(std::string_view path, Exists&& exists)
{
    const size_t hash = path.rfind('#');
    const std::string_view digits = hash == std::string_view::npos ? std::string_view() : path.substr(hash + 1);
    bool number = !digits.empty() && digits.size() <= 4 && digits[0] != '0' && hash > 0;
    for (const char c : digits)
        number = number && c >= '0' && c <= '9';
    if (!number || exists(std::string(path)))
        return {std::string(path), std::nullopt};
    int32_t n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return {std::string(path.substr(0, hash)), n};
}

// The reference text for song `song` (1-based) of `file`.
inline std::string song_reference_text(std::string_view file, int32_t song)
{
    return std::string(file) + "#" + std::to_string(song);
}

}  // namespace korvel
