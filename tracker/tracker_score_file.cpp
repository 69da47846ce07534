// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/tracker_score_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/byte_reader.h"
#include "tracker/sequencer.h"

namespace korvel::tracker {

namespace {

// Event codes of a ".Sco" stream.
enum : uint8_t {
    kScoGap = 0xFB,          // g: advance g lines
    kScoLongGap = 0xFC,      // hi lo: advance hi * 256 + lo lines
    kScoRelease = 0xFD,      // note "Rel"
    kScoRest = 0xFE,         // note "Rst"
    kScoEnd = 0xFF,          // the channel's end line
    kScoInstrument = 0xB7,   // n
    kScoSpeed = 0xAC,        // v
    kScoVolumeCut = 0xAA,    // v
    kScoSlideUp = 0xAB,      // s d
    kScoSlideDown = 0xBC,    // s d
    // Release and rest lie above this limit although they are stored as notes, so the reader tests
    // for them separately.
    kScoFirstNonNote = 0x98, // note codes lie below
};

// Event codes of an ".mco" stream (big-endian format).
enum : uint8_t {
    kMcoRest = 0xFE,         // d
    kMcoEnd = 0xFF,
    kMcoInstrument = 0xB7,   // n
    kMcoVolumeCut = 0xAA,    // v
    kMcoSpeed = 0xAC,        // v
    kMcoSlideUp = 0xAB,      // s v
    // In this format 0x98 is both the first non-note code and a command of its own. The ".Sco"
    // reader has no command with that value and refuses it.
    kMcoSlideDown = 0x98,    // s v
    kMcoSlideDown2 = 0xBC,   // s v
    kMcoFirstNonNote = 0x98,
};

// Byte 0 holds the length 8, which covers these seven characters and the version character at byte
// 8. The reader compares only bytes 1..7.
constexpr char kTrackerMagic[] = "2149Bet";   // bytes 1..7
// Only this version has a bar size after the sound speed; with any other version character the
// reader takes 16.
constexpr uint8_t kVersionWithBarSize = '1';
constexpr char kOldMagic[] = "FIZZ";
constexpr int kLastLine = kScoreLineCount - 1;
// Slide speeds of the old format's channel A are five times as fine.
constexpr int kOldChannelASlideFactor = 5;

char channel_letter(int c) { return static_cast<char>('A' + c); }

// The mask keeps the text to two digits, so "0x" plus digits plus the terminator takes five bytes
// of the buffer.
std::string hex_byte(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v & 0xFF);
    return text;
}

std::string runs_past_end(int c)
{
    return std::string("stream ") + channel_letter(c) + " runs past the end of the file";
}

std::string beyond_last_line(int c)
{
    return std::string("stream ") + channel_letter(c) + " places an event beyond line "
           + std::to_string(kLastLine);
}

// Reads a length byte and that many characters into a 32-character field.
bool read_short_string(ByteReader& in, NameField& out)
{
    // A length of 0 gives an empty name. On a short read `out` is left as it was, since the
    // assignment comes last.
    uint8_t n = 0;
    std::span<const uint8_t> text;
    if (!in.u8(n) || !in.take(n, text))
        return false;
    out.assign(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    return true;
}

// One ".Sco" stream into channel c. `end_line` receives the end position.
bool parse_tracker_stream(ByteReader& in, int c, std::vector<ScoreLine>& lines, int32_t& end_line,
                          std::string& error)
{
    int32_t line = 0;
    uint8_t current_instrument = 0;
    for (;;) {
        // The position is taken before the code is read, so the message for an unknown code points
        // at the code itself.
        const std::size_t at = in.position();
        uint8_t code = 0;
        if (!in.u8(code)) {
            error = runs_past_end(c);
            return false;
        }
        if (code == kScoEnd) {
            end_line = line;
            return true;
        }
        if (code == kScoGap || code == kScoLongGap) {
            uint8_t hi = 0, lo = 0;
            if (code == kScoLongGap && !in.u8(hi)) {
                error = runs_past_end(c);
                return false;
            }
            if (!in.u8(lo)) {
                error = runs_past_end(c);
                return false;
            }
            // For the short gap `hi` is still 0. One gap adds at most 65535 and the sum is checked
            // straight after, so `line` can't overflow however many gaps follow each other.
            line += hi * 256 + lo;
            // A line equal to kScoreLineCount is let through, because the closing gap of a
            // full-length score ends there. Only the end code or another gap of 0 may follow; the
            // test below refuses an event on that line.
            if (line > kScoreLineCount) {
                error = std::string("stream ") + channel_letter(c) + " runs beyond line "
                        + std::to_string(kScoreLineCount);
                return false;
            }
            continue;
        }
        if (line > kLastLine) {
            error = beyond_last_line(c);
            return false;
        }
        ScoreCell& cell = lines[static_cast<std::size_t>(line)].cell[c];
        if (code < kScoFirstNonNote || code == kScoRelease || code == kScoRest) {
            cell.note = code;
            // A release keeps the cell's instrument unset. A note or a rest takes over the last
            // one named in this channel, because the writer stores an instrument only where it
            // changes.
            if (code != kScoRelease)
                cell.instrument = current_instrument;
            continue;
        }
        uint8_t a = 0, b = 0;
        switch (code) {
        // In this switch `continue` means the event is complete and goes on to the next code.
        // `break` means an operand was missing and leads to the shared error below the switch.
        case kScoInstrument:
            if (!in.u8(a))
                break;
            // The writer puts a note before its instrument code, so the note has already taken the
            // previous instrument. This replaces it in the cell, and `current_instrument` hands
            // the new one to later notes.
            cell.instrument = a;
            current_instrument = a;
            continue;
        case kScoSpeed:
        case kScoVolumeCut:
            if (!in.u8(b))
                break;
            cell.command = code == kScoSpeed ? kCommandSpeed : kCommandVolumeCut;
            cell.param2 = b;
            continue;
        case kScoSlideUp:
        case kScoSlideDown:
            if (!in.u8(a) || !in.u8(b))
                break;
            cell.command = code == kScoSlideUp ? kCommandSlideUp : kCommandSlideDown;
            cell.param1 = a;
            cell.param2 = b;
            continue;
        // The operand count of an unknown code can't be known, so it can't be skipped and the file
        // is refused.
        default:
            error = std::string("unknown code ") + hex_byte(code) + " in stream " + channel_letter(c)
                    + " at byte " + std::to_string(at);
            return false;
        }
        error = runs_past_end(c);
        return false;
    }
}

// Reads strictly in file order with a single reader: version, three names, sound speed, bar size,
// three stream lengths, the streams, the name flags and the names. On failure `out` may be partly
// filled, so callers must use it only after true.
bool parse_tracker_score(std::span<const uint8_t> bytes, ScoreImage& out, std::string& error)
{
    ByteReader in(bytes, 8);
    uint8_t version = 0;
    out.format = ScoreFormat::Tracker;
    if (!in.u8(version)) {
        error = "the file ends inside its header";
        return false;
    }
    if (!read_short_string(in, out.names.song_name) || !read_short_string(in, out.names.composer)
        || !read_short_string(in, out.names.converter)) {
        error = "the names run past the end of the file";
        return false;
    }
    // The 16 stays in force when the version has no bar size field.
    uint32_t sound_speed = 0, bar_size = 16, stream_length = 0;
    if (!in.u32le(sound_speed) || (version == kVersionWithBarSize && !in.u32le(bar_size))) {
        error = "the file ends inside its header";
        return false;
    }
    for (int c = 0; c < 3; ++c)
        if (!in.u32le(stream_length)) {   // not used: the streams end with their own code
            error = "the file ends inside its header";
            return false;
        }
    // Only the low byte counts, so a stored 256 becomes 0 and is refused below.
    out.sound_speed = sound_speed & 0xFF;
    if (out.sound_speed == 0) {
        error = "the sound speed is 0";
        return false;
    }
    // The low byte is taken first and then limited: 0 becomes 1, 200 becomes 48, and 260 becomes
    // 4.
    out.bar_size = std::clamp<int32_t>(bar_size & 0xFF, 1, 48);

    // The streams lie one behind the other, and each starts where the previous one's end code left
    // the reader. They must therefore be read in the order A, B, C, and the flags can be reached
    // only after all three.
    for (int c = 0; c < 3; ++c) {
        int32_t end_line = 0;
        if (!parse_tracker_stream(in, c, out.lines, end_line, error))
            return false;
        // An empty channel still counts as one line, and the longest channel sets the score
        // length: ends at 64, 48 and 0 give 64.
        end_line = std::max(end_line, 1);
        out.score_length = c == 0 ? end_line : std::max(out.score_length, end_line);
    }

    // `k` is one byte, so at most 255 flags arrive and the array can't overflow. Flag i belongs to
    // instrument i. Flag 0 is checked like the others but has no name behind it.
    uint8_t k = 0;
    uint8_t flags[256] = {};
    if (!in.u8(k) || !in.copy(flags, k)) {
        error = "the instrument name flags run past the end of the file";
        return false;
    }
    for (int i = 0; i < k; ++i)
        if (flags[i] > 1) {
            error = "the name flag of instrument " + std::to_string(i) + " is neither 0 nor 1";
            return false;
        }
    // Names follow in instrument order and only for flags that are 1. An unflagged instrument
    // takes up no bytes, so a wrong flag would shift all names after it.
    for (int i = 1; i < k && i <= 254; ++i) {
        if (flags[i] != 1)
            continue;
        uint8_t m = 0;
        std::span<const uint8_t> text;
        // The stored length is one more than the name's: "Bass" comes as 5 and four characters.
        // Lengths 0 and 1 both give an empty name, and the test for 0 keeps the subtraction from
        // wrapping round.
        if (!in.u8(m) || !in.take(m > 0 ? m - 1u : 0u, text)) {
            error = "the name of instrument " + std::to_string(i) + " runs past the end of the file";
            return false;
        }
        // Set even for an empty name, so install_score replaces the old name in that case too.
        out.instrument_named[i - 1] = true;
        out.instrument_names[i - 1].assign(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    }
    return true;
}

// One ".mco" stream into channel c; `end_line` receives the song length it
// implies (the last note's line plus its distance).
bool parse_old_stream(ByteReader& in, int c, std::vector<ScoreLine>& lines, int32_t& end_line,
                      std::string& error)
{
    int32_t line = 0;
    int32_t distance = 0;
    uint8_t current_instrument = 0;
    for (;;) {
        const std::size_t at = in.position();
        uint8_t code = 0, a = 0, b = 0;
        if (!in.u8(code)) {
            error = runs_past_end(c);
            return false;
        }
        if (code == kMcoEnd) {
            end_line = line + distance;
            if (end_line > kScoreLineCount) {
                error = std::string("stream ") + channel_letter(c) + " runs beyond line "
                        + std::to_string(kScoreLineCount);
                return false;
            }
            return true;
        }
        bool complete = true;
        if (code < kMcoFirstNonNote || code == kMcoRest) {
            complete = in.u8(a);
            if (complete) {
                // The distance stored with the previous note applies now. With a distance of 0 the
                // new note lands on the same line and replaces the one there.
                line += distance;
                if (line > kLastLine) {
                    error = beyond_last_line(c);
                    return false;
                }
                ScoreCell& cell = lines[static_cast<std::size_t>(line)].cell[c];
                // A rest leaves the cell without a note here, while the ".Sco" reader stores its
                // rest code. The instrument set on such a cell is removed by the next
                // build_score_file.
                cell.note = code == kMcoRest ? kNoNote : code;
                cell.instrument = current_instrument;
                distance = a;
            }
        } else {
            // `line` needs no check here: it starts at 0 and changes only in the note branch,
            // which refuses anything past the last line.
            ScoreCell& cell = lines[static_cast<std::size_t>(line)].cell[c];
            switch (code) {
            case kMcoInstrument:
                // The assignment in the condition is intended. `complete` keeps the result of the
                // read, and a short read is reported once, below the if and else.
                if ((complete = in.u8(a))) {
                    current_instrument = a;
                    cell.instrument = a;
                }
                break;
            case kMcoVolumeCut:
            case kMcoSpeed:
                if ((complete = in.u8(b))) {
                    cell.command = code == kMcoSpeed ? kCommandSpeed : kCommandVolumeCut;
                    // An earlier slide in the same cell may have left its speed here, as a later
                    // command on a line replaces the earlier one.
                    cell.param1 = 0;
                    cell.param2 = b;
                }
                break;
            case kMcoSlideUp:
            case kMcoSlideDown:
            case kMcoSlideDown2:
                if ((complete = in.u8(a) && in.u8(b))) {
                    // The product is limited to fit the byte: on channel A a speed of 20 becomes
                    // 100, and 60 would be 300 but becomes 255. Channels B and C keep the stored
                    // speed.
                    int speed = c == 0 ? std::min(a * kOldChannelASlideFactor, 255) : a;
                    cell.command = code == kMcoSlideUp ? kCommandSlideUp : kCommandSlideDown;
                    cell.param1 = static_cast<uint8_t>(speed);
                    cell.param2 = b;
                }
                break;
            default:
                error = std::string("unknown code ") + hex_byte(code) + " in stream " + channel_letter(c)
                        + " at byte " + std::to_string(at);
                return false;
            }
        }
        if (!complete) {
            error = runs_past_end(c);
            return false;
        }
    }
}

// After the magic come three big-endian offsets counted from the start of the file. Each stream
// gets a reader of its own, so unlike in the newer format the streams may lie in any order.
bool parse_old_score(std::span<const uint8_t> bytes, ScoreImage& out, std::string& error)
{
    out.format = ScoreFormat::OldAtari;
    ByteReader header(bytes, 4);
    uint32_t offsets[3] = {};
    for (uint32_t& offset : offsets)
        if (!header.u32be(offset)) {
            error = "the file ends inside its header";
            return false;
        }
    out.score_length = 1;
    for (int c = 0; c < 3; ++c) {
        if (offsets[c] >= bytes.size()) {
            error = std::string("stream ") + channel_letter(c) + " starts beyond the end of the file";
            return false;
        }
        ByteReader in(bytes, offsets[c]);
        int32_t end_line = 0;
        if (!parse_old_stream(in, c, out.lines, end_line, error))
            return false;
        out.score_length = std::max(out.score_length, end_line);
    }
    // Searches line by line, and within a line from channel A to C. The `break` leaves only the
    // inner loop; the outer one stops because `line_speed` then has a value, even if that value is
    // 0.
    for (int i = 0; i < kScoreLineCount && !out.line_speed; ++i)
        for (const ScoreCell& cell : out.lines[static_cast<std::size_t>(i)].cell)
            if (cell.command == kCommandSpeed) {
                out.line_speed = cell.param2;
                break;
            }
    return true;
}

bool starts_with(std::span<const uint8_t> bytes, std::size_t at, const char* text)
{
    // The size is compared first, so a file shorter than the magic is never read past its end.
    std::size_t n = std::strlen(text);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// Output of one channel: a gap before every event line, then its events.
void put_gap(std::vector<uint8_t>& out, int gap)
{
    // Gaps up to 255 take two bytes and longer ones three: 300 is written as FC 01 2C.
    if (gap < 256) {
        put_u8(out, kScoGap);
        put_u8(out, static_cast<unsigned>(gap));
    } else {
        put_u8(out, kScoLongGap);
        put_u8(out, static_cast<unsigned>(gap) >> 8);
        put_u8(out, static_cast<unsigned>(gap) & 0xFF);
    }
}

std::vector<uint8_t> build_stream(const Tracker& t, int c, int length)
{
    std::vector<uint8_t> out;
    int gap = 0;
    for (int line = 0; line < length; ++line) {
        const ScoreCell& cell = t.score_lines[line].cell[c];
        // The parameters are not tested, so build_score_file must first have cleared those that
        // have no command.
        if (cell.note == 0 && cell.instrument == 0 && cell.command == 0) {
            ++gap;
            continue;
        }
        put_gap(out, gap);
        // The next line is already one line away from this one.
        gap = 1;
        if (cell.note != 0 && cell.note != kNoteEnd)
            put_u8(out, cell.note);
        if (cell.instrument != 0) {
            put_u8(out, kScoInstrument);
            put_u8(out, cell.instrument);
        }
        switch (cell.command) {
        case kCommandSpeed:
            put_u8(out, kScoSpeed);
            put_u8(out, cell.param2);
            break;
        case kCommandVolumeCut:
            put_u8(out, kScoVolumeCut);
            put_u8(out, cell.param2);
            break;
        case kCommandSlideUp:
        case kCommandSlideDown:
            put_u8(out, cell.command == kCommandSlideUp ? kScoSlideUp : kScoSlideDown);
            put_u8(out, cell.param1);
            put_u8(out, cell.param2);
            break;
        default:   // other command values are not stored
            break;
        }
    }
    put_gap(out, gap);
    put_u8(out, kScoEnd);
    return out;
}

void put_short_string(std::vector<uint8_t>& out, std::string_view s)
{
    put_u8(out, static_cast<unsigned>(s.size()));
    put_bytes(out, s.data(), s.size());
}

// A name that is empty or made of spaces alone counts as not visible and gets the flag 0.
bool has_visible_character(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), [](char ch) { return ch != ' '; });
}

}  // namespace

// `out` is reset first, so nothing from an earlier parse remains in fields that the format at hand
// doesn't set.
bool parse_score(std::span<const uint8_t> bytes, ScoreImage& out, std::string& error)
{
    out = ScoreImage{};
    if (starts_with(bytes, 0, kOldMagic))
        return parse_old_score(bytes, out, error);
    if (starts_with(bytes, 1, kTrackerMagic))
        return parse_tracker_score(bytes, out, error);
    error = "not a score file (neither \"2149Bet\" nor \"FIZZ\")";
    return false;
}

// This changes the score tables themselves. Instruments are thinned out, the streams are built
// from that state, and then the instruments are filled in again, so the three steps can't change
// places.
std::vector<uint8_t> build_score_file(Tracker& t)
{
    TrackerState& s = t.state;
    const int length = std::clamp<int32_t>(s.score_length, 0, kScoreLineCount);

    // The End line holds the end markers (a 4096-line score has no End line
    // in memory; its end is written all the same).
    if (length < kScoreLineCount)
        for (ScoreCell& cell : t.score_lines[length].cell)
            cell.note = kNoteEnd;

    // Keep only what the file stores: instruments on notes where they
    // change, parameters of commands.
    uint8_t kept[3] = {};
    // `kept` is the last instrument left standing in each channel. Notes with instruments 3, 3, 5,
    // 3 become 3, 0, 5, 3. An instrument on a line without a note is cleared before the
    // comparison, so it can't pass for the one in force.
    for (int line = 0; line < length; ++line)
        for (int c = 0; c < 3; ++c) {
            ScoreCell& cell = t.score_lines[line].cell[c];
            if (cell.note == kNoteEnd)
                cell.note = kNoNote;   // a stray marker would cut the channel short
            if (cell.note == kNoNote)
                cell.instrument = 0;
            if (cell.command == kCommandNone)
                cell.param1 = cell.param2 = 0;
            if (cell.instrument != 0) {
                if (cell.instrument == kept[c])
                    cell.instrument = 0;
                else
                    kept[c] = cell.instrument;
            }
        }

    // Must run between the two passes over the cells: after the second one every note would store
    // its instrument again.
    std::vector<uint8_t> streams[3];
    for (int c = 0; c < 3; ++c)
        streams[c] = build_stream(t, c, length);

    // Every note shows its instrument again, as after a load.
    uint8_t current[3] = {};
    // The counterpart of the thinning: 3, 0, 5, 3 becomes 3, 3, 5, 3 again. As in
    // parse_tracker_stream, a release gets no instrument from earlier notes, but one of its own
    // carries on to later notes.
    for (int line = 0; line < length; ++line)
        for (int c = 0; c < 3; ++c) {
            ScoreCell& cell = t.score_lines[line].cell[c];
            if (cell.note == kNoNote)
                continue;
            if (cell.instrument != 0)
                current[c] = cell.instrument;
            else if (cell.note != kNoteRelease)
                cell.instrument = current[c];
        }

    // `k` is one past the last instrument whose name isn't empty, at most 255, so it fits its
    // byte. Names on 1 and 3 give k = 4 and the flags 0 1 0 1; with no names k is 1. A name of
    // spaces extends `k` but keeps the flag 0.
    uint8_t flags[256] = {};
    int k = 1;
    for (int i = 1; i <= 254; ++i) {
        std::string_view name = t.instrument_name(static_cast<unsigned>(i)).view();
        flags[i] = has_visible_character(name) ? 1 : 0;
        if (!name.empty())
            k = i + 1;
    }

    std::vector<uint8_t> out;
    // The length of the text that follows, seven magic characters and the version.
    put_u8(out, 8);
    put_bytes(out, kTrackerMagic, 7);
    put_u8(out, kVersionWithBarSize);
    put_short_string(out, t.names.song_name.view());
    put_short_string(out, t.names.composer.view());
    put_short_string(out, t.names.converter.view());
    put_u32le(out, static_cast<uint32_t>(s.sound_speed));
    put_u32le(out, static_cast<uint32_t>(s.bar_size));
    for (const std::vector<uint8_t>& stream : streams)
        put_u32le(out, static_cast<uint32_t>(stream.size()));
    for (const std::vector<uint8_t>& stream : streams)
        put_bytes(out, stream.data(), stream.size());
    put_u8(out, static_cast<unsigned>(k));
    put_bytes(out, flags, static_cast<std::size_t>(k));
    for (int i = 1; i < k; ++i)
        if (flags[i]) {
            std::string_view name = t.instrument_name(static_cast<unsigned>(i)).view();
            // One more than the name's length, as parse_tracker_score takes the one off again.
            put_u8(out, static_cast<unsigned>(name.size() + 1));
            put_bytes(out, name.data(), name.size());
        }
    return out;
}

// A refusal from reading the file is passed on unchanged; a parsing problem becomes an Unfit
// refusal that carries the path.
std::optional<Refusal> read_score_file(const std::string& path, ScoreImage& out)
{
    std::vector<uint8_t> bytes;
    std::optional<Refusal> status = read_tracker_file(path, kMaxScoreFileBytes, bytes);
    if (status)
        return status;
    std::string problem;
    if (!parse_score(bytes, out, problem))
        return Refusal(RefusalKind::Unfit, path, problem);
    return std::nullopt;
}

void install_score(Tracker& t, Chip& chip, const ScoreImage& image)
{
    TrackerState& s = t.state;
    // Copies every line of the image, blank ones included, so nothing of the old score stays
    // behind its new end.
    std::copy(image.lines.begin(), image.lines.end(), t.score_lines);
    s.score_length = image.score_length;
    // For the old format these names are empty, so loading such a file clears the previous song's
    // names.
    t.names = image.names;
    if (image.format == ScoreFormat::Tracker) {
        set_sound_speed(t, chip, image.sound_speed);
        s.bar_size = image.bar_size;
        // Only instruments named in the file are renamed; the others keep the names they have.
        for (int i = 0; i < kInstrumentCount; ++i)
            if (image.instrument_named[i])
                t.instrument_names[i] = image.instrument_names[i];
    } else if (image.line_speed) {
        s.line_speed = *image.line_speed;
    }
    // The whole new score becomes the play range. The old positions could lie past the end of a
    // shorter score.
    s.play_range_start = 0;
    s.play_line = 0;
    s.play_range_end = s.score_length;
    s.cursor_line = 0;
}

// For tune.Sco the name is tune.bnk in either case; `bank_folder` decides only where it is looked
// for.
std::string matching_bank_path(const std::string& score_path, const std::string& bank_folder)
{
    std::string name = with_extension(display_name(score_path), "bnk");
    return join_path(bank_folder.empty() ? folder_of(score_path) : bank_folder, name);
}

}  // namespace korvel::tracker
