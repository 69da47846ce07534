// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/commands/recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "base/files.h"
#include "engine/engine.h"
#include "tracker/instrument_file.h"
#include "tracker/tracker_score_file.h"

namespace korvel::tracker {

namespace {

// These three files make up one copy, and recovery_exists asks for all of them.
constexpr const char* kScore = "tracker-recovery.Sco";
constexpr const char* kBank = "tracker-recovery.bnk";
constexpr const char* kOrigin = "tracker-recovery.txt";
constexpr std::size_t kMaxOriginBytes = 16384;

// Makes `folder` and the folders above it, new ones readable by the user only.
bool make_private_folder(const std::string& folder)
{
    std::string path;
    size_t at = 0;
    // Goes down one path part per turn: "/a/b" gives "" (skipped), "/a", then "/a/b". After the
    // last part, at becomes size + 1, which ends the loop.
    while (at <= folder.size()) {
        const size_t next = folder.find('/', at);
        path = folder.substr(0, next == std::string::npos ? folder.size() : next);
        at = next == std::string::npos ? folder.size() + 1 : next + 1;
        if (path.empty()) continue;
        // A folder that already exists is accepted and keeps its permissions; mode 0700 applies
        // only to folders made here.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // mkdir also reports EEXIST for a plain file of that name, so the final path is checked to be
    // a directory.
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::string recovery_folder(const std::string& xdg_state_home, const std::string& home)
{
    // XDG_STATE_HOME counts only when it is an absolute path.
    if (!xdg_state_home.empty() && xdg_state_home.front() == '/') return join_path(xdg_state_home, "korvel");
    if (!home.empty()) return join_path(join_path(home, ".local/state"), "korvel");
    return {};
}

bool recovery_exists(const std::string& folder)
{
    // Only the presence of the files is tested; their contents are read and judged in
    // restore_recovery.
    return !folder.empty() && file_exists(join_path(folder, kScore)) && file_exists(join_path(folder, kBank)) &&
           file_exists(join_path(folder, kOrigin));
}

std::optional<Refusal> write_recovery(Engine& engine, const std::string& folder, const SongFiles& origin)
{
    if (folder.empty() || !make_private_folder(folder))
        return Refusal(RefusalKind::CannotCreate, folder, "the folder cannot be made");
    // Saving tidies the score it saves; the copy is tidied, the song stays.
    auto song = std::make_unique<Tracker>();
    {
        // The lock covers only the copying of the tracker, so building the files and writing to
        // disk do not hold up the engine.
        std::lock_guard lock(engine.mutex);
        *song = engine.tracker;
    }
    const std::vector<uint8_t> score = build_score_file(*song);
    const std::vector<uint8_t> bank = build_bank_file(*song);
    // The names come last: a copy is whole when all three are there.
    std::optional<Refusal> status = write_tracker_file(join_path(folder, kScore), score);
    if (!status) status = write_tracker_file(join_path(folder, kBank), bank);
    // Two lines, score then bank, and restore_recovery relies on this layout. An empty name still
    // gets its line: "a.Sco" without a bank becomes "a.Sco\n\n".
    if (!status) status = write_tracker_file(join_path(folder, kOrigin), bytes_of(origin.score + "\n" + origin.bank + "\n"));
    return status;
}

std::optional<Refusal> restore_recovery(Engine& engine, const std::string& folder, SongFiles& origin)
{
    auto score = std::make_unique<ScoreImage>();
    auto bank = std::make_unique<BankImage>();
    std::vector<uint8_t> names;
    // All three files are read into temporaries before the engine is touched, and the first
    // failure skips the rest, which is how a failed restore changes nothing.
    std::optional<Refusal> status = read_score_file(join_path(folder, kScore), *score);
    if (!status) status = read_bank_file(join_path(folder, kBank), *bank);
    if (!status) status = read_tracker_file(join_path(folder, kOrigin), kMaxOriginBytes, names);
    if (status) return status;
    const std::string text(names.begin(), names.end());
    const size_t line = text.find('\n');
    SongFiles restored;
    restored.score = text.substr(0, line);
    // For "a.Sco\nb.bnk\n", line is 5 and the next newline is at 11, so 11 - 5 - 1 = 5 characters
    // are taken from position 6. Without a second newline the count is huge and substr takes the
    // rest.
    if (line != std::string::npos) restored.bank = text.substr(line + 1, text.find('\n', line + 1) - line - 1);
    {
        std::lock_guard lock(engine.mutex);
        // Score and bank go in under one lock, so no other holder of the mutex meets the new score
        // with the old bank.
        install_score(engine.tracker, engine.chip, *score);
        install_bank(engine.tracker, *bank);
    }
    origin = restored;
    return status;
}

void remove_recovery(const std::string& folder)
{
    if (folder.empty()) return;
    // The names file goes first: if removal stops partway, recovery_exists no longer sees a whole
    // copy. Results are ignored, so a file already absent does not matter.
    for (const char* name : {kOrigin, kScore, kBank})
        ::unlink(join_path(folder, name).c_str());
}

}  // namespace korvel::tracker
