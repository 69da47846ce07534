// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/instrument_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"

namespace korvel::tracker {

namespace {

// Converts instruments between the tracker's tables and the two file forms: a bank of many
// instruments, and one instrument on its own. Loading takes two stages: a read function fills an
// image from the checked bytes, then an install function copies that image into the Tracker.
// Saving goes the other way, building the bytes in memory straight from the tables. An empty
// optional means success and a Refusal carries the reason. An all-zero synth wave counts as a free
// slot, a convention shared by the bank writer and the single-instrument installer.
constexpr char kBankMagicWithWaves[] = "2149Bet+";   // bytes 1..8
// A bank with this header ends after its records: parse_bank looks for no wave mask, so the
// image's synth waves stay zero.
constexpr char kBankMagicNoWaves[] = "2149Beta";
// One length byte plus 32 characters; it must agree with the 33 in the record sizes of the header.
constexpr std::size_t kNameFieldBytes = 33;
// Bit 31 of the wave mask may be set, but wave 31 is not carried by banks.
constexpr int kBankWaves = kSynthWaveCount - 1;

// False for an empty name as well as for one made only of blanks.
bool visible(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](char ch) { return ch != ' '; });
}

bool record_is_zero(const InstrumentRecord& r)
{
    const uint8_t* b = r.bytes();
    return std::all_of(b, b + sizeof(InstrumentRecord), [](uint8_t v) { return v == 0; });
}

bool wave_is_zero(const uint8_t (&wave)[kWaveLength])
{
    return std::all_of(std::begin(wave), std::end(wave), [](uint8_t v) { return v == 0; });
}

// The view points into the given bytes and has no terminator, so it must not outlive them.
std::string_view as_text(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A name field of a single-instrument file: length byte, 32 characters.
void put_name_field(std::vector<uint8_t>& out, const NameField& name)
{
    std::string_view text = name.view();
    uint8_t field[kNameFieldBytes] = {};
    field[0] = static_cast<uint8_t>(text.size());
    // The text must be at most 32 characters, since the copy starts at byte 1 of a 33-byte field.
    // Shorter names leave zeros behind them.
    std::memcpy(field + 1, text.data(), text.size());
    put_bytes(out, field, sizeof field);
}

NameField read_name_field(std::span<const uint8_t> field)
{
    NameField name;
    // The length byte comes from the file, so it is capped before it is used to cut the field.
    std::size_t n = std::min<std::size_t>(field[0], kNameLength);
    name.assign(as_text(field.subspan(1, n)));
    return name;
}

bool is_flag(uint8_t v) { return v == 0 || v == 1; }

}  // namespace

bool instrument_used(const Tracker& t, unsigned n)
{
    return visible(t.instrument_name(n).view()) || !record_is_zero(t.instrument(n));
}

bool parse_bank(std::span<const uint8_t> bytes, BankImage& out, std::string& error)
{
    // Starting from an empty image leaves instruments whose flag is 0, and waves whose mask bit is
    // clear, as zeros.
    out = BankImage{};
    // The size test comes first so that the comparison stays inside the data. Only bytes 1 to 8
    // are compared.
    const bool with_waves = bytes.size() >= 9 && std::memcmp(bytes.data() + 1, kBankMagicWithWaves, 8) == 0;
    const bool without_waves = bytes.size() >= 9 && std::memcmp(bytes.data() + 1, kBankMagicNoWaves, 8) == 0;
    if (!with_waves && !without_waves) {
        error = "not an instrument bank (the header is neither \"2149Bet+\" nor \"2149Beta\")";
        return false;
    }
    ByteReader in(bytes, 9);
    uint8_t k = 0;
    // The count is a single byte, at most 255, so the flags fit whatever the file says.
    uint8_t flags[256] = {};
    if (!in.u8(k) || !in.copy(flags, k)) {
        error = "the used flags run past the end of the file";
        return false;
    }
    for (int i = 0; i < k; ++i)
        if (!is_flag(flags[i])) {
            error = "the used flag of instrument " + std::to_string(i) + " is neither 0 nor 1";
            return false;
        }
    // All names come before the first record, so names and records need separate passes over the
    // same flags. Flag 0 is skipped because instruments count from 1.
    for (int i = 1; i < k && i <= kBankInstruments; ++i) {
        if (!flags[i])
            continue;
        uint8_t m = 0;
        std::span<const uint8_t> field;
        // The outer length counts the inner length byte too: "Bass" is stored as 5, 5, then four
        // characters. A length of 0 gives an empty name.
        if (!in.u8(m) || !in.take(m, field)) {
            error = "the name of instrument " + std::to_string(i) + " runs past the end of the file";
            return false;
        }
        // The field repeats the length byte before the characters.
        out.names[i - 1].assign(as_text(field.empty() ? field : field.subspan(1)));
    }
    for (int i = 1; i < k && i <= kBankInstruments; ++i)
        if (flags[i] && !in.copy(out.records[i - 1].bytes(), sizeof(InstrumentRecord))) {
            error = "the record of instrument " + std::to_string(i) + " runs past the end of the file";
            return false;
        }
    if (with_waves) {
        uint32_t mask = 0;
        if (!in.u32le(mask)) {
            error = "the synth wave mask runs past the end of the file";
            return false;
        }
        // Bit 31 is ignored and takes no bytes: a mask of 0x80000001 is followed by wave 0 alone.
        for (int w = 0; w < kBankWaves; ++w)
            if ((mask >> w & 1) && !in.copy(out.synth_waves[w], kWaveLength)) {
                error = "synth wave " + std::to_string(w) + " runs past the end of the file";
                return false;
            }
    }
    return true;
}

std::vector<uint8_t> build_bank_file(const Tracker& t)
{
    uint32_t mask = 0;
    for (int w = 0; w < kSynthWaveCount; ++w)
        if (!wave_is_zero(t.synth_waves[w]))
            mask |= 1u << w;

    uint8_t flags[256] = {};
    // Counts flag 0 as well, so it is one more than the last instrument listed. With instrument 3
    // alone in use it is 4 and the flags are 0, 0, 0, 1. A name of blanks extends the list but
    // leaves its flag at 0.
    int k = 1;
    for (unsigned i = 1; i <= kBankInstruments; ++i) {
        flags[i] = instrument_used(t, i) ? 1 : 0;
        if (flags[i] || !t.instrument_name(i).empty())
            k = static_cast<int>(i) + 1;
    }

    std::vector<uint8_t> out;
    put_u8(out, 8);
    put_bytes(out, kBankMagicWithWaves, 8);
    put_u8(out, static_cast<unsigned>(k));
    put_bytes(out, flags, static_cast<std::size_t>(k));
    for (unsigned i = 1; i < static_cast<unsigned>(k); ++i)
        if (flags[i]) {
            std::string_view name = t.instrument_name(i).view();
            // Both bytes hold the name's size plus one, the form parse_bank expects: the first
            // spans the field, the second is dropped on reading.
            put_u8(out, static_cast<unsigned>(name.size() + 1));
            put_u8(out, static_cast<unsigned>(name.size() + 1));
            put_bytes(out, name.data(), name.size());
        }
    for (unsigned i = 1; i < static_cast<unsigned>(k); ++i)
        if (flags[i])
            put_bytes(out, t.instrument(i).bytes(), sizeof(InstrumentRecord));
    put_u32le(out, mask);
    for (int w = 0; w < kBankWaves; ++w)
        if (mask >> w & 1)
            put_bytes(out, t.synth_waves[w], kWaveLength);
    return out;
}

std::optional<Refusal> read_bank_file(const std::string& path, BankImage& out)
{
    std::vector<uint8_t> bytes;
    std::optional<Refusal> status = read_tracker_file(path, kMaxInstrumentFileBytes, bytes);
    if (status)
        return status;
    std::string problem;
    if (!parse_bank(bytes, out, problem))
        return Refusal(RefusalKind::Unfit, path, problem);
    return std::nullopt;
}

void install_bank(Tracker& t, const BankImage& image)
{
    std::copy(std::begin(image.records), std::end(image.records), t.instruments);
    std::copy(std::begin(image.names), std::end(image.names), t.instrument_names);
    // Copies the whole wave table, including wave 31. An image from parse_bank has zeros there, so
    // loading a bank clears that wave.
    std::memcpy(t.synth_waves, image.synth_waves, sizeof t.synth_waves);
    t.state.current_instrument = 1;
}

std::string instrument_file_path(const Tracker& t, const std::string& chosen)
{
    const uint8_t type = t.instrument(t.state.current_instrument).inst_type;
    // An extension already present is kept, so only a bare name such as "bass" becomes "bass.ins".
    if (type == kInstStandard)
        return extension_of(chosen).empty() ? chosen + ".ins" : chosen;
    if (type == kInstSynth)
        return with_extension(chosen, "sns");
    return {};
}

std::optional<Refusal> read_instrument_file(const std::string& path, InstrumentImage& out)
{
    const bool synth = has_extension(path, "sns");
    if (!synth && !has_extension(path, "ins"))
        return Refusal(RefusalKind::Unfit, path,
                                   "not an instrument file (the name must end in .ins or .sns)");
    const std::size_t record_bytes = synth ? kSnsRecordBytes : kInsRecordBytes;
    std::vector<uint8_t> bytes;
    std::optional<Refusal> status = read_tracker_file(path, kMaxInstrumentFileBytes, bytes);
    if (status)
        return status;
    // Without the empty test a file of 0 bytes would pass the remainder check and leave no last
    // record to take. Two ".ins" records make 322 bytes, and the result then starts at byte 161.
    if (bytes.empty() || bytes.size() % record_bytes != 0)
        return Refusal(RefusalKind::Unfit, path,
            "the file holds " + std::to_string(bytes.size()) + " bytes, not a whole number of "
                + std::to_string(record_bytes) + "-byte instrument records");

    // Each record replaces the one before, so the last one is the result.
    std::span<const uint8_t> last = std::span<const uint8_t>(bytes).last(record_bytes);
    std::memcpy(out.record.bytes(), last.data(), sizeof out.record);
    out.name = read_name_field(last.subspan(sizeof out.record, kNameFieldBytes));
    out.synth = synth;
    if (synth)
        std::memcpy(out.wave, last.data() + sizeof out.record + kNameFieldBytes, kWaveLength);
    return std::nullopt;
}

std::optional<Refusal> install_instrument(Tracker& t, const InstrumentImage& image, const std::string& path)
{
    InstrumentRecord record = image.record;
    const unsigned c = t.state.current_instrument;
    uint8_t waves[kSynthWaveCount][kWaveLength];
    // The changes are made on copies of the record and waves, so a refusal further down leaves the
    // tracker untouched.
    std::memcpy(waves, t.synth_waves, sizeof waves);

    // The wave of the instrument being replaced goes when nobody else plays it.
    const InstrumentRecord& old = t.instrument(c);
    if (old.inst_type == kInstSynth && old.wave_number < kSynthWaveCount) {
        bool shared = false;
        // Standard instruments are left out because their wave_number picks a buzzer shape, not a
        // synth wave.
        for (unsigned n = 1; n <= kInstrumentCount && !shared; ++n)
            shared = n != c && t.instrument(n).inst_type != kInstStandard
                     && t.instrument(n).wave_number == old.wave_number;
        if (!shared)
            std::memset(waves[old.wave_number], 0, kWaveLength);
    }

    // Runs after the old wave is cleared, so its slot can be reused: with all waves taken,
    // replacing the sole player of wave 5 frees 5 for the new one. An instrument with pwm_wave set
    // needs no slot and keeps its wave_number.
    if (image.synth && record.pwm_wave == 0) {
        int free_wave = -1;
        for (int w = 0; w < kSynthWaveCount && free_wave < 0; ++w)
            if (wave_is_zero(waves[w]))
                free_wave = w;
        if (free_wave < 0)
            return Refusal(RefusalKind::Unfit, path,
                                       "no free synth wave for the instrument's wave (all 32 are in use)");
        std::memcpy(waves[free_wave], image.wave, kWaveLength);
        // The number stored in the file is replaced by the slot that really holds the wave here.
        record.wave_number = static_cast<uint8_t>(free_wave);
    }

    t.instrument(c) = record;
    t.instrument_name(c) = image.name;
    std::memcpy(t.synth_waves, waves, sizeof waves);
    return std::nullopt;
}

std::optional<Refusal> build_instrument_file(const Tracker& t, const std::string& path, std::vector<uint8_t>& bytes)
{
    const unsigned c = t.state.current_instrument;
    const InstrumentRecord& r = t.instrument(c);
    if (r.inst_type != kInstStandard && r.inst_type != kInstSynth)
        return Refusal(RefusalKind::Unfit, path,
                                   "only Standard and Synth Sound instruments are saved alone; "
                                   "this one is kept in the instrument bank");
    // The type was checked first, so a refusal adds nothing to the vector.
    put_bytes(bytes, r.bytes(), sizeof r);
    put_name_field(bytes, t.instrument_name(c));
    if (r.inst_type == kInstSynth) {
        static constexpr uint8_t kSilence[kWaveLength] = {};
        // A wave number beyond the table writes zeros, which keeps the file at the full record
        // size that reading demands.
        const uint8_t* wave = r.wave_number < kSynthWaveCount ? t.synth_waves[r.wave_number] : kSilence;
        put_bytes(bytes, wave, kWaveLength);
    }
    return std::nullopt;
}

}  // namespace korvel::tracker
