// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What korvel-cli answers when the player or the playlist commands ask:
// every question No and every dialog cancelled (the commands pass file
// names); messages go to stderr (or are kept for the command to report),
// load warnings always go to stderr.

#include <mutex>
#include <string>
#include <string_view>

#include "base/prompts.h"

namespace korvel::cli {

class CliAnswers {
public:
    // The Prompts that answer so; they use this object, which must outlive
    // them.
    Prompts prompts();
    // The last message, for a command that turns a refused file into an error.
    std::string last_message() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }
    // Whether messages are printed as they come (play) or only kept.
    void set_echo(bool echo) { echo_ = echo; }

private:
    void message(std::string_view text);
    // Always printed, on a line of its own.
    void load_warning(std::string_view text);

    mutable std::mutex mutex_;
    std::string last_;
    bool echo_ = false;
};

}  // namespace korvel::cli
