// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file "YM2149.INI": a text file of [sections] and key=value
// lines holding the values of Settings between runs: the thirteen keys of
// the file, then "Exact Chip Timing", "Play YM Effects" and "Classic Output"
// (1 or 0) in [AudioSettings].
//
// Reading is forgiving: a missing file, section or key, or an integer that
// does not parse, yields the default, and so does a sample rate the program
// cannot play at. Sections and keys match without regard to case; the first
// occurrence wins. Lines may end in LF, CR LF or CR alone, and a byte order
// mark may come first. Writing rewrites each key in place, adds missing
// sections and keys, keeps every other line (and the file's line end and
// mark), folds a repeated section of one of our names into the first, and
// replaces the file through a temporary so that a failed write leaves the
// old one intact.
//
// No Qt here: the window code and the tools share this.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/refusal.h"
#include "engine/settings.h"

namespace korvel {

inline constexpr const char* kSettingsFileName = "YM2149.INI";
// A settings file is small; anything larger is not one of ours.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

// Fills `out` from the text of a settings file, starting from the defaults.
// A SampleRate other than 11025, 22050 and 44100 reads as the default;
// `note` (if given) then says so in one line.
Settings parse_settings(std::string_view text, std::string* note = nullptr);

// Returns `old_text` with every key set to the values of `s`, in the
// order of the file's table; every other line is kept as it was.
std::string update_settings_text(std::string_view old_text, const Settings& s);

// Reads the file at `path` into `out` (defaults when it is missing, cannot
// be read, is not a regular file or is larger than kMaxSettingsFileBytes).
// Returns true when the file was there and read; when it was there and
// refused, `refused` (if given) says why. A stored value read as the
// default instead (parse_settings) is told in `note`, naming the file.
bool load_settings_file(const std::string& path, Settings& out, std::optional<Refusal>* refused = nullptr,
                        std::string* note = nullptr);

// Writes `s` into the file at `path` (creating it and its folder when
// needed) through a temporary file and a rename. On failure leaves the old
// file as it was and gives the refusal.
std::optional<Refusal> save_settings_file(const std::string& path, const Settings& s);

// Whether a program in `program_dir` counts as installed: it sits in a
// folder named "bin" (/usr/bin, /usr/local/bin, ~/.local/bin, a staging
// prefix's bin), where `cmake --install` and the package put it.
bool program_is_installed(std::string_view program_dir);

// Where the settings file lives: for an installed program always in
// $XDG_CONFIG_HOME/korvel/ (an unset or relative XDG_CONFIG_HOME means
// `home`/.config); for one run from elsewhere (a build folder, an unpacked
// copy) beside the program when that folder is writable, otherwise there
// too. Empty arguments count as unset.
std::string settings_file_path(const std::string& program_dir, const std::string& xdg_config_home,
                               const std::string& home);

}  // namespace korvel
