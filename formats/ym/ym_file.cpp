// SPDX-License-Identifier: GPL-3.0-or-later
// YM files: the header layouts, the register matrix and its conversion into
// the register stream.
#include "formats/ym/ym_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "base/refusal.h"
#include "chip/chip.h"
#include "formats/header_fields.h"
#include "formats/ym/ym_effects.h"
#include "formats/ym/ymk_file.h"

namespace korvel {

namespace {

enum class Layout { Ym2Ym3, Ym3b, Ym4, Ym5Ym6, Own };

// The tag is tested on bytes 2 and 3 only, row by row; the first match wins.
struct TagRow {
    Layout layout;
    char b2;
    char b3;   // 0: any
};
constexpr TagRow kTagRows[] = {
    {Layout::Ym2Ym3, '2', 0},
    {Layout::Ym2Ym3, '3', '!'},
    {Layout::Ym3b, '3', 'b'},
    {Layout::Ym4, '4', 0},
    {Layout::Ym5Ym6, '5', 0},
    {Layout::Ym5Ym6, '6', 0},
    {Layout::Own, 'E', 0},
};

// Header fields of the layouts that have a header; -1 = absent. Offsets in
// bytes, numbers big-endian.
struct HeaderRow {
    Layout layout;
    int fixed_size;        // bytes before the extra data / digidrums
    int frames;            // u32
    int attributes;        // u32, bit 0 = interleaved
    int digidrums;         // count
    int digidrum_width;    // 2 or 4 bytes
    int clock;             // u32
    int player_rate;       // u16
    int loop;              // u32
    int extra_size;        // u16
};
constexpr HeaderRow kHeaderRows[] = {
    // layout          size frames attr drums width clock rate loop extra
    {Layout::Ym4,      28,  12,    16,  20,   4,    -1,   -1,  24,  -1},
    {Layout::Ym5Ym6,   34,  12,    16,  20,   2,    22,   26,  28,  32},
};

std::optional<Layout> layout_of(std::span<const uint8_t> f)
{
    for (const TagRow& row : kTagRows)
        if (f[2] == uint8_t(row.b2) && (row.b3 == 0 || f[3] == uint8_t(row.b3)))
            return row.layout;
    return std::nullopt;
}

std::string printable_tag(std::span<const uint8_t> f)
{
    std::string t;
    for (size_t i = 0; i < 4 && i < f.size(); ++i) {
        char hex[8];
        if (f[i] >= 0x20 && f[i] < 0x7F)
            t += static_cast<char>(f[i]);
        else
            std::snprintf(hex, sizeof hex, "\\x%02X", f[i]), t += hex;
    }
    return t;
}

int32_t clamp_frame(uint32_t v)
{
    return static_cast<int32_t>(std::min<uint32_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

namespace {

// The end mark that closes a YM4!-YM6! file.
constexpr uint8_t kEndMark[4] = {'E', 'n', 'd', '!'};

// The bytes of register data among the `present` bytes after the header:
// all of them, or, when they are too few for `needed` bytes and an end mark
// closes them, those before the mark (which is no register data). A file
// a few bytes short would otherwise take the mark as its last bytes.
uint64_t register_bytes(std::span<const uint8_t> f, uint64_t present, uint64_t needed)
{
    const bool marked = present >= 4 && std::equal(f.end() - 4, f.end(), kEndMark);
    return marked && present < needed + 4 ? present - 4 : present;
}

// Register data (`data` bytes) that stops before the frame count says (see
// parse_ym_header). Returns the frames to play; refuses a file shorter than
// that.
uint64_t accept_short_tail(uint64_t frames, int registers, bool interleaved, uint64_t data,
                           const std::string& name, LoadedScore& out)
{
    const uint64_t needed = frames * uint64_t(registers);
    const uint64_t missing = needed - data;
    const std::string shortfall = "the register data is " + std::to_string(missing) + " bytes short of " +
                                  std::to_string(frames) + " frames";
    if (interleaved && registers == 16 && missing <= 2 * frames) {
        out.warnings.push_back(shortfall + ": the missing bytes of registers 14 and 15 are read as 0");
        out.short_tail = true;
        return frames;
    }
    if (!interleaved && missing <= uint64_t(registers)) {
        out.warnings.push_back(shortfall + ": the last, incomplete frame is dropped");
        out.short_tail = true;
        return data / uint64_t(registers);
    }
    refuse(name, std::to_string(frames) + " frames of " + std::to_string(registers) + " registers need " +
                     std::to_string(needed) + " bytes of register data, but only " + std::to_string(data) +
                     " follow the header",
           RefusalKind::ShortData);
}

void check_clock(uint32_t clock, const std::string& name)
{
    if (clock < kMinChipClock)
        refuse(name, "chip clock " + std::to_string(clock) + " Hz is below the lowest the chip can run at (" +
                         std::to_string(kMinChipClock) + " Hz)");
}

}  // namespace

RegisterMatrix parse_ym_header(std::span<const uint8_t> f, const std::string& name, LoadedScore& out)
{
    if (f.size() < 4)
        refuse(name, "too short to be a YM file (" + std::to_string(f.size()) + " bytes)", RefusalKind::NotAScore);
    const std::optional<Layout> layout = layout_of(f);
    if (!layout || *layout == Layout::Own)
        refuse(name, "not a YM file: unknown tag \"" + printable_tag(f) + "\"", RefusalKind::NotAScore);

    const HeaderFields fields(f, name);
    out.format_tag.assign(f.begin(), f.begin() + 4);
    out.machine = Machine::AtariST;
    out.chip_clock = kAtariClock;
    RegisterMatrix m;
    size_t data_offset = 4;
    uint64_t frames = 0;

    if (*layout == Layout::Ym2Ym3 || *layout == Layout::Ym3b) {
        frames = (f.size() - 4) / 14;
        m.ym2_rules = f[2] == '2';
        if (*layout == Layout::Ym3b) {
            if (f.size() < 8)
                refuse(name, "too short to hold the loop frame of a YM3b file");
            out.loop_frame = clamp_frame(fields.u32le(f.size() - 4));
        }
        m.registers = 14;
    } else {
        const HeaderRow& h = *std::find_if(std::begin(kHeaderRows), std::end(kHeaderRows),
                                           [&](const HeaderRow& r) { return r.layout == *layout; });
        if (f.size() < static_cast<size_t>(h.fixed_size))
            refuse(name, "too short for the " + out.format_tag + " header (" + std::to_string(f.size()) +
                             " bytes)");
        frames = fields.u32be(size_t(h.frames));
        out.attributes = fields.u32be(size_t(h.attributes));
        out.interleaved = (out.attributes & 1) != 0;
        // Bit 2: drums stored as chip volumes. Bit 1 ("signed") is not
        // followed: files that set it hold unsigned samples.
        out.drums.four_bit = (out.attributes & 4) != 0;
        out.effect_layout = f[2] == '6' ? EffectLayout::Ym6 : EffectLayout::Ym5;
        out.digidrum_count = h.digidrum_width == 4 ? fields.u32be(size_t(h.digidrums)) : fields.u16be(size_t(h.digidrums));
        out.loop_frame = clamp_frame(fields.u32be(size_t(h.loop)));
        if (h.clock >= 0) {
            out.chip_clock = fields.u32be(size_t(h.clock));
            check_clock(out.chip_clock, name);
            out.machine = machine_of_clock(out.chip_clock);
        }
        if (h.player_rate >= 0) {
            out.player_rate = fields.u16be(size_t(h.player_rate));
            if (out.player_rate >= 1 && out.player_rate <= 255)
                out.frame_rate_byte = static_cast<uint8_t>(out.player_rate);
            if (out.player_rate > kMaxRecordRate)
                refuse(name, "player rate " + std::to_string(out.player_rate) + " Hz is above the " +
                                 std::to_string(kMaxRecordRate) + " Hz this player plays at most");
            if (out.player_rate != 0)
                out.record_rate = out.player_rate;
        }
        size_t at = size_t(h.fixed_size);
        if (h.extra_size >= 0)
            at += fields.u16be(size_t(h.extra_size));
        if (at > f.size())
            refuse(name, "the header's extra data runs past the end of the file");
        for (uint32_t k = 0; k < out.digidrum_count; ++k) {
            if (f.size() - at < 4)
                refuse(name, "digidrum sample " + std::to_string(k + 1) + " of " +
                                 std::to_string(out.digidrum_count) + " starts past the end of the file");
            const uint32_t size = fields.u32be(at);
            at += 4;
            if (size > f.size() - at)
                refuse(name, "digidrum sample " + std::to_string(k + 1) + " (" + std::to_string(size) +
                                 " bytes) runs past the end of the file");
            add_drum_sample(out.drums, f.subspan(at, size));
            at += size;
        }
        data_offset = read_names(f, at, name, out);
        m.registers = 16;
    }

    // Only the layouts whose header counts the frames close with an end mark.
    uint64_t present = f.size() - std::min(data_offset, f.size());
    if (m.registers == 16)
        present = register_bytes(f, present, frames * uint64_t(m.registers));
    if (frames * uint64_t(m.registers) > present)
        frames = accept_short_tail(frames, m.registers, out.interleaved, present, name, out);
    const uint64_t needed = std::min(frames * uint64_t(m.registers), present);
    if (frames > uint64_t(std::numeric_limits<int32_t>::max()) / kFullRecordLength)
        refuse(name, "too many frames (" + std::to_string(frames) + ")");
    out.frame_count = static_cast<int32_t>(frames);
    out.registers_per_frame = m.registers;
    m.frames = static_cast<uint32_t>(frames);
    m.interleaved = out.interleaved;
    m.data = f.subspan(data_offset, static_cast<size_t>(needed));
    return m;
}

void convert_matrix(const RegisterMatrix& m, LoadedScore& out)
{
    const uint32_t n = m.frames;
    out.stream.resize(size_t(n) * (2 + size_t(m.registers)) + 2);
    uint8_t* s = out.stream.data();
    // A short tail reads as zero bytes.
    std::vector<uint8_t> padded;
    const uint8_t* data = m.data.data();
    if (m.data.size() < size_t(n) * size_t(m.registers)) {
        padded.assign(m.data.begin(), m.data.end());
        padded.resize(size_t(n) * size_t(m.registers), 0);
        data = padded.data();
    }
    // Where register r of frame f lies: base[r] + f * step.
    const uint8_t* base[kRegisterCount] = {};
    for (int r = 0; r < m.registers; ++r)
        base[r] = data + (m.interleaved ? size_t(r) * n : size_t(r));
    const size_t step = m.interleaved ? 1 : size_t(m.registers);
    int32_t cache[kRegisterCount];
    std::fill(std::begin(cache), std::end(cache), -1);
    EffectSurveyor surveyor(out.effect_layout, out.drums, m.ym2_rules);
    const std::span<const uint8_t> surveyed = surveyor.registers();
    uint8_t raw[kRegisterCount] = {};
    size_t w = 0;
    for (uint32_t f = 0; f < n; ++f) {
        const size_t at = size_t(f) * step;
        if (!surveyed.empty()) {
            for (const uint8_t r : surveyed)
                raw[r] = r < m.registers ? base[r][at] : 0;
            surveyor.frame(raw);
        }
        const size_t mask_at = w;
        w += 2;
        unsigned mask = 0;
        // Without branches: the value is always stored, and kept only when
        // the register changed.
        auto store = [&](int r, uint8_t v) {
            const unsigned changed = v != cache[r];
            s[w] = v;
            w += changed;
            mask |= changed << r;
            cache[r] = v;
        };
        auto plain = [&](int r) { store(r, base[r][at]); };
        auto restart = [&](uint8_t shape) {
            cache[13] = shape;
            mask |= 1u << 13;
            s[w++] = shape;
        };
        const uint8_t shape = base[13][at];
        if (m.ym2_rules) {
            // Register 12 holds a drum timer count, register 10's high bits
            // a drum trigger; the envelope is shape 10 at the period of
            // register 11 alone, written with every shape byte but 255.
            for (int r = 0; r < 10; ++r)
                plain(r);
            store(10, static_cast<uint8_t>(base[10][at] & 0x1F));
            if (shape != 255) {
                plain(11);
                store(12, 0);
                restart(10);
            }
        } else {
            for (int r = 0; r < 13; ++r)
                plain(r);
            // Every shape byte but 255 is a write: each restarts the envelope.
            if (shape != 255)
                restart(shape);
        }
        for (int r = 14; r < m.registers; ++r)
            plain(r);
        s[mask_at] = static_cast<uint8_t>(mask);
        s[mask_at + 1] = static_cast<uint8_t>(mask >> 8);
    }
    // Record N: the file has no frame N; an empty record.
    s[w++] = 0;
    s[w++] = 0;
    out.stream.resize(w);
    out.stream_length = static_cast<int32_t>(w);
    out.effects = surveyor.finish();
}

bool is_own_file(std::span<const uint8_t> file) { return file.size() >= 4 && layout_of(file) == Layout::Own; }

void read_ym_file(std::span<const uint8_t> file, const std::string& name, LoadedScore& out)
{
    const RegisterMatrix m = parse_ym_header(file, name, out);
    if (out.detail == ScoreDetail::Described)
        out.effects = survey_effects(m, out.effect_layout, out.drums, m.ym2_rules);
    else
        convert_matrix(m, out);   // surveys the effects too
}

}  // namespace korvel
