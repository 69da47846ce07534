// SPDX-License-Identifier: GPL-3.0-or-later
// The LHA unpacker against liblhasa: archives of our own packer (every
// method, header level and the odd corners of the format), the same cut
// short and damaged, and the real YM fixtures when they are here. Where the
// library unpacks, ours must give the same bytes and CRC-16; where it
// stops early, ours must stop at the same byte.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <numeric>
#include <string>

#include "base/lha_decoder.h"
#include "base/lha_header.h"
#include "base/random.h"
#include "tests/base/lha_reference.h"
#include "tests/support/lha_encoder.h"

namespace korvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct OurUnpack {
    std::optional<LhaMemberHeader> header;
    bool known_method = false;
    Bytes data;   // what was written
    uint16_t crc = 0;
};

OurUnpack our_unpack(std::span<const uint8_t> archive)
{
    OurUnpack out;
    out.header = first_lha_file(archive);
    if (!out.header)
        return out;
    const std::optional<LhaMethod> m = lha_method_named(out.header->method);
    if (!m)
        return out;
    out.known_method = true;
    const size_t packed =
        static_cast<size_t>(std::min<uint64_t>(out.header->packed_size, archive.size() - out.header->data_at));
    out.data.resize(out.header->original_size);
    const LhaUnpacked u = lha_unpack(*m, archive.subspan(out.header->data_at, packed), out.data);
    out.data.resize(u.written);
    out.crc = u.crc;
    return out;
}

// Ours and the library's agree on the archive: the same file found (or
// none), the same bytes written and the same CRC-16. The methods ours does
// not unpack are left out.
void expect_as_reference(std::span<const uint8_t> archive)
{
    const std::optional<ReferenceUnpack> ref = reference_unpack(archive);
    const OurUnpack ours = our_unpack(archive);
    ASSERT_EQ(ours.header.has_value(), ref.has_value());
    if (!ref)
        return;
    EXPECT_EQ(ours.header->method, ref->method);
    EXPECT_EQ(ours.header->level, ref->level);
    EXPECT_EQ(ours.header->original_size, ref->original_size);
    EXPECT_EQ(ours.header->crc, ref->header_crc);
    if (!ours.known_method)
        return;
    ASSERT_TRUE(ref->known_method);
    ASSERT_EQ(ours.data.size(), ref->data.size());
    EXPECT_TRUE(ours.data == ref->data);
    EXPECT_EQ(ours.crc, ref->crc);
}

Bytes random_bytes(size_t n, uint64_t seed, int alphabet = 256)
{
    SeededRandom r(seed);
    Bytes b(n);
    for (uint8_t& v : b)
        v = static_cast<uint8_t>(r.below(uint64_t(alphabet)));
    return b;
}

// Register columns as a YM file stores them: slow steps, long runs.
Bytes register_columns(int frames)
{
    Bytes b;
    for (int r = 0; r < 16; ++r)
        for (int f = 0; f < frames; ++f)
            b.push_back(static_cast<uint8_t>(r < 6 ? (f / (r + 3)) * (r + 1) : r == 13 ? (f % 50 ? 255 : 10) : r));
    return b;
}

// Words from a small vocabulary: many short and middle-distance matches.
Bytes text(size_t n, uint64_t seed)
{
    static const char* const kWords[] = {"chip ", "tone ", "noise ", "envelope ", "period ", "volume ", "YM2149 ",
                                         "frame\n", "register ", "mixer "};
    SeededRandom r(seed);
    Bytes b;
    while (b.size() < n) {
        const std::string w = kWords[r.below(10)];
        b.insert(b.end(), w.begin(), w.end());
    }
    b.resize(n);
    return b;
}

// A random block, noise, and the block again: matches from as far back as
// the window allows.
Bytes far_repeat(size_t block, uint64_t seed)
{
    Bytes b = random_bytes(block, seed);
    const Bytes gap = random_bytes(block / 16, seed + 1);
    Bytes out = b;
    out.insert(out.end(), gap.begin(), gap.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Literals of Fibonacci frequencies: code lengths up to the 16-bit limit,
// and long lengths in the code-length code.
Bytes skewed(uint64_t seed)
{
    Bytes b;
    uint64_t a = 1, c = 1;
    for (int s = 0; s < 24; ++s) {
        b.insert(b.end(), size_t(a), static_cast<uint8_t>(s * 11));
        const uint64_t n = a + c;
        a = c;
        c = n;
    }
    SeededRandom r(seed);
    for (size_t i = b.size(); i > 1; --i)
        std::swap(b[i - 1], b[r.below(i)]);
    return b;
}

struct Sample {
    const char* name;
    Bytes data;
};

std::vector<Sample> samples()
{
    return {
        {"empty", {}},
        {"one byte", {'x'}},
        {"one byte repeated", Bytes(100000, 0x55)},
        {"random", random_bytes(6000, 1)},
        {"four letters", random_bytes(20000, 2, 4)},
        {"text", text(40000, 3)},
        {"register columns", register_columns(3000)},
        {"far repeat", far_repeat(60000, 4)},
        {"skewed literals", skewed(5)},
    };
}

constexpr LhaMethod kMethods[] = {LhaMethod::Lh4, LhaMethod::Lh5, LhaMethod::Lh6, LhaMethod::Lh7};

TEST(LhaUnpack, OurPackingOfEveryMethodUnpacksExactlyAsTheLibraryDoes)
{
    for (const Sample& s : samples())
        for (LhaMethod m : kMethods)
            for (size_t block : {size_t(65535), size_t(700), size_t(1)}) {
                if (block == 1 && s.data.size() > 7000)
                    continue;
                SCOPED_TRACE(std::string(s.name) + " " + lha_method_text(m) + " blocks of " + std::to_string(block));
                const Bytes archive = lha_archive_of(m, s.data, 0, block);
                const OurUnpack ours = our_unpack(archive);
                ASSERT_TRUE(ours.header);
                EXPECT_TRUE(ours.data == s.data);
                EXPECT_EQ(ours.crc, lha_crc16(s.data));
                expect_as_reference(archive);
            }
}

TEST(LhaUnpack, HeadersOfEveryLevelGiveTheSameMember)
{
    const Bytes data = text(5000, 7);
    for (int level = 0; level <= 3; ++level)
        for (LhaMethod m : {LhaMethod::Stored, LhaMethod::Lh5}) {
            SCOPED_TRACE("level " + std::to_string(level) + " " + lha_method_text(m));
            const Bytes archive = lha_archive_of(m, data, level);
            const OurUnpack ours = our_unpack(archive);
            ASSERT_TRUE(ours.header);
            EXPECT_EQ(ours.header->level, level);
            EXPECT_TRUE(ours.data == data);
            expect_as_reference(archive);
        }
}

// A level-1 archive with an extension of `type` and `data` after its
// header (the packed size counts it).
Bytes with_extension(Bytes a, uint8_t type, const Bytes& data)
{
    const size_t end = a[0] + 2u;
    const size_t size = 1 + data.size() + 2;
    const uint8_t next[2] = {a[end - 2], a[end - 1]};
    a[end - 2] = uint8_t(size);
    a[end - 1] = uint8_t(size >> 8);
    uint32_t packed = uint32_t(a[7] | a[8] << 8 | a[9] << 16 | a[10] << 24) + uint32_t(size);
    for (int i = 0; i < 4; ++i)
        a[7 + size_t(i)] = uint8_t(packed >> (8 * i));
    Bytes ext{type};
    ext.insert(ext.end(), data.begin(), data.end());
    ext.insert(ext.end(), next, next + 2);
    a.insert(a.begin() + std::ptrdiff_t(end), ext.begin(), ext.end());
    unsigned sum = 0;
    for (size_t i = 2; i < end; ++i)
        sum += a[i];
    a[1] = uint8_t(sum);
    return a;
}

TEST(LhaHeaders, FoldersExtensionsAndDamageReadAsTheLibraryReadsThem)
{
    const Bytes data = text(3000, 21);
    const Bytes lh5 = lha_archive_of(LhaMethod::Lh5, data, 0);
    Bytes folder = lha_archive("-lhd-", {}, 0, 0, 0, "songs/");
    folder.pop_back();   // no end mark between the members
    Bytes after_folder = folder;
    after_folder.insert(after_folder.end(), lh5.begin(), lh5.end());
    const Bytes level1 = lha_archive_of(LhaMethod::Lh5, data, 1);
    Bytes bad_checksum = lh5;
    bad_checksum[1] ^= 1;
    Bytes bad_header_crc = lha_archive_of(LhaMethod::Lh5, data, 2);
    bad_header_crc[28] ^= 1;
    Bytes extension_too_long = lha_archive_of(LhaMethod::Lh5, data, 2);
    extension_too_long[24] = 200;
    Bytes level4 = lh5;
    level4[20] = 4;
    // A header size that leaves out the name's length (checksum kept), in
    // an archive that ends before it.
    Bytes too_small(lh5.begin(), lh5.begin() + 21);
    too_small[0] = 12;
    too_small[1] = uint8_t(std::accumulate(too_small.begin() + 2, too_small.begin() + 14, 0u));
    struct Case {
        const char* name;
        Bytes archive;
        bool found;
    };
    const Case cases[] = {
        {"a folder first", after_folder, true},
        {"only a folder", folder, false},
        {"a level-1 extension", with_extension(level1, 0x40, {0x20, 0}), true},
        {"two level-1 extensions", with_extension(with_extension(level1, 0x40, {0x20, 0}), 0x01, {'a', 'b'}), true},
        {"level 3", lha_archive_of(LhaMethod::Lh6, data, 3), true},
        {"a wrong checksum", bad_checksum, false},
        {"a wrong header CRC-16", bad_header_crc, false},
        {"an extension past the header", extension_too_long, false},
        {"level 4", level4, false},
        {"a header size short of the fields", too_small, false},
        {"the end mark alone", {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OurUnpack ours = our_unpack(c.archive);
        ASSERT_EQ(ours.header.has_value(), c.found);
        if (c.found) {
            EXPECT_TRUE(ours.data == data);
        }
        expect_as_reference(c.archive);
    }
}

// Streams written bit by bit for what our packer never writes.
struct Corner {
    const char* name;
    LhaMethod method;
    std::function<void(LhaStreamEncoder&)> write;
    uint32_t original_size;
    uint32_t unpacked;   // bytes written before the stream proves damaged
};

// A block of `codes` codes whose three codes each stand for one symbol,
// read from no bits.
void one_symbol_block(LhaStreamEncoder& e, uint32_t codes, int symbol, int position, int position_bits = 4)
{
    LhaBitWriter& w = e.bits();
    w.put(codes, 16);
    w.put(0, 5);
    w.put(0, 5);
    w.put(0, 9);
    w.put(uint32_t(symbol), 9);
    w.put(0, uint32_t(position_bits));
    w.put(uint32_t(position), position_bits);
}

TEST(LhaUnpack, CornersOfTheFormatUnpackAsTheLibraryDoes)
{
    const Corner corners[] = {
        // Literals from no bits at all: the output's size ends it.
        {"one-symbol codes", LhaMethod::Lh5, [](LhaStreamEncoder& e) { one_symbol_block(e, 1000, 'A', 0); }, 1000,
         1000},
        // Else such blocks would unpack without end from no data.
        {"a block of no codes", LhaMethod::Lh5,
         [](LhaStreamEncoder& e) {
             one_symbol_block(e, 2, 'B', 0);
             one_symbol_block(e, 0, 'B', 0);
         },
         70000, 2},
        {"matches before the first byte", LhaMethod::Lh5,
         [](LhaStreamEncoder& e) {
             one_symbol_block(e, 10, 256 + 5, 9);
             for (int k = 0; k < 10; ++k)
                 e.bits().put(uint32_t(k * 37), 8);   // distances 257 to 512
         },
         80, 80},
        {"match running past the end", LhaMethod::Lh6,
         [](LhaStreamEncoder& e) {
             one_symbol_block(e, 1, 'C', 0, 5);
             one_symbol_block(e, 1, 509, 0, 5);
         },
         100, 100},
        {"a second block after the first", LhaMethod::Lh7,
         [](LhaStreamEncoder& e) {
             one_symbol_block(e, 3, 'D', 0, 5);
             e.block({{0, 'E', 0}, {0, 'F', 0}, {4, 0, 2}, {0, 'E', 0}});
         },
         10, 10},
    };
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.name);
        LhaStreamEncoder e(c.method);
        c.write(e);
        const Bytes packed = e.finish();
        // The CRC-16 as the library computes it: the member then proves
        // itself to both.
        const Bytes probe = lha_archive(lha_method_text(c.method), packed, c.original_size, 0, 0);
        const std::optional<ReferenceUnpack> ref = reference_unpack(probe);
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->data.size(), c.unpacked);
        expect_as_reference(lha_archive(lha_method_text(c.method), packed, c.original_size, ref->crc, 0));
    }
}

// An archive cut anywhere, header or data, unpacks as far as the library
// gets, and never further.
TEST(LhaUnpack, CutArchivesStopWhereTheLibraryStops)
{
    for (LhaMethod m : {LhaMethod::Lh5, LhaMethod::Lh7}) {
        SCOPED_TRACE(lha_method_text(m));
        const Bytes archive = lha_archive_of(m, text(3000, 11), 0, 200);
        for (size_t cut = 0; cut < archive.size(); ++cut) {
            SCOPED_TRACE(cut);
            const Bytes part(archive.begin(), archive.begin() + std::ptrdiff_t(cut));
            expect_as_reference(part);
            if (HasFailure())
                return;
        }
    }
}

// Bytes of the packed data changed at random: ours accepts (the length and
// CRC-16 of the header met) exactly what the library accepts, with the same
// bytes, and reads no byte outside the archive on the way (the sanitizer
// builds watch that).
TEST(LhaUnpack, DamagedDataIsAcceptedOnlyWhereTheLibraryAcceptsIt)
{
    SeededRandom r(26);
    const Bytes archives[] = {lha_archive_of(LhaMethod::Lh5, text(4000, 12), 0, 300),
                              lha_archive_of(LhaMethod::Lh6, register_columns(400)),
                              lha_archive_of(LhaMethod::Lh5, skewed(13)),
                              lha_archive_of(LhaMethod::Lh7, far_repeat(3000, 14), 0, 50)};
    for (const Bytes& archive : archives)
        for (int k = 0; k < 500; ++k) {
            Bytes b = archive;
            const size_t header = b[0] + 2u;
            for (int flips = 1 + int(r.below(3)); flips > 0; --flips)
                b[header + r.below(b.size() - header - 1)] ^= static_cast<uint8_t>(1 + r.below(255));
            SCOPED_TRACE(k);
            const std::optional<ReferenceUnpack> ref = reference_unpack(b);
            const OurUnpack ours = our_unpack(b);
            ASSERT_TRUE(ref && ours.header);
            const bool ref_ok = ref->data.size() == ref->original_size && ref->crc == ref->header_crc;
            const bool ours_ok = ours.data.size() == ours.header->original_size && ours.crc == ours.header->crc;
            ASSERT_EQ(ours_ok, ref_ok);
            if (ours_ok) {
                EXPECT_TRUE(ours.data == ref->data);
            }
        }
}

// Tables that cannot be, each after a block that unpacks: the unpacking
// stops at the last good byte, and reads nothing outside its tables.
TEST(LhaUnpack, ImpossibleTablesEndTheUnpacking)
{
    struct Case {
        const char* name;
        std::function<void(LhaBitWriter&)> write;   // the second block
        uint32_t unpacked;
    };
    auto plain_small = [](LhaBitWriter& w, int bits) {   // a code of one symbol, 0
        w.put(0, bits);
        w.put(0, bits);
    };
    const Case cases[] = {
        {"literal code of the one symbol 510",
         [&](LhaBitWriter& w) {
             plain_small(w, 5);
             w.put(0, 9);
             w.put(510, 9);
             plain_small(w, 4);
         },
         4},
        {"position code of the one symbol 14",
         [&](LhaBitWriter& w) {
             plain_small(w, 5);
             w.put(0, 9);
             w.put('A', 9);
             w.put(0, 4);
             w.put(14, 4);
         },
         4},
        {"a code length of 17 bits",
         [&](LhaBitWriter& w) {
             w.put(2, 5);
             w.put(7, 3);
             for (int k = 7; k < 17; ++k)
                 w.put(1, 1);
             w.put(0, 1);
             w.put(1, 3);
         },
         4},
        {"three codes of one bit",
         [&](LhaBitWriter& w) {
             plain_small(w, 5);
             w.put(0, 9);
             w.put('A', 9);
             w.put(3, 4);
             for (int k = 0; k < 3; ++k)
                 w.put(1, 3);
         },
         4},
        {"unused symbols past the last",
         [&](LhaBitWriter& w) {
             // Code-length symbols 2 (a long run) and 3 (length 1), one bit each.
             w.put(4, 5);
             w.put(0, 3);
             w.put(0, 3);
             w.put(1, 3);
             w.put(0, 2);
             w.put(1, 3);
             w.put(510, 9);
             w.put(0, 1);     // a run of
             w.put(511, 9);   // 531
         },
         4},
        {"a code the table lacks",
         [&](LhaBitWriter& w) {
             plain_small(w, 5);
             w.put(0, 9);
             w.put(256, 9);   // matches of 3
             w.put(2, 4);     // position code 0 on bit 0; bit 1 is none
             w.put(1, 3);
             w.put(0, 3);
             w.put(0, 1);
             w.put(0, 1);
             w.put(1, 1);
         },
         4 + 3 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LhaStreamEncoder e(LhaMethod::Lh5);
        e.block({{0, 'a', 0}, {0, 'b', 0}, {0, 'c', 0}, {0, 'd', 0}});
        e.bits().put(100, 16);
        c.write(e.bits());
        // Zero bits after: were the table taken, they would unpack on.
        e.bits().put(0, 32);
        const Bytes packed = e.finish();
        Bytes out(1000);
        const LhaUnpacked u = lha_unpack(LhaMethod::Lh5, packed, out);
        EXPECT_EQ(u.written, c.unpacked);
        EXPECT_EQ(u.crc, lha_crc16(std::span(out).first(u.written)));
        EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "abcd");
    }
}

Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(LhaUnpack, RealArchivesUnpackAsTheLibraryUnpacksThem)
{
    int archives = 0;
    for (const std::string& dir : {std::string(KORVEL_FIXTURES_YM), std::string(KORVEL_FIXTURES_YM) + "/../ym-effects"}) {
        DIR* d = opendir(dir.c_str());
        if (!d)
            continue;
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() < 4 || name.substr(name.size() - 3) != ".ym")
                continue;
            const Bytes file = read_file(dir + "/" + name);
            if (file.size() < 7 || file[2] != '-' || file[6] != '-')
                continue;
            SCOPED_TRACE(name);
            expect_as_reference(file);
            ++archives;
        }
        closedir(d);
    }
    if (archives == 0)
        GTEST_SKIP() << "no real archives at " << KORVEL_FIXTURES_YM;
}

}  // namespace
}  // namespace korvel::test
