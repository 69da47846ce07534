// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sndh/sndh_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"
#include "formats/sndh/ice.h"

namespace korvel::sndh {

namespace {

// Tags are looked for in the first bytes only: a header is short.
constexpr size_t kHeaderLimit = 4096;

// Recognises an SNDH program, unpacks it if needed and turns its header tags into an SndhFile.
// parse_sndh() walks the tags once through a TagReader, which bounds the reads to the header;
// names and durations are only located on that walk and read afterwards, when the subtune count is
// settled. A broken text in a known tag mostly refuses the file, while a missing end tag, an odd
// rate or short duration tables only add a warning.
bool is_sndh_image(std::span<const uint8_t> b)
{
    return b.size() >= 16 && std::memcmp(b.data() + 12, "SNDH", 4) == 0;
}

bool digits(std::span<const uint8_t> b, size_t at, size_t count)
{
    if (at + count > b.size())
        return false;
    for (size_t i = 0; i < count; ++i)
        if (b[at + i] < '0' || b[at + i] > '9')
            return false;
    return true;
}

// Offsets stored in the file are passed in as they are, so the bounds are checked here. `end` must
// not exceed the size of `bytes`, and the bytes must outlive the reader, which holds only a view.
class TagReader {
public:
    TagReader(std::span<const uint8_t> bytes, size_t end) : b_(bytes.first(end)) {}

    // A zero-terminated text from `at`; false when it does not end in the header.
    bool text(size_t at, std::string& out, size_t& after) const
    {
        // A start at or past the end finds nothing and returns false, with `out` and `after` left
        // as they were.
        for (size_t i = at; i < b_.size(); ++i)
            if (b_[i] == 0) {
                out.assign(reinterpret_cast<const char*>(b_.data() + at), i - at);
                after = i + 1;
                return true;
            }
        return false;
    }
    bool word(size_t at, uint32_t& v) const
    {
        uint16_t w = 0;
        if (!ByteReader(b_, at).u16be(w))
            return false;
        v = w;
        return true;
    }
    bool u32(size_t at, uint32_t& v) const
    {
        ByteReader r(b_, at);
        return r.u32be(v);
    }
    std::span<const uint8_t> bytes() const { return b_; }

private:
    std::span<const uint8_t> b_;
};

// Reads leading digits and stops at the first other character: "50Hz" gives 50, an empty text 0.
// The cap at 100000 keeps the next multiplication by ten within 32 bits.
uint32_t number(const std::string& s)
{
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        v = std::min<uint32_t>(v * 10 + uint32_t(c - '0'), 100000);
    }
    return v;
}

}  // namespace

// Replay calls from FRMS win over seconds from TIME, being exact: 180 seconds at 50 Hz become 9000
// only when no frame count is given. An index out of range gives 0, the same as an unknown length.
uint32_t SndhFile::length_frames(size_t subtune) const
{
    if (subtune >= subtunes.size())
        return 0;
    const SndhSubtune& s = subtunes[subtune];
    if (s.frames)
        return s.frames;
    return s.seconds * rate;
}

// Packed data is accepted here without being unpacked, so parse_sndh() may still refuse it.
bool looks_like_sndh(std::span<const uint8_t> bytes) { return is_sndh_image(bytes) || is_ice_packed(bytes); }

std::optional<SndhFile> parse_sndh(std::span<const uint8_t> bytes, std::string& problem)
{
    SndhFile f;
    if (is_ice_packed(bytes)) {
        auto unpacked = ice_unpack(bytes, problem);
        if (!unpacked)
            return std::nullopt;
        if (!is_sndh_image(*unpacked)) {
            problem = "the ICE! packed data is not an SNDH file (no \"SNDH\" at offset 12)";
            return std::nullopt;
        }
        f.image = std::move(*unpacked);
        f.ice_packed = true;
        f.packed_size = bytes.size();
    } else if (is_sndh_image(bytes)) {
        f.image.assign(bytes.begin(), bytes.end());
    } else {
        problem = "not an SNDH file (no \"SNDH\" at offset 12)";
        return std::nullopt;
    }
    // Checked after unpacking, since the unpacker accepts up to 4 MiB, more than an image may
    // have.
    if (f.image.size() > kMaxSndhImage) {
        problem = "the program is " + std::to_string(f.image.size()) + " bytes, at most 3 MiB fit the machine";
        return std::nullopt;
    }

    // Views f.image, which must therefore not be resized or moved from until the tags and tables
    // have been read.
    const TagReader t(f.image, std::min(f.image.size(), kHeaderLimit));
    const std::span<const uint8_t> b = t.bytes();
    uint32_t subtune_count = 1;
    bool has_count = false;
    size_t names_at = 0, times_at = 0, frames_at = 0;
    uint32_t default_subtune = 1;
    bool ended = false;
    size_t at = 16;
    const auto bad = [&](const char* tag) {
        problem = std::string("the header's ") + tag + " tag runs past the header";
        return std::nullopt;
    };
    // Four bytes are guaranteed here, which the tag comparisons below rely on.
    while (at + 4 <= b.size()) {
        if (b[at] == 0) {  // padding between tags
            ++at;
            continue;
        }
        const char* tag = reinterpret_cast<const char*>(b.data() + at);
        std::string text;
        size_t after = 0;
        if (std::memcmp(tag, "HDNS", 4) == 0) {
            at += 4;
            ended = true;
            break;
        }
        std::string* name_field = std::memcmp(tag, "TITL", 4) == 0   ? &f.title
                                  : std::memcmp(tag, "COMM", 4) == 0 ? &f.composer
                                  : std::memcmp(tag, "RIPP", 4) == 0 ? &f.ripper
                                  : std::memcmp(tag, "CONV", 4) == 0 ? &f.converter
                                  : std::memcmp(tag, "YEAR", 4) == 0 ? &f.year
                                                                     : nullptr;
        if (name_field) {
            if (!t.text(at + 4, *name_field, after))
                return bad(std::string(tag, 4).c_str());
            at = after;
        } else if (tag[0] == '#' && tag[1] == '#' && digits(b, at + 2, 2)) {
            // The tables that follow are sized by this count, so it has to be known before them:
            // after "##03" a TIME tag takes 4 + 2 * 3 = 10 bytes.
            subtune_count = uint32_t(b[at + 2] - '0') * 10 + uint32_t(b[at + 3] - '0');
            has_count = true;
            at += 4;
        } else if (std::memcmp(tag, "!#SN", 4) == 0) {
            names_at = at;
            // The offsets, then the names where they point (an empty name is
            // its zero alone); the next tag follows the last name.
            size_t end = at + 4 + (has_count ? 2 * subtune_count : 0);
            // Offsets count from the tag itself, so one below 4 would point into the tag and is
            // taken as no name. The furthest end is kept because names may be shared or out of
            // order.
            for (uint32_t i = 0; has_count && i < subtune_count; ++i) {
                uint32_t off = 0;
                if (!t.word(names_at + 4 + 2 * i, off))
                    return bad("!#SN");
                if (off < 4)
                    continue;
                if (!t.text(names_at + off, text, after))
                    return bad("!#SN");
                end = std::max(end, after);
            }
            at = end;
        } else if (tag[0] == '!' && tag[1] == '#' && digits(b, at + 2, 1)) {
            if (!t.text(at + 2, text, after))
                return bad("!#");
            default_subtune = number(text);
            at = after;
        } else if ((tag[0] == 'T' && tag[1] >= 'A' && tag[1] <= 'D') || (tag[0] == '!' && tag[1] == 'V')) {
            if (!t.text(at + 2, text, after))
                return bad(std::string(tag, 2).c_str());
            // "TC50" gives timer 'C' and rate 50, "!V50" timer 'V'. TIME and TITL do not come
            // here, as their second letter lies past 'D'.
            f.timer = tag[1];
            f.rate = number(text);
            at = after;
        } else if (std::memcmp(tag, "TIME", 4) == 0) {
            // Only the place is noted. The skip may lead past the header, which simply ends the
            // loop.
            times_at = at + 4;
            at += 4 + 2 * subtune_count;
        } else if (std::memcmp(tag, "FRMS", 4) == 0) {
            frames_at = at + 4;
            at += 4 + 4 * subtune_count;
        } else if (std::memcmp(tag, "FLAG", 4) == 0) {
            if (at + 4 < b.size() && b[at + 4] == '~') {
                if (!t.text(at + 5, f.flags, after))
                    return bad("FLAG");
                at = after;
            } else {
                // one offset a subtune to its own flags; the first subtune's stand for all
                uint32_t off = 0;
                // Unlike in the '~' form, an offset that leads nowhere is not an error; the flags
                // just stay empty.
                if (t.word(at + 4, off) && t.text(at + off, text, after) && !text.empty())
                    f.flags = text[0] == '~' ? text.substr(1) : text;
                at += 4 + 2 * subtune_count;
            }
        } else {
            // A tag this reader does not know: a text up to its zero.
            if (!t.text(at, text, after)) {
                // The tags read so far are kept, so the file is still accepted.
                f.warnings.push_back("the header stops in an unknown tag at offset " + std::to_string(at));
                break;
            }
            at = after;
        }
    }
    if (!ended)
        f.warnings.push_back("the header has no HDNS tag");
    // A table skipped at the end can have carried `at` past the image.
    f.header_end = std::min(at, f.image.size());

    // "##00" would otherwise leave no subtune, and the code below reads entry subtune_count - 1.
    if (subtune_count == 0)
        subtune_count = 1;
    if (f.rate == 0 || f.rate > 1000) {
        f.warnings.push_back("replay rate " + std::to_string(f.rate) + " Hz taken as 50 Hz");
        f.rate = 50;
    }
    f.subtunes.resize(subtune_count);
    uint32_t last = 0;
    for (uint32_t i = 0; i < subtune_count; ++i) {
        SndhSubtune& s = f.subtunes[i];
        uint32_t v = 0;
        // Tags start at offset 16 or later, so 0 can stand for a tag not seen.
        if (names_at) {
            size_t after = 0;
            if (t.word(names_at + 4 + 2 * i, v) && v >= 4)
                t.text(names_at + v, s.name, after);
        }
        // An entry past the header leaves the duration at 0, meaning not given.
        if (times_at && t.word(times_at + 2 * i, v))
            s.seconds = v;
        if (frames_at && t.u32(frames_at + 4 * i, v))
            s.frames = v;
    }
    // Testing the last entry is enough, since the earlier ones lie before it; the value read is
    // not used.
    if (frames_at && !t.u32(frames_at + 4 * (subtune_count - 1), last))
        f.warnings.push_back("the FRMS tag holds fewer durations than subtunes");
    if (times_at && !t.word(times_at + 2 * (subtune_count - 1), last))
        f.warnings.push_back("the TIME tag holds fewer durations than subtunes");
    // From the file's 1-based number to a 0-based index: 2 of 3 becomes 1, while 0 or 4 falls back
    // to the first subtune.
    f.default_subtune = default_subtune >= 1 && default_subtune <= subtune_count ? int32_t(default_subtune) - 1 : 0;
    return f;
}

}  // namespace korvel::sndh
