// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A player view without a person: every question answered No, every dialog
// cancelled, the last message and load warning kept (nothing printed).
// Shared by the tests and the fuzz targets.

#include <optional>
#include <string>
#include <string_view>

#include "player/player_view.h"

namespace korvel::test {

class QuietPlayerView : public PlayerView {
public:
    void message(std::string_view, std::string_view text) override { last_message.assign(text); }
    void load_warning(std::string_view text) override { last_warning.assign(text); }
    bool ask(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> choose_score_to_open(const std::string&) override { return std::nullopt; }
    std::optional<std::string> choose_score_to_save(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }

    std::string last_message;
    std::string last_warning;
};

}  // namespace korvel::test
