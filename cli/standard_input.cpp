// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace korvel::cli {
namespace {

// One byte past the largest score file, so that the reader refuses an
// input that is too large with its own message.
constexpr size_t kCopyLimit = (size_t{16} << 20) + 1;

}  // namespace

// The file goes first, because rmdir removes only an empty folder. Each name is tested on its own,
// so a copy that failed after making the folder still has the folder removed.
StandardInput::~StandardInput()
{
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

const std::string& StandardInput::copy()
{
    // Standard input can be consumed only once, so a second "-" gets the file made for the first.
    if (!path_.empty()) return path_;
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/korvel-stdin-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("standard input: cannot make a temporary folder: " + std::string(std::strerror(errno)));
    folder_ = name.data();
    const std::string path = folder_ + "/standard-input";
    // O_EXCL makes the call fail rather than reuse an existing file, and mode 0600 keeps the copy
    // readable by its owner alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("standard input: cannot copy it: " + std::string(std::strerror(errno)));
    path_ = path;
    std::vector<char> buffer(1 << 16);
    size_t total = 0;
    // The read size shrinks near the limit of 16777217 bytes: after 256 full buffers of 65536
    // bytes, one byte remains to be asked for. A longer input is cut there without an error.
    while (total < kCopyLimit) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), std::min(buffer.size(), kCopyLimit - total));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may change errno before the message is built.
            const int e = errno;
            ::close(fd);
            throw std::runtime_error("standard input: cannot read: " + std::string(std::strerror(e)));
        }
        if (n == 0) break;
        // write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                const int e = errno;
                ::close(fd);
                throw std::runtime_error("standard input: cannot copy it: " + std::string(std::strerror(e)));
            }
            done += w;
        }
        total += static_cast<size_t>(n);
    }
    ::close(fd);
    return path_;
}

std::string StandardInput::replace_dash(const std::string& name) { return name == "-" ? copy() : name; }

std::vector<std::string> StandardInput::replace_dash(std::vector<std::string> names)
{
    // The names keep their order and number; two "-" entries both become the same path.
    for (std::string& n : names) n = replace_dash(n);
    return names;
}

}  // namespace korvel::cli
