// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli play as a player on a terminal: it ends after the last file
// (or goes round with --loop), takes its keys, shows one status line, stops
// cleanly on SIGINT, SIGTERM and SIGHUP whatever it is doing, and leaves the
// terminal alone as a background job. Run on a pseudo-terminal, through the
// disk sound driver (real-time pace).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "cli_support.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

// What the status line says.
struct StatusLine {
    int index = 0, count = 0;
    // The -1 stands until a line has been parsed, so a wait such as seconds >= 0.1 cannot succeed
    // on an empty screen.
    double seconds = -1;
    bool paused = false;
    int volume = -1;
};

// Turns minutes and seconds into seconds: "1:05.3" gives 1 * 60 + 5.3 = 65.3. The text must hold a
// colon, which the pattern in status() ensures.
double seconds_of(const std::string& t)
{
    const size_t colon = t.find(':');
    return std::stod(t.substr(0, colon)) * 60 + std::stod(t.substr(colon + 1));
}

// Runs one program on a pseudo-terminal of its own and owns both the child process and the master
// end. Keys go in through send(), and screen() collects what comes out. The waiting methods poll
// and keep draining the terminal, because a child blocked on a full terminal buffer would neither
// go on nor exit. A test that leaves early still ends its child, through the destructor.
class PtyRun {
public:
    PtyRun(const std::vector<std::string>& argv, const std::string& sound_file)
    {
        winsize ws{};
        // A program that fits its line to the window gets 200 columns for it, enough for the whole
        // status line the tests parse.
        ws.ws_col = 200;
        ws.ws_row = 24;
        // forkpty makes the new terminal the child's controlling terminal and its standard input,
        // output and error. It returns 0 in the child, and the child's pid or -1 here.
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            // Set after the fork, so the test process keeps its own environment.
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", sound_file.c_str(), 1);
            std::vector<char*> args;
            // execv wants a null-terminated array of non-const pointers. They point into argv,
            // which lives until the new program replaces this one.
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            // Reached only if execv failed. _exit skips the exit handlers and the buffered output
            // copied from the test process, and 127 is the shell's status for a command it could
            // not run.
            _exit(127);
        }
        // Without O_NONBLOCK, screen() would hang in read as soon as the program had nothing more
        // to say.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyRun()
    {
        // Once ends_within has reaped the child, its pid may belong to another process, so it must
        // not be signalled again. SIGKILL cannot be caught, so the wait after it ends.
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    // A copy would kill the same child and close the same descriptor twice.
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    pid_t pid() const { return pid_; }
    // A fatal assertion leaves just this function. The test itself runs on and fails at its next
    // wait.
    void send(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
    // Everything the program wrote to the terminal so far.
    const std::string& screen()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(master_, buf, sizeof buf);
            // Ends the loop when nothing is waiting (EAGAIN), and also when the child has gone,
            // which Linux reports on the master end as an error.
            if (n <= 0) break;
            screen_.append(buf, size_t(n));
        }
        return screen_;
    }
    // The last whole status line.
    StatusLine status()
    {
        // "[1/2] Long / Korvel  0:05.3 / 0:20.0  (paused)  vol 80%" gives index 1, count 2, 5.3 s,
        // paused and volume 80. A line that is only half written has no volume yet and does not
        // match. It is static because polling calls this often and building a regex is slow.
        static const std::regex line(R"(\[(\d+)/(\d+)\] .*?  (-?\d+:\d\d\.\d) / \d+:\d\d\.\d(  \(paused\))?  vol (\d+)%)");
        const std::string& s = screen();
        StatusLine out;
        // The buffer holds everything since the start, so each match overwrites the one before and
        // the newest line wins.
        for (std::sregex_iterator it(s.begin(), s.end(), line), end; it != end; ++it) {
            const std::smatch& m = *it;
            out = {std::stoi(m[1]), std::stoi(m[2]), seconds_of(m[3]), m[4].matched, std::stoi(m[5])};
        }
        return out;
    }
    // Polls every 20 ms until the newest status line satisfies the condition, and returns false
    // when the limit runs out. Waiting on what is shown instead of for fixed times lets the tests
    // pass on slow machines.
    bool wait_for(const std::function<bool(const StatusLine&)>& done, std::chrono::milliseconds limit = 5s)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (done(status())) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // Returns true once the child has ended, with its status stored for exit_code(). The child is
    // then reaped, so a second call would find nothing and run out its limit.
    bool ends_within(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            screen();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                // Death by a signal is told apart from an exit as shells do it: SIGTERM, number
                // 15, gives 143. A test that expects 0 therefore fails if the signal itself killed
                // the program.
                exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    int exit_code() const { return exit_code_; }
    // Whether the terminal is in its usual line mode with echo.
    bool terminal_as_usual() const
    {
        // On Linux, asking the master end gives the settings of the terminal the child sees. This
        // also works after the child has ended.
        termios t{};
        return tcgetattr(master_, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    int exit_code_ = -1;
    std::string screen_;
};

class CliPlayKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeaderOptions o;
        o.song = "Long";
        o.author = "Korvel";
        long_tune = write("long.ym", make_ym56(korvel_test_matrix(1000), o));   // 20 s
        o.song = "Other";
        other = write("other.ym", make_ym56(korvel_test_matrix(1000), o));
        o.song = "Short";
        short_a = write("short-a.ym", make_ym56(korvel_test_matrix(10), o));   // 0.2 s
        short_b = write("short-b.ym", make_ym56(korvel_test_matrix(10), o));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const Bytes& b)
    {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }
    // Builds the argument list with the program first. No shell is involved, so paths need no
    // quoting.
    std::vector<std::string> play(std::vector<std::string> args)
    {
        args.insert(args.begin(), {KORVEL_CLI, "play"});
        return args;
    }
    std::string sound() const { return (dir / "sound.raw").string(); }

    std::filesystem::path dir = temp_dir("play-keys");
    std::string long_tune, other, short_a, short_b;
};

TEST_F(CliPlayKeys, EndsAfterTheLastFileOrGoesRoundWithLoop)
{
    {
        const auto start = std::chrono::steady_clock::now();
        PtyRun run(play({short_a, short_b}), sound());
        ASSERT_TRUE(run.ends_within(10s)) << "ends after the last file\n" << run.screen();
        EXPECT_EQ(run.exit_code(), 0) << run.screen();
        // The two files and the queue make 1.0 s, and 0.1 s is left as margin. A player that quit
        // when the last file was decoded, not heard, would be faster.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms) << "both files (0.4 s) and the 0.6 s queued ahead heard";
        EXPECT_TRUE(run.terminal_as_usual());
    }
    {
        PtyRun run(play({short_a, short_b, "--loop"}), sound());
        // Round again: the first file after the second, and playing on. The
        // disk driver plays in real time, so a busy machine may take a while.
        const auto went_round = [&run] {
            const std::string& screen = run.screen();
            // The first file is also shown at the start, so "[1/2]" counts only when it comes
            // after the first "[2/2]".
            const size_t second = screen.find("[2/2]");
            return second != std::string::npos && screen.find("[1/2]", second) != std::string::npos;
        };
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        // ends_within serves as the pause here: it drains the terminal for 100 ms and fails the
        // test at once if the player quits.
        while (!went_round() && std::chrono::steady_clock::now() < give_up)
            ASSERT_FALSE(run.ends_within(100ms)) << run.screen();
        ASSERT_TRUE(went_round()) << run.screen();
        // The size is copied because screen() returns a reference to a buffer that goes on
        // growing.
        const size_t shown = run.screen().size();
        std::this_thread::sleep_for(300ms);
        EXPECT_GT(run.screen().size(), shown) << "the status line runs on";
        run.send("q");
        ASSERT_TRUE(run.ends_within(5s));
        EXPECT_EQ(run.exit_code(), 0);
    }
}

TEST_F(CliPlayKeys, EveryKeyDoesWhatTheHelpSays)
{
    PtyRun run(play({long_tune, other}), sound());
    ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.seconds >= 0.3; })) << run.screen();
    EXPECT_EQ(run.status().volume, 100);

    run.send("\033[C");   // right: on 5 s
    ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.seconds >= 5.0; })) << run.screen();
    run.send("\033[D");   // left: back 5 s
    // Playing on can only raise the time, so a value under 3 s has to come from the seek back.
    ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.seconds < 3.0; })) << run.screen();

    // Space and p are both toggles, so each is sent twice: once to pause and once to go on.
    for (const char* pause : {" ", "p"}) {
        SCOPED_TRACE(pause);
        run.send(pause);
        ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.paused; })) << run.screen();
        const double held = run.status().seconds;
        std::this_thread::sleep_for(400ms);
        EXPECT_EQ(run.status().seconds, held) << "time stands while paused";
        run.send(pause);
        // The time has to move past the held value. A cleared pause mark alone would not show that
        // playing went on.
        ASSERT_TRUE(run.wait_for([held](const StatusLine& s) { return !s.paused && s.seconds > held; }))
            << run.screen();
    }

    // One step is 10 percent. Held at 100, the two steps down give 80; had this key raised it to
    // 110, they would stop at 90 and the wait would fail.
    run.send("\033[A");   // up: already at the top
    run.send("\033[B\033[B");   // down twice
    ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.volume == 80; })) << run.screen();
    run.send("\033[A");
    ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.volume == 90; })) << run.screen();

    run.send("n");
    ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.index == 2 && s.count == 2; })) << run.screen();
    run.send("b");
    ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.index == 1; })) << run.screen();

    run.send("q");
    ASSERT_TRUE(run.ends_within(5s));
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_TRUE(run.terminal_as_usual()) << "the terminal is given back";
    // One status line, rewritten in place: no line of its own per update
    // (the disk driver's own notices aside).
    std::istringstream lines(run.screen());
    // getline splits at newlines only, so a status line rewritten after a carriage return counts
    // as one line, however often it was updated.
    int ours = 0;
    for (std::string l; std::getline(lines, l);)
        ours += l.find("CRITICAL:") == std::string::npos;
    EXPECT_LE(ours, 1) << run.screen();
}

TEST_F(CliPlayKeys, StopSignalsEndItCleanlyPlayingOrPaused)
{
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool paused : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(sig)) + (paused ? ", paused" : ", playing"));
            // Each of the six combinations gets its own process and terminal, so one signal's
            // effects cannot reach the next case.
            PtyRun run(play({long_tune}), sound());
            ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.seconds >= 0.1; })) << run.screen();
            if (paused) {
                run.send(" ");
                ASSERT_TRUE(run.wait_for([](const StatusLine& s) { return s.paused; })) << run.screen();
            }
            kill(run.pid(), sig);
            ASSERT_TRUE(run.ends_within(5s)) << run.screen();
            EXPECT_EQ(run.exit_code(), 0);
            EXPECT_TRUE(run.terminal_as_usual());
        }
    }
}

// Started in the background by a shell with job control: it plays, but
// neither writes to the terminal nor sets it, nor stops for it, and a
// signal still ends it.
TEST_F(CliPlayKeys, AsABackgroundJobItLeavesTheTerminalAlone)
{
    const std::string pid_file = (dir / "player.pid").string();
    // "set -m" turns on job control, which puts the player into a process group of its own, in the
    // background of this terminal. The file passes on the player's pid, as run.pid() would be the
    // shell's. After the wait, the shell prints the player's exit status.
    PtyRun shell({"/bin/sh", "-c",
                  "set -m; " + std::string(KORVEL_CLI) + " play " + long_tune + " & echo $! > " + pid_file +
                      "; wait $!; echo player-ended-$?"},
                 sound());
    pid_t player = 0;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!player && std::chrono::steady_clock::now() < until) {
        // While the file is missing or still empty, the read leaves 0 and the loop tries again.
        std::ifstream(pid_file) >> player;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GT(player, 0);
    // Time enough for a status line to appear if the player were going to write one.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(shell.screen().find("[1/1]"), std::string::npos) << "no status line from the background\n"
                                                                  << shell.screen();
    EXPECT_TRUE(shell.terminal_as_usual());
    // Still playing, not stopped for the terminal.
    std::ifstream stat("/proc/" + std::to_string(player) + "/stat");
    std::string pid_text, name, state;
    // The line starts with the pid, the program name in brackets and a state letter. Splitting at
    // spaces works as long as the name has none. T is a process stopped by a signal, as happens to
    // a background job that reads from its terminal.
    stat >> pid_text >> name >> state;
    EXPECT_NE(state, "T") << "stopped";
    kill(player, SIGINT);
    ASSERT_TRUE(shell.ends_within(5s)) << shell.screen();
    EXPECT_NE(shell.screen().find("player-ended-0"), std::string::npos) << shell.screen();
}

}  // namespace
}  // namespace korvel::test
