// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/live_session.h"

#include <utility>

namespace korvel {

LiveSession::LiveSession(const Settings& stored, WaveDevice& device, PlayerView& player_view,
                         PlaylistView& playlist_view, SessionOptions options)
    : player_view_(player_view),
      playlist_view_(playlist_view),
      engine_(std::make_unique<Engine>(stored, options.noise_seed)),
      player_(std::make_unique<Player>(*engine_, player_relay_, options.loading)),
      playlist_(std::make_unique<PlaylistCommands>(*engine_, playlist_relay_))
{
    engine_->set_frame_listener(player_.get());
    audio_ = std::make_unique<AudioOutput>(*engine_, device);
}

LiveSession::~LiveSession()
{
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

void LiveSession::deliver_messages() { queue_.deliver(player_view_, playlist_view_); }

void LiveSession::MessageQueue::push(Kind kind, std::string_view caption, std::string_view text)
{
    std::lock_guard lock(mutex_);
    pending_.push_back({kind, std::string(caption), std::string(text)});
}

void LiveSession::MessageQueue::deliver(PlayerView& player_view, PlaylistView& playlist_view)
{
    std::vector<Pending> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(pending_);
    }
    for (const Pending& p : taken) {
        switch (p.kind) {
        case Kind::PlayerMessage: player_view.message(p.caption, p.text); break;
        case Kind::PlayerWarning: player_view.load_warning(p.text); break;
        case Kind::PlaylistMessage: playlist_view.message(p.caption, p.text); break;
        }
    }
}

void LiveSession::PlayerRelay::message(std::string_view caption, std::string_view text)
{
    if (queue_.on_owner_thread())
        view_.message(caption, text);
    else
        queue_.push(MessageQueue::Kind::PlayerMessage, caption, text);
}

void LiveSession::PlayerRelay::load_warning(std::string_view text)
{
    if (queue_.on_owner_thread())
        view_.load_warning(text);
    else
        queue_.push(MessageQueue::Kind::PlayerWarning, {}, text);
}

void LiveSession::PlaylistRelay::message(std::string_view caption, std::string_view text)
{
    if (queue_.on_owner_thread())
        view_.message(caption, text);
    else
        queue_.push(MessageQueue::Kind::PlaylistMessage, caption, text);
}

}  // namespace korvel
