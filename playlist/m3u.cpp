// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/m3u.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "base/refusal.h"
#include "player/score_reader.h"
#include "playlist/playlist.h"

namespace korvel {

namespace {

namespace fs = std::filesystem;

// Reads and writes playlists in the format that the file name's ending selects, and does the M3U
// side itself. Reading turns each entry line into a full path or keeps it as an address; writing
// does the reverse, with paths relative to the playlist's folder where both lie in one top-level
// tree. A repeat count travels on a comment line before its entry. The two directions must stay
// matched: what the writer escapes or prefixes is what the reader undoes or accepts. Input that
// breaks a limit is refused with the file's name.
constexpr std::string_view kHeader = "#EXTM3U";
constexpr std::string_view kRepeatsTag = "#KORVEL-REPEATS:";
constexpr size_t kMaxPathBytes = sizeof PlaylistEntry::name;
// A full .pls file; an M3U file of full entries with long #EXTINF titles is
// well below its limit.
constexpr size_t kMaxPlsBytes = size_t{kPlaylistMaxEntries} * kPlaylistEntryBytes;
// 4 << 20 is 4194304 bytes; the message in read_playlist_entries states the same limit and must
// change with it.
constexpr size_t kMaxM3uBytes = size_t{4} << 20;

bool ends_with_nocase(std::string_view s, std::string_view tail)
{
    if (s.size() < tail.size())
        return false;
    // Only the characters of `s` are folded, and only ASCII A to Z, so `tail` must be given in
    // lower case.
    return std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); });
}

// Whether `s` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool is_utf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<uint8_t>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 0xc0 and 0xc1 are left out because they could only start overlong forms of values below
        // 0x80; the overlong test further down therefore needs no case for two bytes.
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            cp = c & 0x1fu;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            cp = c & 0x0fu;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end
        // fails before a byte past it is read.
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<uint8_t>(s[i + k]);
            if ((b & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3fu);
        }
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        // A lead byte of 0xf4 still allows too much: f4 90 80 80 decodes to 0x110000. Likewise ed
        // a0 80 gives the surrogate 0xd800.
        if (overlong || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
            return false;
        i += extra + 1;
    }
    return true;
}

// `p` without "." components and empty ones (a doubled or trailing slash);
// ".." stays, since it means something else after a symbolic link.
fs::path without_dots(const fs::path& p)
{
    fs::path out;
    for (const fs::path& part : p) {
        if (part == "." || part.empty())
            continue;
        out /= part;
    }
    return out;
}

// The absolute folder a playlist file lies in.
fs::path playlist_folder(const std::string& file)
{
    return without_dots(fs::absolute(fs::path(file)).parent_path());
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "file:///a%20b.ym" or "file://localhost/a%20b.ym" as the path "/a b.ym";
// false for anything else.
bool file_url_path(std::string_view line, std::string& path)
{
    constexpr std::string_view scheme = "file://";
    if (line.size() < scheme.size() || !ends_with_nocase(line.substr(0, scheme.size()), scheme))
        return false;
    std::string_view rest = line.substr(scheme.size());
    if (rest.substr(0, 9) == "localhost")
        rest.remove_prefix(9);
    if (rest.empty() || rest[0] != '/')
        return false;
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i) {
        // A % without two hex digits after it stays as it stands; "%20" gives 2 * 16 + 0 = 32, a
        // space. Decoding can also produce a NUL byte, which decode_m3u tests for.
        if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
            path += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return true;
}

// "file://" and the absolute `path` with every byte but letters, digits,
// "-._~/" as %XX.
std::string file_url(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += c;
        } else {
            // Unsigned, because a negative char would give a negative index into kHex. The byte
            // 0xc3 becomes %C3 and a % becomes %25, so file_url_path gets the same bytes back.
            const auto b = static_cast<uint8_t>(c);
            url += '%';
            url += kHex[b >> 4];
            url += kHex[b & 15];
        }
    }
    return url;
}

// An address of another scheme that a line cannot carry as it stands: its
// line breaks (and, for .m3u8, bytes that are no UTF-8) as %XX, so that it
// stays an address and is read back as one.
std::string escaped_address(std::string_view name, PlaylistFormat format)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // In an .m3u playlist only line breaks are escaped. In .m3u8 one malformed sequence sends
    // every byte from 0x80 up out as %XX, well-formed ones included. A % already in the address is
    // left alone, since reading does not decode addresses.
    const bool utf8 = format != PlaylistFormat::M3u8 || is_utf8(name);
    std::string line;
    for (const char c : name) {
        const auto b = static_cast<uint8_t>(c);
        if (c == '\r' || c == '\n' || (!utf8 && b >= 0x80)) {
            line += '%';
            line += kHex[b >> 4];
            line += kHex[b & 15];
        } else {
            line += c;
        }
    }
    return line;
}

// Another scheme ("http://..."): kept as it stands, not joined to the folder.
bool has_url_scheme(std::string_view line)
{
    const size_t colon = line.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    });
}

std::string line_problem(size_t line, const std::string& problem)
{
    return "line " + std::to_string(line) + ": " + problem;
}

}  // namespace

PlaylistFormat playlist_format(std::string_view path)
{
    if (ends_with_nocase(path, ".m3u8"))
        return PlaylistFormat::M3u8;
    if (ends_with_nocase(path, ".m3u"))
        return PlaylistFormat::M3u;
    // Every other ending counts as Pls, which is why is_playlist_name tests for ".pls" itself.
    return PlaylistFormat::Pls;
}

bool is_playlist_name(std::string_view path)
{
    return ends_with_nocase(path, ".pls") || playlist_format(path) != PlaylistFormat::Pls;
}

// Walks the text line by line and keeps a pending repeat count until the next entry takes it. The
// format only decides whether entry lines must be UTF-8; `file` gives the folder for relative
// paths and the name in refusals.
std::vector<PlaylistEntry> decode_m3u(std::span<const uint8_t> bytes, const std::string& file, PlaylistFormat format)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const fs::path folder = playlist_folder(file);

    std::vector<PlaylistEntry> entries;
    int32_t repeats = 0;
    size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        // Lines end in LF, CR LF, or a CR alone (old Mac files).
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        // CR LF is one line end; taken as two it would throw off the line numbers in refusals.
        if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        text.remove_prefix(next);
        if (line.find('\0') != std::string_view::npos)
            refuse(file, line_problem(line_number, "a NUL byte: not a text playlist"));
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        if (line[0] == '#') {
            if (line.substr(0, kRepeatsTag.size()) == kRepeatsTag) {
                const std::string_view count = line.substr(kRepeatsTag.size());
                // The whole rest of the line must be the number: from_chars stops at the first
                // other character, so "3x" leaves ptr short of the end and is refused.
                const auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), repeats);
                if (ec != std::errc() || ptr != count.data() + count.size() || repeats < 0 || repeats > kMaxRepeats)
                    refuse(file, line_problem(line_number, "repeats '" + std::string(count) +
                                                               "' is not a count from 0 to " +
                                                               std::to_string(kMaxRepeats)));
            }
            continue;
        }
        if (format == PlaylistFormat::M3u8 && !is_utf8(line))
            refuse(file, line_problem(line_number, "not UTF-8 text, as an .m3u8 playlist must be"));

        std::string path;
        if (file_url_path(line, path)) {
            if (path.find('\0') != std::string::npos)
                refuse(file, line_problem(line_number, "a NUL byte in the address"));
            path = without_dots(path).string();
        } else if (has_url_scheme(line)) {
            path = std::string(line);
        } else {
            // Joining an absolute path to the folder gives that path alone, so one expression
            // serves both kinds.
            path = without_dots(folder / fs::path(std::string(line))).string();
        }
        if (path.size() > kMaxPathBytes)
            refuse(file, line_problem(line_number, "the path " + path.substr(0, 40) + "... is " +
                                                       std::to_string(path.size()) +
                                                       " bytes long; a playlist entry holds at most " +
                                                       std::to_string(kMaxPathBytes)));
        if (entries.size() == size_t(kPlaylistMaxEntries))
            refuse(file, "holds more than " + std::to_string(kPlaylistMaxEntries) +
                             " entries; a playlist holds at most " + std::to_string(kPlaylistMaxEntries));
        PlaylistEntry& e = entries.emplace_back();
        e.set_path(path);
        e.repeats = repeats;
        // The count belongs to one entry; without this it would carry over to the next.
        repeats = 0;
    }
    return entries;
}

std::vector<uint8_t> encode_m3u(std::span<const PlaylistEntry> entries, const std::string& file, PlaylistFormat format)
{
    const fs::path folder = playlist_folder(file);
    // Entries in the playlist's own top-level tree are written relative to
    // its folder, so that the tree can move; others (another disk under
    // /media, say) stay absolute.
    const auto top = [](const fs::path& p) {
        // The component after the root: "/home/u/a.ym" gives "home", and the root alone gives an
        // empty path. With an empty folder_top the test for a shared tree is skipped.
        auto it = p.begin();
        return it != p.end() && ++it != p.end() ? *it : fs::path();
    };
    const fs::path folder_top = top(folder);
    // lexically_relative works on the names alone, and ".." after a symbolic link may lead
    // elsewhere, so a folder containing it gets absolute paths.
    const bool folder_plain =
        std::none_of(folder.begin(), folder.end(), [](const fs::path& part) { return part == ".."; });

    std::string out(kHeader);
    out += '\n';
    for (const PlaylistEntry& entry : entries) {
        const std::string_view name = entry.path();
        std::string line(name);
        const bool as_url = name.find_first_of("\r\n") != std::string_view::npos ||
                            (format == PlaylistFormat::M3u8 && !is_utf8(name));
        if (!name.empty() && has_url_scheme(name)) {
            // Escaping turns one byte into three, so an address that fitted its entry can be too
            // long as a line.
            if (as_url)
                line = escaped_address(name, format);
            // Read back, an address is taken as it stands.
            if (line.size() > kMaxPathBytes)
                refuse(file, "the address " + line.substr(0, 40) + "... is " + std::to_string(line.size()) +
                                 " bytes long as a line; a playlist entry holds at most " +
                                 std::to_string(kMaxPathBytes),
                       RefusalKind::Unfit);
        } else if (!name.empty()) {
            const fs::path path = without_dots(fs::absolute(fs::path(line)));
            if (as_url) {
                line = file_url(path.string());
            } else if (folder_plain && (folder_top.empty() || top(path) == folder_top)) {
                // From /home/u/lists the song /home/u/a.ym becomes "../a.ym". An empty result, or
                // one too long once joined, falls back to the absolute path. A name such as
                // "#1.ym" goes out as "./#1.ym", and without_dots drops the "./" on reading.
                line = path.lexically_relative(folder).string();
                // Read back, the line is joined to the folder: it must fit an
                // entry then too.
                if (line.empty() || (folder / line).string().size() > kMaxPathBytes)
                    line = path.string();
                else if (line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos)
                    line = "./" + line;   // not a comment, not a blank line
            } else {
                line = path.string();
            }
        }
        // decode_m3u refuses counts outside 0 to kMaxRepeats, so they are brought into range here;
        // 0 needs no line, being what an entry gets without one.
        const int32_t repeats = std::clamp(entry.repeats, 0, kMaxRepeats);
        if (repeats != 0)
            out += std::string(kRepeatsTag) + std::to_string(repeats) + '\n';
        out += line;
        out += '\n';
    }
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The ending of the name alone picks the decoder and the size limit; the contents are not looked
// at for that.
std::vector<PlaylistEntry> read_playlist_entries(const std::string& path)
{
    const PlaylistFormat format = playlist_format(path);
    const std::vector<uint8_t> bytes =
        format == PlaylistFormat::Pls
            ? read_or_refuse(path, kMaxPlsBytes,
                             "a playlist holds at most " + std::to_string(kPlaylistMaxEntries) + " entries of " +
                                 std::to_string(kPlaylistEntryBytes) + " bytes")
            : read_or_refuse(path, kMaxM3uBytes, "an M3U playlist is at most 4 MiB");
    return format == PlaylistFormat::Pls ? decode_playlist(bytes, path) : decode_m3u(bytes, path, format);
}

std::vector<uint8_t> encode_playlist_entries(std::span<const PlaylistEntry> entries, const std::string& path)
{
    const PlaylistFormat format = playlist_format(path);
    // Only the M3U form needs the path here, for the folder its lines are relative to.
    return format == PlaylistFormat::Pls ? encode_playlist(entries) : encode_m3u(entries, path, format);
}

}  // namespace korvel
