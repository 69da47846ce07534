#pragma once
// A player without a person: messages go nowhere, every question is answered
// no and no file is ever chosen. A test that wants to see the messages
// overrides message().
#include <optional>
#include <string>
#include <string_view>

#include "player/player_view.h"

namespace korvel::test {

class QuietPlayerView : public PlayerView {
public:
    void message(std::string_view, std::string_view) override {}
    bool ask(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> choose_score_to_open(const std::string&) override { return std::nullopt; }
    std::optional<std::string> choose_score_to_save(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
};

}  // namespace korvel::test
