// The program itself, started as a user starts it: what the command line
// answers before any window, and how it ends on SIGINT and SIGTERM while a
// message box is open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "korvel_version.h"
#include "tests/support/temp_dir.h"

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One run of the program with exactly the environment given (no display
// unless it says so), its output in files of `dir`.
class ProgramRun {
public:
    ProgramRun(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
        const TempDir& dir)
        : out_(dir.file("stdout.txt")), err_(dir.file("stderr.txt"))
    {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen(out_.c_str(), "w", stdout) || !freopen(err_.c_str(), "w", stderr)) _exit(127);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~ProgramRun()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    void signal(int sig) { kill(pid_, sig); }
    // Waits up to `limit` for the end; false when the program still runs.
    bool ends_within(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Waits up to `limit` for `text` on standard error.
    bool says_within(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (err().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    int exit_code() const { return exit_code_; }
    std::string out() const { return read_text(out_); }
    std::string err() const { return read_text(err_); }

private:
    std::string out_, err_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int exit_code_ = -1;
};

// What a desktop session without a display would pass on: a home, a path, a
// language, and nothing that names a display or a Qt platform.
// A sanitizer's options reach the program too.
std::vector<std::string> bare_environment(const TempDir& dir)
{
    std::vector<std::string> env = {"HOME=" + dir.path(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    for (const char* name : {"TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

// The program copied into a bin folder of `dir`, as installed: its settings
// then go to $XDG_CONFIG_HOME/korvel/, which the test can look into, and
// never beside the program in the build folder.
std::string installed_copy(const TempDir& dir)
{
    const std::filesystem::path bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(KORVEL_PROGRAM, bin / "korvel");
    return (bin / "korvel").string();
}

// The environment of a desktop session for a run of installed_copy(dir).
std::vector<std::string> session_environment(const TempDir& dir)
{
    std::vector<std::string> env = bare_environment(dir);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_CONFIG_HOME=" + dir.file("config"));
    env.push_back("XDG_RUNTIME_DIR=" + dir.path());
    env.push_back("SDL_DISKAUDIOFILE=" + dir.file("sound.raw"));
    return env;
}

TEST(Program, HelpAndVersionAnswerOnStandardOutputWithoutADisplay)
{
    const struct {
        std::vector<std::string> args;
        int exit_code;
        const char* out_starts;   // what standard output begins with
        const char* err_starts;   // and standard error; "" for nothing
    } cases[] = {
        {{"--help"}, 0, "usage: korvel [--tracker] [FILE]\n", ""},
        {{"-h"}, 0, "usage: korvel [--tracker] [FILE]\n", ""},
        {{"tune.ym", "--help"}, 0, "usage: korvel [--tracker] [FILE]\n", ""},
        {{"--version"}, 0, "korvel " KORVEL_VERSION "\n", ""},
        {{"--fullscreen"}, 2, "", "korvel: unknown option --fullscreen\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        TempDir dir;
        ProgramRun run(KORVEL_PROGRAM, c.args, bare_environment(dir), dir);
        ASSERT_TRUE(run.ends_within(10s));
        EXPECT_EQ(run.exit_code(), c.exit_code);
        EXPECT_EQ(run.out().rfind(c.out_starts, 0), 0u) << run.out();
        if (*c.err_starts) EXPECT_EQ(run.err().rfind(c.err_starts, 0), 0u) << run.err();
        else EXPECT_EQ(run.err(), "");
    }
    TempDir dir;
    ProgramRun run(KORVEL_PROGRAM, {"--version"}, bare_environment(dir), dir);
    ASSERT_TRUE(run.ends_within(10s));
    EXPECT_EQ(run.out(), "korvel " KORVEL_VERSION "\n") << "one line, nothing else";
    // An answer that cannot be written is a failure.
    for (const char* lost : {"> /dev/full", ">&-"})
        for (const char* option : {"--help", "--version"}) {
            const std::string command = std::string(KORVEL_PROGRAM) + " " + option + " " + lost + " 2>/dev/null";
            const int status = std::system(command.c_str());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << " " << lost;
        }
}

TEST(Program, StopSignalWithAMessageBoxOpenEndsTheRunAndSavesTheSettings)
{
    const struct {
        const char* name;
        int sig;
        std::vector<std::string> sound;   // what makes the message box
        std::vector<std::string> args;
        const char* says;                 // on stderr as the box opens
    } cases[] = {
        // The file on the command line cannot be read: its message is open.
        {"SIGTERM, missing file", SIGTERM, {"SDL_AUDIODRIVER=disk"}, {"missing.ym"}, "missing.ym"},
        {"SIGINT, missing file", SIGINT, {"SDL_AUDIODRIVER=disk"}, {"missing.ym"}, "missing.ym"},
        // Any signal that would end the program ends it the same way.
        {"SIGHUP, missing file", SIGHUP, {"SDL_AUDIODRIVER=disk"}, {"missing.ym"}, "missing.ym"},
        {"SIGUSR1, missing file", SIGUSR1, {"SDL_AUDIODRIVER=disk"}, {"missing.ym"}, "missing.ym"},
        // No sound device: its message opens while the windows are built.
        {"SIGTERM, no sound device", SIGTERM, {"SDL_AUDIODRIVER=no-such-driver"}, {}, "no audio output device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string program = installed_copy(dir);
        std::vector<std::string> env = session_environment(dir);
        env.insert(env.end(), c.sound.begin(), c.sound.end());
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(dir.file(a));
        ProgramRun run(program, args, env, dir);
        // The message goes to stderr as its box opens; the box stays until answered.
        ASSERT_TRUE(run.says_within(c.says, 20s)) << run.err();
        ASSERT_FALSE(run.ends_within(200ms)) << "the program waits at its message box\n" << run.err();
        run.signal(c.sig);
        ASSERT_TRUE(run.ends_within(5s)) << "ended within seconds";
        EXPECT_EQ(run.exit_code(), 0);
        const std::string settings = read_text(dir.file("config/korvel/YM2149.INI"));
        EXPECT_NE(settings.find("[AudioSettings]"), std::string::npos) << "the settings were saved";
        EXPECT_FALSE(std::filesystem::exists(dir.file("bin/YM2149.INI"))) << "not beside an installed program";
    }
}

// A stored rate the program cannot play at is read as 44100 and said once;
// the device never opens at it (1 Hz made closing take minutes, -1 for
// ever), and the program ends at once on SIGTERM, the settings put right.
TEST(Program, AStoredRateNoSetupHasPlaysAt44100AndTheProgramEndsAtOnce)
{
    for (const char* rate : {"1", "-1", "0", "100"}) {
        SCOPED_TRACE(std::string("SampleRate=") + rate);
        TempDir dir;
        const std::string program = installed_copy(dir);
        std::filesystem::create_directories(dir.file("config/korvel"));
        std::ofstream(dir.file("config/korvel/YM2149.INI"))
            << "[AudioSettings]\nSampleRate=" << rate << "\nBuffers=9\n";
        std::vector<std::string> env = session_environment(dir);
        env.push_back("SDL_AUDIODRIVER=disk");
        ProgramRun run(program, {}, env, dir);
        const std::string said = "SampleRate=" + std::string(rate) + " is none of 11025, 22050 and 44100";
        ASSERT_TRUE(run.says_within(said, 20s)) << run.err();
        // Playing: the disk driver's file grows.
        const auto sound_bytes = [&] {
            std::error_code none;
            const uintmax_t n = std::filesystem::file_size(dir.file("sound.raw"), none);
            return none ? 0 : n;
        };
        for (int i = 0; i < 200 && sound_bytes() < 44100; ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_GE(sound_bytes(), 44100u) << "half a second of sound";
        run.signal(SIGTERM);
        ASSERT_TRUE(run.ends_within(5s)) << "ended within seconds\n" << run.err();
        EXPECT_EQ(run.exit_code(), 0);
        const std::string err = run.err();
        EXPECT_EQ(err.find(said), err.rfind(said)) << "said once\n" << err;
        EXPECT_EQ(err.find("left behind"), std::string::npos) << err;
        const std::string settings = read_text(dir.file("config/korvel/YM2149.INI"));
        EXPECT_NE(settings.find("SampleRate=44100\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("Buffers=9\n"), std::string::npos) << settings;
    }
}

// An empty ALSA configuration makes ALSA fail on any machine, sound card or
// not, with its own lines on stderr; only the program's message may show.
TEST(Program, WithoutASoundDeviceOnlyTheProgramsMessageShows)
{
    TempDir dir;
    const std::string empty_config = dir.file("asound.conf");
    std::ofstream(empty_config) << "\n";
    std::vector<std::string> env = session_environment(dir);
    env.push_back("SDL_AUDIODRIVER=alsa");
    env.push_back("ALSA_CONFIG_PATH=" + empty_config);
    ProgramRun run(installed_copy(dir), {}, env, dir);
    ASSERT_TRUE(run.says_within("korvel: no audio output device: ", 20s)) << run.err();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.ends_within(5s));
    const std::string err = run.err();
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    const std::string ours = "korvel: no audio output device: ";
    ASSERT_NE(err.find(ours), std::string::npos) << err;
    EXPECT_EQ(err.find(ours, err.find(ours) + 1), std::string::npos) << "said once\n" << err;
}

}  // namespace
}  // namespace korvel::test
