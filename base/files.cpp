// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <utility>

namespace korvel {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor on every way out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// How a step of a read or write failed, before it is put in words for a
// refusal: the system's error number where there is one.
struct Failure {
    RefusalKind kind = RefusalKind::CannotRead;
    bool failed = false;
    int code = 0;              // errno, 0 when the step has none
    uint64_t size = 0;         // TooLarge: the file's size, or the bytes read when it grew
    uint64_t limit = 0;        // TooLarge: the reader's limit
    const char* node = "";     // NotRegular: what it is ("a folder", "a named pipe", ...)

    explicit operator bool() const { return failed; }
    std::string text(const TooLargeText& too_large) const;
    Refusal refusal(const std::string& file, const TooLargeText& too_large = {}) const
    {
        return {kind, file, text(too_large)};
    }
};

std::string Failure::text(const TooLargeText& too_large) const
{
    const std::string system = std::strerror(code);
    switch (kind) {
    case RefusalKind::NotFound: return system;
    case RefusalKind::CannotOpen: return "cannot open: " + system;
    case RefusalKind::CannotRead: return "cannot read: " + system;
    case RefusalKind::NotRegular: return std::string("is ") + node + ", not a regular file";
    case RefusalKind::TooLarge:
        if (too_large)
            return too_large(size, limit);
        return "is " + std::string(size > limit ? std::to_string(size) + " bytes, " : "") + "more than the " +
               std::to_string(limit) + " bytes such a file can be";
    case RefusalKind::NoReader: return "is a named pipe that nothing reads from";
    case RefusalKind::CannotCreate: return "cannot create it: " + system;
    case RefusalKind::CannotWrite:
        if (code == EFBIG)
            return "cannot write: larger than this process may write (" + system + ")";
        return "cannot write: " + system;
    default: return system;
    }
}

Failure failed(RefusalKind kind, int code = 0)
{
    Failure e;
    e.kind = kind;
    e.failed = true;
    e.code = code;
    return e;
}

Failure too_large(uint64_t size, uint64_t limit)
{
    Failure e = failed(RefusalKind::TooLarge);
    e.size = size;
    e.limit = limit;
    return e;
}

// What a file of `mode` is, for a message; nullptr for a regular file.
const char* special_node(mode_t mode)
{
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

Failure not_regular(const char* node)
{
    Failure e = failed(RefusalKind::NotRegular);
    e.node = node;
    return e;
}

// Refuses what `st` shows not to be a regular file of at most max_bytes.
Failure check_input(const struct stat& st, uint64_t max_bytes)
{
    if (const char* node = special_node(st.st_mode))
        return not_regular(node);
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > max_bytes)
        return too_large(size, max_bytes);
    return {};
}

// One read, repeated when a signal interrupts it before anything arrived.
ssize_t read_some(int fd, uint8_t* into, std::size_t count)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, count);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool write_all(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked: if 4 of 10 go out, the next turn offers the other
        // 6. On failure errno is left for the caller.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Without this, a write past the file-size limit (ulimit -f) ends the
// program at once; ignored, the write fails with EFBIG and is reported.
void ignore_file_size_signal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction old {};
        if (::sigaction(SIGXFSZ, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
            return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    });
}

uint64_t name_seed()
{
    uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
        seed = clock_seed() ^ (static_cast<uint64_t>(::getpid()) << 32);
    return seed;
}

// The file `path` finally names, its symbolic links followed (relative ones
// from the link's folder); `path` itself when it is no link.
std::string follow_links(const std::string& path, Failure& error)
{
    std::string current = path;
    // As many links as the system itself follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string link(static_cast<std::size_t>(std::max<off_t>(st.st_size, 64)) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
            if (n < 0)
                return current;   // gone meanwhile: write the name as it stands
            if (static_cast<std::size_t>(n) < link.size()) {
                link.resize(static_cast<std::size_t>(n));
                break;
            }
            link.resize(link.size() * 2);
        }
        if (link.empty())
            return current;
        current = link.front() == '/' ? link : join_path(folder_of(current), link);
    }
    error = failed(RefusalKind::CannotCreate, ELOOP);
    return current;
}

// The owner and group of the old file for its replacement. Root replacing
// someone's file keeps it theirs; others may only pick among their own
// groups, and a refusal leaves the replacement ours.
void give_to_owner(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_gid != ::getegid())
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0);
}

// Syncs the folder `dir` ("" for the current one), so that a rename in it
// lasts; a system that cannot sync folders loses nothing by this failing.
void sync_folder(const std::string& dir)
{
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// ---- Reading -----------------------------------------------------------------

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_)
{
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

std::optional<Refusal> open_input_file(const std::string& path, uint64_t max_bytes, InputFile& out,
                                       const TooLargeText& too_large)
{
    const auto refused = [&](const Failure& f) { return f.refusal(path, too_large); };
    // Looked at before it is opened: opening a device can do something by
    // itself, and opening a pipe waits for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return refused(failed(errno == ENOENT ? RefusalKind::NotFound : RefusalKind::CannotOpen, errno));
    if (const Failure e = check_input(st, max_bytes))
        return refused(e);

    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return refused(failed(errno == ENOENT ? RefusalKind::NotFound : RefusalKind::CannotOpen, errno));
    if (::fstat(fd.get(), &st) != 0)
        return refused(failed(RefusalKind::CannotRead, errno));
    if (const Failure e = check_input(st, max_bytes))
        return refused(e);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refused(failed(RefusalKind::CannotRead, errno));

    InputFile file;
    file.fd_ = fd.release();
    file.size_ = static_cast<uint64_t>(st.st_size);
    out = std::move(file);
    return {};
}

std::optional<Refusal> read_whole_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out,
                                       const TooLargeText& too_large_text)
{
    InputFile file;
    if (std::optional<Refusal> e = open_input_file(path, max_bytes, file, too_large_text))
        return e;
    const auto refused = [&](const Failure& f) { return f.refusal(path, too_large_text); };
    // Read to the end whatever the size said, since the file may grow
    // meanwhile, but never past one byte over the limit.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(file.size()) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > max_bytes)
                return refused(too_large(done, max_bytes));
            bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
        }
        const ssize_t n = read_some(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return refused(failed(RefusalKind::CannotRead, errno));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done > max_bytes)
        return refused(too_large(done, max_bytes));
    bytes.resize(done);
    out = std::move(bytes);
    return {};
}

std::optional<Refusal> read_file_start(const std::string& path, std::size_t count, std::vector<uint8_t>& out)
{
    InputFile file;
    if (std::optional<Refusal> e = open_input_file(path, std::numeric_limits<uint64_t>::max(), file))
        return e;
    const auto refused = [&](const Failure& f) { return f.refusal(path); };
    std::vector<uint8_t> bytes(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = read_some(file.fd(), bytes.data() + done, count - done);
        if (n < 0)
            return refused(failed(RefusalKind::CannotRead, errno));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    out = std::move(bytes);
    return {};
}

// ---- Writing -----------------------------------------------------------------

int create_temporary(const std::string& folder, unsigned mode, SeededRandom& names, std::string& path,
                     std::optional<Refusal>& error)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz234567";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".korvel-";
        uint64_t bits = names.next();
        for (int i = 0; i < 8; ++i, bits >>= 5)
            name += kLetters[bits & 31];
        path = join_path(folder, name);
        // O_EXCL: a name that exists in any form, a link included, fails.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = failed(RefusalKind::CannotCreate, errno).refusal(folder);
            path.clear();
            return -1;
        }
    }
    error = failed(RefusalKind::CannotCreate, EEXIST).refusal(folder);
    path.clear();
    return -1;
}

OutputFile::OutputFile(const std::string& path) : name_(path)
{
    ignore_file_size_signal();
    if (path.empty()) {
        error_ = failed(RefusalKind::CannotCreate, ENOENT).refusal(name_);
        return;
    }
    // What the name stands for as the system follows its links, including
    // those that name no path (/dev/stdout or /dev/fd/N, a pipe's end).
    struct stat named {};
    const bool named_exists = ::stat(path.c_str(), &named) == 0;
    if (!named_exists && errno != ENOENT) {
        // The system will not follow the name (a loop of links, a link
        // another user left in a shared sticky folder such as /tmp, a folder
        // we may not search): neither does the writer.
        error_ = failed(RefusalKind::CannotCreate, errno).refusal(name_);
        return;
    }
    if (named_exists && S_ISDIR(named.st_mode)) {
        error_ = not_regular("a folder").refusal(name_);
        return;
    }
    if (named_exists && S_ISBLK(named.st_mode)) {
        // A disk or a partition: a sound file or a score written over it
        // (a slip of the finger from /dev/sdb1 to /dev/sdb) destroys it.
        error_ = not_regular("a block device").refusal(name_);
        return;
    }
    if (named_exists && !S_ISREG(named.st_mode)) {
        // A pipe or character device cannot be replaced by a file: write it
        // in place.
        open_in_place(path, named.st_mode, 0);
        return;
    }
    Failure loop;
    target_ = follow_links(path, loop);
    if (loop) {
        error_ = loop.refusal(name_);
        return;
    }

    struct stat old {};
    const bool exists = ::lstat(target_.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        error_ = not_regular("a folder").refusal(name_);
        return;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        open_in_place(target_, old.st_mode, 0);
        return;
    }
    if (named_exists && (!exists || old.st_dev != named.st_dev || old.st_ino != named.st_ino)) {
        // The links lead to no name of the file they stand for (a
        // descriptor's link to a file deleted or moved since): only the
        // file itself can be written.
        open_in_place(path, named.st_mode, O_TRUNC);
        return;
    }

    SeededRandom names(name_seed());
    // A new file gets 0666 less the umask from the system; a replacement is
    // never readable by more people than the old file while it is written.
    fd_ = create_temporary(folder_of(target_), exists ? (old.st_mode & 0777) : 0666, names, temp_path_, error_);
    if (error_)
        error_->file = name_;
    if (fd_ < 0 || !exists)
        return;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        give_to_owner(fd_, old);
    ::fchmod(fd_, old.st_mode & 0777);
}

void OutputFile::open_in_place(const std::string& path, unsigned type, int flags)
{
    in_place_ = true;
    target_ = path;
    if (S_ISSOCK(type)) {
        error_ = not_regular("a socket").refusal(name_);   // open() cannot write one
        return;
    }
    if (S_ISBLK(type)) {
        error_ = not_regular("a block device").refusal(name_);
        return;
    }
    // Never waits: a pipe nobody reads yet would hold the open, and the
    // signals that could end it may be blocked in this thread. A reader
    // started just before us is given a moment to open its end.
    const int open_flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags;
    for (int attempt = 0;; ++attempt) {
        fd_ = ::open(path.c_str(), open_flags);
        if (fd_ >= 0 || errno != ENXIO || !S_ISFIFO(type) || attempt == kReaderWaits)
            break;
        ::usleep(kReaderWaitMicroseconds);
    }
    if (fd_ < 0) {
        error_ = (errno == ENXIO && S_ISFIFO(type) ? failed(RefusalKind::NoReader, errno)
                                                   : failed(RefusalKind::CannotOpen, errno))
                     .refusal(name_);
        return;
    }
    const int mode = ::fcntl(fd_, F_GETFL);
    if (mode < 0 || ::fcntl(fd_, F_SETFL, mode & ~O_NONBLOCK) != 0) {
        error_ = failed(RefusalKind::CannotOpen, errno).refusal(name_);
        ::close(fd_);
        fd_ = -1;
    }
}

OutputFile::~OutputFile()
{
    if (!committed_)
        discard();
}

void OutputFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_path_.empty())
        ::unlink(temp_path_.c_str());
}

std::optional<Refusal> OutputFile::write(std::span<const uint8_t> bytes)
{
    if (error_)
        return error_;
    const BrokenPipeAsError pipe_errors(in_place_);
    if (!write_all(fd_, bytes.data(), bytes.size()))
        return failed(RefusalKind::CannotWrite, errno).refusal(name_);
    return {};
}

std::optional<Refusal> OutputFile::commit()
{
    if (error_)
        return error_;
    if (committed_)
        return {};
    int error = 0;
    // A pipe or device has nothing to sync, and some refuse the call.
    if (!in_place_ && ::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    if (error == 0 && !in_place_ && ::rename(temp_path_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error != 0)
        return failed(RefusalKind::CannotWrite, error).refusal(name_);
    committed_ = true;
    if (!in_place_)
        sync_folder(folder_of(target_));
    return {};
}

BrokenPipeAsError::BrokenPipeAsError(bool active) : active_(active)
{
    if (!active_)
        return;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old_mask_);
    sigset_t pending;
    was_pending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

BrokenPipeAsError::~BrokenPipeAsError()
{
    if (!active_)
        return;
    sigset_t pending;
    if (!was_pending_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec now{0, 0};
        while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

std::optional<Refusal> write_output_file(const std::string& path, std::span<const uint8_t> bytes)
{
    OutputFile file(path);
    if (std::optional<Refusal> e = file.write(bytes))
        return e;
    return file.commit();
}

// ---- Path pieces -------------------------------------------------------------

std::string file_name_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

std::string join_path(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    // The / operator adds no second slash after a folder ending in one; an absolute name replaces
    // the folder.
    return (fs::path(folder) / name).string();
}

bool ends_with_ci(std::string_view path, std::string_view suffix)
{
    if (path.size() < suffix.size()) return false;
    const std::string_view end = path.substr(path.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) return false;
    return true;
}

}  // namespace korvel
