// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli render and convert: score files to sound files, one or a whole
// collection at once, or to an own score file or a YM file.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/refusal.h"
#include "base/song_reference.h"
#include "cli/commands.h"
#include "cli/name_template.h"
#include "cli/answers.h"
#include "cli/quit_signals.h"
#include "cli/render_to_file.h"
#include "cli/standard_input.h"
#include "export/ay_export.h"
#include "export/sndh_export.h"
#include "export/sound_export.h"
#include "export/ym_export.h"
#include "formats/ym/ym_effects.h"
#include "formats/ym/ymk_file.h"
#include "player/player.h"
#include "player/score_reader.h"
#include "player/time_text.h"

namespace korvel::cli {

// The KORVEL_ macros at the end are joined to this literal by the compiler, so each has to expand
// to a string literal. cmd_render registers its options apart from this text: an option added or
// changed there needs its line here too, and the limits quoted here are not read by the parser.
const char* const kRenderHelp =
    "usage: korvel-cli render FILE -o OUT.wav|.flac|.ogg|.opus|.mp3|.raw [options]\n"
    "       korvel-cli render FILE... -d OUTDIR [--format F] [-j N] [options]\n\n"
    "Plays a score file through the emulated chip at its own clock and writes\n"
    "the sound to OUT, in the format its name says: WAV (past 4 GiB as RF64),\n"
    "FLAC, Ogg Vorbis, Opus (at 48000 Hz unless another rate Opus takes is\n"
    "asked for), MP3 or raw samples. The score's song name, author and comment\n"
    "become the file's tags.\n"
    "With -d every FILE is rendered into OUTDIR as NAME.wav (or --format's), N at a\n"
    "time; one that fails is reported at the end and the others go on. Of two\n"
    "FILEs of one NAME (from different folders) the first is rendered and the\n"
    "second reported.\n\n"
    "  -o, --output FILE  the sound file to write; - is standard output (a WAV\n"
    "                     into a pipe has its sizes left open, a FLAC is sent\n"
    "                     whole once complete)\n"
    "  -d, --dir OUTDIR   the folder to render every FILE into\n"
    "  --format F         with -d: wav (default), flac, ogg, opus or mp3\n"
    "  --name T           with -d: each file's name from T, such as\n"
    "                     '{author} - {title}' ({title}, {author}, {comment},\n"
    "                     {name}: the input's, {n}: its number), made safe for\n"
    "                     a file name\n"
    "  --bits B           16 (default) or 24 bits a sample (WAV, FLAC)\n"
    "  --raw              plain signed 16-bit little-endian samples, no header\n"
    "  -j, --jobs N       with -d: files rendered at once (default: one per\n"
    "                     processor)\n"
    "  --loops N          play the score N times: once from the start, then\n"
    "                     N-1 times from its loop frame (default 1)\n"
    "  --seconds S        play exactly S seconds (225.3, or 3:45.3) instead,\n"
    "                     looping as needed\n"
    "  --fade-in S        fade in over the first S seconds (default: none)\n"
    "  --fade-out S       fade out over the last S seconds (default: none)\n"
    "  --stereo abc|acb   two channels with the usual AY panning: for abc\n"
    "                     left = A + B/2 and right = C + B/2; acb swaps B and C\n"
    "                     (default: mono, A + B + C)\n"
    "  --stems            also write NAME-A, NAME-B and NAME-C beside each output,\n"
    "                     each one voice alone (panned as in the output); the\n"
    "                     three add up to the output sample for sample\n"
    "  --bank FILE        a tracker score's instrument bank (default: the .bnk\n"
    "                     of the same name beside the score)\n"
    "  --tuning T         a tracker score's notes: score (its own period table)\n"
    "                     or A in Hz from 415 to 466 in equal temperament\n"
    "                     (default: the tracker's Option -> Tuning, from the\n"
    "                     settings file)\n"
    "  --song N           song N of a file of several (an AY file, an SNDH file's\n"
    "                     subtunes), counted from 1; FILE#N names it too\n"
    "                     (default: every song in turn)\n"
    "  --subtune N        the same as --song N\n"
    "  --all-songs        with -d: each song of a file of several as NAME-N\n"
    "  --all-subtunes     the same as --all-songs\n"
    "A YM file plays at its own player rate (50, 60, 200 Hz ...) with its timer\n"
    "effects. A tracker score (.Sco, .mco) plays from line 0; --loops counts passes.\n"
    "An output that is one of the files read is refused before anything is\n"
    "written; an interrupted render leaves no file behind.\n"
    "Render options:\n" KORVEL_RENDER_OPTIONS_HELP KORVEL_SEED_FIXED_HELP KORVEL_YM_OPTIONS_HELP;

// As with the render text, cmd_convert does not read its options from here. The forms listed first
// follow the branches of that function: SNDH and AY programs, tracker scores, and register scores,
// which go to an own file only.
const char* const kConvertHelp =
    "usage: korvel-cli convert FILE -o OUT.ymk\n"
    "       korvel-cli convert SCORE.Sco [--bank B] -o OUT.ym|OUT.ymk\n"
    "       korvel-cli convert TUNE.ay [--song N] -o OUT.ym|OUT.ymk\n"
    "       korvel-cli convert TUNE.sndh [--subtune N] -o OUT.ym|OUT.ymk\n\n"
    "Reads a score file (any YM layout, plain or LHA packed) and writes it as\n"
    "an own score file: header, names and register stream. Warns about what\n"
    "the own file cannot hold: digidrum samples, timer effects, a clock other\n"
    "than the three machines', a player rate other than 50 Hz.\n\n"
    "A tracker score (.Sco, .mco, with its bank) is played once through from\n"
    "line 0 and written as the chip's registers: to OUT.ym an uncompressed\n"
    "YM6! file with a frame after every tick of the instrument engine (50 x the\n"
    "sound speed a second, so buzzer, arpeggio and vibrato keep their timing),\n"
    "to OUT.ymk an own score file at 50 frames a second; the song name, author\n"
    "and comment come from the score, the loop frame is 0. Warns about what a\n"
    "register dump cannot hold: synth-wave and sample instruments, whose\n"
    "volume changes within a tick.\n\n"
    "An AY file's song (the first the file names, or --song N counting from 1)\n"
    "runs through its length on the Z80 and is written as the chip's registers\n"
    "at the end of each 1/50 s frame: to OUT.ym an uncompressed YM6! file at the\n"
    "song's clock (1773400 Hz, or 1000000 Hz for an Amstrad CPC song), to\n"
    "OUT.ymk an own score file. Warns about what it cannot hold: the beeper,\n"
    "registers written several times within a frame.\n\n"
    "An SNDH file's subtune (the file's default, or --subtune N counting from 1)\n"
    "runs through its length on the 68000 and is written the same way at the\n"
    "Atari ST's clock (2005311 Hz). Warns about what it cannot hold: timer\n"
    "effects (registers written several times within a frame), STe DMA samples.\n\n"
    "An output named otherwise, or that is one of the files read, is refused\n"
    "before anything is written; a pipe or device named without an extension\n"
    "(/dev/stdout, /dev/null) takes OUT.ymk, or OUT.ym for a tracker score.\n\n"
    "  -o, --output FILE  the file to write\n"
    "  --bank FILE        a tracker score's instrument bank (default: the .bnk\n"
    "                     of the same name beside the score)\n"
    "  --tuning T         a tracker score's notes: score (its own period table)\n"
    "                     or A in Hz from 415 to 466 in equal temperament\n"
    "                     (default: the tracker's Option -> Tuning, from the\n"
    "                     settings file)\n"
    "  --song N           an AY file's song or an SNDH file's subtune N (default:\n"
    "                     the file's first song, an SNDH file's default subtune)\n"
    "  --subtune N        the same as --song N\n";

namespace {

// Loads `path` into the player or throws its message.
void load_or_throw(Player& player, CliAnswers& answers, const std::string& path)
{
    // The loader reports failure as false and leaves its message with the answers object. This
    // works only if `answers` is the object whose prompts() the player was built with, as in
    // cmd_convert; otherwise the exception would carry another message.
    if (!player.LoadYMFile(path))
        throw std::runtime_error(answers.last_message());
}

// One score to render and where.
struct RenderJob {
    // May be a song reference (FILE#N) as well as a plain path, since cmd_render expands files of
    // several songs before it builds the jobs.
    std::string input;
    // The main output only. With --stems the further file names are derived from it by
    // export_outputs, so whoever checks for collisions has to go through that function.
    std::string output;
};

// What the workers share: the next job, the counts, the messages for the
// main thread to print, and each worker's running export.
struct BatchState {
    // Index of the next job to hand out. It runs past the number of jobs, because each worker that
    // finds nothing left has still added one.
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};      // rendered, failed or cancelled
    std::atomic<size_t> written{0};
    std::atomic<size_t> failed{0};
    std::atomic<int> running{0};      // workers not yet returned
    // Looked at between jobs only. A running export is ended through the cancel flag of its own
    // ExportProgress, so stopping a batch needs both.
    std::atomic<bool> stop{false};
    std::mutex mutex;                        // guards the two below
    std::vector<std::string> warnings;       // printed by the main thread as they come
    std::vector<std::string> failures;       // printed at the end
    // Readable when a job has ended, so that the main thread reports a file
    // refused at once without waiting out its progress tick.
    int job_ended = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    BatchState() = default;
    // The object owns the descriptor, and a copy would close it a second time. The workers get the
    // one state by reference.
    BatchState(const BatchState&) = delete;
    BatchState& operator=(const BatchState&) = delete;
    ~BatchState()
    {
        if (job_ended >= 0)
            ::close(job_ended);
    }
    // Called by the workers after they have updated the counters, so that the main thread, once
    // woken, finds the new values. It is const because only the kernel's counter changes, not a
    // member.
    void tell_job_ended() const
    {
        // An eventfd takes exactly eight bytes and adds them to its counter. Several jobs ending
        // before the main thread looks add up to one wake-up, which is enough, as it reads the
        // totals from the counters.
        const uint64_t one = 1;
        // An eventfd counter: a failed write only delays the next look.
        if (job_ended >= 0 && ::write(job_ended, &one, sizeof one) < 0) {
        }
    }
};

// Body of one worker thread: takes jobs until none is left or the batch is stopped. `progress`
// belongs to this worker alone among the workers and is used for one job after another, while the
// main thread reads it and sets its cancel flag. The references must stay valid until the thread
// is joined.
void run_jobs(const std::vector<RenderJob>& jobs, const std::string& bank, int tuning,
              const SoundExportOptions& options, BatchState& state, ExportProgress& progress)
{
    for (;;) {
        // fetch_add gives each worker its own index without a lock. With 3 jobs and 2 workers the
        // indexes 0, 1 and 2 are rendered, whoever comes first, and 3 and 4 send the workers home.
        const size_t k = state.next.fetch_add(1);
        if (k >= jobs.size() || state.stop) {
            // The count goes down before the wake-up; the other way round the main thread could
            // wake, still see a running worker and wait out another tick. An index taken after a
            // stop is dropped here and not counted as done.
            --state.running;
            state.tell_job_ended();
            return;
        }
        const RenderJob& job = jobs[k];
        // Local to the job and declared outside the try block, so that the handler can still reach
        // what the reader had noted before it threw.
        std::vector<std::string> warnings;
        // An exception leaving a thread's function would end the whole program. Caught here, a
        // failing job costs only itself, and the loop goes on to the next index.
        try {
            const ExportScore score = read_export_score(job.input, bank, warnings, tuning);
            {
                std::lock_guard lock(state.mutex);
                state.warnings.insert(state.warnings.end(), warnings.begin(), warnings.end());
            }
            // A cancelled export is neither written nor failed. It still counts as done below, so
            // after a stop `done` can be larger than the other two together.
            if (!export_sound(score, options, job.output, &progress).cancelled)
                ++state.written;
        } catch (const std::exception& e) {
            std::lock_guard lock(state.mutex);
            state.warnings.insert(state.warnings.end(), warnings.begin(), warnings.end());
            state.failures.push_back(e.what());
            ++state.failed;
        }
        // Raised last, after `written` or `failed`, so a progress line that shows this job as done
        // can show its failure as well.
        ++state.done;
        state.tell_job_ended();
    }
}

// Formats a duration as HH:MM:SS, rounded to the nearest second; anything below zero becomes 0.
// For 3725.4 s: 3725 / 3600 = 1, 3725 / 60 % 60 = 2 and 3725 % 60 = 5 give 01:02:05. From 100
// hours on the first field simply grows wider.
std::string clock_text(double seconds)
{
    const long s = std::max(0L, std::lround(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Runs the jobs on `workers` threads and shows one line of progress on a
// terminal. A stop signal (Ctrl+C, SIGTERM, SIGUSR1, ...) cancels what runs
// and starts nothing more; so does standard error failing (a pipe whose
// reader has gone), since nothing more can be told. What was finished is
// kept, what was running leaves nothing. Returns the exit status.
int render_all(const std::vector<RenderJob>& jobs, const std::string& bank, int tuning,
               const SoundExportOptions& options, int workers, const std::vector<std::string>& skipped)
{
    QuitSignals signals;   // before the threads: they inherit the blocked signals
    // Has to outlive the threads, which hold a reference to it; they are joined further down,
    // before this function returns.
    BatchState state;
    // The files not rendered count as done and failed from the start.
    const size_t files = jobs.size() + skipped.size();
    // The skipped files never reach a worker, yet they belong in the totals, the failure list and
    // the exit status. With 5 jobs and 2 skipped files the first line reads 2 of 7 files, 2
    // failed.
    state.failures = skipped;
    state.failed = skipped.size();
    state.done = skipped.size();
    // Each worker keeps a reference to its ExportProgress. Held through pointers, the objects stay
    // where they are when the vector grows; stored by value they would move under the running
    // threads.
    std::vector<std::unique_ptr<ExportProgress>> progress;
    std::vector<std::thread> threads;
    // Set in full before the first thread starts. Counted up one by one instead, it could fall
    // back to 0 when a quick worker returned early, and the loop below would take the batch for
    // finished.
    state.running = workers;
    for (int w = 0; w < workers; ++w) {
        progress.push_back(std::make_unique<ExportProgress>());
        threads.emplace_back(run_jobs, std::cref(jobs), std::cref(bank), tuning, std::cref(options), std::ref(state),
                             std::ref(*progress.back()));
    }

    const bool tty = isatty(STDERR_FILENO) != 0;
    // Counts skipped files too, so one job beside a skipped file is shown as a batch. When it is
    // true there is one job and one worker, which makes progress[0] below the right and only
    // entry.
    const bool single = files == 1;
    const auto start = std::chrono::steady_clock::now();
    int stopped_by = 0;          // the signal that stopped the batch
    bool messages_lost = false;  // standard error failed
    // The first flag keeps workers from taking another job, the cancel flags ask the running
    // exports to end. It does not wait: the loop below goes on until every worker has returned.
    const auto stop = [&] {
        state.stop = true;
        for (auto& p : progress)
            p->cancel = true;
    };
    // One message or progress line; a failed one stops the batch.
    const auto tell = [&](const std::string& text) {
        // Once a write has failed, later messages are dropped without trying, so stop() is called
        // from here once at most and the loop can finish in silence.
        if (!messages_lost && std::fputs(text.c_str(), stderr) < 0) {
            messages_lost = true;
            stop();
        }
    };
    // True once a progress line has been put on the terminal. Messages then have to clear that
    // line first, and a line break is owed at the end.
    bool line_shown = false;
    for (;;) {
        // The events returned start at 0, so the second entry reads as "nothing happened" when it
        // is left out of the call for want of a descriptor.
        pollfd fds[2] = {{signals.fd(), POLLIN, 0}, {state.job_ended, POLLIN, 0}};
        // The 100 ms limit keeps the progress line moving while no job ends and no signal comes.
        // The result is not looked at: after a timeout or an interrupted call both tests below
        // fail and the round goes on as usual.
        poll(fds, state.job_ended >= 0 ? 2 : 1, 100);
        if (fds[1].revents & POLLIN) {
            // Reading sets the counter back to 0. Without it the descriptor would stay readable
            // and this loop would spin without waiting.
            uint64_t count = 0;
            if (::read(state.job_ended, &count, sizeof count) < 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            // take() is called for every signal that arrives, so that it is removed from the
            // descriptor, but the first one alone decides the message and the exit status.
            if (const int signal = signals.take(); signal != 0 && stopped_by == 0) {
                stopped_by = signal;
                stop();
            }
        }
        // Read before the warnings are fetched. A worker stores its warnings before it counts
        // itself out, so when this is true the swap below gets the last of them; read afterwards,
        // a warning added in between would be lost at the break.
        const bool finished = state.running.load() == 0;
        std::vector<std::string> warnings;
        {
            // Held only for the swap, which leaves the shared list empty. The printing happens
            // outside the lock, so a slow terminal does not hold up the workers.
            std::lock_guard lock(state.mutex);
            warnings.swap(state.warnings);
        }
        // A carriage return and the erase sequence remove the progress line first; otherwise the
        // warning would be written over it and leave its tail standing. The line is drawn again
        // below.
        for (const std::string& w : warnings)
            tell((line_shown ? "\r\033[K" : "") + w + "\n");
        if (tty && !messages_lost) {
            const size_t done = state.done.load();
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            char line[256] = "";
            if (single) {
                // Frames are counted at 50 a second, hence the divisions by 50. At frame 300 of
                // 1200 the line shows 6 of 24 seconds and 300 * 100 / 1200 = 25%. The total is 0
                // until the export has set it, and until then nothing is printed.
                const int64_t total = progress[0]->frames_total.load();
                const int64_t at = progress[0]->frames_done.load();
                if (total > 0)
                    std::snprintf(line, sizeof line, "\r\033[Krendering %s / %s  %3d%%", seconds_text(double(at) / 50).c_str(),
                                  seconds_text(double(total) / 50).c_str(), static_cast<int>(at * 100 / total));
            } else {
                std::string left = "";
                // Skipped files took no time and would make the estimate too short. With 10 files,
                // 2 of them skipped, and 6 done after 20 s, 4 were worked on at 5 s each; the 4
                // left give 00:00:20. The test for more than 0 also keeps the division defined.
                const size_t rendered = done - skipped.size();
                if (rendered > 0 && done < files)
                    left = ", about " + clock_text(elapsed * double(files - done) / double(rendered)) + " left";
                std::snprintf(line, sizeof line, "\r\033[K%zu of %zu files, %zu failed%s", done, files,
                              state.failed.load(), left.c_str());
            }
            tell(line);
            line_shown = true;
        }
        // Tested at the end of the round, so that the last warnings and the final counts are shown
        // before the loop is left.
        if (finished)
            break;
    }
    // The workers have counted themselves out already, so this hardly waits. After it no other
    // thread touches the state, which is why the failures are read below without the mutex.
    for (std::thread& t : threads)
        t.join();
    if (line_shown)
        tell("\n");

    // The summary, where standard error still takes it.
    for (const std::string& f : state.failures)
        tell("korvel-cli render: " + f + "\n");
    // Tested before the failures: a stopped batch reports how many files were written and takes
    // its exit status from the signal, even if some files failed as well. If standard error itself
    // was lost, the messages go nowhere and 1 is returned.
    if (stopped_by != 0 || messages_lost) {
        // A signal goes before the lost output when both happened, and SIGPIPE gets words of its
        // own because nobody interrupted anything there.
        const std::string why = stopped_by == SIGPIPE ? "stopped: a broken pipe (SIGPIPE)"
                                : stopped_by != 0     ? std::string("interrupted (SIG") + sigabbrev_np(stopped_by) + ")"
                                                      : "stopped: standard error cannot be written";
        tell("korvel-cli render: " + why + "; " + std::to_string(state.written.load()) + " of " +
             std::to_string(files) + " files were written, none in part\n");
        return stopped_by != 0 ? stopped_status(stopped_by) : 1;
    }
    // For a single file the failure message above has said it all; the count is of use only for
    // several.
    if (!single && state.failed.load() > 0)
        tell("korvel-cli render: " + std::to_string(state.failed.load()) + " of " + std::to_string(files) +
             " files failed\n");
    return state.failed.load() > 0 ? 1 : 0;
}

// Takes the two lower-case words exactly. Mono has no word here: it is what remains when the
// option is not given.
Panning parse_panning(const std::string& text)
{
    if (text == "abc")
        return Panning::StereoAbc;
    if (text == "acb")
        return Panning::StereoAcb;
    throw UsageError("--stereo must be abc or acb, not '" + text + "'");
}

// The plain text 0 means no fade and is answered here, before parse_seconds sees it. Other
// spellings go to parse_seconds, together with the option's name.
double parse_fade(std::string_view option, const std::string& text)
{
    if (text == "0")
        return 0;
    return parse_seconds(text, option);
}

// How many songs a file holds (an AY file's songs, an SNDH file's subtunes);
// 1 for a file that cannot be read, which is reported when rendered.
int32_t song_count(const std::string& path)
{
    try {
        if (is_ay_file(path))
            return static_cast<int32_t>(read_ay_file(path).songs.size());
        return read_score(path, ScoreDetail::Described).subsong_count;
    } catch (const std::exception&) {
        return 1;
    }
}

}  // namespace

// Options are collected into locals, their combinations checked, and the inputs expanded into
// songs. Each song then gets an output name, and only when all names have been checked does
// render_all start. Whatever is refused on the way is thrown as a UsageError, before any sound
// file is begun.
int cmd_render(CLI::App& app, std::vector<std::string> args)
{
    RenderOptions render;
    SoundExportOptions options;
    std::vector<std::string> inputs;
    std::string output, dir, bank;
    // Left empty when the option is not given, which is not the same as asking for wav: a format
    // given together with -o is refused, while the default applies with -d alone.
    std::optional<SoundFormat> format;
    std::optional<int64_t> jobs;
    bool no_effects = false;
    std::optional<int32_t> song;
    bool all_songs = false;
    add_render_options(app, render);
    app.add_option("-o,--output", output);
    app.add_option("-d,--dir", dir);
    // The callbacks write to locals of this function through references, so they may run only
    // while it does, that is within parse_command_line below. Raw is refused here although it is a
    // known format, as it has --raw for itself.
    add_checked(app, "--format", [&format](const std::string& f) {
        format = sound_format_named(f);
        if (!format || *format == SoundFormat::Raw)
            throw UsageError("--format must be wav, flac, ogg, opus or mp3, not '" + f + "'");
    });
    int bits = 16;
    add_checked(app, "--bits", [&bits](const std::string& v) { bits = parse_bits(v); });
    add_checked(app, "-j,--jobs", [&jobs](const std::string& v) { jobs = parse_int(v, 1, 1024, "-j"); });
    app.add_flag("--no-effects", no_effects);
    app.add_option("--bank", bank);
    std::optional<int> tuning;
    add_checked(app, "--tuning", [&tuning](const std::string& v) { tuning = parse_tuning(v); });
    add_checked(app, "--loops", [&options](const std::string& v) {
        options.loops = parse_int(v, 1, 100000, "--loops");
    });
    add_checked(app, "--seconds", [&options](const std::string& v) { options.seconds = parse_seconds(v); });
    add_checked(app, "--fade-in", [&options](const std::string& v) { options.fade_in = parse_fade("--fade-in", v); });
    add_checked(app, "--fade-out", [&options](const std::string& v) {
        options.fade_out = parse_fade("--fade-out", v);
    });
    add_checked(app, "--stereo", [&options](const std::string& v) { options.panning = parse_panning(v); });
    app.add_flag("--stems", options.stems);
    bool raw = false;
    app.add_flag("--raw", raw);
    std::string name_pattern;
    // The pattern is checked while the options are parsed, so a bad one is refused before any
    // score is opened.
    add_checked(app, "--name", [&name_pattern](const std::string& v) {
        check_name_template(v);
        name_pattern = v;
    });
    add_checked(app, "--song,--subtune", [&song](const std::string& v) {
        song = static_cast<int32_t>(parse_int(v, 1, 256, "--song"));
    });
    app.add_flag("--all-songs,--all-subtunes", all_songs);
    app.add_option("files", inputs);
    parse_command_line(app, std::move(args));
    // The clash with --format has to be tested before `format` is set here, since afterwards the
    // two could not be told apart. For the same reason the later test for --format without -d
    // leaves out the raw case.
    if (raw) {
        if (format)
            throw UsageError("--raw and --format exclude each other");
        format = options.format = SoundFormat::Raw;
    }
    if (!output.empty())
        output = output_path(output);
    // Lives until this function returns, and so beyond render_all: whatever it holds for an input
    // given as - lasts as long as the reading does.
    StandardInput standard_input;
    inputs = standard_input.replace_dash(std::move(inputs));
    if (no_effects)
        options.setup.play_effects = false;
    if (inputs.empty())
        throw UsageError("no score file given");
    // Equal means both are missing or both are given, and either is refused. From here on exactly
    // one of the two is set, and dir.empty() alone tells the modes apart.
    if (output.empty() == dir.empty())
        throw UsageError(dir.empty() ? "no output file (-o FILE, or -d OUTDIR for many)"
                                     : "-o and -d exclude each other");
    if (dir.empty() && inputs.size() > 1)
        throw UsageError("one score file at a time with -o ('" + inputs[1] + "' is a second); -d OUTDIR takes many");
    if (format && dir.empty() && !raw)
        throw UsageError("--format goes with -d; with -o the output's name says it");
    if (jobs && dir.empty())
        throw UsageError("-j goes with -d");
    if (!name_pattern.empty() && dir.empty())
        throw UsageError("--name goes with -d; with -o the output is named");
    if (options.loops && options.seconds)
        throw UsageError("--loops and --seconds exclude each other");
    options.shape = file_shape(render, bits);
    if (song && all_songs)
        throw UsageError("--song and --all-songs exclude each other");
    if (all_songs && dir.empty())
        throw UsageError("--all-songs goes with -d: each song becomes a file of its own");
    // A file of several songs: one of them named, or every one in turn.
    std::vector<std::string> songs;
    // A file of three songs under --all-songs becomes three references, numbered from 1; a file of
    // one song stays as it was given and so gets no number in its output name. --song applies to
    // every input.
    for (const std::string& in : inputs) {
        if (song)
            songs.push_back(song_reference_text(in, *song));
        else if (const int32_t count = all_songs ? song_count(in) : 1; count > 1)
            for (int32_t k = 1; k <= count; ++k)
                songs.push_back(song_reference_text(in, k));
        else
            songs.push_back(in);
    }
    options.setup.output = output_settings(render);
    options.setup.exact_timing = render.exact_timing;
    options.setup.classic_output = render.classic_output;
    // Without --seed the same fixed value is used on each run, so the seed is no source of
    // difference between two renders of one score.
    options.setup.seed = render.seed.value_or(kExportSeed);

    // Every output is named and checked before anything is written.
    std::vector<RenderJob> list;
    // With -d, scores of one name from different folders would write one
    // file: the first keeps it, the others are not rendered and are named
    // among the failures.
    std::vector<std::string> skipped;
    // A rate the format cannot take is refused before anything is written.
    auto check_rate = [&](SoundFormat f) {
        // Only the refusal matters, so the returned rate is dropped. The error is passed on as a
        // UsageError because the rate and the format both come from the command line.
        try {
            written_rate(f, options.setup.output.sample_rate, options.shape);
        } catch (const std::runtime_error& e) {
            throw UsageError(e.what());
        }
    };
    if (dir.empty()) {
        // With -o the format follows from the output's name unless --raw overrides it. The list
        // has one entry: one input at most is allowed here and --all-songs needs -d, so songs[0]
        // is the only song.
        check_rate(raw ? SoundFormat::Raw : sound_format_or_refuse_usage(output));
        list.push_back({songs[0], output});
    } else {
        // The overload with an error code does not throw; a path that is missing or cannot be
        // looked at counts as no folder and is refused.
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec))
            throw UsageError(dir + ": not a folder (-d names the folder to render into)");
        check_rate(format.value_or(SoundFormat::Wav));
        const char* ext = sound_extension(format.value_or(SoundFormat::Wav));
        // The pointers lead into `songs`, which must not change while this map is in use.
        std::map<std::string, const std::string*> claimed;   // an output's file, by whose input
        for (size_t place = 0; place < songs.size(); ++place) {
            const std::string& in = songs[place];
            // Song k of tune.ay becomes tune-k.
            const SongReference ref = split_song_reference(in, [](const std::string&) { return false; });
            // The name without its folder and its last extension: music/tune.ay gives tune. This
            // is what makes files from different folders meet on one output.
            std::string name = std::filesystem::path(ref.file).stem().string();
            // With --song the number is left off, so song 3 of tune.ay goes to tune.wav; under
            // --all-songs it would be tune-3.wav.
            if (ref.song && all_songs)
                name += "-" + std::to_string(*ref.song);
            if (!name_pattern.empty()) {
                // The names come from the score; one that cannot be read
                // keeps its own name and is reported when rendered.
                SoundTags tags;
                try {
                    // Warnings from this reading are dropped because the worker reads the score
                    // again and reports them then.
                    std::vector<std::string> ignored;
                    tags = read_export_score(in, bank, ignored).tags();
                } catch (const std::exception&) {
                }
                // The number is the place in the whole list, counted from 1 and including songs
                // that are then skipped, so a skipped one leaves a gap in the numbering.
                name = name_from_template(name_pattern, tags, name, place + 1);
            }
            RenderJob job{in, join_path(dir, name + ext)};
            std::vector<std::string> keys;
            std::string taken;
            // Every file of the job is compared, stems included. With --stems tune.ym claims
            // tune-A.wav too, so a later tune-A.ym is skipped although the two inputs differ in
            // name. Only the first clash found goes into the message.
            for (const std::string& o : export_outputs(job.output, options.stems)) {
                keys.push_back(file_key(o));
                if (const auto it = claimed.find(keys.back()); it != claimed.end() && taken.empty())
                    taken = o + " is also the output of " + *it->second;
            }
            if (!taken.empty()) {
                skipped.push_back(in + ": not rendered: " + taken);
                continue;
            }
            // Claimed only once the whole job is accepted. Done inside the loop above, a job that
            // is skipped in the end would hold names it never writes and push out later ones.
            for (const std::string& k : keys)
                claimed.emplace(k, &in);
            list.push_back(std::move(job));
        }
    }
    // `read` starts as a copy of the inputs and gets the bank if one was named. The check needs
    // the complete list of outputs, which is why it waits until all jobs have their names.
    std::vector<std::string> outputs, read(inputs);
    for (const RenderJob& j : list)
        for (std::string& o : export_outputs(j.output, options.stems))
            outputs.push_back(std::move(o));
    if (!bank.empty())
        read.push_back(bank);
    try {
        refuse_outputs_over_inputs(outputs, read);
    } catch (const OutputRefused& e) {
        throw UsageError(e.what());
    }

    // hardware_concurrency may return 0 when the number is not known; one worker is the least that
    // gets anything done.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    // More workers than jobs would have nothing to do: -j 8 with 3 files starts 3. The list is
    // never empty here, because the first song finds no name claimed, so at least one worker runs.
    const int workers = static_cast<int>(std::min<int64_t>(jobs.value_or(processors), int64_t(list.size())));
    return render_all(list, bank, tuning.value_or(stored_tuning()), options, workers, skipped);
}

// What the input holds, not its name on the command line alone, decides the way: SNDH or AY
// program, tracker score, or register score. Each branch refuses a bad output before it converts,
// and gathers in `lost` what the new file does not hold.
int cmd_convert(CLI::App& app, std::vector<std::string> args)
{
    std::string input, output, bank;
    std::vector<std::string> inputs;
    std::optional<int> song;
    app.add_option("-o,--output", output);
    app.add_option("--bank", bank);
    std::optional<int> tuning;
    add_checked(app, "--tuning", [&tuning](const std::string& v) { tuning = parse_tuning(v); });
    add_checked(app, "--song,--subtune", [&song](const std::string& v) {
        song = static_cast<int>(parse_int(v, 1, 256, "--song"));
    });
    app.add_option("files", inputs);
    parse_command_line(app, std::move(args));
    if (inputs.size() > 1)
        throw UsageError("one score file at a time ('" + inputs[1] + "' is a second)");
    StandardInput standard_input;
    if (!inputs.empty())
        input = standard_input.replace_dash(inputs[0]);
    if (input.empty())
        throw UsageError("no score file given");
    if (output.empty())
        throw UsageError("no output file (-o FILE)");

    // An input that cannot be read is what goes wrong, whatever the output
    // is named: which names the output may have depends on what it holds.
    {
        // The bytes read are not used; the call is made for its error. Without it an unreadable
        // file would fall through the type tests below and could be answered with a complaint
        // about --song or the output's name.
        std::vector<uint8_t> start;
        if (std::optional<Refusal> e = read_file_start(input, 8, start))
            refuse(std::move(*e));
    }
    std::vector<std::string> lost;
    // Kept because it is asked three times: for the --song test, for the choice of branch and for
    // the choice of exporter.
    const bool sndh_input = is_sndh_file(input);
    if (song && !is_ay_file(input) && !sndh_input)
        throw UsageError("--song goes with an AY or SNDH file");
    if (tuning && !is_tracker_score_file(input))
        throw UsageError("--tuning goes with a tracker score (.Sco, .mco)");
    if (sndh_input || is_ay_file(input)) {
        // A program's song: its registers, frame by frame, to a YM6! or own file.
        if (!bank.empty())
            throw UsageError("--bank goes with a tracker score (.Sco, .mco)");
        try {
            // The answer is dropped; the call is here to throw OutputRefused for a name that fits
            // neither kind of file. The tracker branch uses it in the same way.
            tracker_output_is_own_file(output);
            refuse_outputs_over_inputs({output}, {input});
        } catch (const OutputRefused& e) {
            throw UsageError(e.what());
        }
        // `song` is passed on still empty when the option was not given, so the choice of the
        // default song lies with the exporter.
        lost = sndh_input ? export_sndh_ym(input, song, output) : export_ay_ym(input, song, output);
    } else if (is_tracker_score_file(input)) {
        std::vector<std::string> warnings;
        // Only a bank named with --bank joins the files that the output is checked against here.
        std::vector<std::string> read{input};
        if (!bank.empty())
            read.push_back(bank);
        try {
            // Checked before the files are read, as export_tracker_ym checks again.
            tracker_output_is_own_file(output);
            refuse_outputs_over_inputs({output}, read);
        } catch (const OutputRefused& e) {
            throw UsageError(e.what());
        }
        const ExportScore score = read_export_score(input, bank, warnings, tuning.value_or(stored_tuning()));
        // Printed before the export, so they are seen even if writing fails. The losses, in
        // contrast, are told after the file is written.
        for (const std::string& w : warnings)
            std::fprintf(stderr, "korvel-cli convert: %s\n", w.c_str());
        lost = export_tracker_ym(score, output);
    } else {
        if (!bank.empty())
            throw UsageError("--bank goes with a tracker score (.Sco, .mco)");
        try {
            // A register score becomes an own score file and nothing else.
            refuse_unless_own_file_output(output);
            refuse_outputs_over_inputs({output}, {input});
        } catch (const OutputRefused& e) {
            throw UsageError(e.what());
        }
        // The player works on this engine and takes its answers from the object below, so both are
        // declared before it and destroyed after it.
        Engine engine(0);
        CliAnswers answers;
        Player player(engine, answers.prompts(), AdvanceLoading::Inline);
        load_or_throw(player, answers, input);
        // A reference, not a copy, taken after loading. The tests below describe what the loaded
        // score set in the engine.
        const PlayerState& ps = engine.player;
        // Refused before anything is written, because an own file is built from a register stream
        // and such a song brings none.
        if (ps.sample_song.kind != SampleSongKind::None)
            throw std::runtime_error(input + ": a song of samples (" + ps.format_tag +
                                     ") has no register stream to write");
        // The player loads inline: no other thread runs.
        if (ps.drums.count())
            lost.push_back("the " + std::to_string(ps.drums.count()) + " digidrum samples are left out");
        // Builds one text from all uses, with a comma before each but the first. Voices are
        // numbered from 0, so voice 0 is printed as A and voice 2 as C.
        if (ps.effects.any()) {
            std::string kinds;
            for (const EffectUse& u : ps.effects.uses)
                kinds += std::string(kinds.empty() ? "" : ", ") + effect_name(u.kind) + " on voice " +
                         char('A' + u.voice);
            lost.push_back("the timer effects (" + kinds + ") are not played from it");
        }
        // A clock that belongs to one of the three machines needs no warning. Another, say 2000000
        // Hz, is reported with the clock of the score's machine: 2005311 Hz unless that is the
        // Amstrad or the Spectrum.
        const uint32_t clock = engine.chip.state.chip_clock;
        if (!machine_of_clock(clock))
            lost.push_back("the clock of " + std::to_string(clock) + " Hz is saved as the " +
                           (ps.machine == Machine::Amstrad ? "Amstrad's (1000000 Hz)"
                            : ps.machine == Machine::Spectrum ? "ZX Spectrum's (1773400 Hz)"
                                              : "Atari ST's (2005311 Hz)"));
        if (ps.record_rate != kDefaultRecordRate)
            lost.push_back("it plays at 50 Hz, not at the score's " + std::to_string(ps.record_rate) + " Hz");
        // The file is built in memory first, so an error while building leaves the output
        // untouched. A failed write throws, and the warnings below are then not printed.
        write_or_throw(output, build_own_file(engine.player));
    }
    // Losses are warnings: the file has been written by now and the exit status stays 0, so a
    // script has to read standard error to learn of them.
    for (const std::string& what : lost)
        std::fprintf(stderr, "korvel-cli convert: warning: %s: %s\n", output.c_str(), what.c_str());
    return 0;
}

}  // namespace korvel::cli
