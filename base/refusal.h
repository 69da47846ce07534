// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A refusal: why a reader or a writer did not take a file, as one value
// every reader and writer of the program gives (the file functions of
// base/files.h, the score, playlist, tracker and settings readers, the
// writers, the file commands). Its message names the file and the problem;
// nothing has been changed when a file is refused.
//
// Functions that return their outcome give std::optional<Refusal> (empty:
// done); readers deep in a format throw Refused, which carries one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

enum class RefusalKind : uint8_t {
    // The file as a file (base/files.h).
    NotFound,         // reading: it does not exist
    CannotOpen,       // opening it for reading failed otherwise
    CannotRead,
    NotRegular,       // reading: a folder, pipe, device or socket; writing: a folder, socket or block device
    TooLarge,         // reading: more than the reader's limit
    NoReader,         // writing: a named pipe that no program has open for reading
    CannotCreate,     // writing: the temporary, or the pipe or device written in place
    CannotWrite,      // writing, syncing or renaming it into place
    // What it holds.
    NotAScore,        // no layout the reader knows
    DamagedArchive,   // a packed archive that does not unpack to what it says
    ShortData,        // the data stops before what the header announces
    BadHeader,        // fields that contradict each other or the file
    Unfit,            // what it holds (or would hold, written) does not fit the format otherwise
    // A command that asks first: the question was answered No or the dialog
    // cancelled. Nothing to tell; the message is empty.
    Declined,
};

// Whether `kind` is about the file as a file (it could not be opened, read
// or written) rather than about what it holds.
constexpr bool is_file_problem(RefusalKind kind) { return kind <= RefusalKind::CannotWrite; }

struct Refusal {
    Refusal() = default;
    Refusal(RefusalKind k, std::string_view f, std::string_view p) : kind(k), file(f), problem(p) {}
    static Refusal declined() { return {RefusalKind::Declined, {}, {}}; }

    RefusalKind kind = RefusalKind::BadHeader;
    std::string file;      // as the message names it (the path as given, or a display name)
    std::string problem;   // in words, without the file: "is a folder, not a regular file"

    // "<file>: <problem>"; the problem alone when no file is named, nothing
    // when declined.
    std::string message() const;
};

// The refusal of a reader that throws.
class Refused : public std::runtime_error {
public:
    explicit Refused(Refusal r) : std::runtime_error(r.message()), refusal_(std::move(r)) {}
    const Refusal& refusal() const { return refusal_; }
    RefusalKind kind() const { return refusal_.kind; }

private:
    Refusal refusal_;
};

// Throws Refused: "<file>: <problem>".
[[noreturn]] void refuse(const std::string& file, const std::string& problem,
                         RefusalKind kind = RefusalKind::BadHeader);
[[noreturn]] void refuse(Refusal refusal);

// The largest score file read; a real YM file is at most a few MiB.
inline constexpr std::size_t kMaxScoreFileBytes = std::size_t{16} << 20;
inline constexpr const char* kScoreFileLimitText =
    "a score file is at most 16 MiB (a real YM file is at most a few MiB)";

// Reads the regular file `path` whole (base/files.h); throws Refused naming
// it when it cannot be read, is not a regular file, or is larger than
// max_bytes: then the problem gives its size, then `limit_text`.
std::vector<uint8_t> read_or_refuse(const std::string& path, std::size_t max_bytes = kMaxScoreFileBytes,
                                    std::string_view limit_text = kScoreFileLimitText);

// Writes `bytes` as `path` (write_output_file, base/files.h); throws
// Refused naming the file.
void write_or_throw(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace korvel
