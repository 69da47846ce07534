// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tracker's file and score commands ask of the user, in the
// program's words: the questions, the messages' texts and captions, and the
// fixed parts of the window's file dialogs. They are asked through the one
// Prompts of base/prompts.h, which the tracker window binds to its message
// boxes and dialogs and tests to scripted answers.

#include <string>
#include <string_view>

#include "base/prompts.h"

namespace korvel::tracker {

using korvel::FileDialog;
using korvel::Prompts;
using korvel::Question;

// The questions, in the program's words.
namespace questions {
inline constexpr Question kLoadMatchingBank{"Load matching SoundBank           ", "Load SoundBank     "};
inline constexpr Question kOverwriteScore{"Overwrite old file                  ", "Save Score"};
inline constexpr Question kOverwriteBankOfScore{"Overwrite old SoundBank       ", "Save SoundBank     "};
inline constexpr Question kSaveBankOfScore{"Save SoundBank with same name       ", "Save SoundBank     "};
inline constexpr Question kOverwriteInstruments{"Overwrite old file                  ", "Save Instruments"};
inline constexpr Question kClearInstrument{"Clear Instrument            ", "Load Instrument"};
inline constexpr Question kLoadBank{"Clear All Instruments           ", "Load Instrument Bank"};
inline constexpr Question kNewScore{"Clear Score                 ", "New Score"};
inline constexpr Question kClearAll{"Clear Score and Instrument Bank      ", "New Score and Instrument Bank"};
inline constexpr Question kNewBank{"Clear All Instruments           ", "Clear All Instruments"};
inline constexpr Question kDeleteInstrument{"Delete Instrument          ", "Delete Instrument"};
inline constexpr Question kDeleteMark{"Delete Mark                ", "Delete Mark"};
}  // namespace questions

// Message texts and captions.
namespace messages {
inline constexpr std::string_view kFileNotFound = "file was not found                   ";
inline constexpr std::string_view kLoadFileCaption = "Load File";
inline constexpr std::string_view kLoadInstrumentCaption = "Load Instrument";
inline constexpr std::string_view kLoadBankCaption = "Load Instrument Bank";
inline constexpr std::string_view kSaveScoreCaption = "Save Score";
inline constexpr std::string_view kSaveInstrumentsCaption = "Save Instruments";
inline constexpr std::string_view kSaveBankCaption = "Save SoundBank     ";
inline constexpr std::string_view kOldFormatCaption = "Old Atari Format";
}  // namespace messages

// The dialogs' fixed parts; the commands fill in folder and file name.
namespace dialogs {
inline FileDialog open_score() { return {FileDialog::Mode::Open, "OpenDialog1", "New Atari Score|*.Sco|Old Atari Score|*.mco", "", {}, {}}; }
inline FileDialog save_score() { return {FileDialog::Mode::Save, "Save_Score", "Save Score |*.Sco", "Sco", {}, {}}; }
inline FileDialog load_instrument() { return {FileDialog::Mode::Open, "Load_Instrument", "Instrument|*.ins;*.sns", "", {}, {}}; }
inline FileDialog save_instrument() { return {FileDialog::Mode::Save, "Save_Instrument", "Instrument|*.ins;*.sns", "ins", {}, {}}; }
inline FileDialog load_bank() { return {FileDialog::Mode::Open, "Load_Block", "Sound Bank|*.Bnk", "", {}, {}}; }
inline FileDialog save_bank() { return {FileDialog::Mode::Save, "Save_block", "Instruments Bank|*.bnk", "bnk", {}, {}}; }
}  // namespace dialogs

}  // namespace korvel::tracker
