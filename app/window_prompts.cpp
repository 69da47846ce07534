// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_prompts.h"

#include <cstdio>

#include "ui/file_filters.h"

namespace korvel::ui {

// Turns each request into one call on the Dialogs interface, passing the current parent_, which is
// null until set_parent is called. Captions and texts go in through from_text, directories and
// names through from_path, and the chosen file comes back through to_path. Nothing is remembered
// between calls.
void WindowPrompts::message(std::string_view caption, std::string_view text)
{
    // Also on stderr, for a program started from a terminal.
    std::fprintf(stderr, "korvel: %.*s\n", static_cast<int>(text.size()), text.data());
    const QString c = from_text(caption);
    const QString t = from_text(text);
    // Dialogs takes the text before the caption, the reverse of this method's parameters; swapped
    // strings would still compile.
    dialogs_.inform(parent_, t, c);
}

bool WindowPrompts::ask(std::string_view caption, std::string_view text)
{
    return dialogs_.ask(parent_, from_text(text), from_text(caption));
}

std::optional<std::string> WindowPrompts::choose_score_to_open(const std::string& initial_dir)
{
    return to_path(dialogs_.open_file(parent_, QString::fromLatin1(kScoreOpenFilter), QStringLiteral("ymk"),
                                      from_path(initial_dir)));
}

std::optional<std::string> WindowPrompts::choose_score_to_save(const std::string& proposed_name,
                                                            const std::string& initial_dir)
{
    // The proposed name goes after the directory, again the reverse of the parameters.
    return to_path(dialogs_.save_file(parent_, QString::fromLatin1(kScoreSaveFilter), QStringLiteral("ymk"),
                                      from_path(initial_dir), from_path(proposed_name)));
}

// An empty list has to say "nothing chosen" here, as this return type has no nullopt.
std::vector<std::string> WindowPrompts::choose_scores(const std::string&) { return {}; }

std::optional<std::string> WindowPrompts::choose_playlist_to_load(const std::string& initial_dir)
{
    return to_path(
        dialogs_.open_file(parent_, QString::fromLatin1(kPlaylistOpenFilter), QString(), from_path(initial_dir)));
}

std::optional<std::string> WindowPrompts::choose_playlist_to_save(const std::string& initial_dir)
{
    return to_path(dialogs_.save_file(parent_, QString::fromLatin1(kPlaylistSaveFilter), QStringLiteral("pls"),
                                      from_path(initial_dir), QString()));
}

}  // namespace korvel::ui
