// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ym_export.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "base/files.h"
#include "base/refusal.h"
#include "engine/records/player_state.h"
#include "export/outputs.h"
#include "export/playback.h"
#include "formats/ym/ym_file.h"
#include "formats/ym/ymk_file.h"
#include "player/score_reader.h"
#include "tracker/sequencer.h"

namespace korvel {

namespace {

// The bits of each register the chip uses. The others are left 0: in a
// YM6! file the top bits of registers 1, 3, 6 and 8 and registers 14 and 15
// ask for timer effects.
constexpr uint8_t kRegisterBits[kRegisterCount] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0x3F,
                                                   0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0x00, 0x00};
// Register 13 in a frame that does not write it.
constexpr uint8_t kShapeNotWritten = 0xFF;
// Room for the header and the names beside the frames of a score file.
constexpr size_t kHeaderRoom = 64 * 1024;

// Runs the tracker's ticks and keeps the registers after them, until one
// pass of `pass_frames` sequencer frames is over.
//
// Register 13's shadow doubles as the mark of a write: it is set to 255
// after every frame taken, and the tracker only ever writes shapes below
// 40, so a frame whose register 13 is not 255 restarted the envelope. The
// chip reads the shadow of register 13 nowhere else.
class TickRecorder final : public TrackerTicks {
public:
    // The recorder does not install itself: the caller sets it as the chip's tick hook before the
    // first rendered frame. `out` and the engine are held by reference and must outlive it.
    TickRecorder(Engine& engine, int64_t pass_frames, DumpRate rate, RegisterDump& out)
        : engine_(engine), pass_frames_(pass_frames), rate_(rate), out_(out)
    {
        // Without this, whatever shape the register held beforehand would be recorded as an
        // envelope restart in the first frame.
        engine_.chip.state.registers[13] = kShapeNotWritten;
    }

    void sequencer_tick() override
    {
        // The pass ends on the tick after its last frame, not on the last frame itself, so the
        // engine ticks of that frame are still recorded. With a pass of 2, ticks 1 and 2 run the
        // sequencer and tick 3 only sets `done_`, before the song can move on.
        if (frames_ == pass_frames_) {
            done_ = true;
            return;
        }
        ++frames_;
        engine_.tracker_sequencer.sequencer_tick();
        frame_start_ = true;
    }

    void engine_tick() override
    {
        if (done_)
            return;
        // The instrument engine runs on every tick even if the frame is not kept, since its state
        // carries over to the next one. At `DumpRate::Frames` and speed 4, ticks 2 to 4 run
        // unrecorded; a shape they write stays in register 13 and shows up in the next frame
        // taken.
        engine_.tracker_sequencer.engine_tick();
        if (rate_ == DumpRate::EngineTicks || frame_start_)
            take_frame();
        frame_start_ = false;
    }

    bool done() const { return done_; }
    // Instruments heard through a synth-wave player, by number.
    const std::map<int, uint8_t>& wave_instruments() const { return wave_instruments_; }

private:
    // Appends one frame of 16 bytes. The 255 of an unwritten register 13 must bypass the mask: 255
    // & 0x0F is 15, which would read as a real shape and restart the envelope.
    void take_frame()
    {
        uint8_t* r = engine_.chip.state.registers;
        for (int i = 0; i < kRegisterCount; ++i)
            out_.registers.push_back(i == 13 && r[i] == kShapeNotWritten ? kShapeNotWritten : r[i] & kRegisterBits[i]);
        // This has to follow the copy above. If the shape stayed, every later frame would look
        // like another restart.
        r[13] = kShapeNotWritten;
        // The map is keyed by instrument number, so an instrument heard in many frames is listed
        // once in the warning.
        for (int c = 0; c < 3; ++c)
            if (engine_.chip.synth[c].active) {
                const int n = engine_.tracker.channel_runtime[c].instrument_number;
                wave_instruments_[n] = engine_.tracker.instrument(unsigned(n)).inst_type;
            }
    }

    Engine& engine_;
    int64_t pass_frames_;
    DumpRate rate_;
    RegisterDump& out_;
    int64_t frames_ = 0;
    bool frame_start_ = false;
    bool done_ = false;
    std::map<int, uint8_t> wave_instruments_;
};

// Drops the zero bytes but keeps spaces. `build_ym6_file` ends each name with a zero, so one left
// inside would cut the name short and shift the names after it.
std::string name_text(const NameField& n)
{
    std::string s(n.view());
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

// Appends the low `bytes` bytes of `v`, highest first: 300 in two bytes becomes 1, 44. Higher bits
// are dropped without notice, so the value has to fit.
void put_be(std::vector<uint8_t>& f, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        f.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Expects at least one instrument. They come out in ascending number, as in: instruments 3 "Lead"
// (sample), 7 (synth wave) play their waves. An empty or single-space name is left out.
std::string wave_warning(const std::map<int, uint8_t>& instruments, const Tracker& t, DumpRate rate)
{
    std::string list;
    for (const auto& [n, type] : instruments) {
        if (!list.empty())
            list += ", ";
        list += std::to_string(n);
        const std::string name = name_text(t.instrument_name(unsigned(n)));
        if (!name.empty() && name != " ")
            list += " \"" + name + "\"";
        list += type == kInstSample ? " (sample)" : " (synth wave)";
    }
    return std::string(instruments.size() == 1 ? "instrument " : "instruments ") + list +
           (instruments.size() == 1 ? " plays its wave" : " play their waves") +
           " through the volume register, faster than the file's frames: it holds one volume per " +
           (rate == DumpRate::EngineTicks ? "engine tick" : "frame") + " instead";
}

}  // namespace

// Renders the score through a `ScorePlayback` with the recorder hooked into its ticks and throws
// the sound away. The rate and length checks come first, so a score that cannot be saved is
// refused before any rendering.
RegisterDump dump_tracker_score(const ExportScore& score, DumpRate rate)
{
    if (!score.tracker)
        throw std::runtime_error(score.name + ": not a tracker score");
    ScorePlayback playback(score, RenderSetup{});
    Engine& engine = playback.engine();
    const Tracker& t = engine.tracker;
    // At least 1, because a speed of 0 would make both the rate and the expected frame count 0.
    const int speed = std::max(t.state.sound_speed, 1);

    RegisterDump dump;
    dump.chip_clock = engine.chip.state.chip_clock;
    dump.rate = rate == DumpRate::EngineTicks ? uint32_t(50 * speed) : 50;
    dump.song_name = name_text(t.names.song_name);
    dump.author = name_text(t.names.composer);
    dump.comment = name_text(t.names.converter);
    if (dump.rate > kMaxRecordRate)
        throw std::runtime_error(score.name + ": sound speed " + std::to_string(speed) + " gives " +
                                 std::to_string(dump.rate) + " frames a second, more than a YM player plays (" +
                                 std::to_string(kMaxRecordRate) + ")");
    int line_speed = t.state.line_speed;
    const int64_t pass = tracker_pass_frames(t, line_speed);
    // A pass of 3000 sequencer frames at speed 4 gives 12000 frames per engine tick, or 3000 at
    // `DumpRate::Frames`.
    const int64_t expected = pass * (rate == DumpRate::EngineTicks ? speed : 1);
    // Counts each frame at its full record length, so the limit holds however badly the frames
    // pack. It applies to YM6! dumps as well.
    const int64_t most = int64_t((kMaxScoreFileBytes - kHeaderRoom) / kFullRecordLength);
    if (expected > most)
        throw std::runtime_error(score.name + ": one pass of the score is " + std::to_string(expected) +
                                 " frames, more than a score file holds (" + std::to_string(most) + ")");

    dump.registers.reserve(size_t(expected + speed + 1) * kRegisterCount);
    TickRecorder recorder(engine, pass, rate, dump);
    // From here the chip's ticks go to the recorder, which passes them on to the tracker's
    // sequencer until the pass is over.
    engine.chip.hook.ticks = &recorder;
    int16_t sound[kMaxSamplesPerFrame];
    // A rendered frame is shorter than a sequencer frame: the pass ends
    // within this many.
    const int64_t limit = pass * kFrameTickLength / (kMaxSamplesPerFrame * (kUnitsPerSecond / 44100)) + 2;
    // Normally the recorder ends the loop; the limit only keeps it finite if the ticks do not
    // complete the pass.
    for (int64_t f = 0; f <= limit && !recorder.done(); ++f)
        playback.render_frame(sound);
    // The recorder is a local, so the hook must not go on pointing at it.
    engine.chip.hook.ticks = &engine.tracker_sequencer;
    // Counted from what was recorded, not from `expected`, so the count always matches the
    // register data.
    dump.frame_count = uint32_t(dump.registers.size() / kRegisterCount);

    if (!recorder.wave_instruments().empty())
        dump.lost.push_back(wave_warning(recorder.wave_instruments(), t, rate));
    if (rate == DumpRate::Frames && speed > 1)
        dump.lost.push_back("the instrument engine runs " + std::to_string(speed) +
                            " ticks a frame; the file holds the registers once a frame, after the first");
    return dump;
}

// Fields follow one another with no padding, and the multi-byte ones are big-endian, so their
// order and widths are the format itself.
std::vector<uint8_t> build_ym6_file(const RegisterDump& d)
{
    std::vector<uint8_t> f;
    for (char c : std::string_view("YM6!LeOnArD!"))
        f.push_back(uint8_t(c));
    put_be(f, d.frame_count, 4);
    put_be(f, 1, 4);   // attributes: interleaved
    put_be(f, 0, 2);   // digidrums
    put_be(f, d.chip_clock, 4);
    put_be(f, d.rate, 2);
    put_be(f, 0, 4);   // loop frame
    put_be(f, 0, 2);   // additional data
    for (const std::string* s : {&d.song_name, &d.author, &d.comment}) {
        f.insert(f.end(), s->begin(), s->end());
        f.push_back(0);
    }
    // Turns the dump from frame order into register order: all values of register 0, then all of
    // register 1. With 3 frames, register 1 of frame 2 is read from index 2 * 16 + 1 = 33 and
    // lands at 1 * 3 + 2 = 5 in the block.
    for (int r = 0; r < kRegisterCount; ++r)
        for (uint32_t k = 0; k < d.frame_count; ++k)
            f.push_back(d.registers[size_t(k) * kRegisterCount + size_t(r)]);
    for (char c : std::string_view("End!"))
        f.push_back(uint8_t(c));
    return f;
}

// Packs the raw frames into a player stream with `convert_matrix`, then hands a `PlayerState` to
// the overload that writes the file.
std::vector<uint8_t> build_own_file(const RegisterDump& d)
{
    RegisterMatrix m;
    m.data = d.registers;
    m.frames = d.frame_count;
    m.registers = kRegisterCount;
    // The dump is stored frame by frame, unlike the YM6! body.
    m.interleaved = false;
    LoadedScore converted;
    convert_matrix(m, converted);
    PlayerState ps;
    ps.stream = std::move(converted.stream);
    ps.stream_length = converted.stream_length;
    ps.frame_count = int32_t(d.frame_count);
    ps.loop_frame = 0;
    ps.machine = machine_of_clock(d.chip_clock).value_or(Machine::AtariST);
    // Fixed at 50 whatever `d.rate` holds, so the dump has to be taken at `DumpRate::Frames`.
    ps.frame_rate_byte = 50;
    ps.song_name = d.song_name;
    ps.author = d.author;
    ps.converter_name = d.comment;
    return build_own_file(ps);
}

// The extension is matched without regard to case, so SONG.YMK counts as an own score file. An
// unnamed stream returns false and gets YM6!.
bool tracker_output_is_own_file(const std::string& output)
{
    const std::string name = format_name(output);
    const bool own = ends_with_ci(name, ".ymk");
    if (!own && !ends_with_ci(name, ".ym") && !is_unnamed_stream(output))
        throw OutputRefused(output + ": a YM file's name must end in .ym (YM6!) or .ymk (own score file)");
    return own;
}

// Here an unnamed stream is accepted as an own score file, whereas `tracker_output_is_own_file`
// takes the same output for YM6!.
void refuse_unless_own_file_output(const std::string& output)
{
    if (!ends_with_ci(format_name(output), ".ymk") && !is_unnamed_stream(output))
        throw OutputRefused(output + ": an own score file's name must end in .ymk");
}

// Both output checks run before the score is rendered, so a wrong name costs no wait and touches
// no file.
std::vector<std::string> export_tracker_ym(const ExportScore& score, const std::string& output)
{
    const bool own = tracker_output_is_own_file(output);
    refuse_outputs_over_inputs({output}, score.sources);
    RegisterDump dump = dump_tracker_score(score, own ? DumpRate::Frames : DumpRate::EngineTicks);
    // Only the own score file needs this: it stores a machine instead of a clock, while the YM6!
    // header holds the clock in full.
    if (own && !machine_of_clock(dump.chip_clock))
        dump.lost.push_back("the clock of " + std::to_string(dump.chip_clock) +
                            " Hz is saved as the Atari ST's (2005311 Hz)");
    write_or_throw(output, own ? build_own_file(dump) : build_ym6_file(dump));
    return dump.lost;
}

}  // namespace korvel
