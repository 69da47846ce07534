// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the playlist commands ask and tell, in the program's words: the
// questions, the messages' texts and captions and the three dialogs (Add
// Score, Load Playlist, Save Playlist). Asked through the one Prompts
// (base/prompts.h).

#include <string>
#include <string_view>
#include <utility>

#include "base/prompts.h"

namespace korvel::playlist_prompts {

inline constexpr std::string_view kAddCaption = "Add file to Playlist";
inline constexpr std::string_view kLoadCaption = "Load Playlist";
inline constexpr std::string_view kSaveCaption = "Save Playlist";
inline constexpr std::string_view kFull = "Playlist full                 ";
inline constexpr std::string_view kNotFound = "file was not found                   ";

inline constexpr Question kClearBeforeLoad{"Clear Playlist            ", kLoadCaption};
inline constexpr Question kOverwrite{"Overwrite old file                  ", kSaveCaption};
inline constexpr Question kClear{"Clear Playlist            ", "Clear Playlist"};

// Add Score: score files, several at once, starting in the score folder.
inline FileDialog add_scores(std::string folder)
{
    return {FileDialog::Mode::OpenMany, "OpenDialog1", "YM Files|*.ym; *.YM|Ymk ym Files|*.ymk; *.bin|All Files|*",
            "", std::move(folder), {}};
}
// Load Playlist: every format the reader knows, then each on its own.
inline FileDialog load_playlist(std::string folder)
{
    return {FileDialog::Mode::Open, "Load_playlist",
            "Playlists|*.pls; *.m3u; *.m3u8|Playlist|*.pls|M3U Playlist|*.m3u; *.m3u8|All Files|*", "",
            std::move(folder), {}};
}
// Save Playlist: the format goes by the name's extension, which the chosen
// filter supplies when none is typed.
inline FileDialog save_playlist(std::string folder)
{
    return {FileDialog::Mode::Save, "Save_playlist", "Playlist|*.pls|M3U Playlist|*.m3u|M3U8 Playlist|*.m3u8", "pls",
            std::move(folder), {}};
}

}  // namespace korvel::playlist_prompts
