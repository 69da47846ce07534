#pragma once
// Whole-file reads with a size limit, files replaced through a temporary,
// and the path pieces the readers and writers share. No engine state here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// How a file read or write ended: None, or the step that failed and the
// system's error number where there is one.
struct FileError {
    enum class Kind : uint8_t {
        None,
        NotFound,       // opening for reading: the file does not exist
        CannotOpen,     // opening for reading failed otherwise
        CannotRead,
        NotRegular,     // a folder, or with regular_only a pipe or device
        TooLarge,       // more than the reader's limit
        CannotCreate,   // the temporary beside the target
        CannotWrite,    // writing, syncing or renaming it into place
    };
    Kind kind = Kind::None;
    int code = 0;          // errno, 0 when the step has none
    uint64_t size = 0;     // TooLarge: the size of a regular file; 0 for a pipe

    explicit operator bool() const { return kind != Kind::None; }
    // The system's text for `code` ("No such file or directory").
    std::string system_text() const;
};

// Reads the file at `path` whole into `out` (left as it was on failure).
// Refuses folders, files of more than `max_bytes` and, with `regular_only`,
// anything but a regular file; pipes and devices are otherwise read to
// their end, up to the same limit.
FileError read_whole_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out,
                          bool regular_only = false);

// A new file beside `path` that takes its place only when committed: written,
// synced and renamed over it, so that a failed write leaves the old file as
// it was. A symbolic link at `path` is followed: the file it names is replaced
// and the link stays. The replacement keeps the old file's permissions; a new
// file gets the usual ones (0666 less the umask).
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    // Removes the temporary unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Set when the temporary could not be created; nothing else then works.
    FileError error() const { return error_; }
    // The temporary's descriptor, for writers that stream (-1 after an error).
    int fd() const { return fd_; }
    const std::string& temp_path() const { return temp_path_; }

    FileError write(std::span<const uint8_t> bytes);
    // Syncs, closes and renames the temporary over the target.
    FileError commit();

private:
    void discard();

    std::string target_;
    std::string temp_path_;
    int fd_ = -1;
    FileError error_;
    bool committed_ = false;
};

// `bytes` into a ReplacingFile for `path`, committed.
FileError write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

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
