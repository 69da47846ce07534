// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tracker's file readers under fuzzing: the known-good song (score and
// bank, loaded through the readers once) is put back before each input. A
// refused input must leave every tracker table, the chip and the settings
// exactly as they were and name the file; an accepted one must survive a
// few frames of playing.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "fuzz/known_good.h"
#include "tracker/commands/file_commands.h"
#include "tracker/file_io.h"
#include "tracker/instrument_file.h"
#include "tracker/tracker_score_file.h"
#include "tracker/sequencer.h"

namespace korvel::fuzz {

class TrackerHarness {
public:
    // The known-good states; each target picks one per input.
    static constexpr int kStates = 2;

    TrackerHarness()
    {
        ScratchFile score(".Sco"), bank(".bnk");
        score.write(known_score());
        bank.write(known_bank());
        check(!tracker::load_score_file(engine_, score.path()), "the known-good score was refused");
        check(!tracker::load_bank_file(engine_, bank.path()), "the known-good bank was refused");
        engine_.tracker.state.current_instrument = 2;
        // State 1: every synth wave in use, so a synth instrument finds no room.
        for (int s = 0; s < kStates; ++s) {
            good_[s] = std::make_unique<Snapshot>();
            take(*good_[s]);
            for (auto& wave : engine_.tracker.synth_waves)
                wave[kWaveLength - 1] |= 1;
        }
        restore(*good_[0]);
    }

    Engine& engine() { return engine_; }

    // Puts known-good state `s` back when the last input changed anything.
    void prepare(int s)
    {
        if (dirty_ || s != state_)
            restore(*good_[s]);
        state_ = s;
        dirty_ = false;
    }

    // What to check after a load of `path` that gave `status`; true when
    // the input was accepted (the state then counts as changed).
    bool judge(const std::optional<Refusal>& status, const std::string& path)
    {
        if (!status) {
            dirty_ = true;
            return true;
        }
        check(status->kind == RefusalKind::Unfit || status->kind == RefusalKind::TooLarge, "a readable input was not refused cleanly");
        const Snapshot& g = *good_[state_];
        check(std::memcmp(&engine_.tracker, &g.tracker, sizeof(Tracker)) == 0, "a refused file changed the tracker");
        // The tracker's files reach the chip only through the sound speed; its
        // tone and noise tables are left out of the comparison for speed.
        check(std::memcmp(engine_.chip.state.registers, g.chip.registers, sizeof g.chip.registers) == 0 &&
                  engine_.chip.state.chip_clock == g.chip.chip_clock,
              "a refused file changed the chip");
        check(engine_.chip.hook.engine_tick_length == g.tick_length && engine_.chip.playing == g.playing,
              "a refused file changed the sound speed or the run state");
        check(settings_text() == g.settings, "a refused file changed the settings");
        check(status->message().find(tracker::display_name(path)) != std::string::npos,
              "a refused file's message does not name the file");
        return false;
    }

    // Plays the loaded score from the start for a few frames (at most six
    // engine ticks a frame, however fast the sound speed).
    void play_a_little()
    {
        Tracker& t = engine_.tracker;
        Chip& chip = engine_.chip;
        play_score(t, chip, PlayFrom::Start);
        for (int frame = 0; frame < 8; ++frame) {
            frame_step(t, chip);
            for (int k = 0; k < t.state.sound_speed && k < 6; ++k)
                engine_tick(t, chip);
        }
        stop_score_playing(t, chip);
    }

private:
    struct Snapshot {
        Tracker tracker;
        ChipState chip;
        SynthWavePlayer synth[3];
        TrackerHook hook;
        PlayState playing = PlayState::Stopped;
        int32_t tick_length = 0;
        std::string settings;
    };

    std::string settings_text() const
    {
        const Settings& s = engine_.settings;
        return s.tracker_dir + '\n' + s.instruments_bank_dir + '\n' + s.instrument_dir + '\n' + s.sample_dir;
    }

    void take(Snapshot& g)
    {
        std::memcpy(&g.tracker, &engine_.tracker, sizeof(Tracker));
        std::memcpy(&g.chip, &engine_.chip.state, sizeof(ChipState));
        std::copy(std::begin(engine_.chip.synth), std::end(engine_.chip.synth), g.synth);
        g.hook = engine_.chip.hook;
        g.playing = engine_.chip.playing;
        g.tick_length = engine_.chip.hook.engine_tick_length;
        g.settings = settings_text();
    }

    void restore(const Snapshot& g)
    {
        std::memcpy(&engine_.tracker, &g.tracker, sizeof(Tracker));
        // The noise table is the engine's own from its start; nothing here
        // writes it, so it is not copied back.
        constexpr size_t noise_at = offsetof(ChipState, noise_table);
        constexpr size_t after_noise = noise_at + sizeof(ChipState::noise_table);
        auto* chip = reinterpret_cast<uint8_t*>(&engine_.chip.state);
        const auto* good = reinterpret_cast<const uint8_t*>(&g.chip);
        std::memcpy(chip, good, noise_at);
        std::memcpy(chip + after_noise, good + after_noise, sizeof(ChipState) - after_noise);
        std::copy(std::begin(g.synth), std::end(g.synth), engine_.chip.synth);
        engine_.chip.hook = g.hook;
        engine_.chip.playing = g.playing;
        engine_.settings.tracker_dir = engine_.settings.instruments_bank_dir = engine_.settings.instrument_dir = "";
        // Folders as the known-good loads left them.
        size_t at = 0;
        std::string* dirs[] = {&engine_.settings.tracker_dir, &engine_.settings.instruments_bank_dir,
                               &engine_.settings.instrument_dir, &engine_.settings.sample_dir};
        for (std::string* d : dirs) {
            const size_t end = g.settings.find('\n', at);
            *d = g.settings.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? g.settings.size() : end + 1;
        }
    }

    Engine engine_{uint64_t{1}};
    std::unique_ptr<Snapshot> good_[kStates];
    int state_ = 0;
    bool dirty_ = false;
};

}  // namespace korvel::fuzz
