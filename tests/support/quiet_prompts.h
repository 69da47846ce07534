// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prompts without a person: every question answered No, every dialog
// cancelled, the last message and load warning kept (nothing printed).
// Shared by the tests and the fuzz targets.

#include <string>
#include <string_view>

#include "base/prompts.h"

namespace korvel::test {

struct QuietPrompts {
    std::string last_message;
    std::string last_warning;

    // Prompts that answer so; this object must outlive them.
    Prompts bind()
    {
        Prompts p;
        p.tell = [this](std::string_view text, std::string_view) { last_message.assign(text); };
        p.warn = [this](std::string_view text) { last_warning.assign(text); };
        return p;
    }
};

}  // namespace korvel::test
