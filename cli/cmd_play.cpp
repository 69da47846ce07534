// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli play: score files as a playlist through the sound thread.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <sys/signalfd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "audio/sdl_wave_device.h"
#include "base/song_reference.h"
#include "cli/audio_play.h"
#include "cli/commands.h"
#include "cli/standard_input.h"
#include "cli/answers.h"
#include "cli/quit_signals.h"
#include "player/player.h"
#include "player/time_text.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_commands.h"
#include "session/live_session.h"

namespace korvel::cli {

const char* const kPlayHelp =
    "usage: korvel-cli play FILE... [options]\n\n"
    "Plays the score files one after the other through the sound device and\n"
    "ends after the last (with --loop the first comes again). A file that\n"
    "cannot be read is reported and skipped. A playlist (.pls, .m3u, .m3u8)\n"
    "among the files stands for its entries, in its order; - is standard input.\n\n"
    "Keys (on a terminal, while in the foreground):\n"
    "  space, p           pause, and play on\n"
    "  left, right        back or on 5 seconds\n"
    "  up, down           louder or softer (in steps of 10%)\n"
    "  n, b               next or previous file\n"
    "  q                  quit (as Ctrl+C)\n"
    "One status line shows the file, its time and the state.\n\n"
    "  --loop             play the list again and again\n"
    "  --repeats N        extra plays of each entry before the next (0..99; default\n"
    "                     the counts a playlist holds, 0 for files named here)\n"
    "  --buffers N        frames queued ahead, 3..127 (default 30: 0.6 s)\n"
    "  --song N           only song N of each file of several (an AY file, an\n"
    "                     SNDH file's subtunes), counted from 1; FILE#N names\n"
    "                     one too (default: the songs of a file one after the\n"
    "                     other)\n"
    "  --subtune N        the same as --song N\n"
    "Render options:\n" KORVEL_RENDER_OPTIONS_HELP KORVEL_SEED_CLOCK_HELP KORVEL_YM_OPTIONS_HELP;

namespace {

bool in_foreground(int fd);

// The terminal in single-key mode without echo while playing.
// Taken only while in the foreground, given back when the job is stopped
// or sent to the background, and at the end.
class KeyMode {
public:
    KeyMode() = default;
    ~KeyMode() { leave(); }
    void enter()
    {
        if (active_ || !isatty(STDIN_FILENO) || !in_foreground(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    void leave()
    {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        active_ = false;
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// While alive, a stop signal ends the program at once with 0 instead of
// waiting in fd(): a file read that never returns (a file the kernel or a
// hung network mount serves) must not outlast Ctrl+C. Only this thread
// takes the signals meanwhile; every other keeps them blocked. A broken
// pipe stays blocked: it is a failed write, not a request to stop.
class StopAtOnce {
public:
    explicit StopAtOnce(const QuitSignals& signals) : set_(signals.set())
    {
        sigdelset(&set_, SIGPIPE);
        struct sigaction stop {};
        stop.sa_handler = [](int) { _exit(0); };
        sigemptyset(&stop.sa_mask);
        for (int s = 1; s < NSIG; ++s)
            if (sigismember(&set_, s) == 1)
                sigaction(s, &stop, &old_[s]);
        pthread_sigmask(SIG_UNBLOCK, &set_, nullptr);
    }
    ~StopAtOnce()
    {
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
        for (int s = 1; s < NSIG; ++s)
            if (sigismember(&set_, s) == 1)
                sigaction(s, &old_[s], nullptr);
    }
    StopAtOnce(const StopAtOnce&) = delete;
    StopAtOnce& operator=(const StopAtOnce&) = delete;

private:
    sigset_t set_;
    struct sigaction old_[NSIG] {};
};

// The player's step, watched with the engine mutex held (sound thread):
// the list has played through once its last entry ends with no repeats
// left. The sound then stops at once, before a first entry is heard again.
class EndWatch final : public FrameListener {
public:
    // With `stop_at_end` false (--loop) it only passes the frames on.
    EndWatch(Engine& engine, FrameListener& player, bool stop_at_end)
        : engine_(engine), player_(player), stop_at_end_(stop_at_end)
    {
    }
    void after_frame() override
    {
        player_.after_frame();
        if (!stop_at_end_)
            return;
        const PlayerState& ps = engine_.player;
        const PlaylistState& pl = engine_.playlist;
        const bool moved = moved_.exchange(false);
        if (!moved && last_pass_ &&
            (ps.position < position_ || ps.position >= ps.frame_count || pl.playlist_index != index_)) {
            ended_ = true;
            engine_.chip.playing = PlayState::Stopped;
            engine_.chip.reset();
        }
        last_pass_ = pl.playlist_index == pl.playlist_count - 1 && pl.repeat_counter == 0 &&
                     engine_.chip.playing == PlayState::Playing && ps.position < ps.frame_count;
        position_ = ps.position;
        index_ = pl.playlist_index;
    }
    // A seek or a move to another entry by a key: not an end.
    void user_moved() { moved_ = true; }
    bool ended() const { return ended_; }

private:
    Engine& engine_;
    FrameListener& player_;
    const bool stop_at_end_;
    std::atomic<bool> moved_{false};
    std::atomic<bool> ended_{false};
    bool last_pass_ = false;
    int32_t position_ = 0;
    int32_t index_ = 0;
};

enum class Key { None, Pause, Back, Forward, Louder, Softer, Next, Previous, Quit };

// The keys of the player, read a byte at a time: the letters, and the arrow
// keys as their terminal sequences (ESC [ A..D, or ESC O A..D in
// application mode).
class KeyReader {
public:
    Key feed(char c)
    {
        switch (state_) {
        case 1:
            state_ = c == '[' || c == 'O' ? 2 : 0;
            return Key::None;
        case 2:
            state_ = 0;
            switch (c) {
            case 'A': return Key::Louder;
            case 'B': return Key::Softer;
            case 'C': return Key::Forward;
            case 'D': return Key::Back;
            default: return Key::None;
            }
        default:
            break;
        }
        switch (c) {
        case '\033': state_ = 1; return Key::None;
        case ' ': case 'p': case 'P': return Key::Pause;
        case 'n': case 'N': return Key::Next;
        case 'b': case 'B': return Key::Previous;
        case 'q': case 'Q': return Key::Quit;
        default: return Key::None;
        }
    }

private:
    int state_ = 0;
};

// Seconds an arrow key seeks.
constexpr int32_t kSeekSeconds = 5;

// Whether this process is the terminal's foreground job (or stdin is no
// terminal at all): only then are its mode, its keys and its line ours.
bool in_foreground(int fd)
{
    if (!isatty(fd)) return true;
    return tcgetpgrp(fd) == getpgrp();
}

struct Status {
    bool playing = false;
    int32_t index = 0, count = 0;
    std::string title, time, length;
};

Status read_status(Engine& engine)
{
    DisplaySnapshot shot;
    engine.take_display_snapshot(shot, false);
    Status s;
    s.playing = shot.playing == PlayState::Playing;
    s.index = shot.playlist_index;
    s.count = shot.playlist_count;
    s.title = latin1_to_utf8(shot.title_line);
    const double rate = shot.record_rate ? double(shot.record_rate) : 50.0;
    s.time = shot.remaining_time ? "-" + seconds_text(double(shot.frame_count - shot.position) / rate)
                                 : seconds_text(double(shot.position) / rate);
    s.length = seconds_text(double(shot.frame_count) / rate);
    return s;
}

// The entries the arguments name: files as they are, playlists by their
// entries. Throws for a refused playlist or a path an entry cannot hold.
std::vector<PlaylistEntry> entries_named(const std::vector<std::string>& names, std::optional<int32_t> repeats)
{
    std::vector<PlaylistEntry> entries;
    for (const std::string& name : names) {
        if (is_playlist_name(name)) {
            const std::vector<PlaylistEntry> listed = read_playlist_entries(name);
            entries.insert(entries.end(), listed.begin(), listed.end());
            continue;
        }
        if (const std::string problem = entry_path_problem(name); !problem.empty())
            throw std::runtime_error(problem);
        PlaylistEntry& e = entries.emplace_back();
        e.set_path(name);
    }
    if (entries.size() > size_t(kPlaylistMaxEntries))
        throw std::runtime_error("the files and playlists name " + std::to_string(entries.size()) +
                                 " entries; a playlist holds at most " + std::to_string(kPlaylistMaxEntries));
    if (repeats)
        for (PlaylistEntry& e : entries)
            e.repeats = *repeats;
    return entries;
}

}  // namespace

int cmd_play(CLI::App& app, std::vector<std::string> args)
{
    RenderOptions render;
    std::vector<std::string> names;
    std::optional<int32_t> repeats;
    std::optional<int32_t> buffers;
    std::optional<int32_t> song;
    bool no_effects = false;
    bool loop = false;
    add_render_options(app, render);
    app.add_flag("--no-effects", no_effects);
    app.add_flag("--loop", loop);
    add_checked(app, "--repeats", [&repeats](const std::string& v) {
        repeats = static_cast<int32_t>(parse_int(v, 0, kMaxRepeats, "--repeats"));
    });
    add_checked(app, "--buffers", [&buffers](const std::string& v) {
        buffers = static_cast<int32_t>(parse_int(v, kMinBufferCount, kMaxBufferCount, "--buffers"));
    });
    add_checked(app, "--song,--subtune", [&song](const std::string& v) {
        song = static_cast<int32_t>(parse_int(v, 1, 256, "--song"));
    });
    app.add_option("files", names);
    parse_command_line(app, std::move(args));
    StandardInput standard_input;
    names = standard_input.replace_dash(std::move(names));
    const bool effects = !no_effects;
    if (names.empty())
        throw UsageError("no score file given");
    if (song)
        for (std::string& n : names)
            n = song_reference_text(n, *song);
    const std::vector<PlaylistEntry> entries = entries_named(names, repeats);
    if (entries.empty())
        throw std::runtime_error("the playlists hold no entries");

    QuitSignals signals;
    // A job control stop (Ctrl+Z) gives the terminal back first: blocked
    // here, before any thread starts, and read below. Reading or setting
    // the terminal from the background never stops the player.
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop_set, nullptr);
    const int stop_fd = signalfd(-1, &stop_set, SFD_CLOEXEC | SFD_NONBLOCK);
    std::signal(SIGTTOU, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    CliAnswers answers;
    answers.set_echo(true);
    SdlWaveDevice device;
    SessionOptions session_options;
    session_options.noise_seed = render.seed;
    LiveSession session(Settings(), device, answers.prompts(), session_options);
    Engine& engine = session.engine();
    Player& player = session.player();
    // Set up before the sound thread starts; the loader thread waits for work.
    apply_render_options(engine, render);
    engine.set_play_ym_effects(effects);
    {
        std::lock_guard lock(engine.mutex);
        if (buffers)
            engine.settings.buffer_count = *buffers;
        PlaylistState& pl = engine.playlist;
        std::copy(entries.begin(), entries.end(), pl.playlist);
        pl.playlist_count = static_cast<int32_t>(entries.size());
        pl.play_mode = PlayMode::Normal;   // the end is watched below
    }

    // The first entry that loads starts the list: play tries each once,
    // from the first on.
    {
        const StopAtOnce stop_at_once(signals);
        select_playlist_entry(engine, 0);
        player.play();
    }
    if (!read_status(engine).playing)
        throw std::runtime_error("none of the files could be played");

    EndWatch watch(engine, player, !loop);
    engine.set_frame_listener(&watch);
    // The player listens again before the watch goes, whatever ends the run.
    struct Unwatch {
        Engine& engine;
        Player& player;
        ~Unwatch() { engine.set_frame_listener(&player); }
    } unwatch{engine, player};
    const SoundStart start = session.start_sound();
    say(start.notice);
    if (!start.setup)
        throw std::runtime_error("no frequency setup for these settings");
    say(start.setup->notice);

    int32_t queued_frames = 0;
    {
        std::lock_guard lock(engine.mutex);
        queued_frames = engine.settings.buffer_count;
    }
    std::optional<std::chrono::steady_clock::time_point> heard_by;   // the end, once the list is through
    KeyMode keys;
    KeyReader key_reader;
    const bool tty = isatty(STDERR_FILENO) != 0;
    bool input_open = true;
    bool paused = false;
    int status = 0;
    std::string last_line;
    bool line_shown = false;
    for (;;) {
        session.deliver_messages();
        if (watch.ended() && !loop) {
            // The frames queued ahead are still to be heard.
            const auto now = std::chrono::steady_clock::now();
            if (!heard_by)
                heard_by = now + std::chrono::milliseconds(20 * queued_frames + 100);
            else if (now >= *heard_by)
                break;
        }
        const bool foreground = in_foreground(STDIN_FILENO) && in_foreground(STDERR_FILENO);
        if (foreground) keys.enter();
        else keys.leave();
        const Status s = read_status(engine);
        if (!s.playing && !paused && !watch.ended()) {
            status = 1;   // every file refused on the way
            break;
        }
        char line[512];
        std::snprintf(line, sizeof line, "[%d/%d] %s  %s / %s%s  vol %d%%", s.index + 1, s.count, s.title.c_str(),
                      s.time.c_str(), s.length.c_str(), paused ? "  (paused)" : "", device.volume());
        if (tty && foreground) {
            std::fprintf(stderr, "\r\033[K%s", line);
            line_shown = true;
        }
        last_line = line;

        pollfd fds[3] = {{signals.fd(), POLLIN, 0}, {stop_fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const bool read_keys = input_open && (foreground || !isatty(STDIN_FILENO));
        const int ready = poll(fds, read_keys ? 3 : 2, 100);
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            if (const int signal = signals.take()) {
                status = signal == SIGPIPE ? 1 : 0;   // a message could not be shown
                break;
            }
        }
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            while (read(stop_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            }
            // Ctrl+Z: the terminal as it was, the line ended, then stopped.
            keys.leave();
            if (tty && line_shown) std::fprintf(stderr, "\n");
            line_shown = false;
            raise(SIGSTOP);
            continue;
        }
        if (read_keys && (fds[2].revents & (POLLIN | POLLHUP))) {
            char bytes[64];
            const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
            if (n <= 0) {
                input_open = false;   // end of input: only a signal or the end quits now
                continue;
            }
            bool quit = false;
            for (ssize_t b = 0; b < n; ++b) {
                const Key k = key_reader.feed(bytes[b]);
                switch (k) {
                case Key::Quit: quit = true; break;
                case Key::Pause:
                    if (paused) {
                        player.play();
                        paused = false;
                    } else if (s.playing) {
                        player.pause();
                        paused = true;
                    }
                    break;
                case Key::Back:
                case Key::Forward: {
                    const int32_t step = kSeekSeconds * static_cast<int32_t>(player.score_times().record_rate);
                    watch.user_moved();
                    player.seek_by(k == Key::Forward ? step : -step);
                    watch.user_moved();
                    break;
                }
                case Key::Louder: device.set_volume(device.volume() + 10); break;
                case Key::Softer: device.set_volume(device.volume() - 10); break;
                case Key::Next:
                case Key::Previous:
                    watch.user_moved();
                    if (k == Key::Next) player.next();
                    else player.previous();
                    watch.user_moved();
                    paused = false;
                    break;
                case Key::None: break;
                }
            }
            if (quit)
                break;
        }
    }
    keys.leave();
    if (stop_fd >= 0) close(stop_fd);
    session.audio().stop();
    say(session.audio().shut_down());
    session.deliver_messages();
    if (tty && in_foreground(STDERR_FILENO))
        std::fprintf(stderr, "\r\033[K%s\n", last_line.c_str());
    else if (!tty)
        std::fprintf(stderr, "%s\n", last_line.c_str());
    if (player.advance_pending()) {
        // The next file is still being read, and its read may never return
        // (a file the kernel or a hung network mount serves): leave without
        // waiting for the loader. Nothing is left to save.
        _exit(finish_standard_output("korvel-cli", status));
    }
    return status;
}

}  // namespace korvel::cli
