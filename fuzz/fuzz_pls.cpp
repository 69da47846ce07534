// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist file, through the playlist window's own reader: a known-good
// list is loaded first, then the input. A refused input must leave the list
// and the playlist folder exactly as they were; an accepted one must write
// back to a file that reads as the same list.
#include <cstring>
#include <memory>
#include <mutex>

#include "base/refusal.h"
#include "engine/engine.h"
#include "fuzz/known_good.h"
#include "playlist/playlist.h"
#include "playlist/playlist_commands.h"

namespace korvel::fuzz {
namespace {

class PlsHarness {
public:
    PlsHarness() { known_.write(known_playlist()); }

    void run(const uint8_t* data, size_t size)
    {
        if (dirty_) {
            check(!commands_.read_playlist_file(known_.path()), "the known-good playlist was refused");
            // The list is walked a little, as a user would have done.
            engine_.playlist.playlist_index = 2;
            engine_.playlist.play_mode = PlayMode::Repeat;
            engine_.playlist.repeat_counter = 5;
            engine_.playlist.repeat_reload = 7;
            *before_ = engine_.playlist;
            dir_before_ = engine_.settings.playlist_dir;
            dirty_ = false;
        }
        input_.write({data, size});
        if (std::optional<Refusal> refused = commands_.read_playlist_file(input_.path())) {
            check(std::memcmp(&engine_.playlist, before_.get(), sizeof(PlaylistState)) == 0,
                  "a refused playlist changed the list");
            check(engine_.settings.playlist_dir == dir_before_, "a refused playlist changed the folder");
            check(refused->message().find(input_.path()) != std::string::npos,
                  "a refused playlist's message does not name the file");
            return;
        }
        dirty_ = true;
        const PlaylistState& pl = engine_.playlist;
        check(pl.playlist_count >= 0 && pl.playlist_count <= kPlaylistMaxEntries, "entry count out of range");
        const Bytes image = encode_playlist(pl);
        std::vector<PlaylistEntry> again;
        try {
            again = decode_playlist(image, "round trip");
        } catch (const Refused&) {
            check(false, "a loaded playlist written back does not read");
        }
        check(again.size() == size_t(pl.playlist_count), "the written playlist lost entries");
        for (size_t i = 0; i < again.size(); ++i)
            check(std::memcmp(&again[i], &pl.playlist[i], sizeof(PlaylistEntry)) == 0,
                  "the written playlist changed an entry");
    }

private:
    Engine engine_{uint64_t{1}};
    QuietPrompts quiet_;
    PlaylistCommands commands_{engine_, quiet_.bind()};
    ScratchFile known_{"-known.pls"};
    ScratchFile input_{"-input.pls"};
    std::unique_ptr<PlaylistState> before_ = std::make_unique<PlaylistState>();
    std::string dir_before_;
    bool dirty_ = true;
};

}  // namespace
}  // namespace korvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel::fuzz::PlsHarness harness;
    harness.run(data, size);
    return 0;
}
