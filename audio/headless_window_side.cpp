/*
 * Models a slider as a bound and a position, and writes the engine's clock_skip when a lower bound
 * pushes the position down.
 */
#include "audio/headless_window_side.h"

#include <algorithm>

namespace korvel {

namespace {

int32_t clock_skip_of(Engine& engine)
{
    std::lock_guard lock(engine.mutex);
    return engine.settings.clock_skip;
}

}  // namespace

HeadlessWindowSide::HeadlessWindowSide(Engine& engine, std::FILE* messages)
    : engine_(engine), messages_(messages), position_(std::clamp(clock_skip_of(engine), 1, 45))
{
}

void HeadlessWindowSide::set_clock_skip_bound(int32_t bound)
{
    bound_ = std::max(1, bound);
    // Raising the bound leaves the position alone: after 45, then 5, then 45 again, it stays at 5.
    if (position_ > bound_) {
        position_ = bound_;
        std::lock_guard lock(engine_.mutex);
        engine_.settings.clock_skip = position_;
    }
}

void HeadlessWindowSide::audio_message(const std::string& text)
{
    if (messages_)
        std::fprintf(messages_, "%s\n", text.c_str());
}

}  // namespace korvel
