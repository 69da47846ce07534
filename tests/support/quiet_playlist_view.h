// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A playlist view without a person: every question answered No, every
// dialog cancelled, the last message kept. Shared by the tests and the fuzz
// targets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/playlist_commands.h"

namespace korvel::test {

class QuietPlaylistView : public PlaylistView {
public:
    void message(std::string_view, std::string_view text) override { last_message.assign(text); }
    bool ask(std::string_view, std::string_view) override { return false; }
    std::vector<std::string> choose_scores(const std::string&) override { return {}; }
    std::optional<std::string> choose_playlist_to_load(const std::string&) override { return std::nullopt; }
    std::optional<std::string> choose_playlist_to_save(const std::string&) override { return std::nullopt; }

    std::string last_message;
};

}  // namespace korvel::test
