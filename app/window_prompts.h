// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player and the main menu's playlist commands ask of the person,
// as the desktop program asks it: message boxes and file dialogs over the
// Dialogs interface, each message also on stderr. Built in main before the
// session, which hands it the questions; messages from other threads reach
// it through the session's queue, so every call here is on the window
// thread. The dialogs open over the main window once it is set.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/player_view.h"
#include "playlist/playlist_commands.h"
#include "ui/dialogs.h"

class QWidget;

namespace korvel::ui {

class WindowPrompts final : public PlayerView, public PlaylistView {
public:
    explicit WindowPrompts(Dialogs& dialogs) : dialogs_(dialogs) {}

    // The window the dialogs open over (the main window).
    void set_parent(QWidget* parent) { parent_ = parent; }

    void message(std::string_view caption, std::string_view text) override;
    bool ask(std::string_view caption, std::string_view text) override;
    std::optional<std::string> choose_score_to_open(const std::string& initial_dir) override;
    std::optional<std::string> choose_score_to_save(const std::string& proposed_name,
                                                    const std::string& initial_dir) override;
    // The main window adds no scores to the playlist: cancelled.
    std::vector<std::string> choose_scores(const std::string& initial_dir) override;
    std::optional<std::string> choose_playlist_to_load(const std::string& initial_dir) override;
    std::optional<std::string> choose_playlist_to_save(const std::string& initial_dir) override;

private:
    Dialogs& dialogs_;
    QWidget* parent_ = nullptr;
};

}  // namespace korvel::ui
