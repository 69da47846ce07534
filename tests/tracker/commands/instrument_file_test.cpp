// SPDX-License-Identifier: GPL-3.0-or-later
// Single instruments (.ins, .sns) and instrument banks (.bnk): round trips,
// the exact bank layout, synth-wave bookkeeping and every refused file.
#include <gtest/gtest.h>

#include "tests/tracker/commands/files_fixture.h"
#include "tracker/commands/file_commands.h"
#include "tracker/instrument_file.h"

namespace korvel::test {
namespace {


// Runs the instrument and bank loaders, savers, parser and ask-first commands on real files in the
// fixture's folder, then compares file bytes and tracker state. The helpers build records and
// waves whose bytes are easy to tell apart, so a round trip can be checked by raw comparison.
// Round trips save from the fixture's tracker and load into another slot or a second engine, which
// shows that the data came from the file. The current instrument picks the slot that is saved or
// replaced, so tests set it before each step that depends on it. Refusals are checked by kind,
// message and an unchanged snapshot.
class InstrumentFileTest : public TrackerFilesTest {
protected:
    // A record with every byte set, so that no field is lost unnoticed.
    static InstrumentRecord patterned(uint8_t type, uint8_t seed)
    {
        // Byte i holds seed + 7 * i modulo 256, so seed 3 starts 3, 10, 17. Two seeds give records
        // that differ in every patterned byte.
        InstrumentRecord r;
        for (std::size_t i = 0; i < sizeof r; ++i)
            r.bytes()[i] = static_cast<uint8_t>(seed + i * 7);
        // The pattern would leave arbitrary values in these three fields. The type decides which
        // file format fits, and zero in both wave fields makes a synth sound play wave 0 until a
        // test says otherwise.
        r.inst_type = type;
        r.pwm_wave = 0;
        r.wave_number = 0;
        return r;
    }
    static bool same(const InstrumentRecord& a, const InstrumentRecord& b)
    {
        // Comparing the raw bytes also catches a change in a field that no test names.
        return std::memcmp(a.bytes(), b.bytes(), sizeof a) == 0;
    }
    void set_wave(int w, uint8_t first)
    {
        // Samples wrap within 0 to 15: a first value of 7 gives 7 up to 15, then 0 up to 6. The
        // wave is therefore never all zero, which matters because an all-zero wave counts as free.
        for (int i = 0; i < kWaveLength; ++i)
            t.synth_waves[w][i] = static_cast<uint8_t>((first + i) & 15);
    }
};

// Saves from slot 4 and loads into slot 9, so the record can only match if it went through the
// file and landed in the slot that was current at load time.
TEST_F(InstrumentFileTest, StandardInstrumentRoundTrip)
{
    const InstrumentRecord r = patterned(kInstStandard, 3);
    t.state.current_instrument = 4;
    t.instrument(4) = r;
    t.instrument_name(4).assign("Snare");
    const std::string file = tracker::instrument_file_path(engine, path("snare"));
    EXPECT_EQ(file, path("snare.ins"));
    ASSERT_EQ(tracker::save_instrument_file(engine, file), std::nullopt);
    const Bytes bytes = read(file);
    // The size is 128 record bytes, one name length byte and 32 name bytes. "Snare" takes bytes
    // 129 to 133, and the rest of the name field must be zero.
    ASSERT_EQ(bytes.size(), 161u);
    EXPECT_EQ(bytes[128], 5);
    EXPECT_EQ(std::string(bytes.begin() + 129, bytes.begin() + 134), "Snare");
    EXPECT_TRUE(std::all_of(bytes.begin() + 134, bytes.end(), [](uint8_t b) { return b == 0; }));

    // Upper-case extensions are accepted.
    std::filesystem::rename(file, path("SNARE.INS"));
    t.state.current_instrument = 9;
    ASSERT_EQ(tracker::load_instrument_file(engine, path("SNARE.INS")), std::nullopt);
    EXPECT_TRUE(same(t.instrument(9), r));
    EXPECT_EQ(t.instrument_name(9).view(), "Snare");
    // A successful load also remembers the folder the file came from.
    EXPECT_EQ(engine.settings.instrument_dir, dir.string());
}

TEST_F(InstrumentFileTest, LastRecordOfAFileWins)
{
    Bytes file;
    // Each pass adds one complete 161-byte entry: 128 record bytes, the length 1, one letter and
    // 31 zeros. The letters are 'B' for seed 1 and 'C' for seed 2, so the name "C" proves that the
    // second entry won.
    for (int seed : {1, 2}) {
        InstrumentRecord r = patterned(kInstStandard, static_cast<uint8_t>(seed));
        file.insert(file.end(), r.bytes(), r.bytes() + sizeof r);
        append(file, {1, 'A' + seed});
        file.resize(file.size() + 32 - 1, 0);
    }
    ASSERT_EQ(tracker::load_instrument_file(engine, write("two.ins", file)), std::nullopt);
    EXPECT_TRUE(same(t.instrument(1), patterned(kInstStandard, 2)));
    EXPECT_EQ(t.instrument_name(1).view(), "C");
}

// A synth sound refers to its wave by number, so the file has to carry the samples, and loading
// has to find them a free wave and rewrite that number.
TEST_F(InstrumentFileTest, SynthInstrumentCarriesItsWave)
{
    InstrumentRecord r = patterned(kInstSynth, 5);
    r.wave_number = 3;
    set_wave(3, 7);
    t.state.current_instrument = 2;
    t.instrument(2) = r;
    t.instrument_name(2).assign("Organ");
    const std::string file = tracker::instrument_file_path(engine, path("organ.ins"));
    // The extension follows the instrument type, even when the caller's path already ends in the
    // other one.
    EXPECT_EQ(file, path("organ.sns"));
    ASSERT_EQ(tracker::save_instrument_file(engine, file), std::nullopt);
    const Bytes bytes = read(file);
    // The 161 bytes of a plain instrument are followed by the 16 samples of wave 3.
    ASSERT_EQ(bytes.size(), 177u);
    EXPECT_TRUE(std::equal(bytes.begin() + 161, bytes.end(), t.synth_waves[3]));

    // Into a bank where waves 0 and 1 are taken: the wave goes to wave 2.
    auto other = std::make_unique<Engine>(uint64_t{7});
    Tracker& u = other->tracker;
    // One nonzero sample at any position is enough to make a wave taken, so wave 1 is marked at
    // sample 5 instead of at the start.
    u.synth_waves[0][0] = 1;
    u.synth_waves[1][5] = 2;
    u.state.current_instrument = 6;
    ASSERT_EQ(tracker::load_instrument_file(*other, file), std::nullopt);
    EXPECT_EQ(u.instrument(6).wave_number, 2);
    EXPECT_TRUE(std::equal(std::begin(u.synth_waves[2]), std::end(u.synth_waves[2]), t.synth_waves[3]));
    // The wave number is the only byte that may differ from the saved record: 3 in the file, 2
    // after loading.
    InstrumentRecord expected = r;
    expected.wave_number = 2;
    EXPECT_TRUE(same(u.instrument(6), expected));
}

// Loading replaces instrument 1, which played wave 0. That wave may be cleared only if no other
// synth or sample sound still uses it, and a sound with a nonzero pwm_wave needs no wave slot of
// its own.
TEST_F(InstrumentFileTest, SynthWaveBookkeepingOnLoad)
{
    InstrumentRecord pwm = patterned(kInstSynth, 9);
    pwm.pwm_wave = 4;
    pwm.wave_number = 17;
    Bytes file(pwm.bytes(), pwm.bytes() + sizeof pwm);
    // Zeros up to byte 161 give an empty name, and the 16 bytes after them stand where the wave
    // belongs.
    file.resize(161, 0);
    file.resize(177, 15);   // the wave in the file is ignored for a pulse-width sound

    struct Case {
        const char* name;
        uint8_t other_type;   // type of instrument 5, which also uses wave 0
        bool wave_kept;
    };
    const Case cases[] = {
        {"unshared wave is freed", kInstStandard, false},
        {"wave shared with a synth sound stays", kInstSynth, true},
        {"wave shared with a sample sound stays", kInstSample, true},
    };
    for (const Case& c : cases) {
        // Each load replaces instrument 1 and may clear wave 0, so both are set up again for every
        // case.
        SCOPED_TRACE(c.name);
        t.instrument(1) = patterned(kInstSynth, 1);   // plays wave 0
        t.instrument(5) = patterned(c.other_type, 2);
        set_wave(0, 3);
        t.state.current_instrument = 1;
        ASSERT_EQ(tracker::load_instrument_file(engine, write("pwm.sns", file)), std::nullopt);
        EXPECT_EQ(t.instrument(1).wave_number, 17);
        EXPECT_EQ(t.instrument(1).pwm_wave, 4);
        // set_wave(0, 3) puts 4 in sample 1, so a zero here means the wave was freed.
        EXPECT_EQ(t.synth_waves[0][1] != 0, c.wave_kept);
        // A wave of 15s copied from the file by mistake would show up in sample 0 of one of these
        // slots.
        for (int w = 1; w < kSynthWaveCount; ++w)
            EXPECT_EQ(t.synth_waves[w][0], 0) << "wave " << w;
    }
}

// Neither single-instrument format fits a sample sound, so there is no path to propose. The
// command must refuse and tell the user once, before it opens a dialog or creates a file.
TEST_F(InstrumentFileTest, SampleSoundIsKeptOnlyInBanks)
{
    t.instrument(1) = patterned(kInstSample, 1);
    EXPECT_EQ(tracker::instrument_file_path(engine, path("x.ins")), "");
    EXPECT_EQ(kind_of(tracker::save_instrument_file(engine, path("x.ins"))), RefusalKind::Unfit);
    ScriptedPrompts script;
    script.chosen = path("x.ins");
    EXPECT_EQ(kind_of(tracker::save_instrument_command(engine, script.bind())), RefusalKind::Unfit);
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_EQ(script.told.size(), 1u);
    EXPECT_FALSE(tracker::file_exists(path("x.ins")));
}

TEST_F(InstrumentFileTest, SaveDialogProposesASafeName)
{
    t.instrument_name(1).assign("../../etc/x");
    ScriptedPrompts script;   // the dialog is cancelled
    tracker::save_instrument_command(engine, script.bind());
    ASSERT_EQ(script.dialogs.size(), 1u);
    // Slashes become underscores while dots stay, so the name can no longer point into another
    // folder. A name of just two dots would still mean the parent folder, and therefore comes back
    // empty.
    EXPECT_EQ(script.dialogs[0].file_name, ".._.._etc_x");
    EXPECT_EQ(tracker::safe_file_name(".."), "");
}

// Builds the expected 302 bytes by hand, in file order: header, used flags, the names, the
// records, the wave mask and the wave samples. An instrument is stored when either its record or
// its name has content.
TEST_F(InstrumentFileTest, BankLayoutForInstrumentsOneAndSeven)
{
    t.instrument(1).attack = 5;                  // record only: stored with an empty name
    t.instrument_name(7).assign("Bell");         // name only: stored with a zero record
    set_wave(4, 1);
    t.synth_waves[31][0] = 9;                    // wave 31 is not carried by banks
    const std::string file = path("two.bnk");
    ASSERT_EQ(tracker::save_bank_file(engine, file), std::nullopt);

    Bytes expected;
    // The header is a length byte of 8 followed by eight characters.
    append(expected, {8});
    append_text(expected, "2149Bet+");
    // The count is the highest used instrument plus one, because the flags start at instrument 0.
    // Here flags 0 to 7 follow, with 1 and 7 set.
    append(expected, {8, 0, 1, 0, 0, 0, 0, 0, 1});   // k = 8 and the flags
    append(expected, {1, 1});                        // name of 1: empty
    // Both bytes before a name hold its length plus one: 5 for the four letters of "Bell", 1 for
    // an empty name.
    append(expected, {5, 5});
    append_text(expected, "Bell");
    expected.insert(expected.end(), t.instrument(1).bytes(), t.instrument(1).bytes() + 128);
    expected.resize(expected.size() + 128, 0);       // record of 7
    // Bit w announces wave w. Bit 31 is set here, yet only the 16 samples of wave 4 follow.
    append_u32le(expected, (1u << 4) | (1u << 31));
    expected.insert(expected.end(), std::begin(t.synth_waves[4]), std::end(t.synth_waves[4]));
    EXPECT_EQ(read(file), expected);

    // Read back into a bank full of other things.
    auto other = std::make_unique<Engine>(uint64_t{7});
    Tracker& u = other->tracker;
    u.instrument(2).decay = 3;
    u.instrument_name(3).assign("Gone");
    u.synth_waves[0][0] = 4;
    u.synth_waves[31][0] = 4;
    u.state.current_instrument = 12;
    // Loading a bank replaces the whole bank: instruments, names and waves that the file doesn't
    // hold end up empty, and instrument 1 becomes current.
    ASSERT_EQ(tracker::load_bank_file(*other, file), std::nullopt);
    EXPECT_EQ(u.instrument(1).attack, 5);
    EXPECT_EQ(u.instrument_name(7).view(), "Bell");
    EXPECT_EQ(u.instrument(2).decay, 0);
    EXPECT_TRUE(u.instrument_name(3).empty());
    EXPECT_EQ(u.synth_waves[0][0], 0);
    EXPECT_EQ(u.synth_waves[31][0], 0);
    EXPECT_TRUE(std::equal(std::begin(u.synth_waves[4]), std::end(u.synth_waves[4]), t.synth_waves[4]));
    EXPECT_EQ(u.state.current_instrument, 1);
    EXPECT_EQ(other->settings.instruments_bank_dir, dir.string());
}

TEST_F(InstrumentFileTest, BankRoundTripOfEveryInstrument)
{
    for (unsigned n = 1; n <= 254; ++n) {
        t.instrument(n) = patterned(static_cast<uint8_t>(n % 3), static_cast<uint8_t>(n));
        // Name lengths run from 0 to 32, so both the empty name and a completely filled name field
        // occur, for example at instruments 33 and 32.
        t.instrument_name(n).assign(std::string(n % 33, static_cast<char>('a' + n % 26)));
    }
    for (int w = 0; w < 31; ++w)
        set_wave(w, static_cast<uint8_t>(w + 1));
    t.instrument_name(100).assign("   ");   // blank, with a nonzero record: stored
    const std::string file = path("all.BNK");
    ASSERT_EQ(tracker::save_bank_file(engine, file), std::nullopt);
    auto other = std::make_unique<Engine>(uint64_t{7});
    ASSERT_EQ(tracker::load_bank_file(*other, file), std::nullopt);
    for (unsigned n = 1; n <= 254; ++n) {
        ASSERT_TRUE(same(other->tracker.instrument(n), t.instrument(n))) << n;
        ASSERT_EQ(other->tracker.instrument_name(n).view(), t.instrument_name(n).view()) << n;
    }
    // The comparison stops after wave 30, the last one a bank carries.
    EXPECT_EQ(std::memcmp(other->tracker.synth_waves, t.synth_waves, 31 * kWaveLength), 0);
}

// With the "2149Beta" header the file ends after the records and has no wave mask. Loading it
// still clears the waves already in memory.
TEST_F(InstrumentFileTest, BankWithoutWaves)
{
    Bytes b;
    append(b, {8});
    append_text(b, "2149Beta");
    // Three flags mark instrument 2 alone, and 3, 3 introduces the two letters of its name.
    append(b, {3, 0, 0, 1, 3, 3, 'H', 'i'});
    InstrumentRecord r = patterned(kInstStandard, 4);
    b.insert(b.end(), r.bytes(), r.bytes() + 128);
    t.synth_waves[2][2] = 5;
    ASSERT_EQ(tracker::load_bank_file(engine, write("old.bnk", b)), std::nullopt);
    EXPECT_TRUE(same(t.instrument(2), r));
    EXPECT_EQ(t.instrument_name(2).view(), "Hi");
    EXPECT_EQ(t.synth_waves[2][2], 0);
}

// Tries every shorter length from zero bytes up, so each section of the format is cut at its edges
// and in its middle. That includes the cut just before the wave mask, which this header doesn't
// allow to be absent.
TEST_F(InstrumentFileTest, EveryCutBankIsRefused)
{
    t.instrument(1).attack = 5;
    t.instrument_name(3).assign("Three");
    t.instrument(200).decay = 1;
    set_wave(0, 1);
    set_wave(30, 2);
    const std::string file = path("cut.bnk");
    ASSERT_EQ(tracker::save_bank_file(engine, file), std::nullopt);
    const Bytes whole = read(file);
    auto image = std::make_unique<tracker::BankImage>();
    std::string error;
    for (std::size_t n = 0; n < whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_FALSE(tracker::parse_bank(cut, *image, error)) << "cut at " << n;
    }
    ASSERT_TRUE(tracker::parse_bank(whole, *image, error)) << error;
}

// A loader has to check the complete file before it changes anything. Otherwise a fault found
// late, such as a short last wave, would leave half a bank loaded.
TEST_F(InstrumentFileTest, RefusedFilesLeaveEverythingAsItWas)
{
    auto bank = [](std::initializer_list<int> after_header) {
        Bytes b;
        append(b, {8});
        append_text(b, "2149Bet+");
        append(b, after_header);
        return b;
    };
    Bytes record_cut = bank({2, 0, 1, 1, 1});
    // The record has 100 of its 128 bytes, after a valid flag and an empty name.
    record_cut.resize(record_cut.size() + 100, 0);
    // One flag, unset, then a mask announcing wave 0, of which 3 of the 16 samples are there.
    Bytes wave_cut = bank({1, 0, 1, 0, 0, 0, 1, 2, 3});
    Bytes full_sns(177, 0);   // a synth sound with a wave, while all 32 waves are taken
    full_sns[0] = kInstSynth;

    // Both loaders share one signature, so a function pointer lets one table cover banks and
    // single instruments.
    struct Case {
        const char* name;
        std::string file;
        Bytes bytes;
        std::optional<Refusal> (*load)(Engine&, const std::string&);
        const char* problem;
    };
    const Case cases[] = {
        {"bank with a foreign header", "foreign.bnk", Bytes{8, '2', '1', '4', '9', 'B', 'e', 't', '1', 1, 0},
         tracker::load_bank_file, "not an instrument bank"},
        {"bank header cut short", "short.bnk", Bytes{8, '2', '1'}, tracker::load_bank_file, "not an instrument bank"},
        {"bank flags past the end", "flags.bnk", bank({9, 0, 1}), tracker::load_bank_file, "used flags run past"},
        {"bank flag neither 0 nor 1", "flag.bnk", bank({2, 0, 2}), tracker::load_bank_file, "neither 0 nor 1"},
        {"bank name past the end", "name.bnk", bank({2, 0, 1, 9, 9, 'a'}), tracker::load_bank_file,
         "name of instrument 1 runs past"},
        {"bank record past the end", "record.bnk", record_cut, tracker::load_bank_file,
         "record of instrument 1 runs past"},
        {"bank mask past the end", "mask.bnk", bank({1, 0, 1, 0}), tracker::load_bank_file,
         "synth wave mask runs past"},
        {"bank wave past the end", "wave.bnk", wave_cut, tracker::load_bank_file, "synth wave 0 runs past"},
        {"instrument of the wrong size", "odd.ins", Bytes(162, 0), tracker::load_instrument_file,
         "not a whole number of 161-byte"},
        {"empty instrument file", "empty.sns", Bytes{}, tracker::load_instrument_file,
         "not a whole number of 177-byte"},
        {"instrument with another extension", "lead.txt", Bytes(161, 0), tracker::load_instrument_file,
         "must end in .ins or .sns"},
        {"no free synth wave", "full.sns", full_sns, tracker::load_instrument_file, "no free synth wave"},
    };

    for (unsigned n = 1; n <= 20; ++n) {
        t.instrument(n) = patterned(kInstStandard, static_cast<uint8_t>(n));
        t.instrument_name(n).assign("Instrument " + std::to_string(n));
    }
    // Every wave gets nonzero samples, and instrument 3, which a load would replace, is no synth
    // sound and so frees none. That leaves full.sns without a slot for its wave.
    for (int w = 0; w < kSynthWaveCount; ++w)
        set_wave(w, static_cast<uint8_t>(w + 1));
    t.state.current_instrument = 3;
    // Neither folder is the one the files are written to, so a refused load that still remembered
    // its folder would be noticed.
    engine.settings.instrument_dir = "/a";
    engine.settings.instruments_bank_dir = "/b";
    const Bytes before = snapshot();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.file, c.bytes);
        std::optional<Refusal> status = c.load(engine, path);
        EXPECT_EQ(kind_of(status), RefusalKind::Unfit);
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with the path.
        EXPECT_EQ(message_of(status).rfind(path + ": ", 0), 0u) << "named as given, folder and all: " << message_of(status);
        EXPECT_NE(message_of(status).find(c.problem), std::string::npos) << message_of(status);
        EXPECT_TRUE(snapshot() == before);
        EXPECT_EQ(engine.settings.instrument_dir, "/a");
        EXPECT_EQ(engine.settings.instruments_bank_dir, "/b");
    }
    // A missing file is reported as its own kind, apart from a file that exists but doesn't fit.
    EXPECT_EQ(kind_of(tracker::load_instrument_file(engine, path("none.ins"))), RefusalKind::NotFound);
    EXPECT_EQ(kind_of(tracker::load_bank_file(engine, path("none.bnk"))), RefusalKind::NotFound);
    EXPECT_TRUE(snapshot() == before);
}

// The question comes before the file dialog, so after No neither a dialog nor a load may follow.
TEST_F(InstrumentFileTest, CommandsAskFirst)
{
    t.instrument(1).attack = 1;
    ScriptedPrompts script;
    script.answer = false;
    script.chosen = path("a.ins");
    EXPECT_EQ(kind_of(tracker::load_instrument_command(engine, script.bind())), RefusalKind::Declined);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Clear Instrument            "}));
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_EQ(kind_of(tracker::load_bank_command(engine, script.bind())), RefusalKind::Declined);
    EXPECT_EQ(script.asked.back(), "Clear All Instruments           ");

    // A missing instrument file: the program's message, the instrument kept.
    script.answer = true;
    // Earlier questions are dropped here. The path a.ins is still chosen but hasn't been written
    // yet, which makes this load fail.
    script.asked.clear();
    EXPECT_EQ(kind_of(tracker::load_instrument_command(engine, script.bind())), RefusalKind::NotFound);
    EXPECT_EQ(script.told, (std::vector<std::string>{"file was not found                   "}));
    EXPECT_EQ(t.instrument(1).attack, 1);

    // Saving over an existing file asks; No keeps it.
    write("a.ins", Bytes{1});
    script.answer = false;
    EXPECT_EQ(kind_of(tracker::save_instrument_command(engine, script.bind())), RefusalKind::Declined);
    EXPECT_EQ(script.asked.back(), "Overwrite old file                  ");
    // The single byte written above is still the whole content, so the file was not opened for
    // writing before the answer.
    EXPECT_EQ(read(path("a.ins")), Bytes{1});
}

}  // namespace
}  // namespace korvel::test
