// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player asks and tells, in the program's words: the main menu's
// "&Load" and "&Save" dialogs, the overwrite question and the messages'
// texts and captions. Asked through the one Prompts (base/prompts.h).

#include <string>
#include <string_view>
#include <utility>

#include "base/prompts.h"

namespace korvel::player_prompts {

inline constexpr std::string_view kLoadCaption = "Load File";
inline constexpr std::string_view kSaveCaption = "Save Ym Score";
inline constexpr std::string_view kNotFound = "file was not found                   ";
inline constexpr Question kOverwrite{"Overwrite old file                  ", kSaveCaption};
inline constexpr std::string_view kProgramNotSaved =
    "a song played by a program (an AY file) has no register score to save; korvel-cli convert writes one";
inline constexpr std::string_view kSampleSongNotSaved =
    "a song of samples cannot be saved as a register score (.ymk); keep the original file";

// The menu's "&Load": YM music first, so that a folder of .ym files never
// looks empty; all files last.
inline FileDialog open_score(std::string folder)
{
    return {FileDialog::Mode::Open, "OpenDialog1",
            "YM Files|*.ym; *.YM|Ym Korvel Files|*.ymk|Ym Bin Files|*.bin|All Files|*", "ymk", std::move(folder), {}};
}
// The menu's "&Save": the own score file only.
inline FileDialog save_score(std::string proposed_name, std::string folder)
{
    return {FileDialog::Mode::Save, "SaveDialog1", "Ym Korvel Files|*.ymk", "ymk", std::move(folder),
            std::move(proposed_name)};
}

}  // namespace korvel::player_prompts
