// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli on inputs and outputs that are no plain files (pipes, endless
// devices, folders, standard output), and its players ended by a signal, run
// as a user runs them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/support/ym_builders.h"
#include "cli_support.h"

extern char** environ;

namespace korvel::test {
namespace {

TEST(CliFiles, InputsThatAreNoFilesAreRefusedAtOnce)
{
    const auto dir = temp_dir("cli-files");
    const std::string fifo = (dir / "pipe.ym").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.ym");
    const std::string out = (dir / "out.wav").string();
    struct Input {
        std::string path;
        std::string problem;
    };
    const Input inputs[] = {
        {fifo, "is a named pipe, not a regular file"},
        {"/dev/zero", "is a character device, not a regular file"},
        {(dir / "folder.ym").string(), "is a folder, not a regular file"},
    };
    for (const Input& in : inputs) {
        for (const std::string command : {"info", "render", "play"}) {
            SCOPED_TRACE(command + " " + in.path);
            const std::string args = command == "render" ? in.path + " -o " + out : in.path;
            // Bounded by timeout(1), so that a reader that waits fails here
            // rather than holding up the run.
            const CliResult r = run_shell("timeout -s KILL 20 " + std::string(KORVEL_CLI) + " " + command + " " +
                                          args + " < /dev/null 2>&1");
            EXPECT_EQ(r.exit_code, 1) << r.output;
            EXPECT_NE(r.output.find(in.path + ": " + in.problem), std::string::npos) << r.output;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    std::filesystem::remove_all(dir);
}

TEST(CliFiles, OutputsThatAreNoFilesAreWrittenAsTheyAreOrRefusedAtOnce)
{
    const auto dir = temp_dir("cli-outputs");
    const std::string tune = (dir / "tune.ym").string();
    const Bytes ym = make_ym56(korvel_test_matrix(50));
    std::ofstream(tune, std::ios::binary).write(reinterpret_cast<const char*>(ym.data()), std::streamsize(ym.size()));
    const std::string cli = "timeout -s KILL 20 " + std::string(KORVEL_CLI);

    // A pipe nobody reads: refused instead of waited on with the stop
    // signals blocked.
    const std::string fifo = (dir / "pipe.flac").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CliResult r = run_shell(cli + " render " + tune + " -o " + fifo + " 2>&1");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find(fifo + ": is a named pipe that nothing reads from"), std::string::npos) << r.output;

    // Standard output, as a pipe and as a file, and a shell's >(command):
    // what is written is what a plain file gets.
    const std::string plain = (dir / "plain.ymk").string();
    ASSERT_EQ(run_shell(cli + " convert " + tune + " -o " + plain + " 2>&1").exit_code, 0);
    const std::string plain_size = std::to_string(std::filesystem::file_size(plain));
    r = run_shell(cli + " convert " + tune + " -o /dev/stdout | wc -c");
    EXPECT_EQ(r.output, plain_size + "\n");
    const std::string redirected = (dir / "redirected.ymk").string();
    r = run_shell(cli + " convert " + tune + " -o /dev/stdout > " + redirected + " && cmp " + plain + " " +
                  redirected + " && echo same");
    EXPECT_EQ(r.output, "same\n");
    r = run_shell("bash -c '" + cli + " convert " + tune + " -o >(wc -c > " + (dir / "count").string() +
                  "); wait $!; cat " + (dir / "count").string() + "'");
    EXPECT_EQ(r.output, plain_size + "\n");
    // A device asks for no format by its name; a file behind standard
    // output asks for the one its own name gives.
    EXPECT_EQ(run_shell(cli + " convert " + tune + " -o /dev/null 2>&1").exit_code, 0);
    const std::string flac = (dir / "behind-stdout.flac").string();
    r = run_shell(cli + " render " + tune + " --seconds 0.1 -o /dev/stdout > " + flac + " && head -c 4 " + flac);
    EXPECT_EQ(r.output, "fLaC");
    std::filesystem::remove_all(dir);
}

// Whether `signal` is blocked in the main thread of process `pid`: then the
// program has set up its own way of taking it.
bool blocks(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigBlk:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

TEST(CliFiles, PlayersEndCleanlyOnASignal)
{
    const auto dir = temp_dir("cli-signals");
    const std::string tune = (dir / "tune.ym").string();
    const Bytes ym = make_ym56(korvel_test_matrix(50));
    std::ofstream(tune, std::ios::binary).write(reinterpret_cast<const char*>(ym.data()), std::streamsize(ym.size()));
    const std::string sound = "SDL_DISKAUDIOFILE=" + (dir / "sound.raw").string();
    std::vector<std::string> environment = {"SDL_AUDIODRIVER=disk", sound};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_", 0) != 0)
            environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::vector<std::vector<std::string>> commands = {{"play", tune}, {"chip", "--reg", "8=15", "--play"}};
    for (const auto& command : commands) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(command[0] + " " + strsignal(signal));
            std::vector<std::string> args = {KORVEL_CLI};
            args.insert(args.end(), command.begin(), command.end());
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
            // The signals as a shell leaves them for a command in the foreground.
            posix_spawnattr_t attributes;
            posix_spawnattr_init(&attributes);
            sigset_t all, none;
            sigfillset(&all);
            sigemptyset(&none);
            posix_spawnattr_setsigdefault(&attributes, &all);
            posix_spawnattr_setsigmask(&attributes, &none);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
            pid_t pid = 0;
            ASSERT_EQ(posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data()), 0);
            posix_spawn_file_actions_destroy(&files);
            posix_spawnattr_destroy(&attributes);

            for (int i = 0; i < 1000 && !blocks(pid, signal); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Playing for a moment, as a listener would before pressing Ctrl+C.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, signal);
            int status = 0;
            pid_t ended = 0;
            for (int i = 0; i < 2000 && ended == 0; ++i) {
                ended = ::waitpid(pid, &status, WNOHANG);
                if (ended == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (ended == 0) {
                ADD_FAILURE() << "still running 20 s after the signal";
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                continue;
            }
            EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvel::test
