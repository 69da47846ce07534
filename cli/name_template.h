// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the files `render -d` writes, from a template such as
// "{author} - {title}": {title}, {author} and {comment} are the score's
// names, {name} the input's file name without its extension, {n} its place
// among the inputs (1, 2, ...); "{{" and "}}" are braces. What the names
// hold becomes safe for a file name: no folder separators or control
// characters, none of the characters other systems refuse, no leading dot
// or dash, at most 200 bytes; a name left empty is the input's.

#include <string>

#include "export/sound_file.h"

namespace korvel::cli {

// Throws UsageError for a field it does not know or an unclosed brace.
void check_name_template(const std::string& pattern);

std::string name_from_template(const std::string& pattern, const SoundTags& tags, const std::string& stem, size_t n);

}  // namespace korvel::cli
