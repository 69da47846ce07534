// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files that are not ordinary files, for the tests of the readers and
// writers: named pipes, devices, huge sparse files, small file systems that
// are full or read-only, and a guard that frees a reader stuck on a pipe.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace korvel::test {

inline std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// A file of `size` bytes that holds no blocks (it reads as zeros).
inline bool make_sparse(const std::string& path, uint64_t size)
{
    std::ofstream(path, std::ios::binary).flush();
    return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

// A character device that discards what is written to it, like /dev/null:
// a node of our own where we may make one (so that a writer that replaced
// it would not take the machine's /dev/null with it), else /dev/null.
inline std::string null_device(const std::string& folder)
{
    const std::string own = folder + "/null";
    if (::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return own;
    return "/dev/null";
}

// A block device for one test: a loop device over a small file of its own
// where the test may attach one, else a block node made in `folder` for a
// loop device's number (enough to refuse it by; nothing opens it). Needs
// root; `path()` is empty when neither could be made.
class BlockDevice {
public:
    explicit BlockDevice(const std::string& folder)
    {
        const std::string backing = folder + "/disk.img";
        if (::geteuid() != 0 || !make_sparse(backing, 1 << 20))
            return;
        const std::string attach = "losetup --find --show '" + backing + "' 2>/dev/null";
        if (FILE* p = ::popen(attach.c_str(), "r")) {
            char line[256] = {};
            if (std::fgets(line, sizeof line, p))
                path_ = std::string(line, std::strcspn(line, "\n"));
            if (::pclose(p) != 0 || mode_of_path(path_) == 0 || !S_ISBLK(mode_of_path(path_)))
                path_.clear();
        }
        loop_ = !path_.empty();
        if (!loop_ && ::mknod((folder + "/disk").c_str(), S_IFBLK | 0600, makedev(7, 255)) == 0)
            path_ = folder + "/disk";
    }
    ~BlockDevice()
    {
        // A loop device that will not go is only left behind.
        if (loop_ && std::system(("losetup -d '" + path_ + "'").c_str()) != 0) {
        }
    }
    BlockDevice(const BlockDevice&) = delete;
    BlockDevice& operator=(const BlockDevice&) = delete;

    const std::string& path() const { return path_; }
    // Whether it is a real loop device, whose contents can be read back.
    bool loop() const { return loop_; }

private:
    static mode_t mode_of_path(const std::string& path)
    {
        struct stat st {};
        return !path.empty() && ::stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }
    std::string path_;
    bool loop_ = false;
};

// Runs `read` on its own thread. When it has not returned after ten
// seconds (it waits on the pipe `fifo` for a writer that never comes), the
// pipe is opened for writing to let it go, and the test fails.
template <class Read>
void expect_no_wait(const std::string& fifo, Read read)
{
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on the pipe " << fifo;
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    runner.join();
}

// A small tmpfs mounted over `folder` for one test, read-only or of
// `bytes` size. Needs root (or the right to mount); `mounted()` says.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, uint64_t bytes, bool read_only) : folder_(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& folder() const { return folder_; }

    // Fills what is left of it with one file.
    void fill() const
    {
        std::ofstream out(folder_ + "/filler", std::ios::binary);
        const std::vector<char> block(4096, 'f');
        while (out.write(block.data(), std::streamsize(block.size())))
            ;
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

// The process's file-size limit lowered to `bytes` while alive.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// The process's umask set to `mask` while alive.
class Umask {
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t saved_;
};

inline mode_t mode_of(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace korvel::test
