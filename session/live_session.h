// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The live program: the engine, the player, the playlist commands, the
// audio output with its sound thread, and the order they stop in. `main`
// builds one whole; the windows and `korvel-cli play` take it by reference;
// each test builds its own. No Qt.
//
// What the player and the playlist commands ask of the person goes to the
// one Prompts given at construction (the desktop program binds it to its
// dialogs, korvel-cli to its answers), always on the thread that built the
// session. What the loader thread or the sound step has to say (a file the
// playlist advance cannot read, what was mended in one it read) is never
// told from there: it waits in the player's notices until the building
// thread takes it with deliver_messages (the windows at their display tick,
// korvel-cli play in its loop).
//
// Threading: built, used and destroyed on one thread, the window thread.
// The sound thread runs from start_sound until the destructor (or
// audio().stop()); the engine mutex guards what both share, as everywhere.

#include <memory>
#include <optional>
#include <string>

#include "audio/audio_output.h"
#include "base/prompts.h"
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
    LiveSession(const Settings& stored, WaveDevice& device, const Prompts& prompts, SessionOptions options = {});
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

    // Hands the messages other threads left to the prompts, in order. On the
    // thread that built the session.
    void deliver_messages();

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<PlaylistCommands> playlist_;
    std::unique_ptr<AudioOutput> audio_;
};

}  // namespace korvel
