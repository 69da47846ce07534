// korvel-cli play: score files as a playlist through the sound thread.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "audio/sdl_wave_device.h"
#include "base/song_reference.h"
#include "cli/audio_play.h"
#include "cli/commands.h"
#include "cli/player_view.h"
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
    "Plays the score files one after the other, as a playlist in Normal mode\n"
    "(after the last the first comes again), through the sound device. The\n"
    "time runs on one line; the left and right arrow keys seek 5 seconds back\n"
    "and on; q or Ctrl+C quits. A file that cannot be read is reported and\n"
    "skipped. A playlist (.pls, .m3u, .m3u8) among the files stands for its\n"
    "entries, in its order.\n\n"
    "  --repeats N        extra plays of each entry before the next (0..99; default\n"
    "                     the counts a playlist holds, 0 for files named here)\n"
    "  --buffers N        frames queued ahead, 3..127 (default 30: 0.6 s)\n"
    "  --song N           only song N of each file of several (an AY file, the\n"
    "                     subtunes of an SNDH file), counted from 1; FILE#N names\n"
    "                     one too (default: the songs of a file one after the\n"
    "                     other); --subtune N is the same\n"
    "Render options:\n" KORVEL_RENDER_OPTIONS_HELP KORVEL_SEED_CLOCK_HELP KORVEL_YM_OPTIONS_HELP;

namespace {

// The terminal in single-key mode without echo while playing.
class KeyMode {
public:
    KeyMode()
    {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~KeyMode()
    {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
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

// The keys of the player, read a byte at a time: q, and the arrow keys as
// their terminal sequences (ESC [ C, or ESC O C in application mode).
enum class Key { None, Quit, Back, On };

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
            return c == 'C' ? Key::On : c == 'D' ? Key::Back : Key::None;
        default:
            if (c == '\033')
                state_ = 1;
            return c == 'q' || c == 'Q' ? Key::Quit : Key::None;
        }
    }

private:
    int state_ = 0;
};

// Seconds an arrow key seeks.
constexpr int32_t kSeekSeconds = 5;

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
    s.time = position_time_text(shot.position, shot.frame_count, shot.remaining_time, shot.record_rate);
    s.length = record_time_text(shot.frame_count, shot.record_rate);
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

int cmd_play(ArgReader& args)
{
    RenderOptions render;
    std::vector<std::string> names;
    std::optional<int32_t> repeats;
    std::optional<int32_t> buffers;
    std::optional<int32_t> song;
    bool effects = true;
    while (!args.done()) {
        const std::string option = args.next();
        if (read_render_option(args, option, render))
            continue;
        if (option == "--no-effects")
            effects = false;
        else if (option == "--repeats")
            repeats = static_cast<int32_t>(parse_int(args.value(option), 0, kMaxRepeats, option));
        else if (option == "--buffers")
            buffers = static_cast<int32_t>(parse_int(args.value(option), kMinBufferCount, kMaxBufferCount, option));
        else if (option == "--song" || option == "--subtune")
            song = static_cast<int32_t>(parse_int(args.value(option), 1, 256, option));
        else if (option.size() > 1 && option[0] == '-')
            throw UsageError("unknown option '" + option + "'");
        else
            names.push_back(option);
    }
    if (names.empty())
        throw UsageError("no score file given");
    if (song)
        for (std::string& n : names)
            n = song_reference_text(n, *song);
    const std::vector<PlaylistEntry> entries = entries_named(names, repeats);
    if (entries.empty())
        throw std::runtime_error("the playlists hold no entries");

    QuitSignals signals;
    CliPlayerView view;
    view.set_echo(true);
    SdlWaveDevice device;
    SessionOptions session_options;
    session_options.noise_seed = render.seed;
    LiveSession session(Settings(), device, view, view, session_options);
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
        pl.play_mode = PlayMode::Normal;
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

    const SoundStart start = session.start_sound();
    say(start.notice);
    if (!start.setup)
        throw std::runtime_error("no frequency setup for these settings");
    say(start.setup->notice);

    KeyMode keys;
    KeyReader key_reader;
    const bool tty = isatty(STDERR_FILENO) != 0;
    bool input_open = true;
    int status = 0;
    std::string last_line;
    for (;;) {
        session.deliver_messages();
        const Status s = read_status(engine);
        if (!s.playing) {
            status = 1;   // every file refused on the way
            break;
        }
        char line[512];
        std::snprintf(line, sizeof line, "[%d/%d] %s  %s / %s", s.index + 1, s.count, s.title.c_str(),
                      s.time.c_str(), s.length.c_str());
        if (tty)
            std::fprintf(stderr, "\r\033[K%s", line);
        last_line = line;

        pollfd fds[2] = {{signals.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = poll(fds, input_open ? 2 : 1, 100);
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            if (const int signal = signals.take()) {
                status = signal == SIGPIPE ? 1 : 0;   // a message could not be shown
                break;
            }
        }
        if (input_open && (fds[1].revents & (POLLIN | POLLHUP))) {
            char c = 0;
            const ssize_t n = read(STDIN_FILENO, &c, 1);
            if (n <= 0) {
                input_open = false;   // end of input: only a signal quits now
                continue;
            }
            const Key key = key_reader.feed(c);
            if (key == Key::Quit)
                break;
            if (key == Key::Back || key == Key::On) {
                const int32_t step = kSeekSeconds * static_cast<int32_t>(player.score_times().record_rate);
                player.seek_by(key == Key::On ? step : -step);
            }
        }
    }
    session.audio().stop();
    say(session.audio().shut_down());
    session.deliver_messages();
    if (tty)
        std::fprintf(stderr, "\r\033[K%s\n", last_line.c_str());
    else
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
