// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/live_session.h"

namespace korvel {

// Builds the engine first, because the player, the playlist commands and the audio output are each
// constructed on it, then registers the player as frame listener.
LiveSession::LiveSession(const Settings& stored, WaveDevice& device, const Prompts& prompts, SessionOptions options)
    : engine_(std::make_unique<Engine>(stored, options.noise_seed)),
      player_(std::make_unique<Player>(*engine_, prompts, options.loading)),
      playlist_(std::make_unique<PlaylistCommands>(*engine_, prompts))
{
    engine_->set_frame_listener(player_.get());
    audio_ = std::make_unique<AudioOutput>(*engine_, device);
}

LiveSession::~LiveSession()
{
    // The sound thread must end before the listener is cleared and the player destroyed, or it
    // could still call into it.
    audio_->stop();
    engine_->set_frame_listener(nullptr);
    player_.reset();
    audio_.reset();
}

SoundStart LiveSession::start_sound()
{
    SoundStart start;
    start.notice = audio_->prepare_wave_output();
    start.setup = audio_->apply_stored_setup();
    return start;
}

void LiveSession::deliver_messages() { player_->deliver_notices(); }

}  // namespace korvel
