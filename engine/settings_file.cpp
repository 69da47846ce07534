// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "base/files.h"
#include "chip/output_setups.h"

namespace korvel {

namespace {

// Turns the text of a settings file into a Settings and back, and finds, loads and saves that
// file. One table, kKeys, ties each section and key to a Settings field, and both reading and
// writing walk it. Reading splits the text into lines, looks up each row's first value and leaves
// the default where nothing usable is found. Writing starts from the old text: it merges repeated
// sections, then replaces or inserts one line per row, so that foreign lines survive. Loading and
// saving wrap these two text functions with the file access.
enum class Kind { Int, Text, Flag, Place };

// One row of the key table. Exactly one of the four member pointers is set, the one that `kind`
// selects; reading and writing go through that pointer without a null test, so a row whose kind
// and pointer disagree would use a null member pointer. The pointers are filled by position, hence
// the leading nullptrs in the table.
struct KeyRow {
    const char* section;
    const char* key;
    Kind kind;
    // The fields inherited from ChipSettings fit here too, because a pointer to a base member
    // converts implicitly to a pointer to a member of the derived Settings.
    int32_t Settings::*int_field = nullptr;
    std::string Settings::*text_field = nullptr;
    bool Settings::*flag_field = nullptr;   // written 1 or 0; any other number reads as 1
    WindowPlace Settings::*place_field = nullptr;   // "x,y"
};

// The keys, in the order they are read and written: the thirteen of the
// settings file, then the chip's two options, the windows' places, and
// the tracker's tuning, MIDI input and zoom.
const KeyRow kKeys[] = {
    {"AudioSettings", "SampleRate", Kind::Int, &Settings::sample_rate},
    {"AudioSettings", "OverSamples", Kind::Int, &Settings::oversampling_code},
    {"AudioSettings", "OverSamples1", Kind::Int, &Settings::noise_divider_reload},
    {"AudioSettings", "Buffers", Kind::Int, &Settings::buffer_count},
    {"AudioSettings", "Clock Skips", Kind::Int, &Settings::clock_skip},
    {"Tracker Init", "Score Windows Dim", Kind::Int, &Settings::score_dim_level},
    {"Tracker Init", "Instruments Windows Dim", Kind::Int, &Settings::list_dim_level},
    {"Directorys", "Ym Files", Kind::Text, nullptr, &Settings::ym_files_dir},
    {"Directorys", "PlayList", Kind::Text, nullptr, &Settings::playlist_dir},
    {"Directorys", "Tracker", Kind::Text, nullptr, &Settings::tracker_dir},
    {"Directorys", "Instruments Bank", Kind::Text, nullptr, &Settings::instruments_bank_dir},
    {"Directorys", "Instrument", Kind::Text, nullptr, &Settings::instrument_dir},
    {"Directorys", "Sample", Kind::Text, nullptr, &Settings::sample_dir},
    {"AudioSettings", "Exact Chip Timing", Kind::Flag, nullptr, nullptr, &Settings::exact_chip_timing},
    {"AudioSettings", "Play YM Effects", Kind::Flag, nullptr, nullptr, &Settings::play_ym_effects},
    {"AudioSettings", "Classic Output", Kind::Flag, nullptr, nullptr, &Settings::classic_output},
    {"Windows", "Score Information", Kind::Place, nullptr, nullptr, nullptr, &Settings::score_info_place},
    {"Windows", "Playlist", Kind::Place, nullptr, nullptr, nullptr, &Settings::playlist_place},
    {"Tracker Init", "Tuning A", Kind::Int, &Settings::tracker_tuning},
    {"Tracker Init", "MIDI Input", Kind::Text, nullptr, &Settings::midi_input},
    {"Tracker Init", "Zoom", Kind::Int, &Settings::zoom_percent},
    {"Player", "Default Song Length", Kind::Int, &Settings::default_song_seconds},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the caller's text, as do the helpers built on it, so the result lives no
// longer than that text.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters alone and does not depend on the locale; bytes of 0x80 and above must match
// exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A "[name]" line gives its trimmed name.
bool section_name(std::string_view line, std::string_view& name)
{
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return false;
    // The first ']' closes the name and whatever follows it is ignored: "[ Windows ] x" gives
    // "Windows". A line with '[' but no ']' is neither a section nor a key, so it is carried along
    // as an ordinary line.
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    name = trim(line.substr(1, close - 1));
    return true;
}

// A "key=value" line gives its trimmed key and value.
bool key_line(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    // Splitting at the first '=' lets a value contain further ones: "Tracker=/a=b" gives the key
    // "Tracker" and the value "/a=b".
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

// Values written with surrounding quotes (to keep outer blanks) lose them.
std::string_view unquote(std::string_view v)
{
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

// Accepts an optional sign and decimal digits with nothing else around them. `out` is written on
// success alone, which is how callers keep a default when the text does not parse.
bool parse_int(std::string_view v, int32_t& out)
{
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    // Refuses an empty value or a lone sign. The limit of 11 digits keeps n below 10^11, so the
    // 64-bit sum cannot overflow before the range test.
    if (v.empty() || v.size() > 11) return false;
    int64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // Negating in 64 bits before the range test lets -2147483648 through, although 2147483648
    // itself does not fit an int32_t.
    if (negative) n = -n;
    if (n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<int32_t>(n);
    return true;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text without the byte order mark an editor may have put first.
std::string_view without_mark(std::string_view text)
{
    // substr shortens its count at the end of the text, so a text of fewer than three bytes
    // compares unequal here instead of failing.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

// The lines of a text whose lines end in LF, CR LF or CR alone.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // CR LF counts as one line end, anything else as one character. For a last line without a
        // line end, `end` is text.size(), where compare is still allowed; start then lands one
        // past the size and the loop stops. "a\r\n\rb" gives "a", "" and "b".
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// The line end the file uses: its first one, LF when it has none.
std::string line_end_of(std::string_view text)
{
    // update_settings_text ends each line with this one value, so a file with mixed line ends
    // comes out with the kind it used first.
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos || text[end] == '\n') return "\n";
    return text.compare(end, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

// Whether one of our sections is named `name`.
bool is_our_section(std::string_view name)
{
    for (const KeyRow& row : kKeys)
        if (same_name(name, row.section)) return true;
    return false;
}

// A second section of one of our names (left by an older writer that did
// not recognise the first) goes into the first: the lines of its keys the
// first already holds are dropped, the others move to the end of the first.
void merge_repeated_sections(std::vector<std::string>& lines)
{
    struct Section {
        size_t header, end;   // the header line, and the line after the last
    };
    // Each pass merges at most one section and then starts again with a fresh `seen`, since the
    // erase and insert shift the line numbers. Each merge removes one header line, so the loop
    // ends.
    for (bool merged = true; merged;) {
        merged = false;
        std::vector<std::pair<std::string, Section>> seen;
        for (size_t i = 0; i < lines.size() && !merged; ++i) {
            std::string_view name;
            if (!section_name(lines[i], name)) continue;
            size_t end = i + 1;
            // The section reaches to the next header of whatever name, or to the end of the text.
            for (std::string_view other; end < lines.size() && !section_name(lines[end], other);) ++end;
            const Section here{i, end};
            for (const auto& [first_name, first] : seen) {
                // Sections that are not in the key table may repeat; they are left where they are.
                if (!same_name(first_name, name) || !is_our_section(name)) continue;
                std::vector<std::string> moved;
                for (size_t k = here.header + 1; k < here.end; ++k) {
                    std::string_view key, value, taken_key, taken_value;
                    bool taken = false;
                    if (key_line(lines[k], key, value))
                        for (size_t j = first.header + 1; j < first.end && !taken; ++j)
                            taken = key_line(lines[j], taken_key, taken_value) && same_name(taken_key, key);
                    // Comments and unknown lines are not keys the first section holds, so they
                    // move along; blank lines are dropped. With "Playlist=1,2" in the first
                    // [Windows] and "Playlist=5,6" and "Score Information=3,4" in the second, the
                    // first keeps 1,2 and gains the Score Information line.
                    if (!taken && !trim(lines[k]).empty()) moved.push_back(lines[k]);
                }
                // The repeated section lies after the first, so erasing it leaves first.header and
                // first.end valid for the insert below. `moved` holds copies, which the erase does
                // not touch.
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(here.header),
                            lines.begin() + static_cast<std::ptrdiff_t>(here.end));
                // Steps back over blank lines at the end of the first section, so the moved lines
                // join its keys and the gap before the next header stays. The header itself is
                // never passed.
                size_t at = first.end;
                while (at > first.header + 1 && trim(lines[at - 1]).empty()) --at;
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
                merged = true;
                break;
            }
            // After a merge `name` points into an erased line: start over.
            if (merged) break;
            seen.emplace_back(std::string(name), here);
        }
    }
}

// The first value of `key` in the first `section`, if any.
bool find_value(const std::vector<std::string_view>& lines, const char* section, const char* key,
                std::string_view& value)
{
    size_t i = 0;
    for (std::string_view name; i < lines.size(); ++i)
        if (section_name(lines[i], name) && same_name(name, section)) break;
    // Starts on the line after the header. When no section matched, i is already lines.size() and
    // the loop does not run.
    for (++i; i < lines.size(); ++i) {
        std::string_view name;
        // The next header ends the search, even if a later section has the same name; the first
        // occurrence wins.
        if (section_name(lines[i], name)) return false;
        std::string_view k;
        std::string_view v;
        if (key_line(lines[i], k, v) && same_name(k, key)) {
            value = unquote(v);
            return true;
        }
    }
    return false;
}

// "x,y": two numbers and a comma, blanks allowed around each.
bool parse_place(std::string_view v, WindowPlace& out)
{
    const size_t comma = v.find(',');
    if (comma == std::string_view::npos) return false;
    // Both numbers go into a local first, so "10,abc" leaves `out` untouched instead of half
    // changed. "-8, 40" gives x = -8 and y = 40; "1,2,3" is refused because "2,3" is no integer.
    WindowPlace p;
    if (!parse_int(trim(v.substr(0, comma)), p.x) || !parse_int(trim(v.substr(comma + 1)), p.y)) return false;
    p.known = true;
    out = p;
    return true;
}

// The counterpart of the reading in parse_settings: what it writes for a kind must be readable
// there. An unknown place becomes an empty value, which parse_place refuses, so it stays unknown
// on the next load.
std::string value_text(const KeyRow& row, const Settings& s)
{
    if (row.kind == Kind::Int) return std::to_string(s.*row.int_field);
    if (row.kind == Kind::Place) {
        const WindowPlace& p = s.*row.place_field;
        return p.known ? std::to_string(p.x) + "," + std::to_string(p.y) : std::string();
    }
    if (row.kind == Kind::Flag) return s.*row.flag_field ? "1" : "0";
    const std::string& v = s.*row.text_field;
    // A line break cannot be stored in a key line; such a folder is forgotten.
    if (v.find_first_of("\r\n") != std::string::npos) return std::string();
    // A value that already has outer quotes gets a second pair, because unquote strips one pair on
    // reading; without it the value's own quotes would be lost.
    const bool needs_quotes = !v.empty() && (is_blank(v.front()) || is_blank(v.back()) ||
                                             (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
    return needs_quotes ? "\"" + v + "\"" : v;
}

}  // namespace

namespace {

// Whether one of the output setups plays at `rate`.
bool is_output_rate(int32_t rate)
{
    for (const FrequencySetupRow& row : kFrequencySetups)
        if (row.sample_rate == rate) return true;
    return false;
}

}  // namespace

// Starts from the defaults and overwrites a field when its key is found and its value parses.
// Apart from the sample rate, integers are taken as stored, without a range check here. `note` is
// touched only when the rate is replaced.
Settings parse_settings(std::string_view text, std::string* note)
{
    Settings s;
    const std::vector<std::string_view> lines = split_lines(without_mark(text));
    for (const KeyRow& row : kKeys) {
        std::string_view v;
        if (!find_value(lines, row.section, row.key, v)) continue;
        if (row.kind == Kind::Int) {
            int32_t n = 0;
            if (parse_int(v, n)) s.*row.int_field = n;
        } else if (row.kind == Kind::Flag) {
            int32_t n = 0;
            if (parse_int(v, n)) s.*row.flag_field = n != 0;
        } else if (row.kind == Kind::Place) {
            parse_place(v, s.*row.place_field);
        } else {
            s.*row.text_field = std::string(v);
        }
    }
    // The sound device opens at the stored rate before any setup runs: a
    // rate of 1 Hz makes the device take minutes over one buffer.
    if (!is_output_rate(s.sample_rate)) {
        if (note)
            *note = "SampleRate=" + std::to_string(s.sample_rate) +
                    " is none of 11025, 22050 and 44100; playing at 44100 Hz";
        s.sample_rate = Settings().sample_rate;
    }
    return s;
}

// Works on lines without their ends and joins them again at the finish. Repeated sections are
// merged first, so that the search for a header below may stop at its first match.
std::string update_settings_text(std::string_view old_text, const Settings& s)
{
    const std::string_view body = without_mark(old_text);
    const std::string eol = line_end_of(body);
    std::vector<std::string> lines;
    for (std::string_view l : split_lines(body)) lines.emplace_back(l);
    merge_repeated_sections(lines);

    for (const KeyRow& row : kKeys) {
        const std::string line = std::string(row.key) + "=" + value_text(row, s);
        size_t header = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string_view name;
            if (section_name(lines[i], name) && same_name(name, row.section)) {
                header = i;
                break;
            }
        }
        // A missing section is added at the end with this key in it; later rows of the same
        // section then find it. From an empty text, SampleRate creates [AudioSettings] and
        // OverSamples goes in below it.
        if (header == lines.size()) {
            lines.push_back("[" + std::string(row.section) + "]");
            lines.push_back(line);
            continue;
        }
        size_t end = header + 1;
        size_t insert_at = header + 1;
        bool replaced = false;
        for (; end < lines.size(); ++end) {
            std::string_view name;
            if (section_name(lines[end], name)) break;
            std::string_view k;
            std::string_view v;
            if (key_line(lines[end], k, v) && same_name(k, row.key)) {
                // The first line with the key is replaced, the same one find_value reads. A
                // further line with that key in the section is kept and stays without effect.
                lines[end] = line;
                replaced = true;
                break;
            }
            // Remembers the place after the last line that is not blank, so a new key goes before
            // the blank lines that separate this section from the next.
            if (!trim(lines[end]).empty()) insert_at = end + 1;
        }
        if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), line);
    }

    std::string out(old_text.substr(0, old_text.size() - body.size()));   // the mark, if it had one
    // The last line gets a line end too, even if the old text had none there.
    for (const std::string& l : lines) out += l + eol;
    return out;
}

bool load_settings_file(const std::string& path, Settings& out, std::optional<Refusal>* refused, std::string* note)
{
    // Resets `out` before reading, so the caller has the defaults and not its earlier values when
    // the file is missing or refused.
    out = Settings();
    std::vector<uint8_t> bytes;
    if (const std::optional<Refusal> e = read_whole_file(path, kMaxSettingsFileBytes, bytes)) {
        // A missing file, as on a first run, is no refusal to report: the function returns false
        // and leaves `refused` as it was.
        if (refused && e->kind != RefusalKind::NotFound)
            *refused = e;
        return false;
    }
    std::string corrected;
    out = parse_settings({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &corrected);
    if (note && !corrected.empty()) *note = path + ": " + corrected;
    return true;
}

namespace {

// Creates `dir` after its parents, by recursion. A path that exists succeeds only if it is a
// folder, and an empty one counts as present.
bool make_folders(const std::string& dir)
{
    if (dir.empty()) return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = folder_of(dir);
    // The test against `dir` stops the recursion where folder_of gives back its own argument.
    if (parent != dir && !make_folders(parent)) return false;
    // EEXIST counts as success: another process may have created the folder between the stat and
    // the mkdir.
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

std::optional<Refusal> save_settings_file(const std::string& path, const Settings& s)
{
    // An existing file we cannot read is left alone rather than replaced
    // by one that has lost its other lines.
    std::vector<uint8_t> old_bytes;
    const std::optional<Refusal> read = read_whole_file(path, kMaxSettingsFileBytes, old_bytes,
                                                        [](uint64_t, uint64_t) { return "too large for a settings file"; });
    // A missing file passes this test and is created below.
    if (read && read->kind != RefusalKind::NotFound)
        return read;
    const std::string dir = folder_of(path);
    if (!make_folders(dir))
        return Refusal(RefusalKind::CannotCreate, dir, "cannot create the folder");
    const std::string text =
        update_settings_text({reinterpret_cast<const char*>(old_bytes.data()), old_bytes.size()}, s);
    if (const std::optional<Refusal> e =
            write_output_file(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}))
        return e;
    return std::nullopt;
}

bool program_is_installed(std::string_view program_dir)
{
    // Trailing slashes go first, so "/usr/bin/" and "/usr/bin" both end in "bin"; a lone "/" is
    // kept and does not count as installed.
    while (program_dir.size() > 1 && program_dir.back() == '/')
        program_dir.remove_suffix(1);
    const size_t slash = program_dir.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? program_dir : program_dir.substr(slash + 1);
    return last == "bin";
}

std::string settings_file_path(const std::string& program_dir, const std::string& xdg_config_home,
                               const std::string& home)
{
    struct stat st {};
    // The folder must exist and be writable by this process; whether a settings file is already in
    // it plays no part in the choice.
    if (!program_is_installed(program_dir) && !program_dir.empty() && ::stat(program_dir.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode) && ::access(program_dir.c_str(), W_OK) == 0)
        return join_path(program_dir, kSettingsFileName);
    std::string config;
    // A relative XDG_CONFIG_HOME is passed over, as it would make the place depend on the working
    // directory. With home "/home/u" and no XDG value the result is
    // "/home/u/.config/korvel/YM2149.INI". With neither, the file goes beside the program, or into
    // the working directory when program_dir is empty too.
    if (!xdg_config_home.empty() && xdg_config_home.front() == '/')
        config = xdg_config_home;
    else if (!home.empty())
        config = join_path(home, ".config");
    else
        return join_path(program_dir.empty() ? std::string(".") : program_dir, kSettingsFileName);
    return join_path(join_path(config, "korvel"), kSettingsFileName);
}

}  // namespace korvel
