// SPDX-License-Identifier: GPL-3.0-or-later
// Score files: the tracker's own format written and read back, the save-time
// normalisation, the old big-endian format, and every refused file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <random>

#include "tests/tracker/commands/files_fixture.h"
#include "tracker/commands/file_commands.h"
#include "tracker/tracker_score_file.h"

namespace korvel::test {
namespace {

using tracker::ScoreFormat;

// A ".Sco" file assembled from its parts.
struct ScoFile {
    // The defaults form a small valid file, so a test need only change the part it is about.
    // Version '1' carries a bar size and version '0' does not.
    int version = '1';
    std::string song = "Song", composer, converter;
    uint32_t sound_speed = 6, bar_size = 16;
    // In a stream 0xFB is followed by a one-byte gap in lines and 0xFF is the end. A gap of 0x40
    // and then the end makes each channel 64 lines long with no notes.
    Bytes streams[3] = {{0xFB, 0x40, 0xFF}, {0xFB, 0x40, 0xFF}, {0xFB, 0x40, 0xFF}};
    Bytes tail = {1, 0};   // k = 1, flag 0

    Bytes bytes() const
    {
        Bytes b;
        // The 8 is the length of the text that follows it: seven letters and the version digit.
        append(b, {8});
        append_text(b, "2149Bet");
        append(b, {version});
        // Each name is one length byte and then its characters without a terminator, so an empty
        // name takes a single zero byte.
        for (const std::string* s : {&song, &composer, &converter}) {
            append(b, {static_cast<int>(s->size())});
            append_text(b, *s);
        }
        append_u32le(b, sound_speed);
        if (version == '1')
            append_u32le(b, bar_size);
        // All three lengths come before the first stream. A reader finds where the streams begin
        // only after the last length.
        for (const Bytes& s : streams)
            append_u32le(b, static_cast<uint32_t>(s.size()));
        for (const Bytes& s : streams)
            b.insert(b.end(), s.begin(), s.end());
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    }
};

class ScoreFileTest : public TrackerFilesTest {};

TEST_F(ScoreFileTest, WritesTheLayoutByteForByte)
{
    t.state.score_length = 3;
    cell(0, 0) = {1, 1, 0, 0, 0};
    cell(2, 0) = {0, 0, kCommandVolumeCut, 0, 5};
    cell(1, 2) = {kNoteRelease, 0, 0, 0, 0};
    t.names.song_name.assign("S");
    t.instrument_name(1).assign("Pad");
    ASSERT_EQ(tracker::save_score_file(engine, path("tiny.Sco")), std::nullopt);

    Bytes expected;
    append(expected, {8});
    append_text(expected, "2149Bet1");
    append(expected, {1, 'S', 0, 0});
    append_u32le(expected, 6);    // sound speed
    append_u32le(expected, 16);   // bar size
    // Stream sizes in bytes, A, B and C, matching the three rows below: 12, 3 and 6.
    append_u32le(expected, 12);
    append_u32le(expected, 3);
    append_u32le(expected, 6);
    // Gap 0, note 1, instrument 1; gap 2, volume cut 5; gap 1, end. The gaps add up to 3. The note
    // comes before its instrument here, while in the old format's test data the instrument may
    // come first.
    append(expected, {0xFB, 0, 1, 0xB7, 1, 0xFB, 2, 0xAA, 5, 0xFB, 1, 0xFF});   // A
    append(expected, {0xFB, 3, 0xFF});                                         // B
    append(expected, {0xFB, 1, 0xFD, 0xFB, 2, 0xFF});                          // C
    // A count of 2, flag 0 for instrument 0, flag 1 for instrument 1, then its name. The length
    // byte is 4 for three letters, one more than the text, unlike the song name above with its
    // plain 1.
    append(expected, {2, 0, 1, 4, 'P', 'a', 'd'});                             // names
    EXPECT_EQ(read(path("tiny.Sco")), expected);
}

TEST_F(ScoreFileTest, RoundTripKeepsPositionsCommandsAndNames)
{
    const std::string name31 = "A name of thirty-one characters";
    // The length of the name is the point of the test, so a changed literal should stop it here
    // and not fail later on.
    ASSERT_EQ(name31.size(), 31u);
    TrackerState& s = t.state;
    s.score_length = 1500;
    s.sound_speed = 3;
    s.bar_size = 12;
    cell(0, 0) = {13, 2, kCommandSpeed, 0, 6};
    cell(300, 0) = {25, 2, 0, 0, 0};                     // 300 lines on: long gap
    cell(301, 0) = {kNoteRelease, 0, 0, 0, 0};
    cell(1200, 0) = {37, 5, kCommandSlideUp, 4, 2};
    cell(5, 1) = {0, 0, kCommandVolumeCut, 0, 9};
    cell(600, 1) = {96, 7, kCommandSlideDown, 3, 12};
    cell(1499, 1) = {kNoteRest, 0, 0, 0, 0};
    t.names.song_name.assign(name31);
    t.names.composer.assign("Composer");
    t.instrument_name(2).assign(name31);
    t.instrument_name(5).assign("Bass");
    t.instrument_name(7).assign("   ");
    const std::string file = path("song.Sco");
    ASSERT_EQ(tracker::save_score_file(engine, file), std::nullopt);
    const Bytes bytes = read(file);
    // A gap above 255 does not fit the one-byte form. Code 0xFC takes two bytes, high one first:
    // 0x01 * 256 + 0x2C = 300.
    const Bytes long_gap = {0xFC, 0x01, 0x2C};   // 300
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), long_gap.begin(), long_gap.end()), bytes.end());

    auto other = std::make_unique<Engine>(uint64_t{7});
    Tracker& u = other->tracker;
    // These values differ from what a load should leave, so that the checks can tell fields which
    // the load sets, such as the play line, from those it must keep, such as the line speed.
    u.state.line_speed = 11;
    u.state.play_line = 40;
    u.state.cursor_line = 20;
    u.instrument_name(9).assign("Kept");
    // Set to the other format beforehand, so that the check passes only if the load wrote it.
    ScoreFormat format = ScoreFormat::OldAtari;
    ASSERT_EQ(tracker::load_score_file(*other, file, &format), std::nullopt);

    EXPECT_EQ(format, ScoreFormat::Tracker);
    for (int line = 0; line < 1500; ++line)
        for (int c = 0; c < 3; ++c) {
            // The saved score is a fair reference because saving writes its normalised cells back
            // into the engine. Comparing with the cells as first typed would fail at the rest,
            // which had no instrument.
            const ScoreCell& a = t.score_lines[line].cell[c];
            const ScoreCell& b = u.score_lines[line].cell[c];
            ASSERT_TRUE(a.note == b.note && a.instrument == b.instrument && a.command == b.command
                        && a.param1 == b.param1 && a.param2 == b.param2)
                << "line " << line << " channel " << c;
        }
    EXPECT_EQ(u.score_lines[300].cell[0].instrument, 2);    // restored on the note
    EXPECT_EQ(u.score_lines[1499].cell[1].note, kNoteRest);
    EXPECT_EQ(u.score_lines[1499].cell[1].instrument, 7);
    EXPECT_EQ(u.score_lines[1200].cell[0].param1, 4);
    EXPECT_EQ(u.score_lines[600].cell[1].param2, 12);
    EXPECT_EQ(u.state.score_length, 1500);
    EXPECT_EQ(u.state.sound_speed, 3);
    // The sound speed must also reach the chip's hook; with the number in the state alone,
    // playback would keep the old tick length.
    EXPECT_EQ(other->chip.hook.engine_tick_length, 13368);
    EXPECT_EQ(u.state.bar_size, 12);
    EXPECT_EQ(u.state.line_speed, 11);                       // never set by this format
    EXPECT_EQ(u.state.play_range_start, 0);
    EXPECT_EQ(u.state.play_range_end, 1500);
    EXPECT_EQ(u.state.play_line, 0);
    EXPECT_EQ(u.state.cursor_line, 0);
    EXPECT_EQ(u.names.song_name.view(), name31);
    EXPECT_EQ(u.names.composer.view(), "Composer");
    EXPECT_EQ(u.names.converter.view(), "");
    EXPECT_EQ(u.instrument_name(2).view(), name31);
    EXPECT_EQ(u.instrument_name(5).view(), "Bass");
    EXPECT_EQ(u.instrument_name(7).view(), "");              // blank names are not stored
    EXPECT_EQ(u.instrument_name(9).view(), "Kept");          // names not in the file stay
    // A successful load remembers the folder of the file.
    EXPECT_EQ(other->settings.tracker_dir, dir.string());
    for (const ScoreLine& line : u.score_lines)
        ASSERT_EQ(line.spare, 0);
}

TEST_F(ScoreFileTest, SaveNormalisesTheScore)
{
    // Each line holds one irregular cell, and the order matters, since a note without an
    // instrument takes over the one last used above it.
    t.state.score_length = 8;
    cell(0, 0) = {0, 3, 0, 5, 6};                  // instrument and parameters without note or command
    cell(1, 0) = {10, 4, 0, 0, 0};
    cell(2, 0) = {11, 4, 0, 0, 0};                 // repeated instrument
    cell(3, 0) = {12, 0, 0, 0, 0};                 // note without instrument
    cell(4, 0) = {0, 0, 7, 1, 3};                  // command above 4
    cell(5, 0) = {kNoteRelease, 0, 0, 0, 0};
    cell(6, 0) = {0, 9, 0, 0, 0};                  // dropped: no note
    cell(7, 0) = {14, 0, 0, 0, 0};
    const std::string file = path("norm.Sco");
    ASSERT_EQ(tracker::save_score_file(engine, file), std::nullopt);

    struct Case { int line; ScoreCell expected; };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0}},
        {1, {10, 4, 0, 0, 0}},
        {2, {11, 4, 0, 0, 0}},
        {3, {12, 4, 0, 0, 0}},
        {4, {0, 0, 7, 1, 3}},
        {5, {kNoteRelease, 0, 0, 0, 0}},
        {6, {0, 0, 0, 0, 0}},
        {7, {14, 4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ScoreCell& got = cell(c.line, 0);
        EXPECT_TRUE(got.note == c.expected.note && got.instrument == c.expected.instrument
                    && got.command == c.expected.command && got.param1 == c.expected.param1
                    && got.param2 == c.expected.param2)
            << "line " << c.line;
    }
    // Saving marks the line after the song in all three channels.
    for (const ScoreCell& end : t.score_lines[8].cell)
        EXPECT_EQ(end.note, kNoteEnd);

    auto other = std::make_unique<Engine>(uint64_t{7});
    ASSERT_EQ(tracker::load_score_file(*other, file), std::nullopt);
    EXPECT_EQ(other->tracker.score_lines[4].cell[0].command, 0);   // not stored
    EXPECT_EQ(other->tracker.score_lines[7].cell[0].instrument, 4);
    // The end mark does not travel with the cells: after the load the song length alone tells
    // where the song stops, and this line is empty.
    EXPECT_EQ(other->tracker.score_lines[8].cell[0].note, 0);
}

TEST_F(ScoreFileTest, FullLengthScoreHasItsEndOutsideTheTable)
{
    t.state.score_length = kScoreLineCount;
    cell(4095, 2) = {50, 1, 0, 0, 0};
    const std::string file = path("full.Sco");
    ASSERT_EQ(tracker::save_score_file(engine, file), std::nullopt);
    auto other = std::make_unique<Engine>(uint64_t{7});
    ASSERT_EQ(tracker::load_score_file(*other, file), std::nullopt);
    EXPECT_EQ(other->tracker.state.score_length, kScoreLineCount);
    EXPECT_EQ(other->tracker.score_lines[4095].cell[2].note, 50);
}

TEST_F(ScoreFileTest, FileWithoutBarSizeAndShortStreams)
{
    ScoFile f;
    f.version = '0';
    f.streams[0] = {0xFB, 0, 5, 0xFB, 2, 0xFF};     // ends at line 2
    f.streams[1] = {0xFB, 0, 0xFF};                 // ends at line 0: counts as 1
    f.streams[2] = {0xFB, 1, 0xFF};
    t.state.bar_size = 8;
    ASSERT_EQ(tracker::load_score_file(engine, write("old.Sco", f.bytes())), std::nullopt);
    // The 8 set before is replaced: a file without a bar size means the default of 16, not the
    // current value.
    EXPECT_EQ(t.state.bar_size, 16);
    EXPECT_EQ(t.state.score_length, 2);
    EXPECT_EQ(cell(0, 0).note, 5);
}

// An ".mco" file: header with big-endian stream offsets, then the streams.
Bytes mco(const Bytes (&streams)[3])
{
    Bytes b;
    append_text(b, "FIZZ");
    // The header is 16 bytes, four for the tag and three offsets of four. Offsets count from the
    // start of the file, so streams of 1, 1 and 2 bytes start at 16, 17 and 18.
    uint32_t offset = 16;
    for (const Bytes& s : streams) {
        append_u32be(b, offset);
        offset += static_cast<uint32_t>(s.size());
    }
    for (const Bytes& s : streams)
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

TEST_F(ScoreFileTest, ReadsTheOldFormat)
{
    const Bytes streams[3] = {
        // A: instrument 3; note 13 (next in 4); speed 5; rest (next in 2);
        // slide up speed 16; note 25 (next in 3); slide down speed 96.
        {0xB7, 3, 0x0D, 4, 0xAC, 5, 0xFE, 2, 0xAB, 16, 2, 0x19, 3, 0x98, 96, 1, 0xFF},
        // B: note 48 (next in 10); slide down; note 49 (next in 1); volume cut; instrument 9.
        {0x30, 10, 0xBC, 7, 3, 0x31, 1, 0xAA, 12, 0xB7, 9, 0xFF},
        // C: speed 2 before any note, note 1 (next in 2).
        {0xAC, 2, 0x01, 2, 0xFF},
    };
    // Values to be kept or lost by the load: this format has no sound speed, bar size or names, so
    // the two numbers stay, while the song name of the previous score must go.
    t.state.sound_speed = 4;
    t.state.bar_size = 8;
    t.names.song_name.assign("Old name");
    ScoreFormat format = ScoreFormat::Tracker;
    ASSERT_EQ(tracker::load_score_file(engine, write("tune.mco", mco(streams)), &format), std::nullopt);

    EXPECT_EQ(format, ScoreFormat::OldAtari);
    struct Case { int line, channel; ScoreCell expected; };
    const Case cases[] = {
        {0, 0, {13, 3, kCommandSpeed, 0, 5}},
        {4, 0, {0, 3, kCommandSlideUp, 80, 2}},         // the rest: no note; channel A speeds x5
        {6, 0, {25, 3, kCommandSlideDown, 255, 1}},     // 96 x 5 held at 255
        {0, 1, {48, 0, kCommandSlideDown, 7, 3}},
        {10, 1, {49, 9, kCommandVolumeCut, 0, 12}},
        {0, 2, {1, 0, kCommandSpeed, 0, 2}},
        {2, 2, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ScoreCell& got = cell(c.line, c.channel);
        EXPECT_TRUE(got.note == c.expected.note && got.instrument == c.expected.instrument
                    && got.command == c.expected.command && got.param1 == c.expected.param1
                    && got.param2 == c.expected.param2)
            << "line " << c.line << " channel " << c.channel << ": " << int(got.note) << " "
            << int(got.instrument) << " " << int(got.command) << " " << int(got.param1) << " "
            << int(got.param2);
    }
    EXPECT_EQ(t.state.score_length, 11);          // the longest stream, B
    EXPECT_EQ(t.state.line_speed, 5);             // first speed command: line 0, channel A first
    EXPECT_EQ(t.state.play_range_end, 11);
    EXPECT_EQ(t.state.sound_speed, 4);
    EXPECT_EQ(t.state.bar_size, 8);
    EXPECT_TRUE(t.names.song_name.empty());
}

TEST_F(ScoreFileTest, RefusedFilesLeaveEverythingAsItWas)
{
    ScoFile base;
    // Applies one change to a valid file, so that the named defect is the only reason for a
    // refusal.
    auto sco = [&](auto change) {
        ScoFile f = base;
        change(f);
        return f.bytes();
    };
    Bytes many_notes;   // 17 notes of distance 255 walk past line 4095
    for (int i = 0; i < 17; ++i)
        append(many_notes, {0x10, 255});
    append(many_notes, {0x10, 0, 0xFF});
    const Bytes end_only = {0xFF};

    struct Case {
        const char* name;
        std::string file;
        Bytes bytes;
        RefusalKind kind;
        const char* problem;   // part of the message
    };
    const Case cases[] = {
        {"neither format", "junk.Sco", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         RefusalKind::Unfit, "not a score file"},
        {"empty file", "empty.Sco", Bytes{}, RefusalKind::Unfit, "not a score file"},
        {"names past the end", "names.Sco", Bytes{8, '2', '1', '4', '9', 'B', 'e', 't', '1', 5, 'a', 'b'},
         RefusalKind::Unfit, "names run past"},
        {"header cut short", "header.Sco",
         [&] { Bytes b = base.bytes(); b.resize(9 + 5 + 3 + 6); return b; }(),
         RefusalKind::Unfit, "ends inside its header"},
        {"sound speed 0", "speed.Sco", sco([](ScoFile& f) { f.sound_speed = 0x100; }),
         RefusalKind::Unfit, "sound speed is 0"},
        {"stream without end", "open.Sco",
         sco([](ScoFile& f) { f.streams[2] = {0xFB, 0, 0x0D}; f.tail = {}; }), RefusalKind::Unfit,
         "stream C runs past the end"},
        {"unknown code", "code.Sco", sco([](ScoFile& f) { f.streams[1] = {0xFB, 0, 0xC0, 0xFF}; }),
         RefusalKind::Unfit, "unknown code 0xC0 in stream B"},
        {"note beyond line 4095", "far.Sco",
         sco([](ScoFile& f) { f.streams[0] = {0xFC, 0x10, 0x00, 0x0D, 0xFF}; }), RefusalKind::Unfit,
         "beyond line 4095"},
        {"end beyond line 4096", "farend.Sco",
         sco([](ScoFile& f) { f.streams[0] = {0xFC, 0x10, 0x01, 0xFF}; }), RefusalKind::Unfit,
         "beyond line 4096"},
        {"flags longer than the file", "flags.Sco", sco([](ScoFile& f) { f.tail = {5, 0, 1}; }),
         RefusalKind::Unfit, "name flags run past"},
        {"flag neither 0 nor 1", "flag2.Sco", sco([](ScoFile& f) { f.tail = {2, 0, 7}; }),
         RefusalKind::Unfit, "neither 0 nor 1"},
        {"name past the end", "name.Sco", sco([](ScoFile& f) { f.tail = {2, 0, 1, 10, 'a', 'b'}; }),
         RefusalKind::Unfit, "name of instrument 1 runs past"},
        {"old: offset beyond the file", "off.mco",
         [] { Bytes b; append_text(b, "FIZZ"); append_u32be(b, 16); append_u32be(b, 16); append_u32be(b, 99);
              // The offset of 99 for stream C points past this file, which has 17 bytes in all.
              append(b, {0xFF}); return b; }(),
         RefusalKind::Unfit, "stream C starts beyond"},
        {"old: header cut short", "short.mco", Bytes{'F', 'I', 'Z', 'Z', 0, 0, 0},
         RefusalKind::Unfit, "ends inside its header"},
        {"old: stream without end", "open.mco", mco({end_only, end_only, {0x10, 1}}),
         RefusalKind::Unfit, "stream C runs past the end"},
        {"old: unknown code", "code.mco", mco({{0xC0, 0xFF}, end_only, end_only}),
         RefusalKind::Unfit, "unknown code 0xC0 in stream A"},
        {"old: note beyond line 4095", "far.mco", mco({end_only, end_only, many_notes}),
         RefusalKind::Unfit, "beyond line 4095"},
        {"old: length beyond 4096 lines", "farend.mco",
         [&] { Bytes s; for (int i = 0; i < 16; ++i) append(s, {0x10, 255}); append(s, {0x10, 255, 0xFF});
               return mco({s, end_only, end_only}); }(),
         RefusalKind::Unfit, "beyond line 4096"},
        {"too large", "huge.Sco", Bytes(tracker::kMaxScoreFileBytes + 1, 0), RefusalKind::TooLarge,
         "too large"},
    };

    // Something worth keeping first.
    cell(3, 1) = {20, 2, kCommandSlideUp, 1, 2};
    t.state.score_length = 70;
    t.state.play_line = 9;
    t.names.song_name.assign("Keep me");
    t.instrument_name(1).assign("Lead");
    engine.settings.tracker_dir = "/somewhere";
    // The state to compare with after each refusal. A loader that filled the engine while still
    // reading would differ from it once an error turned up late in the file.
    const Bytes before = snapshot();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.file, c.bytes);
        std::optional<Refusal> status = tracker::load_score_file(engine, path);
        EXPECT_EQ(kind_of(status), c.kind);
        // rfind with position 0 looks at the start of the text alone, so this checks that the
        // message begins with the path exactly as it was passed in.
        EXPECT_EQ(message_of(status).rfind(path + ": ", 0), 0u) << "named as given, folder and all: " << message_of(status);
        EXPECT_NE(message_of(status).find(c.problem), std::string::npos) << message_of(status);
        EXPECT_TRUE(snapshot() == before);
        EXPECT_EQ(engine.settings.tracker_dir, "/somewhere");
    }

    // A path that cannot be read as a file gets its own kind, apart from Unfit, which is for a
    // file whose contents are wrong.
    std::optional<Refusal> missing = tracker::load_score_file(engine, path("nothing.Sco"));
    EXPECT_EQ(kind_of(missing), RefusalKind::NotFound);
    std::optional<Refusal> folder = tracker::load_score_file(engine, dir.string());
    EXPECT_EQ(kind_of(folder), RefusalKind::NotRegular);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(ScoreFileTest, EveryCutOrDamagedFileIsReadSafely)
{
    // The song is built to use many parts of the format: gaps above 255, commands, a release and a
    // rest, and two named instruments with unnamed ones between them.
    t.state.score_length = 600;
    cell(0, 0) = {13, 2, kCommandSpeed, 0, 6};
    cell(299, 1) = {kNoteRelease, 0, kCommandSlideUp, 3, 4};
    cell(599, 2) = {kNoteRest, 9, kCommandSlideDown, 1, 2};
    t.names.song_name.assign("Cut");
    t.instrument_name(2).assign("Two");
    t.instrument_name(9).assign("Nine");
    const std::string file = path("whole.Sco");
    ASSERT_EQ(tracker::save_score_file(engine, file), std::nullopt);
    const Bytes whole = read(file);

    auto image = std::make_unique<tracker::ScoreImage>();
    std::string error;
    // Every shorter length, from 0 up to one byte less than the file. The file ends with the last
    // instrument name, so even the loss of a single byte leaves something unfinished.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_FALSE(tracker::parse_score(cut, *image, error)) << "cut at " << n;
    }
    // The uncut file must parse, otherwise the loop above would also pass for a reader that
    // refuses everything.
    ASSERT_TRUE(tracker::parse_score(whole, *image, error)) << error;

    // Damaged bytes are either read or refused, never read out of bounds.
    std::mt19937 random(5);
    // The fixed seed makes a failure repeatable. Up to three bytes are overwritten in each round;
    // damage to a note or a name can still give a readable file, so acceptance is allowed as long
    // as the length stays within 1 to 4096.
    for (int i = 0; i < 3000; ++i) {
        Bytes damaged = whole;
        for (int k = 0; k < 3; ++k)
            damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        if (tracker::parse_score(damaged, *image, error)) {
            EXPECT_GE(image->score_length, 1);
            EXPECT_LE(image->score_length, kScoreLineCount);
        }
    }
}

TEST_F(ScoreFileTest, LoadCommandOffersTheMatchingBank)
{
    t.state.score_length = 4;
    cell(0, 0) = {1, 1, 0, 0, 0};
    t.instrument(1).attack = 9;
    t.instrument_name(1).assign("Lead");
    ScriptedPrompts script;
    script.chosen = path("tune.Sco");
    tracker::Prompts prompts = script.bind();
    ASSERT_EQ(tracker::save_score_command(engine, prompts), std::nullopt);
    // The score file does not exist yet, so nothing is asked about it, only about the bank. The
    // texts are compared exactly, with their trailing blanks.
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Save SoundBank with same name       "}));
    ASSERT_TRUE(tracker::file_exists(path("tune.bnk")));

    // Saving again asks before overwriting both files.
    script.asked.clear();
    ASSERT_EQ(tracker::save_score_command(engine, prompts), std::nullopt);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Overwrite old file                  ",
                                                       "Overwrite old SoundBank       "}));

    auto other = std::make_unique<Engine>(uint64_t{7});
    // A second engine, whose instruments do not have the saved attack. The 9 checked below can
    // therefore come only from the bank file.
    other->settings.instruments_bank_dir = dir.string();
    script.asked.clear();
    tracker::ScoreLoadOutcome loaded = tracker::load_score_command(*other, prompts);
    ASSERT_EQ(loaded.status, std::nullopt);
    EXPECT_TRUE(loaded.bank_loaded);
    EXPECT_EQ(loaded.current_file, path("tune.bnk"));
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Load matching SoundBank           "}));
    EXPECT_EQ(other->tracker.instrument(1).attack, 9);

    // A missing file is reported in the program's words; nothing changes.
    script.chosen = path("gone.Sco");
    // The lists keep growing over the calls, so they are cleared before each step that checks
    // them.
    script.told.clear();
    EXPECT_EQ(kind_of(tracker::load_score_command(*other, prompts).status), RefusalKind::NotFound);
    EXPECT_EQ(script.told, (std::vector<std::string>{"file was not found                   "}));
}

TEST_F(ScoreFileTest, FailedSaveKeepsTheOldFile)
{
    const std::string file = write("keep.Sco", Bytes{1, 2, 3});
    t.state.score_length = 400;
    // Notes run from 1 to 96 and start again. With at least one byte for each of the 400 notes,
    // the file is far above the 64-byte limit set below.
    for (int line = 0; line < 400; ++line)
        cell(line, 0) = {static_cast<uint8_t>(1 + line % 96), 1, 0, 0, 0};

    // A file size limit below the score's size makes the write fail.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default a write past the limit raises a signal that ends the process. With the signal
    // ignored the write returns an error, which is what the save has to handle.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<Refusal> status = tracker::save_score_file(engine, file);
    // The limit and the signal setting hold for the whole process, so both are put back before the
    // first check, which may itself need to write output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(kind_of(status), RefusalKind::CannotWrite);
    EXPECT_EQ(message_of(status).rfind(file + ": cannot write", 0), 0u) << message_of(status);
    EXPECT_EQ(read(file), (Bytes{1, 2, 3}));
    // The old contents alone are not enough: the folder must also hold exactly one entry, so that
    // a failed save leaves no half-written file beside it.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "keep.Sco");   // no temporary file left
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // The same save works once the limit is lifted, which shows that the limit was the cause of
    // the failure. A missing folder is a different refusal, since there the file cannot even be
    // created.
    ASSERT_EQ(tracker::save_score_file(engine, file), std::nullopt);
    EXPECT_GT(read(file).size(), 400u);
    EXPECT_EQ(kind_of(tracker::save_score_file(engine, path("no-such-folder/x.Sco"))), RefusalKind::CannotCreate);
}

}  // namespace
}  // namespace korvel::test
