#include "playlist/playlist_commands.h"

#include <algorithm>
#include <filesystem>

#include "player/load_error.h"
#include "player/score_file.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"

namespace korvel {

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr const char* kFull = "Playlist full                 ";
constexpr const char* kAddCaption = "Add file to Playlist";
constexpr const char* kLoadCaption = "Load Playlist";
constexpr const char* kSaveCaption = "Save Playlist";
constexpr const char* kClearCaption = "Clear Playlist";
constexpr const char* kClearQuestion = "Clear Playlist            ";
constexpr const char* kNotFound = "file was not found                   ";
constexpr const char* kOverwrite = "Overwrite old file                  ";

std::string folder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void PlaylistCommands::add_score()
{
    bool room;
    {
        Lock lock(engine_.mutex);
        room = playlist_has_room(engine_.playlist, 1);
    }
    if (!room) {
        view_.message(kAddCaption, kFull);
        return;
    }
    const std::vector<std::string> files = view_.choose_scores();
    if (files.empty())
        return;
    bool added;
    {
        Lock lock(engine_.mutex);
        added = insert_entries(engine_.playlist, files);
        if (added)
            view_.list_changed();
    }
    if (!added)
        view_.message(kAddCaption, kFull);
}

void PlaylistCommands::delete_score()
{
    Lock lock(engine_.mutex);
    delete_current_entry(engine_.playlist);
    view_.list_changed();
}

void PlaylistCommands::load_playlist()
{
    std::string dir;
    bool listed;
    {
        Lock lock(engine_.mutex);
        listed = engine_.playlist.playlist_count > 0;
        dir = engine_.settings.playlist_dir;
    }
    if (listed && !view_.ask(kLoadCaption, kClearQuestion))
        return;
    const std::optional<std::string> path = view_.choose_playlist_to_load(dir);
    if (!path)
        return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        view_.message(kLoadCaption, kNotFound);
        return;
    }
    if (std::optional<std::string> refused = read_playlist_file(*path))
        view_.message(kLoadCaption, *refused);
}

std::optional<std::string> PlaylistCommands::read_playlist_file(const std::string& path)
{
    std::vector<PlaylistEntry> entries;
    try {
        entries = read_playlist_entries(path);
    } catch (const LoadError& e) {
        return std::string(e.what());
    }
    Lock lock(engine_.mutex);
    engine_.settings.playlist_dir = folder(path);
    install_playlist(engine_.playlist, entries);
    view_.list_changed();
    return std::nullopt;
}

void PlaylistCommands::save_playlist()
{
    std::string dir;
    {
        Lock lock(engine_.mutex);
        dir = engine_.settings.playlist_dir;
    }
    const std::optional<std::string> path = view_.choose_playlist_to_save(dir);
    if (!path)
        return;
    std::error_code ec;
    if (std::filesystem::exists(*path, ec) && !view_.ask(kSaveCaption, kOverwrite))
        return;
    if (std::optional<std::string> failed = write_playlist_file(*path))
        view_.message(kSaveCaption, *failed);
}

std::optional<std::string> PlaylistCommands::write_playlist_file(const std::string& path)
{
    std::vector<PlaylistEntry> entries;
    {
        Lock lock(engine_.mutex);
        engine_.settings.playlist_dir = folder(path);
        const PlaylistState& pl = engine_.playlist;
        entries.assign(pl.playlist, pl.playlist + std::max(pl.playlist_count, 0));
    }
    try {
        write_file_atomically(path, encode_playlist_entries(entries, path));
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

void PlaylistCommands::clear()
{
    if (!view_.ask(kClearCaption, kClearQuestion))
        return;
    Lock lock(engine_.mutex);
    clear_playlist(engine_.playlist);
    view_.list_changed();
}

void PlaylistCommands::repeats_minus()
{
    Lock lock(engine_.mutex);
    korvel::repeats_minus(engine_.playlist);
    view_.list_changed();
}

void PlaylistCommands::repeats_plus()
{
    Lock lock(engine_.mutex);
    korvel::repeats_plus(engine_.playlist);
    view_.list_changed();
}

void PlaylistCommands::set_play_mode(int32_t mode)
{
    Lock lock(engine_.mutex);
    engine_.playlist.play_mode = mode;
    view_.play_mode_changed(mode);
}

bool PlaylistCommands::click(int32_t y)
{
    Lock lock(engine_.mutex);
    const bool moved = click_row(engine_.playlist, y);
    view_.list_changed();
    return moved;
}

}  // namespace korvel
