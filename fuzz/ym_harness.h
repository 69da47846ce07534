// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The score loader under fuzzing, through the player's own entry point:
// a known-good YM5! file is loaded first, then the input. A refused input
// must leave the player's score, the chip and the player's settings exactly
// as they were and say why; an accepted one must survive being played
// through its end (rendered, so that a sample song's mixer runs its seeks
// and blocks or lines) and saved as an own file that reads back the same.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>

#include "base/refusal.h"
#include "engine/engine.h"
#include "formats/ym/ymk_file.h"
#include "fuzz/known_good.h"
#include "player/player.h"
#include "player/score_reader.h"

namespace korvel::fuzz {

// Each input goes through run(), which loads it on top of a baseline: the known-good file as
// loaded, kept as a byte string from serialise() and a raw copy of the chip. dirty_ says that the
// baseline no longer stands and makes the next run load the known-good file again. A refused input
// is compared with the baseline. An accepted one sets dirty_, is saved and read back, and is then
// played from three positions.
class YmHarness {
public:
    YmHarness() { known_.write(known_ym5()); }

    // Loads `prefix` followed by the input.
    void run(const uint8_t* data, size_t size, std::string_view prefix = {})
    {
        // Odd-sized inputs arrive while a score plays.
        const PlayState playing = (size & 1) ? PlayState::Playing : PlayState::Stopped;
        // dirty_ starts out true, so the first input always takes this branch and player_before_
        // is set before anything dereferences it. After a refused input the baseline is kept, and
        // it is loaded again only if the wanted run state differs.
        if (dirty_ || engine_.chip.playing != playing) {
            engine_.chip.playing = playing;
            check(player_.LoadYMFile(known_.path()), "the known-good YM file was refused");
            player_before_ = std::make_unique<std::string>(serialise());
            std::memcpy(chip_before_.get(), &engine_.chip.state, sizeof(ChipState));
            dirty_ = false;
        }
        if (prefix.empty()) {
            input_.write({data, size});
        } else {
            // The prefix is not counted in the run state chosen above: a 4-byte prefix and 7 input
            // bytes make an 11-byte file, and the 7 alone decides.
            file_.assign(prefix.begin(), prefix.end());
            file_.insert(file_.end(), data, data + size);
            input_.write(file_);
        }
        // Emptied so that a message left by an earlier load cannot satisfy the file name check
        // below.
        quiet_.last_message.clear();
        if (!player_.LoadYMFile(input_.path())) {
            check(serialise() == *player_before_, "a refused file changed the player state");
            // Everything but the noise table, which only the engine's start draws.
            const auto* now = reinterpret_cast<const uint8_t*>(&engine_.chip.state);
            const auto* was = reinterpret_cast<const uint8_t*>(chip_before_.get());
            // The comparison runs over two byte ranges, from 0 to noise_at and from after_noise to
            // the end of ChipState. Padding is compared too, which works because the baseline was
            // taken with memcpy and not member by member.
            constexpr size_t noise_at = offsetof(ChipState, noise_table);
            constexpr size_t after_noise = noise_at + sizeof(ChipState::noise_table);
            check(std::memcmp(now, was, noise_at) == 0 &&
                      std::memcmp(now + after_noise, was + after_noise, sizeof(ChipState) - after_noise) == 0,
                  "a refused file changed the chip");
            check(quiet_.last_message.find(input_.path()) != std::string::npos,
                  "a refused file's message does not name the file");
            return;
        }
        // Set before the checks, since playing moves the player and the chip on. The round trip
        // comes first so that it sees the score as loaded.
        dirty_ = true;
        check_own_file_round_trip();
        play_through_the_end();
    }

private:
    // Every field of the player's score, the run state and what else a
    // load may touch, as bytes.
    std::string serialise() const
    {
        const PlayerState& p = engine_.player;
        std::string s;
        auto raw = [&](const auto& v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); };
        // The length goes in front of the characters so that neighbouring strings cannot run
        // together: "ab", "c" and "a", "bc" would otherwise give the same bytes.
        auto text = [&](const std::string& t) {
            raw(t.size());
            s += t;
        };
        raw(p.stream.size());
        s.append(p.stream.begin(), p.stream.end());
        for (int32_t v : {p.stream_length, p.stream_position, p.frame_count, p.loop_frame, static_cast<int32_t>(p.machine), p.position})
            raw(v);
        raw(p.remaining_time);
        raw(p.frame_rate_byte);
        raw(p.refresh_after_load);
        raw(p.load_count);
        raw(p.names_in_playlist);
        for (const std::string* t : {&p.song_name, &p.author, &p.converter_name, &p.format_tag, &p.file_name,
                                     &p.display_name, &p.title_line, &p.packing, &engine_.settings.ym_files_dir})
            text(*t);
        raw(p.player_rate);
        raw(p.digidrum_count);
        raw(p.record_rate);
        raw(p.effect_layout);
        raw(p.drums.four_bit);
        raw(p.drums.levels.size());
        s.append(p.drums.levels.begin(), p.drums.levels.end());
        raw(p.drums.starts.size());
        for (uint32_t at : p.drums.starts)
            raw(at);
        raw(p.effects.uses.size());
        raw(p.effects.ignored_frames);
        raw(p.effects.ym2_drum_frames);
        const SampleSong& song = p.sample_song;
        raw(song.kind);
        // Widened to one type so that a single loop can write them. The sizes of samples and lines
        // go in here, so their contents can follow below without a length of their own.
        for (uint64_t v : {uint64_t(song.samples.size()), uint64_t(song.blocks.size()),
                           uint64_t(song.instruments.size()), uint64_t(song.lines.size()), uint64_t(song.voices),
                           uint64_t(song.line_rate), uint64_t(song.line_count), uint64_t(song.frequency_shift),
                           uint64_t(song.loop_block), uint64_t(song.loop_block_frame),
                           uint64_t(song.first_frame)})
            raw(v);
        s.append(reinterpret_cast<const char*>(song.samples.data()), song.samples.size());
        s.append(song.lines.begin(), song.lines.end());
        raw(p.register_cache);
        raw(engine_.chip.playing);
        raw(engine_.chip.hook.tracker_mode);
        for (const SynthWavePlayer& w : engine_.chip.synth)
            raw(w.active);
        return s;
    }

    void check_own_file_round_trip()
    {
        const PlayerState& p = engine_.player;
        // The own file is built from a copy, so p stays as the load left it for the comparisons
        // below.
        PlayerState copy = p;
        const Bytes image = build_own_file(copy);
        LoadedScore again;
        try {
            again = parse_score(image, "round trip");
        } catch (const Refused& e) {
            check(false, "an accepted score saved as an own file does not read back");
        }
        check(again.frame_count == p.frame_count, "the own file changed the frame count");
        // A negative loop frame is expected back as 0: -1 reads back as 0, while 5 stays 5.
        check(again.loop_frame == std::max(p.loop_frame, 0), "the own file changed the loop frame");
        check(again.machine == p.machine, "the own file changed the machine");
        check(again.stream_length == copy.stream_length, "the own file changed the stream length");
        // The saved stream may be shorter than the loaded one but must match its beginning. The
        // length is tested first because this form of std::equal is given no end for the second
        // stream.
        check(again.stream_length <= p.stream_length &&
                  std::equal(again.stream.begin(), again.stream.end(), p.stream.begin()),
              "the own file changed the register stream");
    }

    void play_through_the_end()
    {
        engine_.chip.playing = PlayState::Stopped;
        // A score of 100 frames is started at 0, 50 and 98, and four frames are rendered from
        // each, more than the two left after 98. A one-frame score gives 0, 0 and -1, so seek also
        // meets a negative position.
        for (int32_t from : {0, engine_.player.frame_count / 2, engine_.player.frame_count - 2}) {
            player_.stop();
            player_.seek(from);
            player_.play();
            for (int i = 0; i < 4; ++i) {
                // Held over both calls of one frame and released before the next, so stop, seek
                // and play are called without it.
                std::lock_guard lock(engine_.mutex);
                engine_.chip.render_frame(frame_.data());
                player_.after_frame();
            }
        }
        player_.stop();
    }

    Engine engine_{uint64_t{1}};
    QuietPrompts quiet_;
    // Declared after engine_ and quiet_, which its initialiser uses; members are constructed in
    // the order of declaration.
    Player player_{engine_, quiet_.bind(), AdvanceLoading::Inline};
    ScratchFile known_{"-known.ym"};
    ScratchFile input_{"-input.ym"};
    Bytes file_;
    std::array<int16_t, kMaxSamplesPerFrame> frame_{};
    bool dirty_ = true;
    std::unique_ptr<std::string> player_before_;
    // Allocated up front because run() copies into it with memcpy; later baselines overwrite the
    // same block.
    std::unique_ptr<ChipState> chip_before_ = std::make_unique<ChipState>();
};

}  // namespace korvel::fuzz
