// SPDX-License-Identifier: GPL-3.0-or-later
// Reading every score layout into the register stream, and refusing files
// that do not fit.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "base/refusal.h"
#include "formats/ym/register_stream.h"
#include "player/score_reader.h"
#include "refusal.h"
#include "tests/support/lha_encoder.h"
#include "tests/support/ym_builders.h"

namespace korvel {
namespace {

using test::Bytes;
using test::HeaderOptions;
using test::Matrix;

// One decoded record: bit r of the mask is set when register r is written, and values holds one
// byte for each set bit, from register 0 up.
struct Record {
    unsigned mask = 0;
    Bytes values;
};

// Splits the stream by its masks alone, since records carry no length. The bytes 0x01, 0x00, 7,
// 0x00, 0x00 become mask 1 with the value 7, then mask 0 with no value, ending at byte 5.
std::vector<Record> records_of(const LoadedScore& s)
{
    std::vector<Record> out;
    size_t at = 0;
    while (at < size_t(s.stream_length)) {
        Record r;
        r.mask = s.stream[at] | (s.stream[at + 1] << 8);
        at += 2;
        for (int b = 0; b < 16; ++b)
            if (r.mask & (1u << b))
                r.values.push_back(s.stream[at++]);
        out.push_back(r);
    }
    // The walk has to end on the boundary; a surplus here means that the last record was cut
    // short.
    EXPECT_EQ(at, size_t(s.stream_length));
    return out;
}

// The stream must hold, frame by frame, the registers that changed, and
// register 13 in every frame where the file does not hold 255; then an empty
// record N. A YM2! file follows its envelope rule: where the shape byte is
// not 255, register 11 as stored, 12 as 0 and 13 as 10, elsewhere none of
// the three; register 10 keeps its low five bits.
void expect_stream_matches(const LoadedScore& s, const Matrix& m)
{
    ASSERT_EQ(s.stream.size(), size_t(s.stream_length));
    const bool ym2 = s.format_tag == "YM2!";
    const std::vector<Record> recs = records_of(s);
    ASSERT_EQ(recs.size(), size_t(m.frames) + 1);
    int previous[16];
    // No register byte is -1, so frame 0 counts each register as changed, even one holding 0.
    std::fill(std::begin(previous), std::end(previous), -1);
    for (int f = 0; f < m.frames; ++f) {
        unsigned mask = 0;
        Bytes values;
        const bool shape = m.at(f, 13) != 255;
        // A 14-register file leaves mask bits 14 and 15 clear, because the loop stops at m.regs.
        for (int r = 0; r < m.regs; ++r) {
            int v = m.at(f, r);
            bool write = v != previous[r];
            if (r == 13) {
                v = ym2 ? 10 : v;
                // Unlike the others, the shape is not compared with the last one written:
                // repeating it matters, since a write to register 13 restarts the envelope.
                write = shape;
            } else if (ym2 && r == 10) {
                // Masked before the comparison: 0x85 after 0x05 leaves 5 both times and counts as
                // no change.
                v &= 0x1F;
                write = v != previous[r];
            } else if (ym2 && (r == 11 || r == 12)) {
                v = r == 12 ? 0 : v;
                // The previous value moves only on a write. If register 11 changes in a frame
                // without a shape, the change is held back and written in the next frame that has
                // one, if it still differs.
                write = shape && v != previous[r];
            }
            if (write) {
                mask |= 1u << r;
                values.push_back(uint8_t(v));
                previous[r] = v;
            }
        }
        ASSERT_EQ(recs[size_t(f)].mask, mask) << "frame " << f;
        ASSERT_EQ(recs[size_t(f)].values, values) << "frame " << f;
    }
    EXPECT_EQ(recs.back().mask, 0u);
}

// One built file with what the reader must report for it. The matrix is the source of the register
// data, so the stream is checked against that and not against a stored result.
struct LayoutCase {
    const char* name;
    Bytes file;
    Matrix matrix;
    const char* tag;
    int32_t loop;
    // Empty when the clock in the file selects no machine, as with 2000000 Hz.
    std::optional<int32_t> machine;   // as the Machine numbers it
    uint32_t clock;
    const char* song;
    const char* author;
    const char* converter;
    uint32_t digidrums = 0;
};

// Builds the rows, one file each. The 14-register files are built without names or a clock, so
// 2005311 Hz, machine 0 and empty names are what the reader itself supplies.
std::vector<LayoutCase> layout_cases()
{
    const Matrix m14 = test::korvel_test_matrix(45, 14);
    const Matrix m16 = test::korvel_test_matrix(45, 16);
    HeaderOptions drums;
    drums.loop = 5;
    // Two samples of unequal size, 10 and 3 bytes, so the names behind them are found only by
    // adding up the stored sizes.
    drums.digidrums = {Bytes(10, 0x80), Bytes(3, 0x7F)};
    drums.song = "Drums";
    drums.author = "Me";
    drums.converter = "";
    HeaderOptions amstrad;
    amstrad.clock = 1000000;
    // The last of the 45 frames; the Spectrum row uses 45 itself, which must come through
    // unclamped.
    amstrad.loop = 44;
    // Five bytes of additional header data: if they were not skipped, the drum, names and
    // registers would be read from the wrong offset.
    amstrad.extra = {1, 2, 3, 4, 5};
    amstrad.digidrums = {Bytes(7, 1)};
    HeaderOptions two_mhz;
    two_mhz.clock = 2000000;
    // No "End!" here, so this row also covers a complete file without the mark.
    two_mhz.end_marker = false;
    HeaderOptions spectrum;
    spectrum.clock = 1773400;
    spectrum.interleaved = false;
    spectrum.loop = 45;
    HeaderOptions ym4_frames = drums;
    ym4_frames.interleaved = false;
    // The three archive rows wrap files like those above, one per header level, and expect the
    // same results as for unpacked ones.
    return {
        {"YM2", test::make_ym2(m14, "YM2!"), m14, "YM2!", 0, 0, 2005311, "", "", ""},
        {"YM3", test::make_ym2(m14, "YM3!"), m14, "YM3!", 0, 0, 2005311, "", "", ""},
        {"YM3b", test::make_ym3b(m14, 17), m14, "YM3b", 17, 0, 2005311, "", "", ""},
        {"YM4WithDigidrums", test::make_ym4(m16, drums), m16, "YM4!", 5, 0, 2005311, "Drums", "Me", "", 2},
        {"YM4FrameByFrame", test::make_ym4(m16, ym4_frames), m16, "YM4!", 5, 0, 2005311, "Drums", "Me", "", 2},
        {"YM5AmstradExtraData", test::make_ym56(m16, amstrad), m16, "YM5!", 44, 1, 1000000, "Song", "Author",
         "Converter", 1},
        {"YM5TwoMHzKeepsMachine", test::make_ym56(m16, two_mhz), m16, "YM5!", 0, std::nullopt, 2000000, "Song",
         "Author", "Converter"},
        {"YM6SpectrumFrameByFrame", test::make_ym56(m16, spectrum, "YM6!"), m16, "YM6!", 45, 2, 1773400, "Song",
         "Author", "Converter"},
        {"StoredLhaLevel0", test::make_lha_stored(test::make_ym56(m16, amstrad), 0), m16, "YM5!", 44, 1, 1000000,
         "Song", "Author", "Converter", 1},
        {"StoredLhaLevel1", test::make_lha_stored(test::make_ym2(m14), 1), m14, "YM3!", 0, 0, 2005311, "", "", ""},
        {"StoredLhaLevel2", test::make_lha_stored(test::make_ym3b(m14, 3), 2), m14, "YM3b", 3, 0, 2005311, "", "",
         ""},
    };
}

TEST(YmLayouts, EveryLayoutGivesItsCountsNamesClockAndStream)
{
    for (const LayoutCase& c : layout_cases()) {
        SCOPED_TRACE(c.name);
        const LoadedScore s = parse_score(c.file, c.name);
        EXPECT_EQ(s.format_tag, c.tag);
        EXPECT_EQ(s.frame_count, c.matrix.frames);
        EXPECT_EQ(s.loop_frame, c.loop);
        EXPECT_EQ(s.machine ? std::optional<int32_t>(static_cast<int32_t>(*s.machine)) : std::nullopt, c.machine);
        EXPECT_EQ(s.chip_clock, c.clock);
        EXPECT_EQ(s.song_name, c.song);
        EXPECT_EQ(s.author, c.author);
        EXPECT_EQ(s.converter_name, c.converter);
        EXPECT_EQ(s.digidrum_count, c.digidrums);
        EXPECT_EQ(s.registers_per_frame, c.matrix.regs);
        expect_stream_matches(s, c.matrix);
    }
}

// A YM6! whose frames ask for a SID on voice A, a digidrum on voice B, and,
// now and then, a timer effect with no count (registers 14 and 15).
Matrix effect_matrix(int frames)
{
    // Over 70 frames, the SID is off in the 24 divisible by 3, which leaves 46. A drum is asked
    // for in 56 frames, and 8 of those (7, 14, 21, 28, 42, 49, 56, 63) have count 0 in register
    // 15.
    Matrix m = test::korvel_test_matrix(frames);
    for (int f = 0; f < frames; ++f) {
        m.at(f, 1) = uint8_t(f % 3 ? 0x10 : 0x00);   // SID on A
        m.at(f, 6) = 0x40;                          // predivisor 10
        // Non-zero for up to 236 frames (20 + 235 = 255); frame 236 would wrap to 0 and lose its
        // count.
        m.at(f, 14) = uint8_t(20 + f);
        m.at(f, 3) = uint8_t(f % 5 ? 0x60 : 0x00);   // digidrum on B
        m.at(f, 8) = 0x2F;                          // predivisor 4; SID level 15
        m.at(f, 9) = uint8_t(f % 2);                 // drum 0 or 1
        m.at(f, 15) = uint8_t(f % 7 ? 50 : 0);
    }
    return m;
}

// What `info` reads, without the register stream, is what loading reads.
TEST(YmLayouts, DescribedScoresSayWhatPlayableOnesSay)
{
    // Each file is read twice, in full and as Described, and the two results must agree. Files
    // with drums, effects and short data join the layout rows, since there a reading without the
    // stream could most easily drift.
    std::vector<std::pair<std::string, Bytes>> files;
    for (const LayoutCase& c : layout_cases())
        files.emplace_back(c.name, c.file);
    Matrix ym2_drums = test::korvel_test_matrix(45, 14);
    // Frames 0, 4 and so on to 44 set the top bit of register 10. Of these twelve, the six
    // divisible by 8 have 0 in register 12, the others 100.
    for (int f = 0; f < 45; f += 4) {
        ym2_drums.at(f, 10) = uint8_t(0x80 | f);
        ym2_drums.at(f, 12) = uint8_t(f % 8 ? 100 : 0);
    }
    files.emplace_back("YM2 drums", test::make_ym2(ym2_drums, "YM2!"));
    HeaderOptions drums;
    drums.digidrums = {Bytes(10, 0x80), Bytes(3, 0x7F)};
    const Bytes effects = test::make_ym56(effect_matrix(70), drums, "YM6!");
    files.emplace_back("YM6 effects", effects);
    Bytes cut = effects;
    // Interleaved data ends with 70 bytes of register 14 and then 70 of register 15. These hold
    // the timer counts, so the cut changes which effects can be counted.
    cut.resize(cut.size() - 4 - 75);   // the end mark, register 15 and 5 bytes of 14
    files.emplace_back("YM6 effects, registers 14 and 15 short", cut);
    drums.interleaved = false;
    files.emplace_back("YM6 effects frame by frame", test::make_ym56(effect_matrix(70), drums, "YM6!"));
    files.emplace_back("MIX1", test::make_mix1(test::square_wave(8, 10), {{0, 80, 2, 8000}}));
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const LoadedScore p = parse_score(file, "f");
        const LoadedScore d = parse_score(file, "f", ScoreDetail::Described);
        // A sample song is left out: for it the empty stream is no requirement.
        if (p.sample_song.kind == SampleSongKind::None) {
            EXPECT_TRUE(d.stream.empty());
        }
        EXPECT_EQ(d.format_tag, p.format_tag);
        EXPECT_EQ(d.frame_count, p.frame_count);
        EXPECT_EQ(d.loop_frame, p.loop_frame);
        EXPECT_EQ(d.chip_clock, p.chip_clock);
        EXPECT_EQ(d.song_name + d.author + d.converter_name, p.song_name + p.author + p.converter_name);
        EXPECT_EQ(d.registers_per_frame, p.registers_per_frame);
        EXPECT_EQ(d.warnings, p.warnings);
        EXPECT_EQ(d.drums.levels, p.drums.levels);
        EXPECT_EQ(d.effects.ignored_frames, p.effects.ignored_frames);
        EXPECT_EQ(d.effects.ym2_drum_frames, p.effects.ym2_drum_frames);
        EXPECT_EQ(d.effects.ym2_drums, p.effects.ym2_drums);
        EXPECT_EQ(d.effects.ym2_min_hz, p.effects.ym2_min_hz);
        ASSERT_EQ(d.effects.uses.size(), p.effects.uses.size());
        for (size_t i = 0; i < d.effects.uses.size(); ++i) {
            const EffectUse &a = d.effects.uses[i], &b = p.effects.uses[i];
            EXPECT_EQ(std::tie(a.kind, a.voice, a.frames, a.min_hz, a.max_hz),
                      std::tie(b.kind, b.voice, b.frames, b.min_hz, b.max_hz));
        }
    }
    // The survey itself, from the built frames.
    const LoadedScore e = parse_score(effects, "e", ScoreDetail::Described);
    // Fixed numbers as well, because two readings that are wrong in the same way would still
    // agree.
    ASSERT_EQ(e.effects.uses.size(), 2u);
    EXPECT_EQ(e.effects.uses[0].kind, EffectKind::Sid);
    EXPECT_EQ(e.effects.uses[0].frames, 46u);
    EXPECT_EQ(e.effects.uses[1].kind, EffectKind::Digidrum);
    EXPECT_EQ(e.effects.uses[1].voice, 1);
    EXPECT_GT(e.effects.ignored_frames, 0u);
}

TEST(YmLayouts, RecordZeroCarriesEveryRegisterButAShape255)
{
    Matrix m(2, 16);
    for (int r = 0; r < 16; ++r)
        m.at(0, r) = m.at(1, r) = 0;   // all zero, yet first seen
    // Record 0 has to define the registers by itself, as nothing was written before it: 16
    // registers make 0xFFFF, the same without the shape 0xDFFF, and 14 registers 0x3FFF.
    EXPECT_EQ(records_of(parse_score(test::make_ym56(m), "zeros"))[0].mask, 0xFFFFu);
    m.at(0, 13) = 255;
    EXPECT_EQ(records_of(parse_score(test::make_ym56(m), "no shape"))[0].mask, 0xFFFFu & ~(1u << 13));
    const LoadedScore s14 = parse_score(test::make_ym2(Matrix(2, 14)), "zeros14");
    EXPECT_EQ(records_of(s14)[0].mask, 0x3FFFu);
}

TEST(YmLayouts, EnvelopeShapeIsWrittenInEveryFrameThatDoesNotHold255)
{
    // A real chip takes the shape whether or not a channel follows the
    // envelope at that moment.
    struct Case {
        const char* name;
        uint8_t volumes[3];
        uint8_t shape;
        bool written;
    };
    // Bit 4 of a volume register hands that voice to the envelope: 16 and 0x1F have it, 15 does
    // not. The first row shows that this mode plays no part in the rule.
    const Case cases[] = {
        {"all fixed volumes", {15, 15, 15}, 10, true},
        {"A in envelope mode", {16, 0, 0}, 10, true},
        {"C in envelope mode", {0, 0, 0x1F}, 14, true},
        {"255 never written", {16, 16, 16}, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m(3, 16);
        for (int f = 0; f < 3; ++f) {
            for (int ch = 0; ch < 3; ++ch)
                m.at(f, 8 + ch) = c.volumes[ch];
            // An ordinary register held steady would be written in frame 0 only, so bit 13 in
            // frames 1 and 2 shows the special rule.
            m.at(f, 13) = c.shape;   // the same value every frame
        }
        const std::vector<Record> recs = records_of(parse_score(test::make_ym56(m), "env"));
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ((recs[size_t(f)].mask >> 13) & 1, c.written ? 1u : 0u) << "frame " << f;
    }
}

TEST(YmLayouts, CommittedLhaArchivesUnpackToOurTune)
{
    // Has to repeat the tune inside the archives. Unlike the stored archives above, these need
    // real -lh5- and -lh6- unpacking.
    const Matrix m = test::korvel_test_matrix(300);
    for (const char* file : {"korvel-ym5-lh5-level0.lzh", "korvel-ym5-lh6-level2.lzh"}) {
        SCOPED_TRACE(file);
        const LoadedScore s = read_score(std::string(KORVEL_TEST_DATA) + "/" + file);
        EXPECT_FALSE(s.packing.empty());
        EXPECT_EQ(s.loop_frame, 100);
        EXPECT_EQ(s.song_name, "Korvel test tune");
        EXPECT_EQ(s.player_rate, 50u);
        expect_stream_matches(s, m);
    }
}

// 1296 bytes of -lh5- that unpack to 100 MiB of zero bytes (jlha a0o5 of
// such a file): refused from its header, without unpacking, well within a
// second and without the memory.
TEST(YmLayouts, ArchiveClaimingMoreThanAScoreIsRefusedUnpacked)
{
    const std::string path = std::string(KORVEL_TEST_DATA) + "/lha-100mib-of-zeros.lzh";
    try {
        read_score(path);
        ADD_FAILURE() << "accepted";
    } catch (const Refused& e) {
        // 100 x 1024 x 1024 = 104857600, the size that the archive's header states.
        EXPECT_NE(std::string(e.what()).find("unpacks to 104857600 bytes, more than a score file can hold"),
                  std::string::npos)
            << e.what();
    }
}

// Builds the program's own format by hand: tag, two bytes and three little-endian numbers, 18
// bytes padded with zeros to 50, then names and stream. The length is separate from the stream's
// real size so that a case can make the two disagree.
Bytes own_file(uint8_t machine, uint32_t frames, uint32_t length, const Bytes& names, const Bytes& stream)
{
    Bytes b;
    test::append(b, "ABE!");
    b.push_back(machine);
    b.push_back(50);
    test::le32(b, frames);
    test::le32(b, length);
    test::le32(b, 0);
    b.resize(50, 0);
    b.insert(b.end(), names.begin(), names.end());
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

TEST(YmLayouts, RefusedFilesNameTheFileAndTheProblem)
{
    const Matrix m = test::korvel_test_matrix(10);
    Bytes too_many_frames = test::make_ym56(m);
    // Byte 15 is the low byte of a big-endian count, 10 before. 20 frames need 320 bytes where 160
    // remain, far beyond the short tails that are tolerated.
    too_many_frames[15] = 20;   // frame count 20, data for 10 (and "End!")
    too_many_frames.resize(too_many_frames.size() - 4);
    HeaderOptions unterminated;
    unterminated.converter = "cut";
    // No frames, so the names are the last thing before the end mark, and cutting 5 bytes takes
    // the final terminator.
    Bytes cut_names = test::make_ym56(Matrix(0, 16), unterminated);
    cut_names.resize(cut_names.size() - 5);   // drops "End!" and the last zero
    HeaderOptions big_drum;
    big_drum.digidrums = {Bytes(4, 0)};
    Bytes drum_past_end = test::make_ym56(m, big_drum);
    // The size is big-endian in bytes 34 to 37, so 0x00000004 turns into 0x00100004 = 1048580.
    drum_past_end[35] = 0x10;   // the sample's size becomes 0x100004 bytes
    HeaderOptions slow;
    slow.clock = 1000;
    HeaderOptions hurried;
    hurried.rate = 1001;
    const Bytes names = {'a', 0, 'b', 0, 'c', 0};
    // One frame and its empty closing record. Length 4 cuts the second mask in half, length 6 asks
    // for one byte too many, and 2 frames would need a third record.
    const Bytes two_records = {0x01, 0x00, 7, 0x00, 0x00};
    const Bytes lha = test::make_lha_stored(test::make_ym2(m), 0);
    Bytes lha_crc = lha;
    lha_crc[lha_crc.size() - 10] ^= 0x55;
    Bytes lha_short = lha;
    lha_short.resize(lha.size() - 30);
    const Bytes ym = test::make_ym2(m);
    const Bytes lh5 = test::lha_archive_of(LhaMethod::Lh5, ym);
    const Bytes lh5_short(lh5.begin(), lh5.end() - 12);
    // The packed data is good and only the stored CRC is off by one bit, so the mismatch can show
    // only after a full unpacking.
    const Bytes lh5_crc = test::lha_archive("-lh5-", test::lha_pack(LhaMethod::Lh5, ym), uint32_t(ym.size()),
                                            uint16_t(lha_crc16(ym) ^ 1), 0);
    // The method name alone must lead to the refusal: the data is really unpacked, with a matching
    // size and CRC, and would pass if it were taken as stored.
    const Bytes lh1 = test::lha_archive("-lh1-", ym, uint32_t(ym.size()), lha_crc16(ym), 0);

    struct Case {
        const char* name;
        Bytes file;
        const char* problem;
    };
    const Case cases[] = {
        {"tag matching no row", {'Y', 'M', '7', '!', 0, 0, 0, 0}, "unknown tag \"YM7!\""},
        {"shorter than a tag", {'Y', 'M'}, "too short to be a YM file"},
        {"YM3b without its loop", {'Y', 'M', '3', 'b', 1}, "too short to hold the loop frame"},
        {"YM4 header cut", {'Y', 'M', '4', '!', 'L', 'e'}, "too short for the YM4! header"},
        {"frame count larger than the data", too_many_frames, "20 frames of 16 registers need 320 bytes"},
        {"unterminated names", cut_names, "the converter name is not terminated"},
        {"digidrum past the end", drum_past_end, "digidrum sample 1 (1048580 bytes) runs past the end"},
        {"clock too slow", test::make_ym56(m, slow), "chip clock 1000 Hz is below"},
        {"player rate too fast", test::make_ym56(m, hurried), "player rate 1001 Hz is above the 1000 Hz"},
        {"own file header cut", {'A', 'B', 'E', '!', 0}, "too short for the header"},
        {"own file machine byte 3", own_file(3, 1, 5, names, two_records), "machine byte 3 is not 0"},
        {"own file stream past the end", own_file(0, 1, 6, names, two_records), "stream length 6 runs past"},
        {"own file with too few records", own_file(0, 2, 5, names, two_records),
         "frame count 2 needs 3 records, but the stream holds 2"},
        {"own file record cut short", own_file(0, 1, 4, names, two_records), "last record of the stream is cut"},
        {"own file names unterminated", own_file(0, 0, 0, {'a', 0, 'b'}, {}), "the author is not terminated"},
        {"archive with a wrong CRC", lha_crc, "damaged: CRC-16"},
        {"archive cut short", lha_short, "damaged: it unpacks to"},
        {"-lh5- archive cut short", lh5_short, "damaged: it unpacks to"},
        {"-lh5- archive with a wrong CRC", lh5_crc, "damaged: CRC-16"},
        {"archive of a method not unpacked", lh1, "uses the unknown method -lh1-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::expect_refused(c.file, c.problem);
    }
}

TEST(YmLayouts, FilesOfMoreThanAMegabyteLoadWhole)
{
    // 70000 x 16 = 1120000 bytes, and a frame count too large for 16 bits.
    const Matrix m = test::korvel_test_matrix(70000);
    const Bytes file = test::make_ym56(m, {}, "YM6!");
    ASSERT_GT(file.size(), 1000001u);
    const LoadedScore s = parse_score(file, "big.ym");
    EXPECT_EQ(s.frame_count, 70000);
    expect_stream_matches(s, m);
}

TEST(YmLayouts, MissingFileIsRefusedWithItsName)
{
    try {
        read_score("/nonexistent/korvel/tune.ym");
        ADD_FAILURE() << "accepted";
    } catch (const Refused& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/korvel/tune.ym: No such file or directory");
    }
}

// The damage seen in real archives: header bytes overwritten with "x".
struct Damage {
    const char* name;
    std::vector<size_t> bytes;
};
// In level 0 and 1 headers, byte 0 is the header size, byte 1 the checksum, and byte 7 begins the
// packed size, low byte first.
const Damage kHeaderDamage[] = {
    {"header size", {0}},
    {"checksum", {1}},
    {"packed size", {7, 8}},
    {"all three", {0, 1, 7, 8}},
};

// Works on its own copy of the archive, so the intact bytes can be damaged afresh for each kind.
Bytes damaged(Bytes b, const Damage& d)
{
    for (size_t i : d.bytes)
        b[i] = 'x';
    return b;
}

TEST(DamagedArchives, RebuiltHeadersRecoverIntactDataAndNothingElse)
{
    const Bytes lh5 = test::read_bytes(std::string(KORVEL_TEST_DATA) + "/korvel-ym5-lh5-level0.lzh");
    ASSERT_FALSE(lh5.empty());
    struct Archive {
        const char* name;
        Bytes bytes;
    };
    const Archive archives[] = {
        {"lh5 level 0", lh5},
        {"stored level 0", test::make_lha_stored(test::make_ym56(test::korvel_test_matrix(40)), 0)},
        {"stored level 1", test::make_lha_stored(test::make_ym2(test::korvel_test_matrix(40, 14)), 1, "a.ym")},
    };
    for (const Archive& a : archives) {
        SCOPED_TRACE(a.name);
        // The yardstick: a recovered score must have the same stream and song name, and neither
        // the flag nor the warning may appear for an intact archive.
        const LoadedScore intact = parse_score(a.bytes, "intact.ym");
        EXPECT_FALSE(intact.recovered_header);
        EXPECT_TRUE(intact.warnings.empty());
        for (const Damage& d : kHeaderDamage) {
            SCOPED_TRACE(d.name);
            Bytes file = damaged(a.bytes, d);
            const LoadedScore s = parse_score(file, "tune.ym");
            EXPECT_TRUE(s.recovered_header);
            EXPECT_EQ(s.warnings, std::vector<std::string>{"recovered a damaged archive header"});
            EXPECT_EQ(s.stream, intact.stream);
            EXPECT_EQ(s.song_name, intact.song_name);

            // One byte of the packed data changed: no header makes it prove
            // itself, and the archive is refused, for what the rebuilt
            // header found (the damaged one cannot be read).
            file[file.size() / 2 + 20] ^= 0x21;
            test::expect_refused(file, "the packed archive's header is damaged, and its data does not match the "
                                       "header rebuilt from it: ",
                                 RefusalKind::DamagedArchive, "tune.ym");
        }
        // With the header intact, the archive's own complaint.
        Bytes file = a.bytes;
        file[file.size() / 2 + 20] ^= 0x21;
        test::expect_refused(file, "the packed archive is damaged: ", RefusalKind::DamagedArchive, "tune.ym");
    }
}

TEST(ShortTails, InterleavedTailsReadZerosFrameByFrameTailsDropTheLastFrame)
{
    Matrix m = test::korvel_test_matrix(60);
    for (int f = 0; f < 60; ++f) {
        // Fixed and non-zero, so that a byte read as 0 stands out.
        m.at(f, 14) = 5;
        m.at(f, 15) = 7;
    }
    struct Case {
        const char* name;
        bool interleaved;
        size_t missing;
        bool end_mark;
        int32_t frames;   // -1: refused
    };
    // Interleaved, the last two columns are 60 bytes each: up to 120 missing bytes fall in
    // registers 14 and 15, while the 121st reaches register 13 and is refused. Frame by frame, up
    // to 16 missing bytes cost the last frame, and a 17th would cost a second one.
    const Case cases[] = {
        {"16 bytes of register 15, end mark kept", true, 16, true, 60},
        {"3 bytes of register 15, end mark kept", true, 3, true, 60},
        {"85 bytes into register 14", true, 85, false, 60},
        {"all of registers 14 and 15", true, 120, true, 60},
        {"one byte of register 13 too", true, 121, false, -1},
        {"part of the last frame", false, 5, true, 59},
        {"a byte of the last frame, end mark kept", false, 1, true, 59},
        {"the whole last frame", false, 16, false, 59},
        {"more than a frame", false, 17, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderOptions o;
        o.interleaved = c.interleaved;
        o.end_marker = false;
        Bytes file = test::make_ym56(m, o);
        file.resize(file.size() - c.missing);
        // Added after the cut, so the mark sits where register bytes were expected. With 3 bytes
        // missing, 957 + 4 = 961 bytes would look like enough for 960 unless the mark is
        // recognised.
        if (c.end_mark)
            test::append(file, "End!");
        if (c.frames < 0) {
            test::expect_refused(file, "bytes of register data, but only", RefusalKind::ShortData, "short.ym");
            continue;
        }
        const LoadedScore s = parse_score(file, "short.ym");
        EXPECT_TRUE(s.short_tail);
        ASSERT_EQ(s.warnings.size(), 1u);
        EXPECT_EQ(s.warnings[0].rfind("the register data is " + std::to_string(c.missing) + " bytes short of 60 frames: ", 0),
                  0u)
            << s.warnings[0];
        // What plays: the frames kept, the missing bytes as 0.
        Matrix expected(c.frames, 16);
        for (int f = 0; f < c.frames; ++f)
            for (int r = 0; r < 16; ++r)
                expected.at(f, r) = m.at(f, r);
        if (c.interleaved)
            for (size_t k = 0; k < c.missing; ++k) {
                // With k = 0 this is byte 959, frame 59 of register 15; with k = 60 it is byte
                // 899, frame 59 of register 14.
                const size_t at = 16 * 60 - 1 - k;   // column r15, then r14, from the end
                expected.at(int(at % 60), int(at / 60)) = 0;
            }
        expect_stream_matches(s, expected);
    }
}

TEST(Lha, CrcIsTheReflectedA001Polynomial)
{
    const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(lha_crc16(check), 0xBB3D);   // the standard check value
    // No bytes leave the starting value, 0, with no final inversion.
    EXPECT_EQ(lha_crc16({}), 0);
}

}  // namespace
}  // namespace korvel
