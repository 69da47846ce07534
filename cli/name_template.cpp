// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/name_template.h"

#include "cli/args.h"

namespace korvel::cli {
namespace {

// A character a file name keeps, in UTF-8 as the names come.
bool safe(unsigned char c)
{
    // Bytes from 0x80 up pass, which keeps multi-byte UTF-8 characters whole.
    if (c < 0x20 || c == 0x7f) return false;
    for (const char bad : {'/', '\\', ':', '*', '?', '"', '<', '>', '|'})
        if (c == static_cast<unsigned char>(bad)) return false;
    return true;
}

std::string made_safe(const std::string& text)
{
    // Each unsafe byte becomes one underscore, so the length stays the same: "AC/DC" turns into
    // "AC_DC".
    std::string out;
    for (const char c : text) out += safe(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// Expands the template; `fields` answers a field's name (false: unknown).
template <class Fields>
std::string expand(const std::string& pattern, Fields fields)
{
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested first, or "{{" would be taken for the start of a field. With n
        // = 2, "{{{n}}}" gives "{", then "2", then "}".
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '}')
            throw UsageError("--name: a '}' without its '{' in '" + pattern + "'");
        if (c != '{') {
            out += c;
            continue;
        }
        const size_t close = pattern.find('}', i);
        if (close == std::string::npos)
            throw UsageError("--name: a '{' without its '}' in '" + pattern + "'");
        const std::string field = pattern.substr(i + 1, close - i - 1);
        std::string value;
        if (!fields(field, value))
            throw UsageError("--name: no field {" + field + "}; there are {title}, {author}, {comment}, {name} and {n}");
        // The value is appended without being scanned again, so braces inside a title are plain
        // text.
        out += value;
        i = close;
    }
    return out;
}

}  // namespace

void check_name_template(const std::string& pattern)
{
    // The expansion is thrown away; only its exceptions matter. The names accepted here must match
    // those filled in by name_from_template.
    expand(pattern, [](const std::string& f, std::string&) {
        return f == "title" || f == "author" || f == "comment" || f == "name" || f == "n";
    });
}

std::string name_from_template(const std::string& pattern, const SoundTags& tags, const std::string& stem, size_t n)
{
    std::string name = expand(pattern, [&](const std::string& f, std::string& value) {
        if (f == "title") value = latin1_to_utf8(tags.title);
        else if (f == "author") value = latin1_to_utf8(tags.artist);
        else if (f == "comment") value = latin1_to_utf8(tags.comment);
        else if (f == "name") value = stem;
        else if (f == "n") value = std::to_string(n);
        else return false;
        return true;
    });
    // Runs on the expanded text, so a slash in the template itself also becomes an underscore and
    // cannot name a folder.
    name = made_safe(name);
    // No hidden or option-like name, no blanks at the ends.
    const size_t first = name.find_first_not_of(" .-");
    const size_t last = name.find_last_not_of(" .");
    // " -Intro. " has first = 2 and last = 6, which leaves "Intro". A trailing dash stays.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.size() > 200) {
        // name[cut] is the first byte dropped. If it continues a character, cut moves back to that
        // character's start: a two-byte one at 199 and 200 is dropped whole.
        size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;   // a whole character
        name.resize(cut);
    }
    return name.empty() ? made_safe(stem) : name;
}

}  // namespace korvel::cli
