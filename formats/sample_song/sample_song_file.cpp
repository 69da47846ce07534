// SPDX-License-Identifier: GPL-3.0-or-later
// Reading MIX1 and YMT1/YMT2 sample songs (layouts in engine/records/sample_song.h).
#include <algorithm>
#include <cstring>

#include "base/refusal.h"
#include "chip/chip.h"
#include "formats/header_fields.h"
#include "formats/loaded_score.h"
#include "formats/sample_song/sample_song_file.h"

namespace korvel {

namespace {

// Turns a tagged sample file into a SampleSong and a register stream that keeps the chip silent.
// load_sample_song picks the loader by tag; the loader checks announced sizes against the bytes
// left before taking them, and gathers the sample data in one array that blocks or instruments
// point into by offset. Durations are worked out in integer clock units and rounded up to frames
// at the end. The silent stream is built last, because its size depends on the frame count.
constexpr uint64_t kUnitsPerFrame = kUnitsPerSecond / 50;
constexpr uint64_t kMaxSongUnits = kMaxSampleSongSeconds * kUnitsPerSecond;
constexpr size_t kMixHeaderSize = 24;
constexpr size_t kMixBlockSize = 12;
constexpr size_t kTrackerHeaderSize = 30;

bool tag_is(std::span<const uint8_t> f, const char* tag)
{
    return f.size() >= 4 && std::memcmp(f.data(), tag, 4) == 0;
}

// 8-bit samples as signed values; unsigned ones are centred on 0x80.
void append_samples(std::vector<int8_t>& to, std::span<const uint8_t> from, bool is_signed)
{
    // Flipping the top bit recentres unsigned data: 0x80 becomes 0, 0xFF becomes 127 and 0x00
    // becomes -128.
    const uint8_t flip = is_signed ? 0x00 : 0x80;
    for (uint8_t b : from)
        to.push_back(static_cast<int8_t>(static_cast<uint8_t>(b ^ flip)));
}

// The register stream of a sample song: record 0 sets every register so
// that the chip is silent (all tones and noises off, volumes 0), and the
// frames that follow change nothing.
void silent_stream(LoadedScore& out, int32_t frames)
{
    // One full record, then two zero bytes for each frame: a record whose register mask is empty.
    // In record 0 the mask fills the first two bytes, so register n lies at 2 + n.
    out.stream.assign(size_t(kFullRecordLength) + 2 * size_t(frames), 0);
    out.stream[0] = 0xFF;
    out.stream[1] = 0xFF;
    out.stream[2 + 7] = 0x3F;   // mixer: every tone and noise off
    out.stream_length = static_cast<int32_t>(out.stream.size());
}

// A partly used last frame counts whole: at 39690 units a frame, 39691 units make 2 frames.
int32_t frames_of(uint64_t units) { return static_cast<int32_t>((units + kUnitsPerFrame - 1) / kUnitsPerFrame); }

void load_mix(std::span<const uint8_t> f, const std::string& name, LoadedScore& out)
{
    const HeaderFields fields(f, name);
    if (f.size() < kMixHeaderSize)
        refuse(name, "too short for the MIX1 header (" + std::to_string(f.size()) + " bytes)");
    out.attributes = fields.u32be(12);
    const bool is_signed = (out.attributes & 1) != 0;
    const uint32_t sample_bytes = fields.u32be(16);
    const uint32_t block_count = fields.u32be(20);
    // Dividing the space left avoids a product that a huge count could overflow. The header check
    // above keeps the subtraction from wrapping.
    if (block_count > (f.size() - kMixHeaderSize) / kMixBlockSize)
        refuse(name, std::to_string(block_count) + " sample blocks of 12 bytes run past the end of the file",
               RefusalKind::ShortData);
    size_t at = kMixHeaderSize + size_t(block_count) * kMixBlockSize;
    at = read_names(f, at, name, out);
    // read_names returns an offset just past a terminator it found, so it is at most the file size
    // and the subtraction cannot wrap.
    if (sample_bytes > f.size() - at)
        refuse(name, std::to_string(sample_bytes) + " bytes of sample data announced, but only " +
                         std::to_string(f.size() - at) + " follow the names",
               RefusalKind::ShortData);

    SampleSong& song = out.sample_song;
    song.kind = SampleSongKind::Mix;
    uint64_t total = 0;
    uint32_t cut_blocks = 0;
    std::string first_cut;
    for (uint32_t k = 0; k < block_count; ++k) {
        const size_t b = kMixHeaderSize + size_t(k) * kMixBlockSize;
        MixBlock block;
        block.start = fields.u32be(b);
        block.length = fields.u32be(b + 4);
        const uint32_t plays = fields.u16be(b + 8);
        const bool loops = plays == kMixLoopForever;
        // An endless block is stored with one play, since the mixer repeats loop_block by itself;
        // a count of 0 is taken as 1.
        block.plays = loops ? 1 : std::max<uint32_t>(plays, 1);
        block.rate = fields.u16be(b + 10);
        const std::string which = "sample block " + std::to_string(k + 1) + " of " + std::to_string(block_count);
        // The rate divides in block_units and in the mixer. The test comes before empty blocks are
        // skipped, so an empty block with rate 0 is refused too.
        if (block.rate == 0)
            refuse(name, which + " plays at 0 samples per second");
        if (block.length > 0 && block.start >= sample_bytes)
            refuse(name, which + " (" + std::to_string(block.length) + " samples from " +
                             std::to_string(block.start) + ") starts past the " + std::to_string(sample_bytes) +
                             " bytes of sample data");
        // The minimum keeps the subtraction from wrapping for an empty block that starts past the
        // data. With 1000 bytes, a block of 150 samples from 900 lacks 50 and is cut to 100.
        if (block.length > sample_bytes - std::min(block.start, sample_bytes)) {
            // Less than the block is missing: a cut tail, played as far as it goes.
            if (cut_blocks++ == 0)
                first_cut = which + " runs " + std::to_string(block.length - (sample_bytes - block.start)) +
                            " samples past the " + std::to_string(sample_bytes) + " bytes of sample data";
            block.length = sample_bytes - block.start;
        }
        if (block.length == 0)
            continue;   // lasts no time
        const uint64_t units = block_units(block);
        // The total never exceeds the limit, so the subtraction on the right cannot wrap; testing
        // one play first bounds the product with the play count.
        if (units > kMaxSongUnits || block.plays * units > kMaxSongUnits - total)
            refuse(name, "the song lasts more than " + std::to_string(kMaxSampleSongSeconds / 3600) + " hours");
        if (loops) {
            // The index counts kept blocks, not k, because empty ones were skipped. The frame is
            // rounded down to the one in which the block begins: 100000 units give frame 2.
            song.loop_block = static_cast<int32_t>(song.blocks.size());
            song.loop_block_frame = static_cast<int64_t>(total / kUnitsPerFrame);
        }
        total += block.plays * units;
        song.blocks.push_back(block);
        if (loops)
            break;   // the blocks after it are never reached
    }
    if (cut_blocks > 0)
        out.warnings.push_back(first_cut + (cut_blocks > 1 ? " (and " + std::to_string(cut_blocks - 1) +
                                                                 " more blocks)"
                                                           : std::string()) +
                               ": cut to the data");
    song.samples.reserve(sample_bytes);
    // The sample data is copied whole, unused parts included, so the block starts read from the
    // file remain valid offsets.
    append_samples(song.samples, f.subspan(at, sample_bytes), is_signed);
    out.frame_count = frames_of(total);
    out.loop_frame = song.loop_block >= 0 ? static_cast<int32_t>(song.loop_block_frame) : 0;
}

void load_tracker(std::span<const uint8_t> f, const std::string& name, LoadedScore& out)
{
    const HeaderFields fields(f, name);
    if (f.size() < kTrackerHeaderSize)
        refuse(name, "too short for the " + out.format_tag + " header (" + std::to_string(f.size()) + " bytes)");
    const bool second = out.format_tag == "YMT2";
    SampleSong& song = out.sample_song;
    song.kind = SampleSongKind::Tracker;
    const uint32_t voices = fields.u16be(12);
    song.line_rate = fields.u16be(14);
    song.line_count = fields.u32be(16);
    const uint32_t loop_line = fields.u32be(20);
    const uint32_t sample_count = fields.u16be(24);
    out.attributes = fields.u32be(26);
    if (second) {
        // The top four bits hold the shift and are then cleared from the attributes: 0x20000001
        // gives shift 2 and attributes 1.
        song.frequency_shift = out.attributes >> 28;
        out.attributes &= 0x0FFFFFFF;
    }
    out.interleaved = (out.attributes & 1) != 0;
    if (voices < 1 || voices > kMaxTrackerVoices)
        refuse(name, std::to_string(voices) + " voices: a sample tracker song has 1 to " +
                         std::to_string(kMaxTrackerVoices));
    song.voices = static_cast<int32_t>(voices);
    // Must precede the length and loop calculations below, which divide by the line rate.
    if (song.line_rate == 0)
        refuse(name, "plays 0 lines per second");
    if (song.line_count > kMaxSampleSongSeconds * song.line_rate)
        refuse(name, "the song lasts more than " + std::to_string(kMaxSampleSongSeconds / 3600) + " hours");

    size_t at = read_names(f, kTrackerHeaderSize, name, out);
    // YMT2 puts six bytes before each sample: the length, the loop length and two bytes that are
    // stepped over. YMT1 has the length alone.
    const size_t sample_header = second ? 6 : 2;
    for (uint32_t k = 0; k < sample_count; ++k) {
        const std::string which = "sample " + std::to_string(k + 1) + " of " + std::to_string(sample_count);
        if (f.size() - at < sample_header)
            refuse(name, which + " starts past the end of the file", RefusalKind::ShortData);
        TrackerSample s;
        s.length = fields.u16be(at);
        // Limiting the loop to the sample's length keeps the mixer's length - loop_length from
        // wrapping. A YMT1 sample loops as a whole.
        s.loop_length = second ? std::min(fields.u16be(at + 2), s.length) : s.length;
        at += sample_header;
        if (s.length > f.size() - at)
            refuse(name, which + " (" + std::to_string(s.length) + " bytes) runs past the end of the file",
                   RefusalKind::ShortData);
        // Taken before the append, so it is the offset of this sample's first value in the joined
        // array.
        s.start = static_cast<uint32_t>(song.samples.size());
        append_samples(song.samples, f.subspan(at, s.length), false);
        at += s.length;
        song.instruments.push_back(s);
    }

    const size_t row = size_t(voices) * kTrackerLineBytes;
    const uint64_t needed = uint64_t(song.line_count) * row;
    if (needed > f.size() - at)
        refuse(name, std::to_string(song.line_count) + " lines of " + std::to_string(voices) +
                         (voices == 1 ? " voice" : " voices") + " need " + std::to_string(needed) +
                         " bytes, but only " + std::to_string(f.size() - at) + " follow the samples",
               RefusalKind::ShortData);
    const std::span<const uint8_t> lines = f.subspan(at, static_cast<size_t>(needed));
    if (out.interleaved) {
        // Column c (voice c / 4, byte c % 4) holds that byte of every line.
        song.lines.resize(lines.size());
        for (size_t c = 0; c < row; ++c)
            for (size_t l = 0; l < song.line_count; ++l)
                song.lines[l * row + c] = lines[c * song.line_count + l];
    } else {
        song.lines.assign(lines.begin(), lines.end());
    }

    const uint64_t units = uint64_t(song.line_count) * kUnitsPerSecond / song.line_rate;
    out.frame_count = frames_of(units);
    out.loop_frame = loop_line < song.line_count
                         ? static_cast<int32_t>(uint64_t(loop_line) * 50 / song.line_rate)
                         : 0;
}

}  // namespace

uint64_t block_units(const MixBlock& b)
{
    // Rounding up gives a block with samples at least one unit. The rate must not be 0.
    return (uint64_t(b.length) * kUnitsPerSecond + b.rate - 1) / b.rate;
}

bool is_sample_song(std::span<const uint8_t> f)
{
    return tag_is(f, "MIX1") || tag_is(f, "YMT1") || tag_is(f, "YMT2");
}

// The frames of a sample song are the player's frames of 1/50 s whatever its
// own rates; no player rate is reported for it.
void load_sample_song(std::span<const uint8_t> f, const std::string& name, LoadedScore& out)
{
    // Needs at least four bytes, so callers test is_sample_song first. The tag is set before the
    // loaders run because load_tracker reads it to tell YMT2 from YMT1.
    out.format_tag.assign(f.begin(), f.begin() + 4);
    out.machine = Machine::AtariST;
    out.chip_clock = kAtariClock;
    out.registers_per_frame = 0;
    out.interleaved = false;
    if (tag_is(f, "MIX1"))
        load_mix(f, name, out);
    else
        load_tracker(f, name, out);
    silent_stream(out, out.frame_count);
}

}  // namespace korvel
