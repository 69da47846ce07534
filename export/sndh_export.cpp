// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/sndh_export.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "base/files.h"
#include "base/refusal.h"
#include "export/outputs.h"
#include "formats/sndh/sndh_source.h"
#include "formats/sndh/st_machine.h"
#include "formats/song_source.h"
#include "player/score_reader.h"

namespace korvel {

namespace {

// Runs an SNDH driver on an emulated machine and samples the sound chip's registers every 1/50 s.
// The driver's steps come at its own rate, so their timed writes pass through a pending queue on
// one common clock, from which each frame takes those due by its end. The resulting RegisterDump
// also collects sentences on what was lost. The export function checks the names, parses, picks a
// subtune, runs the dump and writes the file.
constexpr int64_t kUnitsPerFrame = kUnitsPerSecond / 50;
// Writing register 13 restarts the envelope even with the same value, so a frame without such a
// write needs a mark of its own.
constexpr uint8_t kShapeNotWritten = 0xFF;

struct Write {
    int64_t at;   // from the subtune's start, in clock units
    uint8_t reg, value;
};

}  // namespace

bool is_sndh_file(const std::string& path)
{
    std::vector<uint8_t> start;
    return !read_file_start(path, 16, start) && sndh::looks_like_sndh(start);
}

// `subtune` must be a valid index into file.subtunes. Register values carry over from frame to
// frame, so a frame without writes repeats the last state, apart from register 13.
RegisterDump dump_sndh(const sndh::SndhFile& file, int32_t subtune, const std::string& name)
{
    auto machine = std::make_unique<sndh::StMachine>();
    // The machine counts subtunes from 1, this function from 0.
    if (!machine->start(file.image, subtune + 1, file.rate))
        throw std::runtime_error(name + ": the SNDH driver was stopped: " + machine->problem());
    const SongInfo info = sndh::sndh_song_info(file, subtune);
    // A negative length becomes 0 here, before the unsigned cast could turn it into a huge count.
    const uint64_t steps = uint64_t(std::max(info.length, 0));
    // Rounded up: 1001 steps at 200 Hz last 250.25 frames and get 251.
    const uint64_t frames = (steps * 50 + file.rate - 1) / file.rate;

    RegisterDump dump;
    dump.rate = 50;
    dump.chip_clock = kAtariClock;
    dump.song_name = file.subtunes[size_t(subtune)].name.empty() ? file.title : file.subtunes[size_t(subtune)].name;
    dump.author = file.composer;
    dump.comment = file.ripper.empty() ? file.converter : file.ripper;
    dump.registers.reserve(frames * 16);

    uint8_t regs[16] = {};
    // Starts from what the driver's init left in the chip, since the steps may not write every
    // register.
    std::copy_n(machine->chip_registers(), 14, regs);
    auto timed = std::make_unique<TimedWrites>();
    std::vector<Write> pending;
    uint64_t step = 0;
    uint64_t frames_rewritten = 0;
    uint32_t silent_steps = 0;
    for (uint64_t f = 0; f < frames; ++f) {
        const int64_t frame_end = int64_t(f + 1) * kUnitsPerFrame;
        // Every step that starts within the frame runs; its writes may fall
        // after the frame's end and wait for the next one.
        while (step < steps && !machine->stopped() && int64_t(step * kUnitsPerSecond / file.rate) < frame_end) {
            const int64_t start = int64_t(step * kUnitsPerSecond / file.rate);
            timed->clear();
            machine->run_step(timed.get());
            for (const TimedWrites::Write& w : timed->writes())
                pending.push_back({start + w.at, w.reg, w.value});
            // Counts silent steps in a row; one audible step sets it back to 0.
            silent_steps = machine->audible() ? 0 : silent_steps + 1;
            ++step;
        }
        // Writes of neighbouring steps can overlap in time. The sort must be stable: of two writes
        // to a register at the same time, the later one has to stay last and win.
        std::stable_sort(pending.begin(), pending.end(), [](const Write& a, const Write& b) { return a.at < b.at; });
        uint16_t written = 0;
        bool rewritten = false;
        bool shape = false;
        size_t used = 0;
        for (; used < pending.size() && pending[used].at <= frame_end; ++used) {
            const Write& w = pending[used];
            // Registers 14 and 15 are the chip's I/O ports and make no sound; they are dumped as
            // 0.
            if (w.reg >= 14)
                continue;
            // Only a change after an earlier write in the same frame counts: 10 then 12 does, 10
            // then 10 does not.
            if ((written >> w.reg & 1) && regs[w.reg] != w.value)
                rewritten = true;
            written |= uint16_t(1u << w.reg);
            regs[w.reg] = w.value;
            shape |= w.reg == 13;
        }
        // Drops the writes just used; later ones stay queued for the next frame.
        pending.erase(pending.begin(), pending.begin() + long(used));
        frames_rewritten += rewritten;
        for (int i = 0; i < 16; ++i)
            dump.registers.push_back(i == 13 && !shape ? kShapeNotWritten : i < 14 ? regs[i] : 0);
        // Counted before the end test, so the frame in which the driver stops is kept as well.
        ++dump.frame_count;
        // A subtune of no given length ends as it plays: after 10 s of silence.
        if (machine->stopped() || (!info.length_known && silent_steps >= sndh::kSilenceSeconds * file.rate))
            break;
    }
    if (frames_rewritten)
        dump.lost.push_back("timer effects cannot be carried: in " + std::to_string(frames_rewritten) + " of " +
                            std::to_string(dump.frame_count) +
                            " frames the driver gives a register several values within 1/50 s, and only the last "
                            "is kept");
    // Left out when the message above was given, which already says that values within a frame
    // were lost.
    if (file.rate != 50 && !frames_rewritten)
        dump.lost.push_back("the driver plays at " + std::to_string(file.rate) +
                            " Hz; its registers are kept at 50 Hz frame ends");
    if (machine->dma_started())
        dump.lost.push_back("the driver plays STe DMA samples, which a YM file cannot hold");
    if (machine->stopped())
        dump.lost.push_back(std::string("the subtune ends early: the driver was stopped: ") + machine->problem());
    return dump;
}

// Names are checked before the input is read, and the subtune number before the driver runs.
// Nothing is written until the whole dump has succeeded.
std::vector<std::string> export_sndh_ym(const std::string& input, std::optional<int> subtune,
                                        const std::string& output)
{
    const bool own_file = tracker_output_is_own_file(output);
    refuse_outputs_over_inputs({output}, {input});
    const std::vector<uint8_t> bytes = read_or_refuse(input);
    std::string problem;
    auto file = sndh::parse_sndh(bytes, problem);
    if (!file)
        refuse(input, problem, RefusalKind::BadHeader);
    const int count = int(file->subtunes.size());
    if (subtune && (*subtune < 1 || *subtune > count))
        throw std::runtime_error(input + ": no song " + std::to_string(*subtune) + " (the file holds " +
                                 std::to_string(count) + (count == 1 ? " song)" : " songs)"));
    // default_subtune is already an index from 0, unlike the number given by the caller.
    const int32_t index = subtune ? *subtune - 1 : file->default_subtune;
    const RegisterDump dump = dump_sndh(*file, index, input);
    write_or_throw(output, own_file ? build_own_file(dump) : build_ym6_file(dump));
    return dump.lost;
}

}  // namespace korvel
