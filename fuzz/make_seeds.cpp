// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the generated seed files of every fuzz target into
// <dir>/<target>/ (ym, ymk, pls, m3u, score, instrument, bank, ini).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/records/playlist_state.h"
#include "engine/settings_file.h"
#include "formats/ym/ymk_file.h"
#include "fuzz/known_good.h"
#include "player/score_reader.h"
#include "tests/support/ay_builders.h"
#include "tests/support/lha_encoder.h"
#include "tracker/instrument_file.h"
#include "tracker/tracker_score_file.h"

namespace fs = std::filesystem;
using korvel::fuzz::Bytes;

namespace {

// Missing parent folders are created and existing ones accepted. A file of the same name is
// replaced, so the tool can be run again on the same directory. Binary mode keeps line ends and
// raw bytes as given.
void save(const fs::path& dir, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The own file of a YM file, as the player would save it.
Bytes own_file_of(const Bytes& ym)
{
    const korvel::LoadedScore s = korvel::parse_score(ym, "seed");
    korvel::PlayerState p;
    p.stream = s.stream;
    p.stream_length = s.stream_length;
    p.frame_count = s.frame_count;
    p.loop_frame = s.loop_frame;
    p.machine = s.machine.value_or(korvel::Machine::AtariST);
    p.song_name = s.song_name;
    p.author = s.author;
    p.converter_name = s.converter_name;
    return korvel::build_own_file(p);
}

// The own-file target gets the file after its four magic bytes.
Bytes without_magic(const Bytes& b) { return Bytes(b.begin() + 4, b.end()); }

// The largest input the fuzz runs pass (-max_len).
constexpr size_t kMaxInput = size_t{1} << 20;

// A YM3! file of `frames` frames of changing registers.
Bytes long_ym3(size_t frames)
{
    Bytes b{'Y', 'M', '3', '!'};
    b.reserve(4 + 14 * frames);
    for (size_t r = 0; r < 14; ++r)
        for (size_t f = 0; f < frames; ++f)
            b.push_back(uint8_t(r == 13 ? (f % 64 == 0 ? 10 : 0xFF) : (f * (r + 1)) ^ (f >> 8)));
    return b;
}

Bytes padded(Bytes b, size_t size, uint8_t fill)
{
    b.resize(size, fill);
    return b;
}

// A playlist record's repeat count set to `repeats`.
Bytes with_repeats(Bytes pls, size_t entry, uint32_t repeats)
{
    for (size_t i = 0; i < 4; ++i)
        pls[entry * size_t(korvel::kPlaylistEntryBytes) + 256 + i] = uint8_t(repeats >> (8 * i));
    return pls;
}

// The files a hostile or careless user hands the readers: the largest input
// the runs pass, files one byte over a reader's limit, counts out of range,
// NUL bytes inside names, paths longer than an entry holds, empty files.
void save_special_cases(const fs::path& root)
{
    using namespace korvel::fuzz;
    for (const char* target : {"ym", "ymk", "pls", "m3u", "score", "instrument", "bank", "ini", "ay"})
        save(root / target, "empty", {});

    save(root / "ym", "largest.ym", long_ym3((kMaxInput - 4) / 14));
    save(root / "ymk", "large", without_magic(own_file_of(long_ym3(50000))));

    const Bytes playlist = known_playlist();
    save(root / "pls", "repeats-negative.pls", with_repeats(playlist, 0, uint32_t(-5)));
    save(root / "pls", "repeats-largest.pls", with_repeats(playlist, 1, 0x7FFFFFFFu));
    {
        Bytes nul = playlist;
        nul[1 + 3] = 0;   // inside "/music/first.ymk"
        save(root / "pls", "nul-in-name.pls", nul);
    }
    {
        // One record more than a playlist holds.
        Bytes over;
        while (over.size() <= size_t(korvel::kPlaylistMaxEntries) * size_t(korvel::kPlaylistEntryBytes))
            over.insert(over.end(), playlist.begin(), playlist.end());
        over.resize((size_t(korvel::kPlaylistMaxEntries) + 1) * size_t(korvel::kPlaylistEntryBytes));
        save(root / "pls", "one-entry-too-many.pls", over);
    }

    save(root / "m3u", "long-path.m3u", text_bytes("#EXTM3U\n/" + std::string(264, 'p') + ".ym\nshort.ym\n"));
    save(root / "m3u", "nul-in-line.m3u", text_bytes(std::string("#EXTM3U\nfirst.ym\nsec\0ond.ym\n", 28)));
    {
        std::string many = "#EXTM3U\n";
        for (int i = 0; many.size() < kMaxInput - 64; ++i)
            many += "#KORVEL-REPEATS:" + std::to_string(i % 120 - 10) + "\nentry" + std::to_string(i) + ".ym\n";
        save(root / "m3u", "largest.m3u", text_bytes(many));
    }

    save(root / "score", "at-limit.Sco", padded(known_score(), korvel::tracker::kMaxScoreFileBytes, 0));
    save(root / "score", "over-limit.Sco", padded(known_score(), korvel::tracker::kMaxScoreFileBytes + 1, 0));
    save(root / "instrument", "over-limit.ins",
         padded(known_ins(), korvel::tracker::kMaxInstrumentFileBytes + 1, 0));
    save(root / "bank", "over-limit.bnk", padded(known_bank(), korvel::tracker::kMaxInstrumentFileBytes + 1, 0));

    std::string ini = known_ini();
    while (ini.size() < korvel::kMaxSettingsFileBytes - 80)
        ini += "; a comment line that fills the settings file up to its limit\n";
    save(root / "ini", "at-limit.INI", text_bytes(ini));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <dir>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    using namespace korvel::fuzz;

    save(root / "ym", "known-ym5.ym", known_ym5());
    save(root / "ym", "own.ymk", known_own_file());
    save(root / "ymk", "known", without_magic(known_own_file()));
    for (const auto& [name, bytes] : ym_layout_files()) {
        save(root / "ym", name, bytes);
        save(root / "ymk", name + "k", without_magic(own_file_of(bytes)));
    }

    // Small archives of each method and header level, in one block and in
    // many.
    {
        using korvel::LhaMethod;
        const Bytes ym = known_ym5();
        const LhaMethod methods[] = {LhaMethod::Stored, LhaMethod::Lh4, LhaMethod::Lh5, LhaMethod::Lh6,
                                     LhaMethod::Lh7};
        for (LhaMethod m : methods)
            for (int level = 0; level <= 3; ++level)
                save(root / "lha", std::string("known") + korvel::test::lha_method_text(m) + std::to_string(level) + ".lzh",
                     korvel::test::lha_archive_of(m, ym, level, level == 1 ? 40 : 65535));
    }

    const Bytes playlist = known_playlist();
    save(root / "pls", "three.pls", playlist);
    save(root / "pls", "one.pls", Bytes(playlist.begin(), playlist.begin() + 260));
    save(root / "m3u", "written.m3u",
         text_bytes("#EXTM3U\nnear.ym\n#KORVEL-REPEATS:3\n../music/far.ym\n./#intro.ym\n/media/usb/b.ym\n"
                    "file:///m/M%E9lodie%20100%25.ym\n"));
    save(root / "m3u", "foreign.m3u8",
         text_bytes("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:123,Artist - Tune\r\nsub/a.ym\r\n\r\n# note\n"
                    "file://localhost/x/y%20z.ym\nhttp://example.org/e.ym\nM\xC3\xA9lodie.ym\nlast.ym"));

    const Bytes score = known_score();
    save(root / "score", "song.Sco", score);
    save(root / "score", "song.mco", known_old_score());
    {
        // The older ".Sco" version: no bar size after the sound speed.
        Bytes old = score;
        size_t at = 9;
        for (int i = 0; i < 3; ++i)
            at += 1 + old[at];
        old[8] = '0';
        old.erase(old.begin() + std::ptrdiff_t(at + 4), old.begin() + std::ptrdiff_t(at + 8));
        save(root / "score", "version0.Sco", old);
    }

    const Bytes ins = known_ins();
    save(root / "instrument", "lead.ins", ins);
    save(root / "instrument", "bass.sns", known_sns());
    Bytes two = ins;
    two.insert(two.end(), ins.begin(), ins.end());
    save(root / "instrument", "two-records.ins", two);

    const Bytes bank = known_bank();
    save(root / "bank", "song.bnk", bank);
    {
        // "2149Beta": the same bank without its synth waves (mask and three waves).
        Bytes plain(bank.begin(), bank.end() - 4 - 3 * 16);
        plain[8] = 'a';
        save(root / "bank", "no-waves.bnk", plain);
    }

    const std::string ini = known_ini();
    save(root / "ini", "YM2149.INI", text_bytes(ini));
    std::string crlf;
    for (char c : ini)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    save(root / "ini", "crlf.INI", text_bytes(crlf));
    save(root / "ini", "twice.INI",
         text_bytes("[directorys]\n  ym files = \"a\"\n[DIRECTORYS]\nYm Files=b\n[AudioSettings]\nBuffers=-7\n"
                    "SampleRate=99999999999\nOverSamples=+4\n"));
    {
        // Two songs: one writing the chip from its interrupt routine, one a
        // beeper loop in its init that never returns.
        using namespace korvel::test::z80;
        korvel::test::TestAyFile ay;
        korvel::test::TestAySong chip;
        chip.name = "chip";
        chip.interrupt = 0x8100;
        chip.blocks = {{0x8000, write_chip(7, 0x3E) + write_chip(8, 15) + ret}, {0x8100, write_chip(0, 0x55) + ret}};
        korvel::test::TestAySong beeper;
        beeper.name = "beeper";
        beeper.blocks = {{0x8000, {0xAF, 0xEE, 0x10, 0xD3, 0xFE, 0x06, 0x4B, 0x10, 0xFE, 0x18, 0xF6}}};
        ay.songs = {chip, beeper};
        save(root / "ay", "two-songs.ay", korvel::test::build_ay(ay));
    }
    save_special_cases(root);
    return 0;
}
