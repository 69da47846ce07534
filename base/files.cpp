#include "base/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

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

private:
    int fd_;
};

FileError failed(FileError::Kind kind, int code = 0) { return {kind, code, 0}; }

bool write_all(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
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

// Eight hex digits that no other writer is likely to pick at the same time.
std::string temp_suffix()
{
    uint32_t r = 0;
    if (::getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r))
        r = static_cast<uint32_t>(::getpid()) * 2654435761u ^ static_cast<uint32_t>(::time(nullptr));
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", r);
    return suffix;
}

}  // namespace

std::string FileError::system_text() const { return std::strerror(code); }

FileError read_whole_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out,
                          bool regular_only)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return failed(errno == ENOENT ? FileError::Kind::NotFound : FileError::Kind::CannotOpen, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return failed(FileError::Kind::CannotRead, errno);
    const bool regular = S_ISREG(st.st_mode);
    if (S_ISDIR(st.st_mode) || (regular_only && !regular))
        return failed(FileError::Kind::NotRegular);
    if (regular && static_cast<uint64_t>(st.st_size) > max_bytes)
        return {FileError::Kind::TooLarge, 0, static_cast<uint64_t>(st.st_size)};

    // Read to the end whatever the size said: the file may change meanwhile,
    // and a pipe has no size.
    std::vector<uint8_t> bytes(regular ? static_cast<std::size_t>(st.st_size) + 1 : 65536);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > max_bytes)
                return failed(FileError::Kind::TooLarge);
            bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(FileError::Kind::CannotRead, errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done > max_bytes)
        return failed(FileError::Kind::TooLarge);
    bytes.resize(done);
    out = std::move(bytes);
    return {};
}

ReplacingFile::ReplacingFile(const std::string& path)
{
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    target_ = target.string();
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        temp_path_ = target_ + temp_suffix();
        fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            error_ = failed(FileError::Kind::CannotCreate, errno);
            return;
        }
    }
    if (fd_ < 0) {
        error_ = failed(FileError::Kind::CannotCreate, EEXIST);
        return;
    }
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0)
        ::fchmod(fd_, old.st_mode & 07777);
}

ReplacingFile::~ReplacingFile()
{
    if (!committed_)
        discard();
}

void ReplacingFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_path_.empty() && !error_)
        ::unlink(temp_path_.c_str());
}

FileError ReplacingFile::write(std::span<const uint8_t> bytes)
{
    if (error_)
        return error_;
    if (!write_all(fd_, bytes.data(), bytes.size()))
        return failed(FileError::Kind::CannotWrite, errno);
    return {};
}

FileError ReplacingFile::commit()
{
    if (error_)
        return error_;
    int error = 0;
    if (::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    if (error == 0 && ::rename(temp_path_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error != 0)
        return failed(FileError::Kind::CannotWrite, error);
    committed_ = true;
    return {};
}

FileError write_file_atomically(const std::string& path, std::span<const uint8_t> bytes)
{
    ReplacingFile file(path);
    if (FileError e = file.write(bytes))
        return e;
    return file.commit();
}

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
