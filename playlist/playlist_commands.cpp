// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_commands.h"

#include <algorithm>
#include <filesystem>

#include "base/files.h"
#include "base/refusal.h"
#include "player/score_reader.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_prompts.h"

namespace korvel {

namespace {

using Lock = std::lock_guard<std::mutex>;

}  // namespace

using namespace playlist_prompts;

// Carries out the playlist window's commands on the list inside Engine, leaving the list
// arithmetic to the free functions of playlist.h. Commands that need a dialog or a file work in
// stages: they copy what they need under the engine mutex, release it, ask or read, then lock
// again to apply the result. The list may change in between, so inserting tests the room again at
// the end. Both ways of loading meet in read_chosen_playlist, which reports what
// read_playlist_file refuses.
bool PlaylistCommands::refused_as_too_long(const std::string& path)
{
    const std::string problem = entry_path_problem(path);
    if (!problem.empty())
        prompts_.show(problem, kAddCaption);
    return !problem.empty();
}

bool PlaylistCommands::add_score()
{
    bool room;
    std::string dir;
    {
        Lock lock(engine_.mutex);
        // Tests for one more entry before the dialog opens, so a full list is reported before the
        // user chooses files. A larger selection can still fail below: 1020 entries pass here, but
        // five files do not fit (1020 + 4 > 1023).
        room = playlist_has_room(engine_.playlist, 1);
        dir = engine_.settings.ym_files_dir;
    }
    if (!room) {
        prompts_.show(kFull, kAddCaption);
        return false;
    }
    std::vector<std::string> files = prompts_.choose_many(add_scores(dir));
    // Each path that is too long gets its own message and is dropped; the rest are still added.
    std::erase_if(files, [this](const std::string& path) { return refused_as_too_long(path); });
    if (files.empty())
        return false;
    bool added;
    {
        Lock lock(engine_.mutex);
        added = insert_entries(engine_.playlist, files);
    }
    if (!added)
        prompts_.show(kFull, kAddCaption);
    return added;
}

bool PlaylistCommands::delete_score()
{
    Lock lock(engine_.mutex);
    delete_current_entry(engine_.playlist);
    return true;
}

bool PlaylistCommands::load_playlist()
{
    std::string dir;
    bool listed;
    {
        Lock lock(engine_.mutex);
        listed = engine_.playlist.playlist_count > 0;
        dir = engine_.settings.playlist_dir;
    }
    if (listed && !prompts_.yes(kClearBeforeLoad))
        return false;
    // Qualified because inside the class the plain name finds the member function.
    const std::optional<std::string> path = prompts_.choose(playlist_prompts::load_playlist(dir));
    if (!path)
        return false;
    return read_chosen_playlist(*path);
}

bool PlaylistCommands::load_playlist_from(const std::string& path)
{
    bool listed;
    {
        Lock lock(engine_.mutex);
        listed = engine_.playlist.playlist_count > 0;
    }
    if (listed && !prompts_.yes(kClearBeforeLoad))
        return false;
    return read_chosen_playlist(path);
}

bool PlaylistCommands::read_chosen_playlist(const std::string& path)
{
    // A folder, pipe or device is refused by the reader, which says which.
    std::error_code ec;
    // With `ec`, exists returns false on an error instead of throwing, and the user gets the
    // not-found message.
    if (!std::filesystem::exists(path, ec)) {
        prompts_.show(kNotFound, kLoadCaption);
        return false;
    }
    if (std::optional<Refusal> refused = read_playlist_file(path)) {
        prompts_.show(refused->message(), kLoadCaption);
        return false;
    }
    return true;
}

bool PlaylistCommands::add_files(const std::vector<std::string>& paths)
{
    std::vector<PlaylistEntry> entries;
    for (const std::string& path : paths) {
        if (!is_playlist_name(path)) {
            if (!refused_as_too_long(path))
                entries.emplace_back().set_path(path);
            continue;
        }
        try {
            // Decoded into its own vector first, so a refused playlist contributes nothing and the
            // loop goes on with the next path.
            const std::vector<PlaylistEntry> listed = read_playlist_entries(path);
            entries.insert(entries.end(), listed.begin(), listed.end());
        } catch (const Refused& e) {
            prompts_.show(e.what(), kAddCaption);
        }
    }
    if (entries.empty())
        return false;
    bool added;
    {
        Lock lock(engine_.mutex);
        // One insert for the whole lot keeps the order of `paths` and makes it all or nothing.
        added = insert_entries(engine_.playlist, std::span<const PlaylistEntry>(entries));
    }
    if (!added)
        prompts_.show(kFull, kAddCaption);
    return added;
}

std::optional<Refusal> PlaylistCommands::read_playlist_file(const std::string& path)
{
    std::vector<PlaylistEntry> entries;
    try {
        // Read before the engine is touched: a refusal leaves both the list and playlist_dir as
        // they were.
        entries = read_playlist_entries(path);
    } catch (const Refused& e) {
        return e.refusal();
    }
    Lock lock(engine_.mutex);
    engine_.settings.playlist_dir = folder_of(path);
    install_playlist(engine_.playlist, entries);
    return std::nullopt;
}

void PlaylistCommands::save_playlist()
{
    std::string dir;
    {
        Lock lock(engine_.mutex);
        dir = engine_.settings.playlist_dir;
    }
    const std::optional<std::string> path = prompts_.choose(playlist_prompts::save_playlist(dir));
    if (!path)
        return;
    std::error_code ec;
    if (std::filesystem::exists(*path, ec) && !prompts_.yes(kOverwrite))
        return;
    if (std::optional<Refusal> failed = write_playlist_file(*path))
        prompts_.show(failed->message(), kSaveCaption);
}

std::optional<Refusal> PlaylistCommands::write_playlist_file(const std::string& path)
{
    std::vector<PlaylistEntry> entries;
    {
        Lock lock(engine_.mutex);
        // Set before the write, so the folder is remembered even when writing fails.
        engine_.settings.playlist_dir = folder_of(path);
        const PlaylistState& pl = engine_.playlist;
        // Works on a copy so that encoding and writing need no mutex.
        entries.assign(pl.playlist, pl.playlist + std::max(pl.playlist_count, 0));
    }
    try {
        write_or_throw(path, encode_playlist_entries(entries, path));
    } catch (const Refused& e) {
        return e.refusal();
    } catch (const std::exception& e) {
        // Other exceptions become a Refusal too, so the caller has a message to show.
        return Refusal(RefusalKind::CannotWrite, {}, e.what());
    }
    return std::nullopt;
}

bool PlaylistCommands::clear()
{
    if (!prompts_.yes(kClear))
        return false;
    Lock lock(engine_.mutex);
    clear_playlist(engine_.playlist);
    return true;
}

void PlaylistCommands::repeats_minus()
{
    Lock lock(engine_.mutex);
    korvel::repeats_minus(engine_.playlist);
}

void PlaylistCommands::repeats_plus()
{
    Lock lock(engine_.mutex);
    korvel::repeats_plus(engine_.playlist);
}

void PlaylistCommands::set_play_mode(PlayMode mode)
{
    Lock lock(engine_.mutex);
    engine_.playlist.play_mode = mode;
}

void select_playlist_entry(Engine& engine, int32_t index)
{
    Lock lock(engine.mutex);
    PlaylistState& pl = engine.playlist;
    // The inner max keeps the upper bound from falling below 0 for an empty list, which std::clamp
    // does not allow; with 5 entries, index 9 gives 4.
    pl.playlist_index = std::clamp(index, 0, std::max(pl.playlist_count - 1, 0));
}

void PlaylistCommands::set_current(int32_t index) { select_playlist_entry(engine_, index); }

int32_t PlaylistCommands::click_row(int32_t row)
{
    Lock lock(engine_.mutex);
    // The index is read under the same lock as the click, so it is the entry just made current.
    return korvel::click_row(engine_.playlist, row) ? engine_.playlist.playlist_index : -1;
}

PlayMode PlaylistCommands::play_mode()
{
    Lock lock(engine_.mutex);
    return engine_.playlist.play_mode;
}

PlaylistCopy PlaylistCommands::copy(int row_count)
{
    PlaylistCopy c;
    // One lock covers the rows and the numbers, so they describe the same state; the rows own
    // their text, so the window can draw them after the lock is released.
    Lock lock(engine_.mutex);
    const PlaylistState& pl = engine_.playlist;
    c.rows = scroll_playlist(pl, row_count);
    c.count = pl.playlist_count;
    c.index = pl.playlist_index;
    c.repeats = current_repeats(pl);
    c.mode = pl.play_mode;
    return c;
}

}  // namespace korvel
