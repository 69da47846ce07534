// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The live program: the engine, the player, the playlist commands, the
// audio output with its sound thread, and the order they stop in. `main`
// builds one whole; the windows and `korvel-cli play` take it by reference;
// each test builds its own. No Qt.
//
// What the player and the playlist commands ask of the person goes to the
// views given at construction. A message from another thread (the player's
// loader thread, when a playlist advance finds a file it cannot read) is not
// handed to a view there: it waits in the session's queue until the thread
// that built the session takes it with deliver_messages (the windows at
// their display tick, korvel-cli play in its loop).
//
// Threading: built, used and destroyed on one thread, the window thread.
// The sound thread runs from start_sound until the destructor (or
// audio().stop()); the engine mutex guards what both share, as everywhere.
// The message queue has a lock of its own, never taken with the engine
// mutex held by the sound thread's frame (it is filled by the loader thread).

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_output.h"
#include "engine/engine.h"
#include "player/player.h"
#include "playlist/playlist_commands.h"

namespace korvel {

struct SessionOptions {
    // The noise table's seed; the clock's when empty.
    std::optional<uint64_t> noise_seed;
    // How a playlist advance reads its next file (Inline only in tests).
    AdvanceLoading loading = AdvanceLoading::Background;
};

// What starting the sound leaves to show: a message of the sound output
// (empty when it had none) and the frequency setup carried out, none when
// the stored settings match no setup (the sound then stays off until one
// is chosen).
struct SoundStart {
    std::string notice;
    std::optional<SetupResult> setup;
};

class LiveSession {
public:
    // The engine with the stored settings, the player and the playlist
    // commands on it, the player listening to every frame, and an audio
    // output on `device` not yet started.
    LiveSession(const Settings& stored, WaveDevice& device, PlayerView& player_view, PlaylistView& playlist_view,
                SessionOptions options = {});
    // Stops the sound thread, then takes the player off the engine and
    // destroys it, then the audio output.
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    Engine& engine() { return *engine_; }
    Player& player() { return *player_; }
    PlaylistCommands& playlist() { return *playlist_; }
    AudioOutput& audio() { return *audio_; }

    // Prepares the wave output and carries out the frequency setup the
    // settings name, which starts the sound thread.
    SoundStart start_sound();

    // Hands the messages other threads left to the views, in order. On the
    // thread that built the session.
    void deliver_messages();

private:
    // Messages other threads left, for the thread that built the session.
    class MessageQueue {
    public:
        enum class Kind { PlayerMessage, PlayerWarning, PlaylistMessage };
        bool on_owner_thread() const { return std::this_thread::get_id() == owner_; }
        void push(Kind kind, std::string_view caption, std::string_view text);
        void deliver(PlayerView& player_view, PlaylistView& playlist_view);

    private:
        struct Pending {
            Kind kind;
            std::string caption, text;
        };
        const std::thread::id owner_ = std::this_thread::get_id();
        std::mutex mutex_;
        std::vector<Pending> pending_;   // mutex_
    };

    // Stand between the player, the playlist commands and their views:
    // questions and dialogs pass straight on, messages from another thread
    // wait in the queue.
    class PlayerRelay final : public PlayerView {
    public:
        PlayerRelay(PlayerView& view, MessageQueue& queue) : view_(view), queue_(queue) {}
        void message(std::string_view caption, std::string_view text) override;
        void load_warning(std::string_view text) override;
        bool ask(std::string_view caption, std::string_view text) override { return view_.ask(caption, text); }
        std::optional<std::string> choose_score_to_open(const std::string& initial_dir) override
        {
            return view_.choose_score_to_open(initial_dir);
        }
        std::optional<std::string> choose_score_to_save(const std::string& proposed_name,
                                                        const std::string& initial_dir) override
        {
            return view_.choose_score_to_save(proposed_name, initial_dir);
        }

    private:
        PlayerView& view_;
        MessageQueue& queue_;
    };
    class PlaylistRelay final : public PlaylistView {
    public:
        PlaylistRelay(PlaylistView& view, MessageQueue& queue) : view_(view), queue_(queue) {}
        void message(std::string_view caption, std::string_view text) override;
        bool ask(std::string_view caption, std::string_view text) override { return view_.ask(caption, text); }
        std::vector<std::string> choose_scores(const std::string& initial_dir) override
        {
            return view_.choose_scores(initial_dir);
        }
        std::optional<std::string> choose_playlist_to_load(const std::string& initial_dir) override
        {
            return view_.choose_playlist_to_load(initial_dir);
        }
        std::optional<std::string> choose_playlist_to_save(const std::string& initial_dir) override
        {
            return view_.choose_playlist_to_save(initial_dir);
        }

    private:
        PlaylistView& view_;
        MessageQueue& queue_;
    };

    PlayerView& player_view_;
    PlaylistView& playlist_view_;
    MessageQueue queue_;
    PlayerRelay player_relay_{player_view_, queue_};
    PlaylistRelay playlist_relay_{playlist_view_, queue_};
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<PlaylistCommands> playlist_;
    std::unique_ptr<AudioOutput> audio_;
};

}  // namespace korvel
