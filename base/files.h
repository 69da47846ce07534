// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a file without surprises and writing one so that a failure loses
// nothing, and the path pieces the readers and writers share. No engine
// state here.
//
// Every reader of the program opens its file through open_input_file (most
// through read_whole_file): only a regular file of at most the reader's
// limit is read, and nothing can block on a pipe or a device. Every writer
// writes through an OutputFile.

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "base/refusal.h"

namespace korvel {

// How a reader words a file larger than its limit: the problem for a file
// of `size` bytes (or as many as were read when it grew) against `limit`.
// Without one: "is N bytes, more than the M bytes such a file can be".
using TooLargeText = std::function<std::string(uint64_t size, uint64_t limit)>;

// A regular file open for reading; the descriptor closes with the object.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;

    int fd() const { return fd_; }
    // The size fstat gave when it was opened.
    uint64_t size() const { return size_; }

private:
    friend std::optional<Refusal> open_input_file(const std::string&, uint64_t, InputFile&, const TooLargeText&);
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Opens `path` for reading. A folder, pipe, device or socket is refused
// before it is opened, and again after (the name may have changed hands in
// between); the open itself never waits (O_NONBLOCK, cleared once the file
// is known to be regular) and never becomes a controlling terminal. A file
// larger than `max_bytes` is refused before anything is read. Every refusal
// names `path`.
std::optional<Refusal> open_input_file(const std::string& path, uint64_t max_bytes, InputFile& out,
                                       const TooLargeText& too_large = {});

// Reads the regular file at `path` whole into `out` (left as it was on
// failure), through open_input_file. At most max_bytes + 1 bytes are ever
// held, even when the file grows while it is read.
std::optional<Refusal> read_whole_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out,
                                       const TooLargeText& too_large = {});

// The first `count` bytes of the regular file at `path` (all of it when it
// is shorter), whatever its size.
std::optional<Refusal> read_file_start(const std::string& path, std::size_t count, std::vector<uint8_t>& out);

// The file a writer writes.
//
// A regular target (or a new one) is written into a temporary beside it,
// which takes its place only when committed: synced, renamed over it, and
// the folder synced, so that a failed or abandoned write leaves the old file
// as it was. The temporary has a short name (".korvel-" and eight letters),
// so every name the folder can hold can be written; it is created new
// (O_EXCL), so nothing planted under its name is followed or reused. The
// result keeps the old file's permission bits (and its owner and group where
// the system lets us); a new file gets 0666 less the umask.
//
// A symbolic link is followed to the file it finally names, which is
// replaced (or created); the link stays. A pipe or character device (such
// as /dev/null, or /dev/stdout on a pipe or terminal) is written in place:
// it cannot be replaced, and a failure cannot be undone there. So is a
// regular file reached through a descriptor's link that no name leads back
// to. A folder, a socket or a block device (a disk, whatever its owner
// lets us do to it) is refused, and so is a named pipe that nothing reads
// from (after a moment's wait for a reader that is just starting): opening
// it never waits.
//
// Writing past the process's file-size limit fails with EFBIG instead of
// ending the program (SIGXFSZ is ignored from the first OutputFile on,
// unless the program handles it itself).
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    // Removes the temporary unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Set when the target is a folder or the temporary could not be created;
    // nothing else then works. Every refusal names the path as given.
    const std::optional<Refusal>& error() const { return error_; }
    // The descriptor to write to, for writers that stream (-1 after an error).
    int fd() const { return fd_; }
    // True when the target is a pipe or device, written in place.
    bool in_place() const { return in_place_; }
    // The temporary's path; empty when written in place or after an error.
    const std::string& temp_path() const { return temp_path_; }
    // The file written in the end: the target with its links followed.
    const std::string& target() const { return target_; }

    std::optional<Refusal> write(std::span<const uint8_t> bytes);
    // Syncs and closes the temporary, renames it over the target and syncs
    // the folder; in place, closes the target.
    std::optional<Refusal> commit();

private:
    // How often, and how long apart, a named pipe is opened again while it
    // has no reader: about a second in all.
    static constexpr int kReaderWaits = 50;
    static constexpr unsigned kReaderWaitMicroseconds = 20000;

    // Opens `path`, of file type `type` (st_mode), to be written in place;
    // `flags` are added to open's.
    void open_in_place(const std::string& path, unsigned type, int flags);
    void discard();

    std::string name_;   // as given, for the refusals
    std::string target_;
    std::string temp_path_;
    int fd_ = -1;
    std::optional<Refusal> error_;
    bool in_place_ = false;
    bool committed_ = false;
};

// While alive (and active), a write in this thread into a pipe whose
// reader has gone fails with EPIPE instead of ending the program: SIGPIPE
// is held back, and the one the write raised is dropped. For writers that
// write an OutputFile in place through another library; OutputFile::write
// does it itself.
class BrokenPipeAsError {
public:
    explicit BrokenPipeAsError(bool active = true);
    ~BrokenPipeAsError();
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    sigset_t old_mask_{};
    bool active_ = false;
    bool was_pending_ = false;
};

// `bytes` into an OutputFile for `path`, committed.
std::optional<Refusal> write_output_file(const std::string& path, std::span<const uint8_t> bytes);

// Creates a new, empty file named ".korvel-" and eight letters drawn from
// `names` in `folder` ("" for the current folder), with open's `mode` (less
// the umask), and returns its descriptor; -1 with `error` set (naming the
// folder) when it cannot.
// A name already taken, by anything including a symbolic link, is passed
// over for the next draw.
int create_temporary(const std::string& folder, unsigned mode, SeededRandom& names, std::string& path,
                     std::optional<Refusal>& error);

// The name after the last '/' (the whole path when there is none).
std::string file_name_of(const std::string& path);
// The part before the last '/', "" when the path has none.
std::string folder_of(const std::string& path);
// `folder`/`name`, or `name` alone when folder is empty.
std::string join_path(const std::string& folder, const std::string& name);
// Whether `path` ends in `suffix` (given in lower case), in any letter case:
// ends_with_ci("Song.YM", ".ym").
bool ends_with_ci(std::string_view path, std::string_view suffix);

}  // namespace korvel
