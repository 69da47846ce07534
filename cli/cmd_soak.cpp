// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli soak: a long play through the sound output, counting the times
// the device ran dry.
#include <cstdio>
#include <stdexcept>

#include "audio/frequency_setups.h"
#include "cli/audio_play.h"
#include "cli/commands.h"

namespace korvel::cli {

// Plays a fixed, busy chip setting for a set time and turns the play report into text and an exit
// status. cmd_soak reads the options into locals, builds and fills an Engine, then hands it to
// play_engine, which returns the figures to print. BusyScore hangs on the engine as its frame
// listener and changes registers as frames pass, so both objects must outlive that call.
// Everything is set before play_engine, because the setup writes engine state without a lock.
const char* const kSoakHelp =
    "usage: korvel-cli soak [--seconds S] [--setup NAME] [--buffers N] [--seed N]\n"
    "                       [--output-stage hifi|classic] [--timing exact|classic]\n\n"
    "Plays a busy register setting (three tones, noise and the envelope, with\n"
    "registers rewritten every frame as a playing score does) through the sound\n"
    "output, then reports the frames rendered, the times the device ran dry\n"
    "(underruns), the longest pass of the sound thread and the heap in use.\n"
    "Exit status 1 when the device ran dry. Ctrl+C ends it early.\n\n"
    "  --seconds S    how long (default 60)\n"
    "  --setup NAME   \"11025\", \"22050 Hz\", \"44100 Hz\", \"44100 Hz Ox2\",\n"
    "                 \"44100 Hz Ox4\" or \"44100 Hz Ox8\" (default)\n"
    "  --buffers N    frames queued ahead, 3..127 (default 3)\n"
    "  --seed N       seed of the noise table (default: from the clock)\n"
    "  --output-stage S, --timing T, --exact-timing\n"
    "                 as for render (default: hifi, exact)\n";

namespace {

// Rewrites the periods, a volume and the mixer every frame.
class BusyScore final : public FrameListener {
public:
    explicit BusyScore(Chip& chip) : chip_(chip) {}
    void after_frame() override
    {
        ++frame_;
        // Register 0 is the low byte of tone A's period and register 1 keeps the 1 set below, so
        // the period moves between 296 and 385: frame 1 gives 256 + 41 = 297.
        chip_.write(0, static_cast<uint8_t>(40 + frame_ % 90));
        chip_.write(2, static_cast<uint8_t>(200 - frame_ % 70));
        // The cast wraps this byte on purpose of no harm: frame 86 gives 258, stored as 2.
        chip_.write(4, static_cast<uint8_t>(frame_ * 3));
        chip_.write(6, static_cast<uint8_t>(frame_ % 31));
        // Levels 8 to 15 leave bit 4 clear, so channel B keeps a fixed volume and does not follow
        // the envelope.
        chip_.write(9, static_cast<uint8_t>(8 + frame_ % 8));
        // A write to register 13 restarts the envelope even with an unchanged value, so it comes
        // once in 50 frames. Shapes 8 to 15 take turns: frame 50 writes 9, frame 400 writes 8
        // again.
        if (frame_ % 50 == 0)
            chip_.write(13, static_cast<uint8_t>(8 + frame_ / 50 % 8));
    }

private:
    Chip& chip_;
    uint32_t frame_ = 0;
};

}  // namespace

int cmd_soak(CLI::App& app, std::vector<std::string> args)
{
    double seconds = 60;
    FrequencySetup setup = FrequencySetup::Hz44100Ox8;
    int32_t buffers = 3;
    // Empty means no --seed was given, which keeps 0 usable as a real seed.
    std::optional<uint64_t> seed;
    add_checked(app, "--seconds", [&seconds](const std::string& v) { seconds = parse_seconds(v); });
    add_checked(app, "--setup", [&setup](const std::string& name) {
        const auto s = frequency_setup_named(name);
        if (!s)
            throw UsageError("--setup: no frequency setup is called '" + name + "'");
        setup = *s;
    });
    add_checked(app, "--buffers", [&buffers](const std::string& v) {
        buffers = static_cast<int32_t>(parse_int(v, 3, 127, "--buffers"));
    });
    add_checked(app, "--seed", [&seed](const std::string& v) {
        seed = static_cast<uint64_t>(parse_int(v, 0, INT64_MAX, "--seed"));
    });
    RenderOptions stage;
    add_stage_options(app, stage);
    parse_command_line(app, std::move(args));

    // Set up before the sound thread starts: no lock needed yet.
    Engine engine(seed);
    const FrequencySetupRow& row = frequency_setup_row(setup);
    engine.set_output_locked(output_of(row, row.clock_skip_bound));
    engine.settings.buffer_count = buffers;
    engine.set_classic_output(stage.classic_output);
    engine.set_exact_chip_timing(stage.exact_timing);
    engine.chip.reset();
    // Register and value pairs, written after the reset so that it cannot undo them. Mixer value
    // 0x30 leaves all three tones on and noise on channel A only; 0x10 in register 10 hands
    // channel C's volume to the envelope.
    const uint8_t busy[][2] = {{0, 60}, {1, 1}, {2, 200}, {3, 0}, {4, 90}, {5, 0}, {6, 9},
                               {7, 0x30}, {8, 15}, {9, 12}, {10, 0x10}, {11, 60}, {13, 10}};
    for (auto [r, v] : busy)
        engine.chip.write(r, v);
    BusyScore score(engine.chip);
    engine.frame_listener = &score;

    std::fprintf(stderr, "soak: %.0f s of %s\n", seconds, describe_output(engine.settings).c_str());
    const PlayReport r = play_engine(engine, seconds);
    std::printf("played:        %.1f s on %s%s\n", r.seconds, r.silent ? "no device (silently)" : r.driver.c_str(),
                r.interrupted ? " (interrupted)" : "");
    std::printf("frames:        %llu rendered (%.1f per second)\n", static_cast<unsigned long long>(r.frames),
                r.seconds > 0 ? static_cast<double>(r.frames) / r.seconds : 0.0);
    std::printf("longest pass:  %.2f ms\n", static_cast<double>(r.longest_pass_ns) / 1e6);
    std::printf("heap in use:   %llu bytes after 1 s, %llu bytes at the end\n",
                static_cast<unsigned long long>(r.heap_after_warm_up),
                static_cast<unsigned long long>(r.heap_at_end));
    std::printf("underruns:     %llu\n", static_cast<unsigned long long>(r.underruns));
    // Underruns alone decide the status: a run cut short by Ctrl+C still returns 0 when there were
    // none.
    return r.underruns == 0 ? 0 : 1;
}

}  // namespace korvel::cli
