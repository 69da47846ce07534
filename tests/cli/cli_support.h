// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs korvel-cli as a user would and reads what it wrote.

#include <sndfile.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace korvel::test {

struct CliResult {
    int exit_code = -1;
    std::string output;   // stdout and stderr together
};

// Runs a shell command line and collects what it prints.
inline CliResult run_shell(const std::string& command)
{
    CliResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.output.append(buf.data(), n);
    const int status = pclose(pipe);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline CliResult run_cli(const std::string& args)
{
    return run_shell(std::string(KORVEL_CLI) + " " + args + " 2>&1");
}

struct Sound {
    int rate = 0;
    int channels = 1;
    std::vector<int16_t> samples;   // interleaved when stereo
};

inline Sound read_sound(const std::filesystem::path& path)
{
    Sound s;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_read_short(f, s.samples.data(), sf_count_t(s.samples.size()));
    sf_close(f);
    return s;
}

// A fresh folder for one test's files.
inline std::filesystem::path temp_dir(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("korvel-test-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace korvel::test
