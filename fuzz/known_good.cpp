// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/known_good.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "formats/lha.h"
#include "formats/ym/ymk_file.h"
#include "player/score_reader.h"
#include "playlist/playlist.h"
#include "tests/support/ym_builders.h"
#include "tracker/instrument_file.h"
#include "tracker/tracker_score_file.h"

namespace korvel::fuzz {

// Flushes before abort, which need not flush streams and runs no destructors, so the message gets
// out but scratch files of the stopped process stay on disk.
void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "\n*** broken promise: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// Works out the path and creates nothing; the file first exists after write(). The process id
// keeps parallel fuzz processes apart, but two objects in one process with the same suffix would
// share one file, hence "-known.pls" beside "-input.pls".
ScratchFile::ScratchFile(const std::string& suffix)
{
    const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ = std::string(dir) + "/korvel-fuzz-" + std::to_string(::getpid()) + suffix;
}

ScratchFile::~ScratchFile() { std::remove(path_.c_str()); }

// Mode "wb" truncates, so nothing of a longer earlier input is left behind a shorter one. An empty
// span writes 0 of 0 bytes and leaves an empty file, which is a valid input.
void ScratchFile::write(std::span<const uint8_t> bytes) const
{
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    check(f != nullptr, "cannot create the scratch file");
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the condition so that the file is closed even after a short write; it
    // also reports errors that show up when the buffer is flushed.
    check(std::fclose(f) == 0 && ok, "cannot write the scratch file");
}

namespace {

using test::HeaderOptions;
using test::Matrix;

void put(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// Register r of frame f: every register moves now and then, channel A
// uses the envelope for a while and register 13 mostly holds 255. Quicker
// than the tests' matrix, so that a few dozen frames reach every state.
Matrix fuzz_matrix(int frames, int regs)
{
    Matrix m(frames, regs);
    for (int f = 0; f < frames; ++f) {
        // The casts wrap at 256: in frame 37 register 0 gets 259, stored as 3. Register 8 holds
        // 16, the envelope bit, in frames 8 to 11 of each twelve, and register 13 holds 10 in
        // frames 0, 6, 12 and so on.
        const uint8_t row[16] = {uint8_t(f * 7), uint8_t((f / 8) & 15), uint8_t(f * 3), 1,
                                 200, 0, uint8_t((f / 4) & 31), 0x38,
                                 uint8_t(f % 12 < 8 ? 15 : 16), uint8_t((f / 3) % 16), 8,
                                 uint8_t(f * 5), 0, uint8_t(f % 6 ? 255 : 10), 0, 0};
        // regs must not exceed 16, the length of row. Callers pass 14 for the older layouts, which
        // drops the two trailing zeros, or 16.
        for (int r = 0; r < regs; ++r)
            m.at(f, r) = row[r];
    }
    return m;
}

// Fills the fields the YM4, YM5 and YM6 seeds share; callers add clock, drums and extra data. A
// negative loop would wrap to a huge unsigned frame number, so pass one from 0 up to below the
// frame count.
HeaderOptions seed_header(bool interleaved, int loop)
{
    HeaderOptions o;
    o.interleaved = interleaved;
    o.loop = uint32_t(loop);
    o.song = "Fuzz seed";
    o.author = "Korvel";
    o.converter = "made by hand";
    return o;
}

// The loop frame is a third of the length, rounded down: 40 frames loop to 13. The result depends
// on the arguments alone, so the same call gives the same bytes.
Bytes ym5_or_6(const char* tag, int frames, bool interleaved, uint32_t clock, int drums, uint16_t extra)
{
    HeaderOptions o = seed_header(interleaved, frames / 3);
    o.clock = clock;
    o.attributes = drums ? 4u : 0u;
    o.extra.assign(extra, 0xEE);
    // Drums differ in both length and content, so mixing them up would show: drum 0 is 4 bytes of
    // 0x80, drum 1 is 5 bytes of 0x81.
    for (int k = 0; k < drums; ++k)
        o.digidrums.emplace_back(size_t(4 + k), uint8_t(0x80 + k));
    return test::make_ym56(fuzz_matrix(frames, 16), o, tag);
}

// A MIX1 song: three blocks over 64 samples of a ramp, at three rates.
Bytes mix1()
{
    std::vector<int8_t> ramp;
    // The ramp climbs from -128 to 124 in steps of 4; going through uint8_t first keeps the bit
    // pattern.
    for (int i = 0; i < 64; ++i)
        ramp.push_back(int8_t(uint8_t(i * 4 - 128)));
    // Blocks overlap but stay inside the ramp: the second covers samples 16 to 47, and the third
    // starts at 60 and takes 4, ending exactly on the last sample.
    return test::make_mix1(ramp, {{0, 64, 2, 8000}, {16, 32, 1, 11025}, {60, 4, 5, 4000}});
}

// A sample tracker song of two voices and two samples, 24 lines.
Bytes ymt(const char* tag, bool interleaved)
{
    test::TrackerSpec t;
    t.tag = tag;
    t.voices = 2;
    t.loop = 8;
    t.interleaved = interleaved;
    const bool second = t.tag == "YMT2";
    t.shift = second ? 1 : 0;
    for (int k = 0; k < 2; ++k) {
        test::TrackerSampleSpec sample;
        // Square waves with a period of 8, 16 samples long for the first and 32 for the second.
        // The loop length of 8 used for YMT2 is therefore one whole period.
        for (int i = 0; i < 16 + 16 * k; ++i)
            sample.data.push_back(int8_t(i % 8 < 4 ? 64 : -64));
        sample.loop_length = second ? 8 : 0;
        t.samples.push_back(sample);
    }
    for (int l = 0; l < 24; ++l) {
        std::vector<test::TrackerCell> line;
        for (int v = 0; v < t.voices; ++v)
            line.push_back({uint8_t(l % 4 == v ? v : 0xFF), uint8_t((l % 3 ? 0x40 : 0) | (20 + l)),
                            l % 7 == 6 ? uint16_t(0) : uint16_t(4000 + 1000 * v + 100 * l)});
        t.lines.push_back(line);
    }
    return test::make_ymt(t);
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> ym_layout_files()
{
    std::vector<std::pair<std::string, Bytes>> files;
    // Three characters of the tag are kept, giving "YM2.ym" and "YM3.ym"; the registers are the
    // same in both, so the tag is the difference under test.
    for (const char* tag : {"YM2!", "YM3!"})
        files.emplace_back(std::string(tag, 3) + ".ym", test::make_ym2(fuzz_matrix(24, 14), tag));
    files.emplace_back("YM3b.ym", test::make_ym3b(fuzz_matrix(24, 14), 5));
    {
        HeaderOptions o = seed_header(true, 4);
        o.digidrums = {{0x80, 0x90, 0xA0}};
        files.emplace_back("YM4.ym", test::make_ym4(fuzz_matrix(20, 16), o));
    }
    files.emplace_back("YM5-interleaved.ym", ym5_or_6("YM5!", 30, true, 2000000, 0, 0));
    files.emplace_back("YM5-frames.ym", ym5_or_6("YM5!", 30, false, 1000000, 0, 0));
    files.emplace_back("YM5-drums-extra.ym", ym5_or_6("YM5!", 16, true, 2000000, 2, 3));
    files.emplace_back("YM6-spectrum.ym", ym5_or_6("YM6!", 25, true, 1773400, 1, 0));
    files.emplace_back("YM6-odd-clock.ym", ym5_or_6("YM6!", 12, false, 4096, 0, 0));
    // Register data a little short: within registers 14 and 15, and a frame
    // stored frame by frame cut in the middle.
    {
        Bytes b = ym5_or_6("YM5!", 30, true, 2000000, 0, 0);
        // Takes off the 4-byte end mark and 40 data bytes. With 30 interleaved frames the last 60
        // bytes are registers 14 and 15, so 20 bytes of register 14 remain and registers 0 to 13
        // are whole.
        b.resize(b.size() - 4 - 40);
        files.emplace_back("YM5-short-tail.ym", b);
        b = ym5_or_6("YM6!", 30, false, 2000000, 0, 0);
        // Cuts 9 of the last frame's 16 bytes, leaving 7, then puts the end mark back so that it
        // follows directly on the cut frame.
        b.resize(b.size() - 4 - 9);
        put(b, "End!");
        files.emplace_back("YM6-short-frame.ym", b);
    }
    files.emplace_back("MIX1.ym", mix1());
    files.emplace_back("YMT1.ym", ymt("YMT1", false));
    files.emplace_back("YMT2-interleaved.ym", ymt("YMT2", true));
    // Archives whose level-0 header has its size, checksum and the low bytes
    // of its packed size overwritten, as found in real collections.
    for (const auto& [name, data] : {std::pair<const char*, Bytes>{"YM5-damaged-header.lzh", known_ym5()},
                                     {"MIX1-damaged-header.lzh", mix1()}}) {
        // The method text at offsets 2 to 6 stays intact, so the archive can still be recognised;
        // the low half of the packed size becomes 0x7878.
        Bytes b = test::make_lha_stored(data, 0, "seed.ym");
        for (size_t i : {0, 1, 7, 8})
            b[i] = 'x';
        files.emplace_back(name, b);
    }
    return files;
}

// 40 frames looping to frame 13, with one drum and two extra bytes. The damaged archive and
// known_own_file() are built from it too, so a change here changes those seeds.
Bytes known_ym5() { return ym5_or_6("YM5!", 40, true, 2000000, 1, 2); }

Bytes known_own_file()
{
    // Stream, lengths, loop, song name and author come from parsing the YM5 seed, so this needs a
    // working YM loader. Machine, rate byte and converter are set by hand instead of being taken
    // from the score.
    const LoadedScore s = parse_score(known_ym5(), "known");
    PlayerState p;
    p.stream = s.stream;
    p.stream_length = s.stream_length;
    p.frame_count = s.frame_count;
    p.loop_frame = s.loop_frame;
    p.machine = Machine::Amstrad;
    p.frame_rate_byte = 60;
    p.song_name = s.song_name;
    p.author = s.author;
    p.converter_name = "";
    return build_own_file(p);
}

// make_seeds.cpp patches this image: it cuts the first record out as 260 bytes, overwrites the
// fourth character of its path and changes the repeats of records 0 and 1. Keep at least two
// entries and a first path longer than four characters.
Bytes known_playlist()
{
    auto pl = std::make_unique<PlaylistState>();
    const char* names[] = {"/music/first.ymk", "relative/second.bin", "third.ym"};
    const int32_t repeats[] = {0, 2, 99};
    for (int i = 0; i < 3; ++i) {
        pl->playlist[i].set_path(names[i]);
        pl->playlist[i].repeats = repeats[i];
    }
    // Setting the paths does not raise the count, and the count is what tells how many entries the
    // list has.
    pl->playlist_count = 3;
    return encode_playlist(*pl);
}

// Sets fields without clearing the rest, so whatever t held elsewhere stays. Pass a fresh Tracker,
// as known_tracker() does, to get exactly the known song.
void fill_known_tracker(Tracker& t)
{
    InstrumentRecord& standard = t.instrument(1);
    standard.inst_type = kInstStandard;
    standard.tone_on = 1;
    standard.inst_volume = 15;
    standard.start_volume = 4;
    standard.attack = 3;
    standard.decay = 2;
    standard.sustain = 10;
    standard.release = 4;
    standard.arp_times = 3;
    standard.arp_speed = 1;
    // Step tables are closed by a marker after their last step: here two steps, 0 and 12. The amp
    // table below has a marker of its own, kAmpTableEnd.
    standard.arp_steps[0] = 0;
    standard.arp_steps[1] = 12;
    standard.arp_steps[2] = kTableEnd;
    standard.vib_times = 2;
    standard.vib_speed = 2;
    standard.vib_steps[0] = 1;
    standard.vib_steps[1] = -1;
    standard.vib_steps[2] = kTableEnd;
    standard.amp_times = 1;
    standard.amp_speed = 1;
    standard.amp_steps[0] = 2;
    standard.amp_steps[1] = kAmpTableEnd;
    standard.noise_on = 1;
    standard.noise_delay = 2;
    standard.noise_freq = 9;
    standard.noise_bend_times = 2;
    standard.noise_bend_speed = 1;
    standard.noise_bend_depth = 4;
    standard.tone_bend_times = 2;
    standard.tone_bend_speed = 1;
    standard.tone_bend_rate = 3;
    standard.tone_bend_depth = 40;
    standard.tone_bend_add_mode = 1;
    standard.tone_bend_add = 2;

    InstrumentRecord& synth = t.instrument(2);
    synth.inst_type = kInstSynth;
    synth.inst_volume = 12;
    synth.tone_on = 1;
    // Must name one of the three waves filled below, since known_sns() stores the wave this number
    // selects.
    synth.wave_number = 0;
    synth.wave_transpose = 12;
    synth.sustain = 15;

    InstrumentRecord& buzzer = t.instrument(3);
    buzzer.inst_type = kInstStandard;
    buzzer.buzzer_on = 1;
    buzzer.wave_number = 8;
    buzzer.buzzer_length = 20;
    buzzer.inst_volume = 15;
    buzzer.pwm_wave = 3;
    buzzer.pwm_speed = 2;

    t.instrument_name(1).assign("Lead");
    t.instrument_name(2).assign("Synth bass");
    t.instrument_name(3).assign("Buzz");
    // A name made of blanks on an instrument that this function does not set up and no cell uses.
    t.instrument_name(9).assign("   ");
    // Wave w climbs in steps of w + 3 and wraps at 16: wave 0 runs 0, 3, 6, 9, 12, 15, 2.
    // make_seeds.cpp strips a mask and three 16-byte waves from the end of the bank, so filling
    // another number of waves breaks its "no-waves.bnk".
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < kWaveLength; ++i)
            t.synth_waves[w][i] = uint8_t((i * (w + 3)) & 15);

    TrackerState& s = t.state;
    s.score_length = 32;
    s.play_range_end = 32;
    s.sound_speed = 3;
    s.bar_size = 8;
    s.current_instrument = 2;
    auto cell = [&](int line, int c) -> ScoreCell& { return t.score_lines[line].cell[c]; };
    for (int line = 0; line < 32; line += 2) {
        cell(line, 0) = {uint8_t(37 + line), 1, 0, 0, 0};
        cell(line + 1, 1) = {uint8_t(25 + line / 2), 2, 0, 0, 0};
    }
    // Channel 2 carries the line commands along with a release and a rest. A command added to the
    // tracker needs a cell here to keep the seed covering them all.
    cell(0, 2) = {49, 3, kCommandSpeed, 0, 3};
    cell(4, 2) = {kNoteRelease, 0, kCommandVolumeCut, 0, 6};
    cell(6, 2) = {kNoteRest, 0, 0, 0, 0};
    cell(8, 2) = {61, 3, kCommandSlideUp, 4, 30};
    cell(12, 2) = {61, 0, kCommandSlideDown, 2, 12};
    // Adds a command to a cell the loop already filled, so note 57 and instrument 1 stay and a
    // note and a speed change meet on one line.
    cell(20, 0).command = kCommandSpeed;
    cell(20, 0).param2 = 5;
    t.names.song_name.assign("Fuzz song");
    t.names.composer.assign("Korvel");
    t.names.converter.assign("by hand");
}

namespace {

// Builds the song anew on each call, so changes made to one copy do not reach the next caller.
std::unique_ptr<Tracker> known_tracker()
{
    auto t = std::make_unique<Tracker>();
    fill_known_tracker(*t);
    return t;
}

}  // namespace

// make_seeds.cpp derives the older version from these bytes by stepping over three length-prefixed
// names from offset 9. The names may change length, but a new header layout in the writer would
// need that code changed as well.
Bytes known_score()
{
    auto t = known_tracker();
    return tracker::build_score_file(*t);
}

Bytes known_old_score()
{
    const Bytes streams[3] = {
        {0xB7, 1, 37, 2, 0xAC, 3, 39, 2, 0xAB, 4, 20, 41, 4, 0xFE, 2, 0xFF},
        {0xB7, 2, 25, 3, 0xAA, 5, 27, 3, 0x98, 2, 12, 29, 2, 0xFF},
        {0xB7, 3, 49, 8, 0xBC, 1, 9, 0xFE, 4, 50, 1, 0xFF},
    };
    Bytes b;
    put(b, "FIZZ");
    // The first stream starts after the 4-byte tag and three 4-byte offsets. With streams of 16,
    // 14 and 12 bytes the offsets are 16, 32 and 46, and they follow from the sizes, so a stream
    // can be edited freely.
    uint32_t at = 16;
    for (const Bytes& s : streams) {
        test::be32(b, at);
        at += uint32_t(s.size());
    }
    for (const Bytes& s : streams)
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

Bytes known_bank()
{
    auto t = known_tracker();
    return tracker::build_bank_file(*t);
}

namespace {

// Copies the record as it lies in memory, then the name's length byte and its text, then the wave
// if asked for.
Bytes single_instrument(const Tracker& t, unsigned n, bool with_wave)
{
    Bytes b(t.instrument(n).bytes(), t.instrument(n).bytes() + sizeof(InstrumentRecord));
    const NameField& name = t.instrument_name(n);
    b.push_back(name.length);
    // The whole fixed-size field is written, not just the used letters, so "Lead" takes as much
    // room as a full name and records have one size.
    b.insert(b.end(), name.text, name.text + kNameLength);
    if (with_wave) {
        // The mask keeps the index inside the table for any wave number, provided kSynthWaveCount
        // is a power of two.
        const uint8_t* wave = t.synth_waves[t.instrument(n).wave_number & (kSynthWaveCount - 1)];
        b.insert(b.end(), wave, wave + kWaveLength);
    }
    return b;
}

}  // namespace

// The temporary Tracker lives until the end of the full expression, and the bytes are copied out
// before that.
Bytes known_ins() { return single_instrument(*known_tracker(), 1, false); }
Bytes known_sns() { return single_instrument(*known_tracker(), 2, true); }

// Section and key spellings, "[Directorys]" included, are part of the format and must stay as they
// are. Lines end in a bare newline because make_seeds.cpp makes the CRLF seed by replacing each
// one; the quoted path has blanks at both ends.
std::string known_ini()
{
    return "; Korvel settings\n"
           "[AudioSettings]\n"
           "SampleRate=22050\n"
           "OverSamples=8\n"
           "OverSamples1=4\n"
           "Buffers=12\n"
           "Clock Skips=20\n"
           "\n"
           "[Tracker Init]\n"
           "Score Windows Dim=1\n"
           "Instruments Windows Dim=3\n"
           "\n"
           "[Directorys]\n"
           "Ym Files=/music/ym\n"
           "PlayList=\" /music/with blanks \"\n"
           "Tracker=relative/songs\n"
           "Instruments Bank=/banks\n"
           "Instrument=/banks/single\n"
           "Sample=\n";
}

}  // namespace korvel::fuzz
