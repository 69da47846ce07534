// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/player_view.h"

#include <unistd.h>

#include <cstdio>

namespace korvel::cli {

// Writes player messages and warnings to stderr, wiping the current terminal line first; the mutex
// guards last_ and keeps lines from different threads apart.
void CliPlayerView::message(std::string_view, std::string_view text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = text;
    if (echo_)
        std::fprintf(stderr, "%s%.*s\n", isatty(STDERR_FILENO) ? "\r\033[K" : "", static_cast<int>(text.size()),
                     text.data());
}

void CliPlayerView::load_warning(std::string_view text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The precision bounds the print, since a string_view need not end in a null.
    std::fprintf(stderr, "%s%.*s\n", echo_ && isatty(STDERR_FILENO) ? "\r\033[K" : "", static_cast<int>(text.size()),
                 text.data());
}

}  // namespace korvel::cli
