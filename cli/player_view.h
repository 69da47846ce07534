// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's and the playlist's window side for korvel-cli: messages go to stderr (or are
// kept for the command to report), load warnings always go to stderr,
// questions are answered No and dialogs cancelled (the commands pass file
// names).

#include <mutex>
#include <string>

#include "export/sound_file.h"   // latin1_to_utf8, for printing score names
#include "player/player_view.h"
#include "playlist/playlist_commands.h"

namespace korvel::cli {

class CliPlayerView : public PlayerView, public PlaylistView {
public:
    // The last message, for a command that turns a refused file into an error.
    std::string last_message() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }
    // Whether messages are printed as they come (play) or only kept.
    void set_echo(bool echo) { echo_ = echo; }

    void message(std::string_view caption, std::string_view text) override;
    // Always printed, on a line of its own.
    void load_warning(std::string_view text) override;
    bool ask(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> choose_score_to_open(const std::string&) override { return std::nullopt; }
    std::optional<std::string> choose_score_to_save(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    // The playlist's dialogs: cancelled (the commands pass file names).
    std::vector<std::string> choose_scores(const std::string&) override { return {}; }
    std::optional<std::string> choose_playlist_to_load(const std::string&) override { return std::nullopt; }
    std::optional<std::string> choose_playlist_to_save(const std::string&) override { return std::nullopt; }

private:
    mutable std::mutex mutex_;
    std::string last_;
    bool echo_ = false;
};


}  // namespace korvel::cli
