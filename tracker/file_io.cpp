// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/file_io.h"

#include <filesystem>

namespace korvel::tracker {

namespace fs = std::filesystem;

std::optional<Refusal> read_tracker_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out)
{
    // The callback words the refusal for an oversized file; the second number it is handed is not
    // used.
    std::optional<Refusal> refused = read_whole_file(path, max_bytes, out, [&](uint64_t size, uint64_t) {
        return "file is too large (" + std::to_string(size) + " bytes, at most " + std::to_string(max_bytes) + ")";
    });
    // A missing file gets the program's own words.
    if (refused && refused->kind == RefusalKind::NotFound)
        refused->problem = "file was not found";
    return refused;
}

std::optional<Refusal> write_tracker_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return write_output_file(path, bytes);
}

bool file_exists(const std::string& path)
{
    // With an error code the check does not throw on a file system error; a path that cannot be
    // examined counts as no file.
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

std::string display_name(const std::string& path)
{
    std::string name = fs::path(path).filename().string();
    // A path ending in a separator has no file name part, so it is shown whole.
    return name.empty() ? path : name;
}

std::string extension_of(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // Drops the dot: "a.b.TXT" gives "TXT", while "a" and ".cfg" give "".
    return ext.empty() ? ext : ext.substr(1);
}

bool has_extension(const std::string& path, std::string_view ext)
{
    std::string own = extension_of(path);
    // Equal lengths are settled first, so ext[i] stays in range in the loop.
    if (own.size() != ext.size())
        return false;
    for (std::size_t i = 0; i < own.size(); ++i) {
        char c = own[i];
        // Only A to Z are folded, and only on the path's side; a capital letter in `ext` matches
        // nothing.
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
    // Only the last extension goes: "a.b.txt" with "bin" becomes "a.b.bin". The dot is supplied
    // when `ext` lacks it.
    p.replace_extension(std::string(ext));
    return p.string();
}

std::string safe_file_name(std::string_view name)
{
    std::string out;
    for (char c : name) {
        // Where char is signed, bytes from 128 up are negative and would pass for control
        // characters; unsigned, they are kept.
        unsigned char u = static_cast<unsigned char>(c);
        out += (c == '/' || c == '\\' || u < 32 || u == 127) ? '_' : c;
    }
    // These two name folders. The result is then empty, as it is for an empty name, so callers
    // must allow for that.
    if (out == "." || out == "..")
        out.clear();
    return out;
}

}  // namespace korvel::tracker
