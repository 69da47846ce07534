// The shared file helpers: whole-file reads and their refusals, files
// replaced through a temporary, and the path pieces.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "base/files.h"
#include "tests/temp_dir.h"

namespace korvel::test {
namespace {

// Reads a file without the helpers under test. A missing file gives an empty vector, so a
// comparison with expected bytes fails instead of throwing.
std::vector<uint8_t> bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::string& path, const std::vector<uint8_t>& b)
{
    // The stream is a temporary, destroyed at the end of this statement. The bytes are therefore
    // flushed and the file closed before the caller goes on.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(ReadWholeFile, ReadsUpToTheLimitAndRefusesWhatDoesNotFit)
{
    TempDir dir;
    const std::string four = dir.path() + "/four";
    write(four, {1, 2, 3, 4});
    std::filesystem::create_directory(dir.path() + "/folder");
    struct Case {
        const char* name;
        std::string path;
        // The limit is inclusive: a file of 4 bytes passes with 4 and is refused with 3.
        size_t max;
        FileError::Kind kind;
        // The errno of a failed system call, or 0 where the helper itself refused the file.
        int code;
    };
    // A path below a regular file fails with ENOTDIR. That counts as CannotOpen, because NotFound
    // is kept for ENOENT.
    const Case cases[] = {
        {"whole file at the limit", four, 4, FileError::Kind::None, 0},
        {"one byte over", four, 3, FileError::Kind::TooLarge, 0},
        {"missing", dir.path() + "/none", 10, FileError::Kind::NotFound, ENOENT},
        {"a folder", dir.path() + "/folder", 10, FileError::Kind::NotRegular, 0},
        {"inside a file", four + "/x", 10, FileError::Kind::CannotOpen, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 9 is a marker: a successful read must replace it instead of appending, and a refused
        // one must leave it.
        std::vector<uint8_t> out{9};
        const FileError e = read_whole_file(c.path, c.max, out);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.code, c.code);
        if (c.kind == FileError::Kind::None) {
            EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4}));
        } else {
            EXPECT_EQ(out, std::vector<uint8_t>{9}) << "left as it was";
        }
        if (c.kind == FileError::Kind::TooLarge) {
            // The refusal reports the real size of the file, not the limit of 3.
            EXPECT_EQ(e.size, 4u);
        }
    }
}

// A pipe has no size to ask for beforehand, so the limit has to be applied while reading: 69999
// must refuse the 70000 bytes sent.
TEST(ReadWholeFile, PipesAreReadToTheirEndUnlessOnlyRegularFilesWill)
{
    for (const auto& [regular_only, max, kind] :
         {std::tuple{false, size_t{100000}, FileError::Kind::None}, std::tuple{true, size_t{100000}, FileError::Kind::NotRegular},
          std::tuple{false, size_t{69999}, FileError::Kind::TooLarge}}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::vector<uint8_t> sent(70000, 7);   // more than one read's first buffer
        // Needs a thread of its own, because 70000 bytes are more than a Linux pipe holds by
        // default (65536). Writing them here would block before anything was read.
        std::thread writer([&] {
            size_t done = 0;
            while (done < sent.size()) {
                // A write to a pipe may take only part of the data, so the loop goes on from what
                // has been accepted.
                const ssize_t n = ::write(fds[1], sent.data() + done, sent.size() - done);
                if (n <= 0) break;
                done += size_t(n);
            }
            ::close(fds[1]);
        });
        std::vector<uint8_t> out;
        // Opening the pipe through /proc gives the helper its own descriptor. fds[0] stays open,
        // so the writer is not killed by SIGPIPE when the helper closes early.
        const FileError e = read_whole_file("/proc/self/fd/" + std::to_string(fds[0]), max, out, regular_only);
        // A refused read leaves the writer blocked on a full pipe: drain it.
        char sink[4096];
        // The read returns 0 once the writer has closed its end, so the join that follows cannot
        // wait on a full pipe.
        while (::read(fds[0], sink, sizeof sink) > 0) {
        }
        writer.join();
        ::close(fds[0]);
        EXPECT_EQ(e.kind, kind) << "regular_only " << regular_only << ", max " << max;
        if (kind == FileError::Kind::None) {
            EXPECT_EQ(out, sent);
        }
    }
}

TEST(ReplacingFile, CommitReplacesKeepingThePermissionsAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string target = dir.path() + "/kept.bin";
    write(target, {1, 2, 3});
    ::chmod(target.c_str(), 0640);
    // A FileError converts to true when there is an error, so EXPECT_FALSE here means that the
    // write succeeded.
    EXPECT_FALSE(write_file_atomically(target, std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(bytes_of(target), (std::vector<uint8_t>{9, 8}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // st_mode also holds the file type; the mask leaves the permission bits. 0640 has to be
    // carried over from the old file, as the replacement is a new one.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept.bin"});
}

TEST(ReplacingFile, WithoutACommitTheOldFileStaysAndTheTemporaryGoes)
{
    TempDir dir;
    const std::string target = dir.path() + "/kept.bin";
    write(target, {1, 2, 3});
    {
        // The scope ends without a commit, so the destructor has to throw the temporary away.
        ReplacingFile file(target);
        ASSERT_FALSE(file.error());
        EXPECT_FALSE(file.write(std::vector<uint8_t>{5, 5, 5, 5}));
        EXPECT_EQ(dir.entries().size(), 2u) << "the temporary stands beside the target";
    }
    EXPECT_EQ(bytes_of(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept.bin"});
}

// A rename onto the link itself would put a plain file in its place, so the link has to be
// resolved first and the file behind it replaced.
TEST(ReplacingFile, ALinkIsFollowedAndStays)
{
    TempDir dir;
    const std::string real = dir.path() + "/real.ini";
    const std::string link = dir.path() + "/link.ini";
    write(real, {1});
    std::filesystem::create_symlink(real, link);
    EXPECT_FALSE(write_file_atomically(link, std::vector<uint8_t>{2, 2}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(bytes_of(real), (std::vector<uint8_t>{2, 2}));
}

TEST(ReplacingFile, FailuresNameTheStep)
{
    TempDir dir;
    // The temporary is made beside the target, so a missing folder already fails at creation and
    // not at the rename.
    const FileError no_folder = write_file_atomically(dir.path() + "/none/x.bin", std::vector<uint8_t>{1});
    EXPECT_EQ(no_folder.kind, FileError::Kind::CannotCreate);
    EXPECT_EQ(no_folder.system_text(), "No such file or directory");
    // A folder in the way: the rename fails, nothing is left behind.
    std::filesystem::create_directories(dir.path() + "/blocked/inside");
    // Here the temporary can be created and written, but a file cannot be renamed over a folder.
    // The error is therefore CannotWrite, and the temporary must be removed again.
    const FileError blocked = write_file_atomically(dir.path() + "/blocked", std::vector<uint8_t>{1});
    EXPECT_EQ(blocked.kind, FileError::Kind::CannotWrite);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"blocked"});
}

// Splitting a path and joining the pieces must give the same path back. An empty folder adds no
// slash, and the root folder must not get a second one.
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
        EXPECT_EQ(join_path(folder_of(c.path), file_name_of(c.path)), std::string(c.path)) << c.path;
    }
    // A folder that already ends in a slash gets no other.
    EXPECT_EQ(join_path("/x/", "y"), "/x/y");
}

}  // namespace
}  // namespace korvel::test
