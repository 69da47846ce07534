// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/answers.h"

#include <unistd.h>

#include <cstdio>

namespace korvel::cli {

// Hands out callbacks bound to this object: ordinary messages are kept for last_message() and
// echoed to stderr if asked, while load warnings are printed regardless of the echo setting. Both
// callbacks take the same mutex.
Prompts CliAnswers::prompts()
{
    Prompts p;   // questions unbound: No; dialogs unbound: cancelled
    p.tell = [this](std::string_view text, std::string_view) { message(text); };
    p.warn = [this](std::string_view text) { load_warning(text); };
    return p;
}

void CliAnswers::message(std::string_view text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = text;
    // "\r\033[K" wipes the current terminal line first, so a longer line there leaves no remains.
    if (echo_)
        std::fprintf(stderr, "%s%.*s\n", isatty(STDERR_FILENO) ? "\r\033[K" : "", static_cast<int>(text.size()),
                     text.data());
}

void CliAnswers::load_warning(std::string_view text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(stderr, "%s%.*s\n", echo_ && isatty(STDERR_FILENO) ? "\r\033[K" : "", static_cast<int>(text.size()),
                 text.data());
}

}  // namespace korvel::cli
