// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prompt_dialogs.h"

#include <QString>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialogs.h"

namespace korvel::ui {

// Builds the callbacks through which the core asks questions, picks files and shows messages, each
// turning its text and paths into the form Dialogs takes and chosen paths back again. They hold
// dialogs by reference, so it must outlive the returned Prompts; parent and echo are copied, and
// parent is called anew for each dialog.
Prompts dialog_prompts(Dialogs& dialogs, std::function<QWidget*()> parent, MessageEcho echo)
{
    Prompts p;
    p.ask = [&dialogs, parent](const Question& q) {
        return dialogs.ask(parent(), from_text(q.text), from_text(q.caption));
    };
    p.choose_file = [&dialogs, parent](const FileDialog& d) -> std::optional<std::string> {
        const QString filter = from_text(d.filter);
        const QString folder = from_path(d.folder);
        if (d.mode == FileDialog::Mode::Save)
            return to_path(dialogs.save_file(parent(), filter, from_text(d.default_extension), folder,
                                             from_path(d.file_name)));
        return to_path(dialogs.open_file(parent(), filter, from_text(d.default_extension), folder));
    };
    // choose_one is a copy of p.choose_file made here, so that one must be set first. Outside
    // OpenMany the list holds one path, or none when choose_file returns nothing.
    p.choose_files = [&dialogs, parent, choose_one = p.choose_file](const FileDialog& d) {
        std::vector<std::string> paths;
        if (d.mode != FileDialog::Mode::OpenMany) {
            if (std::optional<std::string> one = choose_one(d))
                paths.push_back(std::move(*one));
            return paths;
        }
        for (const QString& chosen : dialogs.open_files(parent(), from_text(d.filter), from_path(d.folder)))
            if (std::optional<std::string> path = to_path(chosen))
                paths.push_back(std::move(*path));
        return paths;
    };
    p.tell = [&dialogs, parent, echo](std::string_view text, std::string_view caption) {
        // The length is passed along because a string_view need not end in a zero byte.
        if (echo == MessageEcho::Stderr)
            std::fprintf(stderr, "korvel: %.*s\n", static_cast<int>(text.size()), text.data());
        dialogs.inform(parent(), from_text(text), from_text(caption));
    };
    // Load warnings keep the unbound default: a line on stderr, no dialog.
    return p;
}

}  // namespace korvel::ui
