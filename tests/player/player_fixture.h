// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An engine, a player with a fake window side, and tunes written to a
// temporary folder.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/output_setting.h"
#include "player/player.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {

// Answers what the player asks from a script and records all of it.
struct ScriptedPlayerPrompts {
    struct Message {
        std::string caption, text;
    };
    std::vector<Message> messages;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    bool answer = true;
    // What the file dialogs return, set by the test before the call; left empty, they act like a
    // dialog that was cancelled.
    std::optional<std::string> open_choice, save_choice;
    std::string proposed_name;

    // Prompts that answer so; this object must outlive them.
    Prompts bind()
    {
        Prompts p;
        p.tell = [this](std::string_view t, std::string_view c) {
            messages.push_back({std::string(c), std::string(t)});
        };
        p.warn = [this](std::string_view t) { warnings.emplace_back(t); };
        p.ask = [this](const Question& q) {
            questions.emplace_back(q.text);
            return answer;
        };
        p.choose_file = [this](const FileDialog& d) {
            if (d.mode != FileDialog::Mode::Save)
                return open_choice;
            proposed_name = d.file_name;
            return save_choice;
        };
        return p;
    }
};

class PlayerFixture : public ::testing::Test {
protected:
    explicit PlayerFixture(AdvanceLoading loading = AdvanceLoading::Inline)
        : player(std::make_unique<Player>(engine, view.bind(), loading))
    {
        use_classic_stage(engine);
    }

    // A YM5! tune of `frames` frames written to the temporary folder.
    std::string tune(const std::string& name, int frames, uint32_t loop = 0, uint32_t clock = 2005311,
                     const std::string& song = "Song")
    {
        HeaderOptions o;
        o.loop = loop;
        o.clock = clock;
        o.song = song;
        return dir.write(name, make_ym56(korvel_test_matrix(frames), o));
    }

    // `n` frames of the sound thread's player step, each followed by the
    // window's tick, which hands on what the step had to tell.
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            {
                std::lock_guard<std::mutex> lock(engine.mutex);
                player->after_frame();
            }
            player->deliver_notices();
        }
    }

    void set_output(int32_t rate, int32_t code, int32_t skip) { set_output_setting(engine, rate, code, skip); }

    // Renders `n` frames as the sound thread does: a frame, then the
    // player's step.
    std::vector<int16_t> render(int n)
    {
        std::vector<int16_t> out;
        std::vector<int16_t> frame(kMaxSamplesPerFrame);
        for (int i = 0; i < n; ++i) {
            {
                std::lock_guard<std::mutex> lock(engine.mutex);
                chip().render_frame(frame.data());
                player->after_frame();
                out.insert(out.end(), frame.begin(), frame.begin() + chip().render_settings.samples_per_frame);
            }
            player->deliver_notices();
        }
        return out;
    }

    void add_to_playlist(const std::string& path, int32_t repeats = 0)
    {
        PlaylistState& pl = engine.playlist;
        // The path is not checked here, so tests can list files that are missing or unreadable.
        pl.playlist[pl.playlist_count].set_path(path);
        pl.playlist[pl.playlist_count].repeats = repeats;
        ++pl.playlist_count;
    }

    PlayerState& ps() { return engine.player; }
    Chip& chip() { return engine.chip; }

    TempDir dir;
    Engine engine{1};
    ScriptedPlayerPrompts view;
    // Declared last because it is built from engine and view: they exist before it and are
    // destroyed after it.
    std::unique_ptr<Player> player;
};

}  // namespace korvel::test
