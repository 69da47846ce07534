#include "tracker/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace korvel::tracker {

namespace fs = std::filesystem;

FileStatus FileStatus::failure(Kind kind, const std::string& path, std::string_view problem)
{
    FileStatus s;
    s.kind = kind;
    s.message = display_name(path);
    s.message += ": ";
    s.message += problem;
    return s;
}

namespace {

FileStatus io_failure(const std::string& path, std::string_view doing, int error)
{
    std::string problem(doing);
    problem += ": ";
    problem += std::strerror(error);
    return FileStatus::failure(FileStatus::Kind::IoError, path, problem);
}

// Closes a descriptor on every path out of a function.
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
    // Closes now and reports whether the close succeeded.
    bool close_now()
    {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool write_all(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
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

}  // namespace

FileStatus read_whole_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return FileStatus::failure(FileStatus::Kind::NotFound, path, "file was not found");
        return io_failure(path, "cannot open", errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return io_failure(path, "cannot read", errno);
    if (!S_ISREG(st.st_mode))
        return FileStatus::failure(FileStatus::Kind::Refused, path, "is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > max_bytes)
        return FileStatus::failure(FileStatus::Kind::Refused, path,
                                   "file is too large (" + std::to_string(st.st_size) + " bytes, at most "
                                       + std::to_string(max_bytes) + ")");
    std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return io_failure(path, "cannot read", errno);
        }
        if (n == 0)
            break;   // the file shrank while we read it
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    out = std::move(bytes);
    return FileStatus::done();
}

FileStatus write_file_safely(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    const std::string final_name = target.string();

    std::random_device entropy;
    std::string temp_name;
    int raw_fd = -1;
    for (int attempt = 0; attempt < 8 && raw_fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
        temp_name = final_name + suffix;
        raw_fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw_fd < 0 && errno != EEXIST)
            return io_failure(path, "cannot create", errno);
    }
    if (raw_fd < 0)
        return io_failure(path, "cannot create", EEXIST);

    Descriptor fd(raw_fd);
    // Keep the old file's permissions when replacing it.
    struct stat old {};
    if (::stat(final_name.c_str(), &old) == 0)
        ::fchmod(fd.get(), old.st_mode & 07777);

    int error = 0;
    if (!write_all(fd.get(), bytes.data(), bytes.size()) || ::fsync(fd.get()) != 0)
        error = errno;
    if (!fd.close_now() && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp_name.c_str(), final_name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp_name.c_str());
        return io_failure(path, "cannot write", error);
    }
    return FileStatus::done();
}

bool file_exists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

std::string display_name(const std::string& path)
{
    std::string name = fs::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string folder_of(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

std::string extension_of(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

bool has_extension(const std::string& path, std::string_view ext)
{
    std::string own = extension_of(path);
    if (own.size() != ext.size())
        return false;
    for (std::size_t i = 0; i < own.size(); ++i) {
        char c = own[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i])
            return false;
    }
    return true;
}

std::string with_extension(const std::string& path, std::string_view ext)
{
    fs::path p(path);
    p.replace_extension(std::string(ext));
    return p.string();
}

std::string join_path(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return (fs::path(folder) / name).string();
}

std::string safe_file_name(std::string_view name)
{
    std::string out;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (c == '/' || c == '\\' || u < 32 || u == 127) ? '_' : c;
    }
    if (out == "." || out == "..")
        out.clear();
    return out;
}

}  // namespace korvel::tracker
