// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program's commands ask of the person at it: Yes/No questions,
// file dialogs and messages, as plain values. The player, the playlist
// commands and the tracker's commands all ask through one Prompts; the
// windows bind it to their message boxes and dialogs (ui/prompt_dialogs.h),
// korvel-cli and the tests to answers of their own. Every text is the
// program's own, trailing blanks included.
//
// Threading: a Prompts is called on the thread that owns it (the window
// thread), never with the engine mutex held. What another thread has to
// say waits in a queue until the owner hands it on (the player's notices).

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// A Yes/No message box with an information icon.
struct Question {
    std::string_view text;
    std::string_view caption;
};

// An open or save dialog as the window shows it.
struct FileDialog {
    enum class Mode {
        Open,       // one existing file
        OpenMany,   // several, in the order chosen
        Save,
    };
    Mode mode = Mode::Open;
    std::string_view name;                // the dialog's name in the window
    std::string_view filter;              // "Description|*.ext|..."
    std::string_view default_extension;   // added when the user types none
    std::string folder;                   // where the dialog starts
    std::string file_name;                // proposed name (save dialogs)
};

struct Prompts {
    // Yes answers true. Unbound: every question is answered No.
    std::function<bool(const Question&)> ask;
    // The chosen path, or nothing when cancelled. Unbound: cancelled.
    std::function<std::optional<std::string>(const FileDialog&)> choose_file;
    // The paths chosen in a multiple-selection dialog, none when cancelled.
    // Unbound: the single choice of choose_file.
    std::function<std::vector<std::string>(const FileDialog&)> choose_files;
    // An information message box with an OK button.
    std::function<void(std::string_view text, std::string_view caption)> tell;
    // A file loaded, but something in it had to be mended ("<file>: <what>").
    // Never a dialog. Unbound: one line on stderr.
    std::function<void(std::string_view text)> warn;

    bool yes(const Question& q) const { return ask && ask(q); }
    std::optional<std::string> choose(const FileDialog& d) const { return choose_file ? choose_file(d) : std::nullopt; }
    std::vector<std::string> choose_many(const FileDialog& d) const
    {
        if (choose_files)
            return choose_files(d);
        std::optional<std::string> one = choose(d);
        return one ? std::vector<std::string>{std::move(*one)} : std::vector<std::string>{};
    }
    void show(std::string_view text, std::string_view caption) const
    {
        if (tell)
            tell(text, caption);
    }
    void warning(std::string_view text) const
    {
        if (warn)
            warn(text);
        else
            std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
};

}  // namespace korvel
