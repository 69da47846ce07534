// Writes the generated seed files of every fuzz target into
// <dir>/<target>/ (ym, ymk, pls, m3u, score, instrument, bank, ini).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fuzz/known_good.h"
#include "player/score_file.h"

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
    // The machine is optional in a parsed score; 0 is used when the file names none.
    p.machine = s.machine.value_or(0);
    p.song_name = s.song_name;
    p.author = s.author;
    p.converter_name = s.converter_name;
    return korvel::build_own_file(p);
}

// The own-file target gets the file after its four magic bytes.
Bytes without_magic(const Bytes& b) { return Bytes(b.begin() + 4, b.end()); }

}  // namespace

// Fills one folder per target below the given directory. Anything but a single argument prints the
// usage and returns 2 before a file is written.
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
    // Each layout is saved as it is and also converted, so "YM2.ym" gives "YM2.ymk" in the other
    // folder. The conversion parses the file first, so parse_score has to read all of them, the
    // damaged archives included.
    for (const auto& [name, bytes] : ym_layout_files()) {
        save(root / "ym", name, bytes);
        save(root / "ymk", name + "k", without_magic(own_file_of(bytes)));
    }

    const Bytes playlist = known_playlist();
    save(root / "pls", "three.pls", playlist);
    save(root / "pls", "one.pls", Bytes(playlist.begin(), playlist.begin() + 260));
    // The "./" keeps a file name starting with # from looking like a comment line. In the last
    // line %E9 is a single byte that is not valid UTF-8 by itself, and %25 is a percent sign.
    save(root / "m3u", "written.m3u",
         text_bytes("#EXTM3U\nnear.ym\n#KORVEL-REPEATS:3\n../music/far.ym\n./#intro.ym\n/media/usb/b.ym\n"
                    "file:///m/M%E9lodie%20100%25.ym\n"));
    // Mixes a byte order mark, both kinds of line end, a blank line, a web address and a last line
    // without a line end.
    save(root / "m3u", "foreign.m3u8",
         text_bytes("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:123,Artist - Tune\r\nsub/a.ym\r\n\r\n# note\n"
                    "file://localhost/x/y%20z.ym\nhttp://example.org/e.ym\nM\xC3\xA9lodie.ym\nlast.ym"));

    const Bytes score = known_score();
    save(root / "score", "song.Sco", score);
    save(root / "score", "song.mco", known_old_score());
    {
        // The older ".Sco" version: no bar size after the sound speed.
        Bytes old = score;
        // Steps over three fields, each a length byte and that many characters; a length of 9
        // moves the position from 9 to 19.
        size_t at = 9;
        for (int i = 0; i < 3; ++i)
            at += 1 + old[at];
        old[8] = '0';
        // The four bytes of the sound speed at this position stay, and the next four, the bar
        // size, go.
        old.erase(old.begin() + std::ptrdiff_t(at + 4), old.begin() + std::ptrdiff_t(at + 8));
        save(root / "score", "version0.Sco", old);
    }

    const Bytes ins = known_ins();
    save(root / "instrument", "lead.ins", ins);
    save(root / "instrument", "bass.sns", known_sns());
    // The same record twice, end to end, makes a file longer than one instrument.
    Bytes two = ins;
    two.insert(two.end(), ins.begin(), ins.end());
    save(root / "instrument", "two-records.ins", two);

    const Bytes bank = known_bank();
    save(root / "bank", "song.bnk", bank);
    {
        // "2149Beta": the same bank without its synth waves (mask and three waves).
        Bytes plain(bank.begin(), bank.end() - 4 - 3 * 16);
        // The cut above removes 4 + 48 = 52 bytes, which fits only while the song has three waves.
        // The identifier has to change as well, to match the shorter content.
        plain[8] = 'a';
        save(root / "bank", "no-waves.bnk", plain);
    }

    const std::string ini = known_ini();
    save(root / "ini", "YM2149.INI", text_bytes(ini));
    std::string crlf;
    for (char c : ini)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    save(root / "ini", "crlf.INI", text_bytes(crlf));
    // The same section and key come twice in different case and spacing, with different values.
    // The numbers are negative, too large for 32 bits, and written with a plus sign.
    save(root / "ini", "twice.INI",
         text_bytes("[directorys]\n  ym files = \"a\"\n[DIRECTORYS]\nYm Files=b\n[AudioSettings]\nBuffers=-7\n"
                    "SampleRate=99999999999\nOverSamples=+4\n"));
    return 0;
}
