// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The filters of the score and playlist dialogs, in the "Name|*.a; *.b"
// form of Dialogs, shared by the main window and the playlist window. YM
// music comes first, so that a folder of .ym files never looks empty; every
// open dialog ends with all files.

namespace korvel::ui {

// The main menu's "&Load".
inline constexpr char kScoreOpenFilter[] =
    "YM Files|*.ym; *.YM|Ym Korvel Files|*.ymk|Ym Bin Files|*.bin|All Files|*";
// The main menu's "&Save": the own score file only.
inline constexpr char kScoreSaveFilter[] = "Ym Korvel Files|*.ymk";
// The playlist's Add Score.
inline constexpr char kScoreAddFilter[] = "YM Files|*.ym; *.YM|Ymk ym Files|*.ymk; *.bin|All Files|*";
// Load Playlist: every format the reader knows, then each on its own.
inline constexpr char kPlaylistOpenFilter[] =
    "Playlists|*.pls; *.m3u; *.m3u8|Playlist|*.pls|M3U Playlist|*.m3u; *.m3u8|All Files|*";
// Save Playlist: the format goes by the name's extension, which the chosen
// filter supplies when none is typed.
inline constexpr char kPlaylistSaveFilter[] = "Playlist|*.pls|M3U Playlist|*.m3u|M3U8 Playlist|*.m3u8";

}  // namespace korvel::ui
