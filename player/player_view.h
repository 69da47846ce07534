// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player asks of the person at the program: messages, questions
// and file dialogs. The main window implements it; korvel-cli answers
// without a person; tests use a fake. What the windows show of the player
// is state (PlayerState), read with the display snapshot.
//
// Threading: `message` and `load_warning` come from the window thread, or from the playlist
// advance at the end of a score: from the player's loader thread, or, with
// AdvanceLoading::Inline, from inside the sound step (engine mutex held).
// The questions and file dialogs come only from the window thread, never
// with the mutex held.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

class PlayerView {
public:
    virtual ~PlayerView() = default;

    // An OK message box with an information icon.
    virtual void message(std::string_view caption, std::string_view text) = 0;
    // A file loaded, but something in it had to be mended ("<file>: <what>").
    // Never a dialog: one line on stderr unless a view shows it otherwise.
    virtual void load_warning(std::string_view text)
    {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    // A Yes/No question with an information icon; true for Yes.
    virtual bool ask(std::string_view caption, std::string_view text) = 0;
    // The open dialog ("Ym Korvel Files|*.ymk|Ym Bin Files|*.bin"); empty
    // for Cancel.
    virtual std::optional<std::string> choose_score_to_open(const std::string& initial_dir) = 0;
    // The save dialog ("Ym Korvel Files|*.ymk", default extension "ymk");
    // empty for Cancel.
    virtual std::optional<std::string> choose_score_to_save(const std::string& proposed_name,
                                                            const std::string& initial_dir) = 0;
};

}  // namespace korvel
