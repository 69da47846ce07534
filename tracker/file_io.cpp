// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/file_io.h"

#include <cstring>
#include <filesystem>

namespace korvel::tracker {

namespace fs = std::filesystem;

FileStatus FileStatus::failure(Kind kind, const std::string& path, std::string_view problem)
{
    FileStatus s;
    s.kind = kind;
    // The name as given, its folder included: "none.bnk" alone does not say
    // which of two folders was looked in.
    s.message = path;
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

}  // namespace

FileStatus read_tracker_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out)
{
    const FileError e = read_whole_file(path, max_bytes, out);
    switch (e.kind) {
    case FileError::Kind::None: return FileStatus::done();
    case FileError::Kind::NotFound: return FileStatus::failure(FileStatus::Kind::NotFound, path, "file was not found");
    case FileError::Kind::NotRegular: return FileStatus::failure(FileStatus::Kind::Refused, path, e.text());
    case FileError::Kind::TooLarge:
        return FileStatus::failure(FileStatus::Kind::Refused, path,
                                   "file is too large (" + std::to_string(e.size) + " bytes, at most " +
                                       std::to_string(max_bytes) + ")");
    case FileError::Kind::CannotOpen: return io_failure(path, "cannot open", e.code);
    default: return io_failure(path, "cannot read", e.code);
    }
}

FileStatus write_tracker_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const FileError e = write_output_file(path, bytes);
    if (!e)
        return FileStatus::done();
    return FileStatus::failure(FileStatus::Kind::IoError, path, e.text());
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
