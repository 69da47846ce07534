// SPDX-License-Identifier: GPL-3.0-or-later
// Sound exports: stems that add up to the mix, stereo panning, fades, tags,
// RF64, refusals that touch nothing, and cancelled exports that leave no
// file; on scores built here and on the real fixtures when present.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "export/outputs.h"
#include "export/sound_file.h"
#include "player/player.h"
#include "tests/export/export_fixture.h"
#include "tests/formats/sndh/sndh_support.h"
#include "tests/support/output_setting.h"
#include "tests/support/quiet_prompts.h"

namespace korvel::test {
namespace {

// Exports short scores to real files, reads them back and compares them sample by sample: stems
// against the mix, stereo against mono, faded against plain. Most tests go through
// export_and_read, and those with stems hand the result to expect_stems_add_up. The tests of
// refused and cancelled exports instead take the folder's whole contents before and after and want
// them equal. Two tests copy the score out of a Player first, and the last ones drive the file
// writer directly.
ChipSettings setup(int32_t rate, int32_t code, int32_t skip) { return output_of(output_setup_row(rate, code), skip); }

// The stems are in the order of voices A, B and C, and stay empty when the export was made without
// them.
struct Renders {
    SoundRead out;
    std::array<SoundRead, 3> stems;
};

// Exports and reads the files back into memory, so a later export may reuse the same name without
// disturbing an earlier result. The options are taken by value, so the caller's stay as they were.
// The stem files are found through stem_paths, from the output's name alone.
Renders export_and_read(const ExportScore& score, SoundExportOptions options, const std::string& out)
{
    const SoundExportResult r = export_sound(score, options, out);
    EXPECT_FALSE(r.cancelled);
    Renders got;
    got.out = read_sound_file(out);
    if (options.stems) {
        const auto stems = stem_paths(out);
        for (int c = 0; c < 3; ++c)
            got.stems[size_t(c)] = read_sound_file(stems[size_t(c)]);
    }
    return got;
}

// The checks every stems render must pass: each stem is one voice through
// the output's panning, and the three add up to the output exactly.
void expect_stems_add_up(const Renders& r, Panning panning, const std::string& what)
{
    // A failed ASSERT leaves this function but not the test that called it. The loops below index
    // the stems by the mix's length, so the stems must be as long as the mix.
    ASSERT_GT(r.out.frames(), 0) << what;
    int64_t mismatches = 0, voiced = 0;
    for (size_t i = 0; i < r.out.samples.size(); ++i) {
        // The sum is made in int and cannot wrap: 20000 + 15000 stays 35000, which no 16-bit
        // sample equals, so a mix that was clipped counts as a mismatch.
        const int sum = r.stems[0].samples[i] + r.stems[1].samples[i] + r.stems[2].samples[i];
        // Differences are counted and reported once at the end, as one shifted stem could
        // otherwise print tens of thousands of lines.
        mismatches += sum != r.out.samples[i];
        // Three silent stems and a silent mix would add up perfectly; voice A must have sounded
        // somewhere for the sum to mean anything.
        voiced += r.stems[0].samples[i] != 0;
    }
    EXPECT_EQ(mismatches, 0) << what;
    EXPECT_GT(voiced, 0) << what << ": voice A is silent";
    if (panning == Panning::Mono)
        return;
    // Voice A stays left; the middle voice's halves are equal.
    const int middle = panning == Panning::StereoAcb ? 2 : 1;
    for (int64_t i = 0; i < r.out.frames(); ++i) {
        ASSERT_EQ(r.stems[0].at(i, 1), 0) << what << " frame " << i;
        ASSERT_EQ(r.stems[size_t(middle)].at(i, 0), r.stems[size_t(middle)].at(i, 1)) << what << " frame " << i;
    }
}

TEST(SoundExport, StemsAddUpToTheMixAndStereoFollowsAMinusC)
{
    TempDir dir;
    const std::string tracker_song = write_demo_tracker_song(dir);
    const struct {
        const char* name;
        ExportScore score;
    } scores[] = {
        {"YM6! with a SID voice", read_score_or_fail(dir.write("busy.ym", busy_ym6()))},
        {"tracker song", read_score_or_fail(tracker_song)},
    };
    // The setups differ in rate, oversampling, clock skip and timing, and each is run with both
    // scores.
    const struct {
        const char* name;
        ChipSettings output;
        bool exact;
    } setups[] = {
        {"44100 Hz", setup(44100, 0, 45), false},
        {"44100 Hz Ox8", setup(44100, 12, 5), false},
        {"22050 Hz exact timing", setup(22050, 0, 45), true},
        {"11025", setup(11025, 0, 44), false},
    };
    for (const auto& sc : scores) {
        for (const auto& su : setups) {
            const std::string what = std::string(sc.name) + ", " + su.name;
            SoundExportOptions o;
            o.setup.output = su.output;
            // Stems add up exactly in the classic stage; the hi-fi one
            // rounds each stem on its own.
            o.setup.classic_output = true;
            o.setup.exact_timing = su.exact;
            o.seconds = 1.5;
            // The mix alone, as a plain render makes it.
            const Renders plain = export_and_read(sc.score, o, dir.file("plain.wav"));
            // The options are changed step by step from here on: stems stay on for the stereo
            // renders below, which set only the panning.
            o.stems = true;
            const Renders mono = export_and_read(sc.score, o, dir.file("mono.wav"));
            expect_stems_add_up(mono, Panning::Mono, what);
            // Rendering the voices apart must not alter the mix: the same options without stems
            // have to give the same samples.
            EXPECT_EQ(mono.out.samples, plain.out.samples) << what << ": the stems' mix is not the plain mix";

            for (Panning p : {Panning::StereoAbc, Panning::StereoAcb}) {
                o.panning = p;
                // The stereo renders go out as FLAC, which is lossless, so the exact comparisons
                // hold for it as they do for WAV.
                const Renders st = export_and_read(sc.score, o, dir.file("stereo.flac"));
                // Has to stop the test: at(i, 1) on a mono file would read the next frame's sample
                // and compare nonsense.
                ASSERT_EQ(st.out.channels, 2) << what;
                expect_stems_add_up(st, p, what + (p == Panning::StereoAbc ? " abc" : " acb"));
                // Left minus right is A minus C (ABC) or A minus B (ACB).
                const SoundRead& other = mono.stems[p == Panning::StereoAbc ? 2 : 1];
                // Both sides hold the same share of the middle voice, so it cancels out. With A at
                // 1000, C at 200 and a middle share of 300, left is 1300 and right 500, and their
                // difference of 800 is 1000 - 200. This also covers the third voice, whose side
                // expect_stems_add_up does not look at.
                int64_t off = 0;
                for (int64_t i = 0; i < st.out.frames(); ++i)
                    off += st.out.at(i, 0) - st.out.at(i, 1) != mono.stems[0].at(i) - other.at(i);
                EXPECT_EQ(off, 0) << what;
            }
        }
    }
}

TEST(SoundExport, StemsAddUpToTheMixOnTheRealFixtures)
{
    const std::filesystem::path root(KORVEL_FIXTURES_YM);
    if (!std::filesystem::is_directory(root))
        GTEST_SKIP() << "no YM fixtures at " << root;
    TempDir dir;
    int files = 0;
    // The second folder lies beside the first and may be absent; it is then passed over without
    // failing the test.
    for (const auto& folder : {root, root / ".." / "ym-effects"}) {
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string path = entry.path().string();
            // The whole path is searched for "bad-", not just the file name, so a folder with that
            // in its name would drop all its files.
            if (entry.path().extension() != ".ym" || path.find("bad-") != std::string::npos)
                continue;
            ++files;
            const ExportScore score = read_score_or_fail(path);
            // The first quarter of a minute of each: every voice and effect
            // of these files is at work by then.
            SoundExportOptions o;
            o.setup.classic_output = true;
            o.setup.exact_timing = false;
            o.seconds = 15;
            const Renders plain = export_and_read(score, o, dir.file("plain.wav"));
            o.stems = true;
            const Renders r = export_and_read(score, o, dir.file("mix.wav"));
            expect_stems_add_up(r, Panning::Mono, path);
            EXPECT_EQ(r.out.samples, plain.out.samples) << path;
        }
    }
    // Guards against a run that finds next to nothing, for example after the fixtures were moved,
    // and passes without comparing anything.
    EXPECT_GE(files, 10);
}

TEST(SoundExport, FadesRampTheEndsAndLeaveTheMiddle)
{
    TempDir dir;
    const ExportScore score = read_score_or_fail(dir.write("busy.ym", busy_ym6()));
    SoundExportOptions o;
    o.seconds = 1;
    const SoundRead plain = export_and_read(score, o, dir.file("plain.wav")).out;
    o.fade_in = 0.1;
    o.fade_out = 0.25;
    const SoundRead faded = export_and_read(score, o, dir.file("faded.wav")).out;
    ASSERT_EQ(faded.samples.size(), plain.samples.size());
    // At 44100 Hz the 0.1 s fade in is 4410 samples and the 0.25 s fade out 11025. In one second
    // they do not meet: the first ends at sample 4410 and the second starts at 33075.
    const int64_t n = faded.frames(), in = 4410, out = 11025;
    // Multiplying comes before dividing, and the division drops the remainder towards zero.
    // Halfway into the fade in, at i = 2205, a sample of 1000 becomes 500 and one of -7 becomes
    // -3. The export must round the same way, since the comparison allows no difference.
    for (int64_t i = 0; i < n; ++i) {
        int64_t want = plain.at(i);
        if (i < in)
            want = want * i / in;
        if (n - 1 - i < out)
            want = want * (n - 1 - i) / out;
        ASSERT_EQ(faded.at(i), want) << "sample " << i;
    }
    EXPECT_EQ(faded.at(0), 0);
    EXPECT_EQ(faded.at(n - 1), 0);

    // Faded stems still add up to the faded mix.
    o.stems = true;
    o.panning = Panning::StereoAbc;
    // Rounding each voice alone can miss the rounded sum: 3 and 3 halved give 1 and 1, while their
    // sum of 6 gives 3. The sum is wanted exact here as well, so a change to the fade has to keep
    // the mix and the stems in step.
    expect_stems_add_up(export_and_read(score, o, dir.file("stems.wav")), o.panning, "faded stereo stems");
}

TEST(SoundExport, TagsCarryTheScoreNamesInWavAndFlac)
{
    TempDir dir;
    const ExportScore ym = read_score_or_fail(dir.write("busy.ym", busy_ym6()));
    const ExportScore song = read_score_or_fail(write_demo_tracker_song(dir));
    SoundExportOptions o;
    o.seconds = 0.2;
    for (const char* name : {"tagged.wav", "tagged.flac"}) {
        const SoundRead a = export_and_read(ym, o, dir.file(name)).out;
        // The single byte 0xE9 of the tune's name has to come out as the two bytes 0xC3 0xA9.
        EXPECT_EQ(a.title, "Caf\xC3\xA9 au lait") << name;   // stored as UTF-8
        EXPECT_EQ(a.artist, "An Author") << name;
        EXPECT_EQ(a.comment, "") << name << ": a name of one blank is no tag";
        const SoundRead b = export_and_read(song, o, dir.file(std::string("song-") + name)).out;
        EXPECT_EQ(b.title, "Demo") << name;
        EXPECT_EQ(b.artist, "The Tests") << name;
        EXPECT_EQ(b.comment, "by hand") << name;
    }
}

TEST(SoundExport, RefusalsLeaveEveryFileAsItWas)
{
    TempDir dir;
    const std::string tune = dir.write("tune.ym", busy_ym6(20));
    const std::string song = write_demo_tracker_song(dir);
    // A bank under a sound file's name, read with the score.
    std::filesystem::copy_file(dir.file("song.bnk"), dir.file("bank.wav"));
    // Both links lead to the tune under names that look like proper sound files, so comparing
    // names is not enough to find that the output is the input.
    ASSERT_EQ(::symlink(tune.c_str(), dir.file("link.wav").c_str()), 0);
    ASSERT_EQ(::link(tune.c_str(), dir.file("hard.wav").c_str()), 0);
    // A score whose stem name is the score itself.
    const std::string odd = dir.write("odd-B.wav", busy_ym6(20));
    // Taken once all inputs and links are in place, so that whatever differs at the end was done
    // by the exports.
    const auto before = folder_contents(dir);

    const ExportScore ym = read_score_or_fail(tune);
    const ExportScore tracker = read_score_or_fail(song, dir.file("bank.wav"));
    const ExportScore odd_score = read_score_or_fail(odd);
    // The folder's own name lets one case leave the folder and come back in, a different spelling
    // of the same path.
    const std::string folder = std::filesystem::path(dir.path()).filename().string();
    // The cases hold references to the scores, which must therefore be declared before the table.
    // In the first row the name is refused for its .ym ending, so the message is about extensions
    // and not about the input.
    const struct {
        const char* what;
        const ExportScore& score;
        std::string output;
        bool stems;
        const char* says;
    } cases[] = {
        {"the input's own name", ym, tune, false, ".wav, .flac, .ogg, .opus, .mp3 or .raw"},
        {"an unknown extension", ym, dir.file("tune.aiff"), false, ".wav, .flac, .ogg, .opus, .mp3 or .raw"},
        {"no extension", ym, dir.file("tune"), false, ".wav, .flac, .ogg, .opus, .mp3 or .raw"},
        {"a link to the input", ym, dir.file("link.wav"), false, "is the input"},
        {"a hard link to the input", ym, dir.file("hard.wav"), false, "is the input"},
        {"the input by another path", ym, dir.path() + "/./../" + folder + "/hard.wav", false, "is the input"},
        {"a stem over the input", odd_score, dir.file("odd.wav"), true, "is the input"},
        {"the bank read with the score", tracker, dir.file("bank.wav"), false, "is the input"},
    };
    for (const auto& c : cases) {
        SoundExportOptions o;
        // Kept short so that an export wrongly let through ends at once and the failure is
        // reported.
        o.seconds = 0.1;
        o.stems = c.stems;
        try {
            // Coming back from this call is itself the failure. An exception of another type is
            // not caught below and fails the test too.
            export_sound(c.score, o, c.output);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const OutputRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_EQ(folder_contents(dir), before);
}

TEST(SoundExport, CancelledOrFailedExportLeavesNoFileAndTheOldOneWhole)
{
    TempDir dir;
    const ExportScore score = read_score_or_fail(dir.write("busy.ym", busy_ym6()));
    // An older file already stands at the output's name, so the test shows that it is replaced
    // only by a finished export.
    const std::string out = dir.write("out.wav", Bytes{'o', 'l', 'd'});
    const auto before = folder_contents(dir);

    SoundExportOptions o;
    o.seconds = 3600;   // far longer than the test waits
    o.stems = true;
    ExportProgress progress;
    SoundExportResult result;
    std::thread worker([&] { result = export_sound(score, o, out, &progress); });
    // Waits until 50 frames, one second of music, are done, so that the cancel arrives in the
    // middle of rendering and not before the files are opened.
    while (progress.frames_done.load() < 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // An hour at 50 frames a second makes 180000 frames.
    EXPECT_EQ(progress.frames_total.load(), 3600 * 50);
    // The temporaries exist while it runs.
    EXPECT_GT(dir.entries().size(), before.size());
    progress.cancel = true;
    // The result is written by the worker, so it may be read only after the join.
    worker.join();
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.written.empty());
    EXPECT_EQ(folder_contents(dir), before);

    // A score without frames and no length in seconds fails before writing.
    Bytes empty = make_ym56(Matrix(0, 16));
    // No length in seconds is given below, so it would have to come from the score, and a matrix
    // of 0 rows has none.
    const ExportScore none = read_score_or_fail(dir.write("empty.ym", empty));
    const auto with_empty = folder_contents(dir);
    EXPECT_THROW(export_sound(none, SoundExportOptions{}, out), std::runtime_error);
    EXPECT_EQ(folder_contents(dir), with_empty);
}

TEST(SoundExport, ASongOfSamplesStandsInTheMiddleAndHasNoStems)
{
    TempDir dir;
    const ExportScore mix = read_score_or_fail(
        dir.write("mix.ym", make_mix1(square_wave(8, 500), {{0, 4000, 1, 8000}, {0, 4000, 2, 4000}})));
    SoundExportOptions o;
    const SoundRead mono = export_and_read(mix, o, dir.file("mono.wav")).out;
    o.panning = Panning::StereoAbc;
    const SoundRead stereo = export_and_read(mix, o, dir.file("stereo.wav")).out;
    ASSERT_EQ(stereo.frames(), mono.frames());
    // Both sides carry the full mono sample, not half of it: a song of samples is not split over
    // the voices, so the panning has nothing to spread.
    for (int64_t i = 0; i < mono.frames(); ++i) {
        ASSERT_EQ(stereo.at(i, 0), mono.at(i)) << i;
        ASSERT_EQ(stereo.at(i, 1), mono.at(i)) << i;
    }
    o.stems = true;
    // Taken after the two renders, whose files are meant to stay; the refused export must add
    // nothing to them.
    const auto before = folder_contents(dir);
    EXPECT_THROW(export_sound(mix, o, dir.file("stems.wav")), std::runtime_error);
    EXPECT_EQ(folder_contents(dir), before);
}

// A player without a person, for the live engine.
using SilentView = QuietPrompts;

TEST(SoundExport, ACopyOfTheLiveScoreRendersWithItsEditsWhileTheLiveOnePlays)
{
    TempDir dir;
    const std::string tune = dir.write("tune.ym", busy_ym6(100));
    auto live = std::make_unique<Engine>(uint64_t{3});
    SilentView view;
    Player player(*live, view.bind(), AdvanceLoading::Inline);
    ASSERT_TRUE(player.LoadYMFile(tune));
    player.set_name(0, "Edited");
    player.length_minus();   // 99 frames
    player.play();
    live->set_frame_listener(&player);

    // The live engine plays on its own thread meanwhile, as the sound thread would.
    std::atomic<bool> stop{false};
    std::atomic<int> live_frames{0};
    // Renders frames as fast as it can while the score is copied and exported, so the copy is
    // taken from an engine that is in use.
    std::thread sound([&] {
        int16_t frame[kMaxSamplesPerFrame];
        while (!stop) {
            live->render_next_frame(frame);
            ++live_frames;
        }
    });
    // From here on the export works on the copy alone, with the name and length edited above.
    const ExportScore copy = copy_player_score(player);
    EXPECT_EQ(copy.sources, std::vector<std::string>{tune});
    SoundExportOptions o;
    const SoundRead r = export_and_read(copy, o, dir.file("copy.wav")).out;
    // The export may finish before the other thread has done much; waiting for ten frames makes
    // certain that the live engine really went on playing.
    while (live_frames.load() < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The order matters: the thread must have ended before the listener is taken away, since each
    // rendered frame may still call the player.
    stop = true;
    sound.join();
    live->set_frame_listener(nullptr);

    // The edited length and name, not the file's.
    EXPECT_EQ(r.frames(), 99 * 882);
    EXPECT_EQ(r.title, "Edited");

    // With nothing loaded there is nothing to copy.
    auto idle = std::make_unique<Engine>(uint64_t{1});
    Player idle_player(*idle, view.bind(), AdvanceLoading::Inline);
    EXPECT_THROW(copy_player_score(idle_player), std::runtime_error);
}

// Export Sound of an SNDH file renders the subtune chosen in the player:
// its length, and its sound (volume A counts up from the subtune's number,
// so each subtune's first frame differs).
TEST(SoundExport, AnSndhFileExportsTheSubtuneChosen)
{
    using namespace std::string_literals;
    TempDir dir;
    // The s suffix keeps the zero bytes inside the text, where a plain literal would end at the
    // first. TIME holds one two-byte number of seconds for each subtune: 2, 3 and 4.
    const std::string tune = dir.write(
        "three.sndh", build_sndh("##03\0TIME\0\x02\0\x03\0\x04"s,
                                 {0x11c0, 0x2000, 0x11fc, 7, 0x8800, 0x11fc, 0x3e, 0x8802, 0x4e75},
                                 {0x5238, 0x2000, 0x11fc, 8, 0x8800, 0x11f8, 0x2000, 0x8802, 0x4e75}));
    auto live = std::make_unique<Engine>(uint64_t{3});
    SilentView view;
    Player player(*live, view.bind(), AdvanceLoading::Inline);
    ASSERT_TRUE(player.LoadYMFile(tune));
    SoundExportOptions o;
    std::vector<SoundRead> renders;
    // The second subtune comes first, so an export that ignored the choice and took the first
    // would fail at once.
    for (const int32_t subtune : {1, 0}) {
        SCOPED_TRACE(subtune);
        ASSERT_TRUE(player.select_subsong(subtune));
        renders.push_back(export_and_read(copy_player_score(player), o, dir.file("sub.wav")).out);
        // Subtune 1 lasts 3 seconds, or 3 * 50 * 882 = 132300 samples, and subtune 0 lasts 2
        // seconds, or 88200.
        EXPECT_EQ(renders.back().frames(), (subtune + 2) * 50 * 882);
    }
    // The second subtune's export is not the first's, lengthened.
    const auto first_frames = [](const SoundRead& r) {
        // Compares just the first four frames. The whole renders differ in length already and
        // would be unequal even if the same music had been played in both.
        return std::vector<int16_t>(r.samples.begin(), r.samples.begin() + 4 * 882 * r.channels);
    };
    EXPECT_NE(first_frames(renders[0]), first_frames(renders[1]));
}

TEST(SoundFile, AWavPastItsHeaderSizesIsWrittenAsRf64)
{
    // Frames of 16-bit samples a WAV header can still count, by channels.
    const uint64_t limit = kWavSizeLimit - kWavHeaderAllowance;
    // A frame takes 2 bytes in mono and 4 in stereo, so limit / 2 and limit / 4 are the last
    // counts that fit and one frame more needs RF64. A day of mono is 86400 * 44100 * 2 bytes,
    // about 7.6 GB and past what 32 bits can count, while three hours of stereo are about 1.9 GB.
    const struct {
        uint64_t frames;
        int channels;
        bool rf64;
    } cases[] = {
        {limit / 2, 1, false},
        {limit / 2 + 1, 1, true},
        {limit / 4, 2, false},
        {limit / 4 + 1, 2, true},
        {uint64_t(24) * 3600 * 44100, 1, true},   // a day of mono at 44100 Hz
        {uint64_t(3) * 3600 * 44100, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(needs_rf64(c.frames, c.channels), c.rf64) << c.frames << " frames x " << c.channels;

    TempDir dir;
    const int16_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The format follows from the length announced when the writer is opened, not from what
    // arrives: each file gets four frames, yet the one announced as a day long becomes RF64. FLAC
    // keeps its own header whatever the length.
    const struct {
        const char* name;
        uint64_t expected;
        const char* magic;
    } files[] = {
        {"small.wav", 4, "RIFF"},
        {"huge.wav", uint64_t(24) * 3600 * 44100, "RF64"},
        {"huge.flac", uint64_t(24) * 3600 * 44100, "fLaC"},
    };
    for (const auto& f : files) {
        const std::string path = dir.file(f.name);
        SoundFileWriter w(path, *sound_format_of_name(path), 44100, 2, f.expected, {"T", "A", "C"});
        w.write(samples);
        // The file is read while the writer still exists, so commit itself has to complete it
        // under its final name.
        w.commit();
        const Bytes bytes = read_bytes(path);
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), f.magic) << f.name;
        const SoundRead back = read_sound_file(path);
        EXPECT_EQ(back.samples, std::vector<int16_t>(samples, samples + 8)) << f.name;
        EXPECT_EQ(back.title, "T") << f.name;
    }
}

TEST(SoundFileWriter, APipeWhoseReaderHasGoneIsAFailedWriteNotTheProgramsEnd)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    // The write end of the pipe is opened by name, as a user might pass it. With the read end
    // closed, a write fails with EPIPE and raises SIGPIPE, which ends a program that does not deal
    // with it.
    const std::string path = "/dev/fd/" + std::to_string(fds[1]);
    const std::vector<int16_t> second(88200, 1000);
    std::string message;
    // The data may sit in a buffer for a while, so the failure can surface in the constructor, in
    // write or only in commit; all three are inside the try. If none of them throws, the message
    // stays empty and the check below fails.
    try {
        SoundFileWriter w(path, SoundFormat::Flac, 44100, 2, second.size() / 2);
        w.write(second);
        w.commit();
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    ::close(fds[1]);
    EXPECT_EQ(message.rfind(path + ": cannot write", 0), 0u) << message;
    // A SIGPIPE that was merely held back would still be waiting here and would strike once it was
    // let through again, so it must not be left pending.
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
}  // namespace korvel::test
