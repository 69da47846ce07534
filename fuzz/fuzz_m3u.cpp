// SPDX-License-Identifier: GPL-3.0-or-later
// M3U and M3U8 playlists, through the playlist window's own reader: a
// known-good list is loaded first, then the input, once as .m3u and once as
// .m3u8. A refused input must leave the list and the playlist folder exactly
// as they were; an accepted one must write back to a file that reads as a
// list of the same length and repeats, and that file, read and written
// again, must come out byte for byte the same.
#include <cstring>
#include <memory>

#include "base/files.h"
#include "engine/engine.h"
#include "fuzz/known_good.h"
#include "player/score_reader.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_commands.h"

namespace korvel::fuzz {
namespace {

class M3uHarness {
public:
    M3uHarness() { known_.write(known_playlist()); }

    void run(const uint8_t* data, size_t size)
    {
        for (int kind = 0; kind < 2; ++kind)
            run_as(kind == 0 ? input_m3u_ : input_m3u8_, kind == 0 ? output_m3u_ : output_m3u8_, data, size);
    }

private:
    void run_as(const ScratchFile& input, const ScratchFile& output, const uint8_t* data, size_t size)
    {
        if (dirty_) {
            check(!commands_.read_playlist_file(known_.path()), "the known-good playlist was refused");
            engine_.playlist.playlist_index = 2;
            engine_.playlist.play_mode = PlayMode::Random;
            *before_ = engine_.playlist;
            dir_before_ = engine_.settings.playlist_dir;
            dirty_ = false;
        }
        input.write({data, size});
        if (std::optional<Refusal> refused = commands_.read_playlist_file(input.path())) {
            check(std::memcmp(&engine_.playlist, before_.get(), sizeof(PlaylistState)) == 0,
                  "a refused playlist changed the list");
            check(engine_.settings.playlist_dir == dir_before_, "a refused playlist changed the folder");
            check(refused->message().find(input.path()) != std::string::npos,
                  "a refused playlist's message does not name the file");
            return;
        }
        dirty_ = true;
        const PlaylistState& pl = engine_.playlist;
        check(pl.playlist_count >= 0 && pl.playlist_count <= kPlaylistMaxEntries, "entry count out of range");
        const std::vector<PlaylistEntry> loaded(pl.playlist, pl.playlist + pl.playlist_count);
        check(!commands_.write_playlist_file(output.path()), "a loaded playlist could not be written");
        Bytes written;
        check(!read_whole_file(output.path(), std::size_t{1} << 24, written), "a written playlist cannot be read back");
        std::vector<PlaylistEntry> again;
        try {
            again = read_playlist_entries(output.path());
        } catch (const std::exception&) {
            check(false, "a written playlist does not read");
        }
        check(again.size() == loaded.size(), "the written playlist lost entries");
        for (size_t i = 0; i < again.size(); ++i)
            check(again[i].repeats == loaded[i].repeats, "the written playlist changed a repeat count");
        check(encode_playlist_entries(again, output.path()) == written,
              "writing a written playlist again changed it");
    }

    Engine engine_{uint64_t{1}};
    QuietPrompts quiet_;
    PlaylistCommands commands_{engine_, quiet_.bind()};
    ScratchFile known_{"-known.pls"};
    ScratchFile input_m3u_{"-input.m3u"};
    ScratchFile input_m3u8_{"-input.m3u8"};
    ScratchFile output_m3u_{"-output.m3u"};
    ScratchFile output_m3u8_{"-output.m3u8"};
    std::unique_ptr<PlaylistState> before_ = std::make_unique<PlaylistState>();
    std::string dir_before_;
    bool dirty_ = true;
};

}  // namespace
}  // namespace korvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel::fuzz::M3uHarness harness;
    harness.run(data, size);
    return 0;
}
