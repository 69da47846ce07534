#pragma once
// The playlist window's commands, without the window: Add, Delete, Load,
// Save and Clear, the repeat buttons, the play mode and clicks on the list.
// What they show, ask and choose goes through PlaylistView.
//
// Threading: window thread. Each command takes the engine mutex around its
// changes, and never holds it while a question or a dialog is open or while
// a file is read or written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace korvel {

class PlaylistView {
public:
    virtual ~PlaylistView() = default;

    // The list, the scroll range 0..count-1 and the repeats caption changed
    // (engine mutex held).
    virtual void list_changed() {}
    // The play mode text and buttons (engine mutex held).
    virtual void play_mode_changed(int32_t /*mode*/) {}

    virtual void message(std::string_view caption, std::string_view text) = 0;
    virtual bool ask(std::string_view caption, std::string_view text) = 0;
    // Multi-selection open dialog ("Ymk ym Files|*.ymk; *.bin"), in the
    // order chosen; empty for Cancel.
    virtual std::vector<std::string> choose_scores() = 0;
    // "Playlist|*.pls" open and save dialogs; empty for Cancel.
    virtual std::optional<std::string> choose_playlist_to_load(const std::string& initial_dir) = 0;
    virtual std::optional<std::string> choose_playlist_to_save(const std::string& initial_dir) = 0;
};

class PlaylistCommands {
public:
    PlaylistCommands(Engine& engine, PlaylistView& view) : engine_(engine), view_(view) {}

    void add_score();
    void delete_score();
    void load_playlist();
    void save_playlist();
    void clear();
    void repeats_minus();
    void repeats_plus();
    void set_play_mode(int32_t mode);
    // A click `y` pixels below the top of the list area; true when an entry
    // became current (a double click then loads it through the player).
    bool click(int32_t y);

    // Reads a playlist file (.pls, or .m3u / .m3u8 by its name) and replaces
    // the list; a refused file leaves the list as it was and returns the message.
    std::optional<std::string> read_playlist_file(const std::string& path);
    // Writes the list through a temporary file, in the format the name says;
    // the message on failure.
    std::optional<std::string> write_playlist_file(const std::string& path);

private:
    Engine& engine_;
    PlaylistView& view_;
};

}  // namespace korvel
