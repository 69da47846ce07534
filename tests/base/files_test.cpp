// SPDX-License-Identifier: GPL-3.0-or-later
// The shared file helpers: what a reader may open and how much it reads,
// how an output file takes its target's place, and the path pieces. The
// tables of every reader and writer of the program are in
// tests/files/special_files_test.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <utility>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <optional>
#include <thread>

#include "base/files.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"

namespace korvel::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using MaybeRefusal = std::optional<Refusal>;

// Whether a refusal gives the system's words for error `code`.
testing::AssertionResult gives_system_error(const MaybeRefusal& e, int code)
{
    if (!e)
        return testing::AssertionFailure() << "not refused";
    const std::string words = std::strerror(code);
    // Only the end is compared, so the problem may put its own words before the system's. The
    // length is tested first because the subtraction would wrap round for a shorter problem. Text
    // after the system's words, such as a closing bracket, makes this fail.
    if (e->problem.size() >= words.size() && e->problem.compare(e->problem.size() - words.size(), words.size(), words) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << e->problem << "\" does not end in \"" << words << "\"";
}

// A listening socket bound to `path`, closed with the object.
class Socket {
public:
    // Binding is what creates the socket file at the path. Closing the descriptor does not remove
    // that file, so it is left for the folder's clean-up.
    explicit Socket(const std::string& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies one byte less than the field holds; the zeroed address then supplies the
        // terminator.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        // A constructor cannot use the ASSERT macros, which return from the function, so the
        // failure is only recorded.
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot bind " << path;
    }
    ~Socket() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

private:
    int fd_ = -1;
};

TEST(ReadWholeFile, ReadsRegularFilesUpToTheLimitAndRefusesEverythingElse)
{
    TempDir dir;
    const std::string four = dir.write("four", {1, 2, 3, 4});
    fs::create_directory(dir.file("folder"));
    ASSERT_TRUE(make_fifo(dir.file("fifo")));
    // The size is 2 GiB but it is all hole, so it takes next to no room on disk. 2147483648 is
    // also one more than a signed 32-bit size can hold.
    ASSERT_TRUE(make_sparse(dir.file("sparse"), uint64_t{2} << 30));
    fs::create_symlink(four, dir.file("link-to-four"));
    fs::create_symlink(dir.file("fifo"), dir.file("link-to-fifo"));
    const Socket socket(dir.file("socket"));
    using K = RefusalKind;
    struct Case {
        const char* name;
        std::string path;
        size_t max;
        std::optional<K> kind;   // none: read
        const char* text;        // in the problem
    };
    const Case cases[] = {
        {"whole file at the limit", four, 4, std::nullopt, ""},
        {"through a link", dir.file("link-to-four"), 4, std::nullopt, ""},
        {"one byte over", four, 3, K::TooLarge, "is 4 bytes, more than the 3 bytes"},
        {"2 GiB of holes", dir.file("sparse"), 1 << 20, K::TooLarge, "is 2147483648 bytes"},
        {"missing", dir.file("none"), 10, K::NotFound, "No such file or directory"},
        {"inside a file", four + "/x", 10, K::CannotOpen, "Not a directory"},
        {"a folder", dir.file("folder"), 10, K::NotRegular, "is a folder, not a regular file"},
        {"a named pipe", dir.file("fifo"), 10, K::NotRegular, "is a named pipe, not a regular file"},
        {"a link to a pipe", dir.file("link-to-fifo"), 10, K::NotRegular, "is a named pipe"},
        {"an endless device", "/dev/zero", 10, K::NotRegular, "is a character device, not a regular file"},
        {"a socket", dir.file("socket"), 10, K::NotRegular, "is a socket, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker: a refusal must leave the caller's bytes untouched, and a read must replace
        // them rather than append.
        Bytes out{9};
        MaybeRefusal e;
        // Opening a named pipe for reading normally blocks until a writer comes, so a reader that
        // opened first and checked afterwards could hang here.
        expect_no_wait(dir.file("fifo"), [&] { e = read_whole_file(c.path, c.max, out); });
        // Has to end the test on a mismatch, since the kind is dereferenced below whenever there
        // is a refusal.
        ASSERT_EQ(e.has_value(), c.kind.has_value());
        if (e) {
            EXPECT_EQ(e->kind, *c.kind);
            // The refusal names the path as it was passed in, even when a link led somewhere else.
            EXPECT_EQ(e->file, c.path);
            EXPECT_NE(e->problem.find(c.text), std::string::npos) << e->problem;
        }
        if (!c.kind) {
            EXPECT_EQ(out, (Bytes{1, 2, 3, 4}));
        } else {
            EXPECT_EQ(out, Bytes{9}) << "left as it was";
        }
    }
}

TEST(ReadWholeFile, AFileLargerThanItsSizeSaidIsReadToItsEndButNoFurtherThanTheLimit)
{
    // The kernel's files say 0 bytes and hold more.
    Bytes status;
    // The result holds a refusal or nothing, so false means the read succeeded.
    EXPECT_FALSE(read_whole_file("/proc/self/status", 1 << 20, status));
    EXPECT_GT(status.size(), 100u);
    const MaybeRefusal e = read_whole_file("/proc/self/status", 50, status);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, RefusalKind::TooLarge);
    // The true size is not known in advance, so 51 is simply the limit plus the one byte that
    // proves the file is longer.
    EXPECT_EQ(e->problem, "is 51 bytes, more than the 50 bytes such a file can be") << "stops one byte past the limit";
    // A reader's own words for it, given the size.
    const MaybeRefusal worded = read_whole_file("/proc/self/status", 50, status, [](uint64_t size, uint64_t limit) {
        return std::to_string(size) + " of " + std::to_string(limit);
    });
    ASSERT_TRUE(worded);
    // The caller's words replace the whole problem, while the path in front still comes from the
    // refusal.
    EXPECT_EQ(worded->message(), "/proc/self/status: 51 of 50");
}

TEST(ReadFileStart, ReadsTheStartOfAFileOfAnySizeAndNothingElse)
{
    TempDir dir;
    ASSERT_TRUE(make_sparse(dir.file("sparse"), uint64_t{2} << 30));
    const std::string short_file = dir.write("short", {7, 7});
    ASSERT_TRUE(make_fifo(dir.file("fifo")));
    Bytes head;
    // Unlike a whole read, a file far over the count is no refusal: the first 8 bytes are taken,
    // here zeros from the hole.
    EXPECT_FALSE(read_file_start(dir.file("sparse"), 8, head));
    EXPECT_EQ(head, Bytes(8, 0));
    EXPECT_FALSE(read_file_start(short_file, 8, head));
    // The buffer held 8 bytes from the read before; a short file shrinks it to what was there.
    EXPECT_EQ(head, (Bytes{7, 7}));
    MaybeRefusal e;
    expect_no_wait(dir.file("fifo"), [&] { e = read_file_start(dir.file("fifo"), 8, head); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, RefusalKind::NotRegular);
}

TEST(OutputFile, ReplacesARegularFileKeepingItsModeAndLeavesNoTemporary)
{
    TempDir dir;
    // Mode 0444 shows that the target itself is never opened for writing: a new file takes over
    // its name, which needs rights on the folder, not on the old file.
    for (const mode_t mode : {0600, 0640, 0444}) {
        SCOPED_TRACE(mode);
        const std::string target = dir.write("kept.bin", {1, 2, 3});
        ::chmod(target.c_str(), mode);
        EXPECT_FALSE(write_output_file(target, Bytes{9, 8}));
        EXPECT_EQ(file_bytes(target), (Bytes{9, 8}));
        // The mask drops the file type and keeps the permission bits with set-id and sticky.
        EXPECT_EQ(mode_of(target) & 07777, mode);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept.bin"});
        fs::remove(target);
    }
}

TEST(OutputFile, ANewFileHonoursTheUmask)
{
    TempDir dir;
    // A new file gets 0666 less the bits of the mask: 077 leaves 0600, 022 leaves 0644 and 0
    // leaves 0666.
    for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{077, 0600}, {022, 0644}, {0, 0666}}) {
        const Umask umask(mask);
        // Each mask has a name of its own, so no case replaces an existing file and inherits its
        // mode.
        const std::string target = dir.file("new-" + std::to_string(mask));
        EXPECT_FALSE(write_output_file(target, Bytes{1}));
        EXPECT_EQ(mode_of(target) & 07777, mode) << "umask " << mask;
    }
}

TEST(OutputFile, WithoutACommitTheOldFileStaysAndTheTemporaryGoes)
{
    TempDir dir;
    const std::string target = dir.write("kept.bin", {1, 2, 3});
    ::chmod(target.c_str(), 0600);
    {
        // The inner scope ends without commit(), so the destructor has to clean up.
        OutputFile file(target);
        ASSERT_FALSE(file.error());
        EXPECT_FALSE(file.in_place());
        EXPECT_FALSE(file.write(Bytes{5, 5, 5, 5}));
        EXPECT_EQ(dir.entries().size(), 2u) << "the temporary stands beside the target";
        EXPECT_EQ(mode_of(file.temp_path()) & 0777, 0600u) << "no wider open than the file it replaces";
        // The prefix .korvel- and eight drawn characters. The length does not depend on the
        // target's name, so a long target cannot make the temporary's name too long.
        EXPECT_EQ(file_name_of(file.temp_path()).size(), 16u) << file.temp_path();
    }
    EXPECT_EQ(file_bytes(target), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept.bin"});
}

TEST(OutputFile, LinksAreFollowedToTheFileTheyNameAndStay)
{
    TempDir dir;
    fs::create_directory(dir.file("elsewhere"));
    const std::string real = dir.write("elsewhere/real.ini", {1});
    ::chmod(real.c_str(), 0600);
    // A relative link is resolved from the folder the link is in, not from the working directory.
    fs::create_symlink("elsewhere/real.ini", dir.file("relative"));
    fs::create_symlink(dir.file("relative"), dir.file("chain"));
    fs::create_symlink("elsewhere/missing.ini", dir.file("dangling"));
    fs::create_symlink("loop-b", dir.file("loop-a"));
    fs::create_symlink("loop-a", dir.file("loop-b"));
    // Grows by one byte per link, so the second write cannot pass on what the first one left
    // behind.
    Bytes content{2};
    for (const char* link : {"relative", "chain"}) {
        SCOPED_TRACE(link);
        content.push_back(3);
        EXPECT_FALSE(write_output_file(dir.file(link), content));
        // Renaming the new file over the path as given would have put a regular file in the link's
        // place.
        EXPECT_TRUE(fs::is_symlink(dir.file(link)));
        EXPECT_EQ(file_bytes(real), content);
        EXPECT_EQ(mode_of(real) & 07777, 0600u);
    }
    EXPECT_FALSE(write_output_file(dir.file("dangling"), Bytes{4}));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    EXPECT_EQ(file_bytes(dir.file("elsewhere/missing.ini")), Bytes{4}) << "the file the link names is made";
    const MaybeRefusal loop = write_output_file(dir.file("loop-a"), Bytes{5});
    // Following the two links has to end with an error instead of going round for ever.
    EXPECT_TRUE(gives_system_error(loop, ELOOP));
    EXPECT_TRUE(fs::is_symlink(dir.file("loop-a")));
    // The replaced file's folder holds no leftover temporary either.
    EXPECT_EQ(TempDir::entries_of(dir.file("elsewhere")), (std::vector<std::string>{"missing.ini", "real.ini"}));
}

TEST(OutputFile, ALinkTheSystemWillNotFollowIsNotFollowedByTheWriterEither)
{
    // The system follows a link another user left in a shared sticky folder
    // (such as /tmp) for nobody else, root included, where links are
    // protected: writing through it would let that user aim a save anywhere.
    std::ifstream setting("/proc/sys/fs/protected_symlinks");
    int protected_links = 0;
    setting >> protected_links;
    // If the setting cannot be read the value stays 0, and the test is skipped.
    if (protected_links != 1 || ::geteuid() != 0)
        GTEST_SKIP() << "needs protected links and the right to give a link to another user";
    TempDir dir;
    const std::string victim = dir.write("victim", {1, 2, 3});
    const std::string shared = dir.file("shared");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string planted = shared + "/out.ymk";
    fs::create_symlink(victim, planted);
    // Changes the owner of the link itself, not of the file it names. The rule applies when the
    // link's owner is neither the one following it nor the owner of the sticky folder.
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    const MaybeRefusal e = write_output_file(planted, Bytes{9});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, RefusalKind::CannotCreate);
    EXPECT_TRUE(gives_system_error(e, EACCES));
    EXPECT_EQ(file_bytes(victim), (Bytes{1, 2, 3}));
    // The refused save leaves no temporary in the shared folder.
    EXPECT_EQ(TempDir::entries_of(shared), std::vector<std::string>{"out.ymk"});
}

TEST(OutputFile, PipesAndDevicesAreWrittenInPlaceAndFoldersRefused)
{
    TempDir dir;
    // A pipe: what is written reaches its reader, and it stays a pipe.
    const std::string fifo = dir.file("pipe");
    ASSERT_TRUE(make_fifo(fifo));
    Bytes received;
    // The reader needs its own thread, because reading a pipe to its end blocks until the writer
    // has opened and closed it.
    std::thread reader([&] { received = file_bytes(fifo); });
    EXPECT_FALSE(write_output_file(fifo, Bytes{1, 2, 3}));
    // The join has to come before received is read, as the other thread fills it.
    reader.join();
    EXPECT_EQ(received, (Bytes{1, 2, 3}));
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));

    const std::string null = null_device(dir.path());
    {
        OutputFile file(null);
        EXPECT_TRUE(file.in_place());
        EXPECT_TRUE(file.temp_path().empty());
        // In place there is nothing to rename: write() goes straight to the device, and commit()
        // still has to succeed.
        EXPECT_FALSE(file.write(Bytes(100000, 1)));
        EXPECT_FALSE(file.commit());
    }
    // A replacement by rename would have left a regular file under this name.
    EXPECT_TRUE(S_ISCHR(mode_of(null))) << null;

    fs::create_directory(dir.file("folder"));
    const MaybeRefusal folder = write_output_file(dir.file("folder"), Bytes{1});
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, RefusalKind::NotRegular);
    EXPECT_EQ(folder->message(), dir.file("folder") + ": is a folder, not a regular file");
    // The refusal comes before a temporary could be made inside the folder.
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));

    const Socket socket(dir.file("socket"));
    const MaybeRefusal to_socket = write_output_file(dir.file("socket"), Bytes{1});
    ASSERT_TRUE(to_socket);
    EXPECT_EQ(to_socket->problem, "is a socket, not a regular file");
    EXPECT_TRUE(S_ISSOCK(mode_of(dir.file("socket"))));
}

TEST(OutputFile, APipeThatNothingReadsIsRefusedWithoutWaitingForAReader)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_TRUE(make_fifo(fifo));
    // Run as a task on another thread, so a writer that blocks makes the test fail after 10 s
    // instead of hanging the run.
    std::packaged_task<MaybeRefusal()> task([&] { return write_output_file(fifo, Bytes{1, 2, 3}); });
    std::future<MaybeRefusal> done = task.get_future();
    std::thread writer(std::move(task));
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the writer waits for a reader of " << fifo;
        // Opening the read end lets a writer stuck in its open go on, so that the join returns;
        // O_NONBLOCK keeps this open from waiting in its turn. The descriptor stays open until
        // after the join.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        writer.join();
        ::close(fd);
        return;
    }
    writer.join();
    const MaybeRefusal e = done.get();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, RefusalKind::NoReader);
    EXPECT_EQ(e->problem, "is a named pipe that nothing reads from");
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
    // The refusal neither replaced the pipe nor left a temporary beside it.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"pipe"});
}

// Both ends of a pipe, closed with the object.
struct Pipe {
    int read_end = -1, write_end = -1;
    // If the call fails both ends stay -1, which the clean-up passes over, so a test has to check
    // an end before using it.
    Pipe()
    {
        int fds[2];
        if (::pipe(fds) == 0) {
            read_end = fds[0];
            write_end = fds[1];
        }
    }
    ~Pipe()
    {
        close_read_end();
        if (write_end >= 0)
            ::close(write_end);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close_read_end()
    {
        // The end is set to -1 as it is closed, so the destructor after an early close does not
        // close a number that may belong to another file by then.
        if (read_end >= 0)
            ::close(std::exchange(read_end, -1));
    }
    std::string write_name() const { return "/dev/fd/" + std::to_string(write_end); }
};

TEST(OutputFile, ADescriptorsLinkIsWrittenToWhatTheDescriptorHoldsOpen)
{
    // /dev/stdout and /dev/fd/N (a shell's >(command)) lead to a pipe's end,
    // which no path names: the pipe is written.
    {
        const Pipe pipe;
        ASSERT_GE(pipe.read_end, 0);
        EXPECT_FALSE(write_output_file(pipe.write_name(), Bytes{4, 5, 6}));
        Bytes received(8);
        // A read from a pipe returns what is there, so 3 of the 8 bytes asked for shows that
        // nothing more was written.
        EXPECT_EQ(::read(pipe.read_end, received.data(), received.size()), 3);
        received.resize(3);
        EXPECT_EQ(received, (Bytes{4, 5, 6}));
    }
    TempDir dir;
    // A file open under its name is replaced as that name.
    {
        const std::string named = dir.write("named.bin", {1, 1, 1, 1});
        // Opened for reading only: the write goes through the name the descriptor leads to, not
        // through the descriptor's own rights.
        const int fd = ::open(named.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(write_output_file("/dev/fd/" + std::to_string(fd), Bytes{2}));
        ::close(fd);
        // Read by name, because the descriptor still holds the old file after the replacement.
        EXPECT_EQ(file_bytes(named), Bytes{2});
    }
    // A file deleted since it was opened has no name left to replace: it is
    // written itself, and holds just what was written.
    {
        const std::string gone = dir.write("gone.bin", {1, 1, 1, 1, 1});
        // Opened for reading too, since once the name is gone this descriptor is the only way to
        // check the content.
        const int fd = ::open(gone.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ::unlink(gone.c_str());
        EXPECT_FALSE(write_output_file("/proc/self/fd/" + std::to_string(fd), Bytes{3, 3}));
        Bytes held(8);
        // Two bytes, not five: the old content has to be cut off, not just overwritten at its
        // start.
        EXPECT_EQ(::pread(fd, held.data(), held.size(), 0), 2);
        held.resize(2);
        EXPECT_EQ(held, (Bytes{3, 3}));
        ::close(fd);
    }
    // The deleted file's name has not come back, and no temporary is left.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"named.bin"});
}

// Tells whether a SIGPIPE is blocked and waiting. One left behind would be delivered as soon as it
// was unblocked, and by default that ends the process.
bool pipe_signal_pending()
{
    sigset_t pending;
    return ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

TEST(OutputFile, APipeWhoseReaderHasGoneFailsTheWriteInsteadOfEndingTheProgram)
{
    Pipe pipe;
    pipe.close_read_end();
    sigset_t before;
    // With no new set given, the call changes nothing and only reads the current mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    const MaybeRefusal e = write_output_file(pipe.write_name(), Bytes(100, 1));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, RefusalKind::CannotWrite);
    EXPECT_TRUE(gives_system_error(e, EPIPE));
    EXPECT_FALSE(pipe_signal_pending()) << "the signal the write raised is dropped";
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    EXPECT_EQ(sigismember(&after, SIGPIPE), sigismember(&before, SIGPIPE)) << "the signal mask is restored";

    // The same for a write through another library, under the guard.
    {
        // Without the guard this write would raise SIGPIPE, whose default action ends the whole
        // test program.
        const BrokenPipeAsError guard;
        EXPECT_EQ(::write(pipe.write_end, "x", 1), -1);
        EXPECT_EQ(errno, EPIPE);
    }
    // Checked after the guard is gone, since its end must not leave the signal waiting.
    EXPECT_FALSE(pipe_signal_pending());
}

TEST(OutputFile, AWriteStoppedByTheFileSizeLimitFailsAndLosesNothing)
{
    TempDir dir;
    const std::string target = dir.write("kept.bin", {1, 2, 3});
    {
        // The limit ends with this scope, before the target and the folder are looked at. 5000
        // bytes are well past its 1000.
        const FileSizeLimit limit(1000);
        const MaybeRefusal e = write_output_file(target, Bytes(5000, 7));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind, RefusalKind::CannotWrite);
        // Compared in full, because the system's words stand in brackets here and
        // gives_system_error() wants them at the very end.
        EXPECT_EQ(e->problem, "cannot write: larger than this process may write (" + std::string(std::strerror(EFBIG)) + ")");
    }
    // The write failed on the temporary, so the target was never touched.
    EXPECT_EQ(file_bytes(target), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept.bin"});
}

TEST(OutputFile, EveryNameTheFolderCanHoldCanBeWritten)
{
    TempDir dir;
    for (const size_t length : {size_t{250}, size_t{255}}) {
        // The ending takes four characters, so the whole name has exactly the given length; 255 is
        // the longest name common Linux file systems allow. A temporary named by adding to the
        // target's name would not fit.
        const std::string target = dir.file(std::string(length - 4, 'n') + ".ymk");
        EXPECT_FALSE(write_output_file(target, Bytes{1})) << length;
        EXPECT_EQ(file_bytes(target), Bytes{1});
    }
    const MaybeRefusal too_long = write_output_file(dir.file(std::string(256, 'n')), Bytes{1});
    EXPECT_TRUE(gives_system_error(too_long, ENAMETOOLONG));
}

TEST(CreateTemporary, ANamePlantedAheadIsPassedOverAndNotFollowed)
{
    TempDir dir;
    fs::create_directory(dir.file("probe"));
    fs::create_directory(dir.file("work"));
    const std::string victim = dir.write("victim", {1, 2, 3});
    // The first names a generator with this seed draws, learnt in another folder.
    std::vector<std::string> names;
    {
        SeededRandom draws(77);
        for (int i = 0; i < 3; ++i) {
            std::string path;
            MaybeRefusal e;
            // Each call draws a name until one is free, and the probe folder is empty, so the
            // three files carry the first three draws.
            const int fd = create_temporary(dir.file("probe"), 0600, draws, path, e);
            ASSERT_GE(fd, 0);
            ::close(fd);
            names.push_back(file_name_of(path));
        }
    }
    ASSERT_EQ(names[0].substr(0, 8), ".korvel-");
    // An attacker plants a link under the first name and a file under the second.
    fs::create_symlink(victim, dir.file("work/" + names[0]));
    dir.write("work/" + names[1], {9});
    // A new generator with the same seed starts again at the first draw, which is now taken in the
    // work folder.
    SeededRandom draws(77);
    std::string path;
    MaybeRefusal e;
    const int fd = create_temporary(dir.file("work"), 0600, draws, path, e);
    ASSERT_GE(fd, 0) << (e ? e->message() : "");
    EXPECT_EQ(::write(fd, "xx", 2), 2);
    ::close(fd);
    // Both taken names were passed over, so the third draw is the one used.
    EXPECT_EQ(file_name_of(path), names[2]);
    EXPECT_EQ(file_bytes(victim), (Bytes{1, 2, 3}));
    // The file under the second name was neither opened nor replaced.
    EXPECT_EQ(file_bytes(dir.file("work/" + names[1])), Bytes{9});
}

TEST(OutputFile, AFullFileSystemRefusesAndLosesNothing)
{
    TempDir dir;
    // The last argument asks for a writable mount; the read-only test below passes true.
    const SmallFileSystem full(dir.file("full"), 64 * 1024, false);
    if (!full.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string target = full.folder() + "/kept.bin";
    ASSERT_FALSE(write_output_file(target, Bytes{1, 2, 3}));
    // The target exists before the space is used up, so there is something to lose when the next
    // write fails.
    full.fill();
    const MaybeRefusal e = write_output_file(target, Bytes(20000, 7));
    EXPECT_TRUE(gives_system_error(e, ENOSPC));
    EXPECT_EQ(file_bytes(target), (Bytes{1, 2, 3}));
    // The half-written temporary is gone, even though the file system was full.
    EXPECT_EQ(TempDir::entries_of(full.folder()), (std::vector<std::string>{"filler", "kept.bin"}));
}

TEST(OutputFile, AReadOnlyFolderRefusesAndLosesNothing)
{
    TempDir dir;
    const std::string folder = dir.file("read-only");
    // Root writes in any folder whatever its mode: a read-only mount holds it.
    std::optional<SmallFileSystem> mount;
    if (::geteuid() == 0) {
        mount.emplace(folder, 64 * 1024, true);
        if (!mount->mounted())
            GTEST_SKIP() << "cannot mount a read-only file system here";
    } else {
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0555);
    }
    const MaybeRefusal e = write_output_file(folder + "/new.bin", Bytes{1});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, RefusalKind::CannotCreate);
    // The first error comes from the read-only mount, the second from the folder's mode when the
    // test does not run as root.
    EXPECT_TRUE(gives_system_error(e, EROFS) || gives_system_error(e, EACCES)) << e->problem;
    EXPECT_TRUE(fs::is_empty(folder));
    ::chmod(folder.c_str(), 0755);
}

TEST(PathPieces, FolderNameAndJoin)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/music/a.ym", "/music", "a.ym"},
        {"a.ym", "", "a.ym"},
        {"/a.ym", "/", "a.ym"},
        {"rel/dir/b.pls", "rel/dir", "b.pls"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
        EXPECT_EQ(file_name_of(c.path), c.name) << c.path;
        // The pieces have to give back the same path: an empty folder adds no slash, and the root
        // folder does not double it.
        EXPECT_EQ(join_path(folder_of(c.path), file_name_of(c.path)), std::string(c.path)) << c.path;
    }
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(join_path("/x/", "y"), "/x/y");
}

}  // namespace
}  // namespace korvel::test
