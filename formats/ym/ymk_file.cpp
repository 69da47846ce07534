// SPDX-License-Identifier: GPL-3.0-or-later
// The own score file, magic "ABE!" (integers little-endian):
//
//   | offset | size | field        | value                                     |
//   |--------|------|--------------|-------------------------------------------|
//   | 0      | 4    | magic        | "ABE!"                                    |
//   | 4      | 1    | machine      | 0 Atari ST, 1 Amstrad, 2 ZX Spectrum      |
//   | 5      | 1    | frame rate   | frame_rate_byte                           |
//   | 6      | 4    | frame count  | N                                         |
//   | 10     | 4    | stream bytes | L, records 0..N                           |
//   | 14     | 4    | loop frame   |                                           |
//   | 18     | 32   | reserved     | zero                                      |
//   | 50     | ...  | names        | song, author, converter; each ends in 0   |
//   | ...    | L    | stream       | the register stream                       |
#include "formats/ym/ymk_file.h"

#include <algorithm>
#include <limits>

#include "base/refusal.h"
#include "formats/header_fields.h"
#include "formats/ym/register_stream.h"

namespace korvel {

namespace {

// Loading checks the header and each length before relying on it, then hands the stream bytes over
// unchanged in a LoadedScore. Saving goes the other way: build_own_file lays out header, names and
// stream in memory from a PlayerState, and save_own_file writes that image to disk. Both
// directions keep one rule: N frames take N + 1 records, and the stored length covers exactly the
// stream bytes that follow the names.
constexpr size_t kOwnHeaderSize = 50;
constexpr uint8_t kOwnMagic[4] = {'A', 'B', 'E', '!'};

}  // namespace

// Fields go into `out` as they are read, so a refusal part-way leaves it partly filled.
void load_own_file(std::span<const uint8_t> f, const std::string& name, LoadedScore& out)
{
    // The fixed offsets read below all lie within these 50 bytes.
    if (f.size() < kOwnHeaderSize)
        refuse(name, "too short for the header of a score file (" + std::to_string(f.size()) + " bytes)");
    const HeaderFields fields(f, name);
    const uint8_t machine = fields.u8(4);
    if (machine > 2)
        refuse(name, "machine byte " + std::to_string(machine) + " is not 0 (Atari ST), 1 (Amstrad) or 2 (ZX Spectrum)");
    out.machine = static_cast<Machine>(machine);
    out.chip_clock = machine_clock(*out.machine);
    out.frame_rate_byte = fields.u8(5);
    const uint32_t frames = fields.u32le(6);
    const uint32_t length = fields.u32le(10);
    // Larger values are held at 2147483647; a plain cast would turn 0xFFFFFFFF into -1.
    out.loop_frame = static_cast<int32_t>(std::min<uint32_t>(fields.u32le(14), std::numeric_limits<int32_t>::max()));
    out.format_tag = "Ym-Korvel";
    out.registers_per_frame = 0;

    const size_t at = read_names(f, kOwnHeaderSize, name, out);
    // Compared with the bytes left, because at + length could wrap where size_t has 32 bits.
    if (length > f.size() - at)
        refuse(name, "stream length " + std::to_string(length) + " runs past the end of the file (" +
                         std::to_string(f.size() - at) + " bytes follow the names)");
    const std::span<const uint8_t> stream = f.subspan(at, length);
    const int64_t records = count_records(stream);
    if (records < 0)
        refuse(name, "the last record of the stream is cut short");
    // Widened to 64 bits so that a frame count of 0xFFFFFFFF cannot wrap to a need of 0 records.
    // Surplus records are accepted and kept.
    if (records < int64_t{frames} + 1)
        refuse(name, "frame count " + std::to_string(frames) + " needs " + std::to_string(int64_t{frames} + 1) +
                         " records, but the stream holds " + std::to_string(records));
    out.frame_count = static_cast<int32_t>(frames);   // below records <= length / 2
    out.stream.assign(stream.begin(), stream.end());
    out.stream_length = static_cast<int32_t>(length);
}

std::vector<uint8_t> build_own_file(PlayerState& p)
{
    for (std::string* s : {&p.song_name, &p.author, &p.converter_name}) {
        if (s->empty())
            *s = " ";
        // A zero byte would end the name early in the file.
        s->erase(std::find(s->begin(), s->end(), '\0'), s->end());
        // A name that began with a zero byte becomes empty only through the erase.
        if (s->empty())
            *s = " ";
    }
    // A negative count is taken as 0, which still calls for one record.
    const int32_t frames = std::max(p.frame_count, 0);
    const int64_t held = count_records({p.stream.data(), size_t(p.stream_length)});
    const int32_t written = record_offset(p, int64_t{frames} + 1);
    // With 10 frames and 8 records held, 11 - 8 gives 3 empty records of two zero bytes each, 6
    // bytes in all.
    const int64_t padding = std::max<int64_t>(0, int64_t{frames} + 1 - held);

    // Starts zeroed, which leaves the reserved bytes 18 to 49 as the layout wants them.
    std::vector<uint8_t> image(kOwnHeaderSize);
    std::copy(std::begin(kOwnMagic), std::end(kOwnMagic), image.begin());
    image[4] = static_cast<uint8_t>(p.machine);
    image[5] = p.frame_rate_byte;
    set_u32le(image, 6, static_cast<uint32_t>(frames));
    // Counts the padding too, since a loader finds those records in the stream.
    set_u32le(image, 10, static_cast<uint32_t>(written + 2 * padding));
    set_u32le(image, 14, static_cast<uint32_t>(std::max(p.loop_frame, 0)));
    for (const std::string* s : {&p.song_name, &p.author, &p.converter_name}) {
        image.insert(image.end(), s->begin(), s->end());
        image.push_back(0);
    }
    image.insert(image.end(), p.stream.begin(), p.stream.begin() + written);
    // Frames past the records held play as frames that change nothing.
    image.resize(image.size() + size_t(2 * padding), 0);
    // The padding went into the image only, not into p.stream, so it is not counted here.
    p.stream_length = written;
    return image;
}

// The changes build_own_file makes to `player` come before the write and stay even if that fails.
void save_own_file(PlayerState& player, const std::string& path)
{
    const std::vector<uint8_t> image = build_own_file(player);
    write_or_throw(path, image);
}

}  // namespace korvel
