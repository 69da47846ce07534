// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: forgiving reads, in-place writes, safe replacement.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/settings_file.h"
#include "tests/support/refusals.h"
#include "tests/support/temp_dir.h"

namespace korvel::test {
namespace {

// Checks the settings text both ways: parse_settings turns text into a Settings, and
// update_settings_text writes a Settings into an older text while keeping the lines it does not
// know. Several tests chain the two and compare what comes back. The save and load tests run the
// same work on real files in a temporary folder, and the last test checks which folder the file
// goes to. Whole texts are compared, so a new key, a changed default or another order must be
// entered in the text below too.
const char kFullDefaults[] =
    "[AudioSettings]\n"
    "SampleRate=44100\n"
    "OverSamples=0\n"
    "OverSamples1=0\n"
    "Buffers=30\n"
    "Clock Skips=45\n"
    "Exact Chip Timing=1\n"
    "Play YM Effects=1\n"
    "Classic Output=0\n"
    "[Tracker Init]\n"
    "Score Windows Dim=2\n"
    "Instruments Windows Dim=2\n"
    "Tuning A=0\n"
    "MIDI Input=\n"
    "Zoom=100\n"
    "[Directorys]\n"
    "Ym Files=\n"
    "PlayList=\n"
    "Tracker=\n"
    "Instruments Bank=\n"
    "Instrument=\n"
    "Sample=\n"
    "[Windows]\n"
    "Score Information=\n"
    "Playlist=\n"
    "[Player]\n"
    "Default Song Length=180\n";

// Reads in binary, so that CR and LF reach the comparison as they are on disk. A file that cannot
// be opened gives an empty string, not a failure.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text is on disk when the function returns.
void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Fields a row does not set are expected at their defaults: 44100, 0, 30, 45, 2 and an empty
// folder.
TEST(SettingsFile, ReadsAreForgiving)
{
    struct Case {
        const char* name;
        const char* text;
        int32_t sample_rate, oversampling, buffers, clock_skip, list_dim;
        const char* ym_dir;
    };
    // A number counts only when the whole value parses and fits: 44k does not become 44, and
    // 99999999999, too large for 32 bits, leaves the clock skip at 45. A negative number is still
    // a number, so OverSamples=-4 is taken. Buffers=500 also passes here, since the limits are
    // applied later, when an Engine is built from the settings. Of repeated keys the first holds
    // even across a repeated section: 12, not 99 or 77.
    const Case cases[] = {
        {"empty file gives the defaults", "", 44100, 0, 30, 45, 2, ""},
        {"keys and sections of any case, blanks around",
         "[audiosettings]\n  samplerate = 22050 \nOVERSAMPLES=8\r\n[TRACKER INIT]\n"
         "instruments windows dim=3\n[directorys]\nym files = /music/ym \n",
         22050, 8, 30, 45, 3, "/music/ym"},
        {"numbers that do not parse keep the default",
         "[AudioSettings]\nSampleRate=44k\nBuffers=\nClock Skips=99999999999\nOverSamples=-4\n",
         44100, -4, 30, 45, 2, ""},
        {"a key outside its section is not taken",
         "Buffers=5\n[Tracker Init]\nBuffers=7\nSampleRate=11025\n", 44100, 0, 30, 45, 2, ""},
        {"the first occurrence wins",
         "[AudioSettings]\nBuffers=12\nBuffers=99\n[AudioSettings]\nBuffers=77\n", 44100, 0, 12, 45, 2, ""},
        {"comments and junk lines are skipped",
         "; a comment\n[AudioSettings]\n;Buffers=9\ngarbage\n=5\nBuffers=+9\n", 44100, 0, 9, 45, 2, ""},
        {"values out of the sliders' ranges are read as they stand",
         "[AudioSettings]\nBuffers=500\nClock Skips=0\n", 44100, 0, 500, 0, 2, ""},
        {"a byte order mark before the first section",
         "\xEF\xBB\xBF[AudioSettings]\r\nSampleRate=22050\r\nBuffers=9\r\n", 22050, 0, 9, 45, 2, ""},
        {"lines ended by CR alone",
         "[AudioSettings]\rSampleRate=22050\rBuffers=9\r[Directorys]\rYm Files=/ym\r", 22050, 0, 9, 45, 2, "/ym"},
        {"line ends mixed", "[AudioSettings]\r\nSampleRate=11025\rBuffers=9\n", 11025, 0, 9, 45, 2, ""},
        // The device opens at the stored rate before any setup: 1 Hz took
        // minutes over one buffer, and -1 never let the program end.
        {"a rate of 1 Hz", "[AudioSettings]\nSampleRate=1\nBuffers=9\n", 44100, 0, 9, 45, 2, ""},
        {"a rate of -1 Hz", "[AudioSettings]\nSampleRate=-1\n", 44100, 0, 30, 45, 2, ""},
        {"a rate of 0 Hz", "[AudioSettings]\nSampleRate=0\n", 44100, 0, 30, 45, 2, ""},
        {"a rate of 100 Hz with oversampling", "[AudioSettings]\nSampleRate=100\nOverSamples=8\n", 44100, 8, 30,
         45, 2, ""},
        {"a rate no setup has", "[AudioSettings]\nSampleRate=48000\n", 44100, 0, 30, 45, 2, ""},
    };
    for (const Case& c : cases) {
        std::string note;
        const Settings s = parse_settings(c.text, &note);
        // The row's name decides whether a note is expected: names starting with "a rate" are
        // those whose rate gets replaced, so renaming a row changes its check. SampleRate=44k
        // falls back to 44100 as well, but without a note, because it never parsed as a rate.
        const bool corrected = std::string(c.name).rfind("a rate", 0) == 0;
        EXPECT_EQ(note.empty(), !corrected) << c.name << ": " << note;
        if (corrected) {
            // Cuts the refused value out of the row's own text: 11 is the length of "SampleRate=",
            // and the value runs to the next LF. For the 100 Hz row this gives "100", which the
            // note must quote. A new "a rate" row has to spell the key this way and end the line
            // in LF.
            const std::string rate = std::string(c.text).substr(std::string(c.text).find("SampleRate=") + 11);
            EXPECT_EQ(note, "SampleRate=" + rate.substr(0, rate.find('\n')) +
                                " is none of 11025, 22050 and 44100; playing at 44100 Hz");
        }
        // A refused rate changes nothing but the rate: the 100 Hz row still yields oversampling 8.
        EXPECT_EQ(s.sample_rate, c.sample_rate) << c.name;
        EXPECT_EQ(s.oversampling_code, c.oversampling) << c.name;
        EXPECT_EQ(s.buffer_count, c.buffers) << c.name;
        EXPECT_EQ(s.clock_skip, c.clock_skip) << c.name;
        EXPECT_EQ(s.list_dim_level, c.list_dim) << c.name;
        EXPECT_EQ(s.ym_files_dir, c.ym_dir) << c.name;
    }
}

TEST(SettingsFile, ChipOptionsReadAsNumbersAndKeepTheirDefaultsOtherwise)
{
    struct Case {
        const char* name;
        const char* text;
        bool exact, effects, classic;
    };
    // Zero is off and other numbers are on, so 7, -1 and 2 all switch on. A word is no number:
    // "no" leaves exact timing at its default, which is on, and "yes" leaves the classic output
    // off.
    const Case cases[] = {
        {"absent: exact timing on, effects on, the hi-fi stage", "[AudioSettings]\nBuffers=9\n", true, true, false},
        {"switched", "[AudioSettings]\nExact Chip Timing=0\nPlay YM Effects=0\nClassic Output=1\n", false, false, true},
        {"any other number is on, any case, blanks around",
         "[audiosettings]\n exact chip timing = 7 \nPLAY YM EFFECTS=-1\n classic OUTPUT = 2\n", true, true, true},
        {"words and empty values keep the defaults",
         "[AudioSettings]\nExact Chip Timing=no\nPlay YM Effects=\nClassic Output=yes\n", true, true, false},
        {"only in their section", "[Directorys]\nExact Chip Timing=0\nPlay YM Effects=0\nClassic Output=1\n", true,
         true, false},
    };
    for (const Case& c : cases) {
        // The note is optional; here the parser is called without a place to put it.
        const Settings s = parse_settings(c.text);
        EXPECT_EQ(s.exact_chip_timing, c.exact) << c.name;
        EXPECT_EQ(s.play_ym_effects, c.effects) << c.name;
        EXPECT_EQ(s.classic_output, c.classic) << c.name;
    }
}

TEST(SettingsFile, WindowPlacesAreTwoNumbersOrUnknown)
{
    struct Case {
        const char* value;
        WindowPlace place;
    };
    // The value must be exactly two numbers with one comma between them. A half-written place such
    // as "640," is dropped whole rather than read as 640,0, and a third number spoils the first
    // two as well.
    const Case cases[] = {
        {"640,120", {true, 640, 120}},
        {" -1280 , 40 ", {true, -1280, 40}},
        {"", {}},
        {"640", {}},
        {"640,", {}},
        {"a,b", {}},
        {"1,2,3", {}},
    };
    for (const Case& c : cases) {
        const Settings s = parse_settings(std::string("[Windows]\nPlaylist=") + c.value + "\n");
        EXPECT_EQ(s.playlist_place, c.place) << c.value;
        // Only Playlist is in the text, so a place that turned up here would have come from the
        // wrong key.
        EXPECT_FALSE(s.score_info_place.known) << c.value;
    }
    Settings s;
    s.score_info_place = {true, -7, 1200};
    // The playlist place is still unknown in s. It is written as an empty value, which must read
    // back as unknown and not as the corner 0,0.
    const Settings r = parse_settings(update_settings_text("", s));
    EXPECT_EQ(r.score_info_place, s.score_info_place);
    EXPECT_FALSE(r.playlist_place.known);
}

TEST(SettingsFile, WritesEveryKeyInOrderIntoAnEmptyFile)
{
    EXPECT_EQ(update_settings_text("", Settings()), kFullDefaults);
}

TEST(SettingsFile, WritesInPlaceAndKeepsOtherLines)
{
    // Each part of this text tests one rule: [Window] is a different section from [Windows], the
    // known section and key are in another case, Colour is an unknown key, and a blank line ends
    // the first known section.
    const std::string old_text =
        "; written by hand\r\n"
        "[Window]\r\n"
        "Left=10\r\n"
        "[audiosettings]\r\n"
        "BUFFERS = 7\r\n"
        "Colour=red\r\n"
        "\r\n"
        "[Directorys]\r\n"
        "Sample=/old\r\n";
    Settings s;
    s.buffer_count = 64;
    s.sample_dir = "/new";
    // BUFFERS = 7 is replaced where it stands, in the writer's own spelling, while the section
    // header keeps its case. Missing keys go after the last filled line of their section, so the
    // blank line still parts it from the next. Missing sections follow at the end. Added keys and
    // sections come in the order of kFullDefaults, and added lines take the CR LF of the old text.
    const std::string expected =
        "; written by hand\r\n"
        "[Window]\r\n"
        "Left=10\r\n"
        "[audiosettings]\r\n"
        "Buffers=64\r\n"
        "Colour=red\r\n"
        "SampleRate=44100\r\n"
        "OverSamples=0\r\n"
        "OverSamples1=0\r\n"
        "Clock Skips=45\r\n"
        "Exact Chip Timing=1\r\n"
        "Play YM Effects=1\r\n"
        "Classic Output=0\r\n"
        "\r\n"
        "[Directorys]\r\n"
        "Sample=/new\r\n"
        "Ym Files=\r\n"
        "PlayList=\r\n"
        "Tracker=\r\n"
        "Instruments Bank=\r\n"
        "Instrument=\r\n"
        "[Tracker Init]\r\n"
        "Score Windows Dim=2\r\n"
        "Instruments Windows Dim=2\r\n"
        "Tuning A=0\r\n"
        "MIDI Input=\r\n"
        "Zoom=100\r\n"
        "[Windows]\r\n"
        "Score Information=\r\n"
        "Playlist=\r\n"
        "[Player]\r\n"
        "Default Song Length=180\r\n";
    EXPECT_EQ(update_settings_text(old_text, s), expected);
}

TEST(SettingsFile, WritesBackOneSectionOfEachNameInTheFilesOwnLineEnds)
{
    Settings s;
    s.sample_rate = 22050;
    s.buffer_count = 9;
    // The last two rows repeat a section that the writer has to fold into one. The later check by
    // index depends on the order of the rows, so new ones belong at the end.
    const struct {
        const char* name;
        std::string old_text;
    } cases[] = {
        {"a byte order mark", "\xEF\xBB\xBF[AudioSettings]\nSampleRate=11025\nBuffers=4\n"},
        {"CR alone", "[AudioSettings]\rSampleRate=11025\rBuffers=4\r"},
        {"CR LF", "[AudioSettings]\r\nSampleRate=11025\r\nBuffers=4\r\n"},
        // What the writer used to append to a file it could not read.
        {"a repeated section", "\xEF\xBB\xBF[AudioSettings]\rBuffers=4\r[Directorys]\rYm Files=\r"
                               "[AudioSettings]\rSampleRate=44100\rColour=red\r\r"},
        // A header line too long to be kept inside its string.
        {"a repeated section with a note", "[Directorys]\nYm Files=/a\n[Directorys] ; written again\nPlayList=/b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = update_settings_text(c.old_text, s);
        // rfind with position 0 is a test for a prefix: it looks nowhere but at the start.
        const bool mark = c.old_text.rfind("\xEF\xBB\xBF", 0) == 0;
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0) == 0, mark) << "the mark is kept";
        // CR LF has to be tried first, because a search for CR alone would also succeed in a CR LF
        // text. A text without any CR counts as LF.
        const std::string eol = c.old_text.find("\r\n") != std::string::npos ? "\r\n"
                                : c.old_text.find('\r') != std::string::npos  ? "\r"
                                                                              : "\n";
        for (const char* section : {"[AudioSettings]", "[Tracker Init]", "[Directorys]"}) {
            const size_t at = text.find(section);
            ASSERT_NE(at, std::string::npos) << section << "\n" << text;
            EXPECT_EQ(text.find(section, at + 1), std::string::npos) << "once: " << section << "\n" << text;
            // The line end must follow the closing bracket at once. In the last row this shows
            // that the note behind the second [Directorys] did not end up on the header that
            // remains.
            EXPECT_EQ(text.compare(at + std::strlen(section), eol.size(), eol), 0) << text;
        }
        // The old texts hold other rates and buffer counts, or none, so reading 22050 and 9 proves
        // that the new values are the ones a reader meets first.
        const Settings r = parse_settings(text);
        EXPECT_EQ(r.sample_rate, 22050);
        EXPECT_EQ(r.buffer_count, 9);
        // Without this, a file would change with every save, for example by growing another copy
        // of a section.
        EXPECT_EQ(update_settings_text(text, s), text) << "written again, nothing changes";
    }
    // Row 3 has Colour=red in its second [AudioSettings], behind [Directorys]. After the merge it
    // must stand before [Directorys], inside the first section.
    const std::string merged = update_settings_text(cases[3].old_text, s);
    EXPECT_LT(merged.find("Colour=red\r"), merged.find("[Directorys]"))
        << "the other lines of the repeated section move into the first\n" << merged;
}

TEST(SettingsFile, WrittenValuesReadBackUnchanged)
{
    // Apart from exact_chip_timing, the values set here differ from the defaults, so a field that
    // was not written or not read back is noticed.
    Settings s;
    s.sample_rate = 11025;
    s.oversampling_code = 12;
    s.noise_divider_reload = 7;
    s.buffer_count = 3;
    s.clock_skip = 1;
    s.score_dim_level = 0;
    s.list_dim_level = 3;
    s.ym_files_dir = "/home/me/ym files/";
    // The parser trims blanks around a plain value, so the writer has to store this one in a form
    // that protects them. The next folder has quotes of its own, which must not be mistaken for
    // such protection.
    s.playlist_dir = " leading and trailing blanks ";
    s.tracker_dir = "\"quoted\"";
    // These characters also mark a key, a comment and a section; inside a value they must stay
    // plain text.
    s.instruments_bank_dir = "a=b;c[d]";
    s.instrument_dir = "/x";
    // Written as it stands, the break would end the line and leave the rest as a line of its own,
    // so the value is given up instead.
    s.sample_dir = "line\nbreak";
    s.exact_chip_timing = true;
    s.play_ym_effects = false;
    s.tracker_tuning = 442;
    s.midi_input = "USB Keys:USB Keys MIDI 1 20:0";
    const Settings r = parse_settings(update_settings_text("", s));
    EXPECT_EQ(r.tracker_tuning, 442);
    EXPECT_EQ(r.midi_input, s.midi_input);
    EXPECT_TRUE(r.exact_chip_timing);
    EXPECT_FALSE(r.play_ym_effects);
    EXPECT_EQ(r.sample_rate, 11025);
    EXPECT_EQ(r.oversampling_code, 12);
    EXPECT_EQ(r.noise_divider_reload, 7);
    EXPECT_EQ(r.buffer_count, 3);
    EXPECT_EQ(r.clock_skip, 1);
    EXPECT_EQ(r.score_dim_level, 0);
    EXPECT_EQ(r.list_dim_level, 3);
    EXPECT_EQ(r.ym_files_dir, s.ym_files_dir);
    EXPECT_EQ(r.playlist_dir, s.playlist_dir);
    EXPECT_EQ(r.tracker_dir, s.tracker_dir);
    EXPECT_EQ(r.instruments_bank_dir, s.instruments_bank_dir);
    EXPECT_EQ(r.instrument_dir, "/x");
    EXPECT_EQ(r.sample_dir, "") << "a folder with a line break cannot be stored and is forgotten";
}

TEST(SettingsFile, SaveCreatesTheFolderAndLoadReadsItBack)
{
    TempDir dir;
    // Neither config nor korvel exists yet, so the save has to create both levels.
    const std::string path = dir.path() + "/config/korvel/" + kSettingsFileName;
    Settings s;
    s.list_dim_level = 1;
    ASSERT_EQ(save_settings_file(path, s), std::nullopt);
    Settings r;
    ASSERT_TRUE(load_settings_file(path, r));
    EXPECT_EQ(r.list_dim_level, 1);
    // With no old file, the saved bytes are those of an update of an empty text.
    EXPECT_EQ(read_file(path), update_settings_text("", s));

    // A section the program does not know is added behind its back. The second save must start
    // from what is on disk now, or [Mine] would be lost.
    write_file(path, read_file(path) + "[Mine]\nkeep=me\n");
    s.list_dim_level = 0;
    ASSERT_EQ(save_settings_file(path, s), std::nullopt);
    EXPECT_NE(read_file(path).find("[Mine]\nkeep=me\n"), std::string::npos);
    EXPECT_EQ(parse_settings(read_file(path)).list_dim_level, 0);
}

TEST(SettingsFile, MissingFileLoadsDefaults)
{
    TempDir dir;
    Settings r;
    // A value other than the default is planted to show that a failed load resets the settings. A
    // caller may ignore the false and still has usable defaults, not leftovers.
    r.buffer_count = 99;
    EXPECT_FALSE(load_settings_file(dir.path() + "/none.ini", r));
    EXPECT_EQ(r.buffer_count, 30);
    EXPECT_EQ(r.sample_rate, 44100);
}

TEST(SettingsFile, FailedSaveLeavesNoTrace)
{
    TempDir dir;
    // A plain file stands where the path needs a folder, so the system refuses with ENOTDIR
    // whatever rights the account has.
    const std::string blocker = dir.path() + "/not-a-folder";
    write_file(blocker, "x");
    const std::optional<Refusal> refused = save_settings_file(blocker + "/" + kSettingsFileName, Settings());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, RefusalKind::CannotOpen);
    // The message is made of the full path, the kind of refusal in words, and the system's own
    // reason.
    EXPECT_EQ(refused->message(), blocker + "/" + kSettingsFileName + ": cannot open: " + std::strerror(ENOTDIR));
    EXPECT_EQ(read_file(blocker), "x");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"not-a-folder"}) << "no temporary left behind";
}

TEST(SettingsFile, LivesBesideTheProgramWhenThatFolderIsWritableUnlessInstalled)
{
    TempDir dir;
    const std::string bin = dir.path() + "/bin";
    const std::string cabin = dir.path() + "/cabin";
    // Both folders exist and can be written to, so nothing but the name tells them apart: bin
    // counts as installed, cabin does not.
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(cabin);
    struct Case {
        const char* name;
        std::string program_dir, xdg, home, expected;
    };
    // The order of choice is the program's folder if it is writable and not named bin, then korvel
    // under an absolute XDG folder, then .config/korvel under the home folder. A trailing slash
    // changes nothing: "bin/" is still bin, and "/home/u/" gives no double slash.
    const Case cases[] = {
        {"writable program folder", dir.path(), "/xdg", "/home/u", dir.path() + "/YM2149.INI"},
        {"program folder missing, XDG set", dir.path() + "/gone", "/xdg", "/home/u", "/xdg/korvel/YM2149.INI"},
        {"XDG unset", dir.path() + "/gone", "", "/home/u", "/home/u/.config/korvel/YM2149.INI"},
        {"XDG relative counts as unset", dir.path() + "/gone", "rel/cfg", "/home/u/",
         "/home/u/.config/korvel/YM2149.INI"},
        {"installed in a writable bin folder", bin, "/xdg", "/home/u", "/xdg/korvel/YM2149.INI"},
        {"installed, bin with a trailing slash", bin + "/", "", "/home/u", "/home/u/.config/korvel/YM2149.INI"},
        {"installed system-wide", "/usr/bin", "/xdg", "/home/u", "/xdg/korvel/YM2149.INI"},
        {"a folder only ending in bin is not installed", cabin, "/xdg", "/home/u", cabin + "/YM2149.INI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings_file_path(c.program_dir, c.xdg, c.home), c.expected) << c.name;
}

}  // namespace
}  // namespace korvel::test
