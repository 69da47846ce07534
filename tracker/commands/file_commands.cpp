// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/commands/file_commands.h"

#include <memory>
#include <mutex>

#include "engine/engine.h"
#include "tracker/presets.h"

namespace korvel::tracker {

namespace {

// Shows a failure; a missing file gets the program's own words.
void report(const Prompts& prompts, const std::optional<Refusal>& status, std::string_view caption)
{
    // Success and a user's own refusal show nothing, so callers can pass a status here without
    // testing it first.
    if (!status || status->kind == RefusalKind::Declined)
        return;
    if (status->kind == RefusalKind::NotFound)
        prompts.show(messages::kFileNotFound, caption);
    else
        prompts.show(status->message(), caption);
}

std::string setting(Engine& engine, std::string Settings::*field)
{
    // Returns a copy, so the dialogs that use it can wait for the user without the mutex.
    std::lock_guard lock(engine.mutex);
    return engine.settings.*field;
}

// Asks before replacing an existing file; true to go on.
bool may_write(const Prompts& prompts, const std::string& path, const Question& overwrite)
{
    return !file_exists(path) || prompts.yes(overwrite);
}

}  // namespace

std::optional<Refusal> load_score_file(Engine& engine, const std::string& path, ScoreFormat* format)
{
    // The whole file is read into a separate image before the mutex is taken; a file that is
    // refused leaves the tracker, the settings and *format as they were.
    auto image = std::make_unique<ScoreImage>();
    std::optional<Refusal> status = read_score_file(path, *image);
    if (status)
        return status;
    std::lock_guard lock(engine.mutex);
    install_score(engine.tracker, engine.chip, *image);
    engine.settings.tracker_dir = folder_of(path);
    if (format)
        *format = image->format;
    return std::nullopt;
}

std::optional<Refusal> save_score_file(Engine& engine, const std::string& path)
{
    // The bytes are built under the lock and written without it, so a slow disk does not hold the
    // mutex. The file holds the song as it stood at that moment, and the folder is remembered only
    // after a successful write.
    std::vector<uint8_t> bytes;
    {
        std::lock_guard lock(engine.mutex);
        bytes = build_score_file(engine.tracker);
    }
    std::optional<Refusal> status = write_tracker_file(path, bytes);
    if (!status) {
        std::lock_guard lock(engine.mutex);
        engine.settings.tracker_dir = folder_of(path);
    }
    return status;
}

std::optional<Refusal> load_bank_file(Engine& engine, const std::string& path)
{
    auto image = std::make_unique<BankImage>();
    std::optional<Refusal> status = read_bank_file(path, *image);
    if (status)
        return status;
    std::lock_guard lock(engine.mutex);
    install_bank(engine.tracker, *image);
    engine.settings.instruments_bank_dir = folder_of(path);
    return std::nullopt;
}

std::optional<Refusal> save_bank_file(Engine& engine, const std::string& path)
{
    std::vector<uint8_t> bytes;
    {
        std::lock_guard lock(engine.mutex);
        bytes = build_bank_file(engine.tracker);
    }
    std::optional<Refusal> status = write_tracker_file(path, bytes);
    if (!status) {
        std::lock_guard lock(engine.mutex);
        engine.settings.instruments_bank_dir = folder_of(path);
    }
    return status;
}

std::string instrument_file_path(Engine& engine, const std::string& chosen)
{
    std::lock_guard lock(engine.mutex);
    return instrument_file_path(engine.tracker, chosen);
}

std::optional<Refusal> load_instrument_file(Engine& engine, const std::string& path)
{
    InstrumentImage image;
    std::optional<Refusal> status = read_instrument_file(path, image);
    if (status)
        return status;
    std::lock_guard lock(engine.mutex);
    // Installing can still refuse what was read, so the folder is remembered only when this step
    // succeeds too.
    status = install_instrument(engine.tracker, image, path);
    if (!status)
        engine.settings.instrument_dir = folder_of(path);
    return status;
}

std::optional<Refusal> save_instrument_file(Engine& engine, const std::string& path)
{
    std::vector<uint8_t> bytes;
    {
        std::lock_guard lock(engine.mutex);
        // A refusal here returns before the write, so a file already at the path is not touched.
        std::optional<Refusal> built = build_instrument_file(engine.tracker, path, bytes);
        if (built)
            return built;
    }
    std::optional<Refusal> status = write_tracker_file(path, bytes);
    if (!status) {
        std::lock_guard lock(engine.mutex);
        engine.settings.instrument_dir = folder_of(path);
    }
    return status;
}

std::string find_matching_bank(const std::string& score_path, const std::string& bank_folder)
{
    const std::string lower = matching_bank_path(score_path, bank_folder);
    // Three spellings are tried for file systems that tell letter case apart; the first that
    // exists wins, and one such as "bNK" is not found there.
    for (const char* ext : {"bnk", "BNK", "Bnk"}) {
        std::string candidate = with_extension(lower, ext);
        if (file_exists(candidate))
            return candidate;
    }
    return {};
}

ScoreLoadOutcome open_score(Engine& engine, const std::string& path, const Prompts& prompts, SongFiles* files)
{
    ScoreLoadOutcome out;
    out.status = load_score_file(engine, path, &out.format);
    // A score that fails ends the command: no bank is looked for, and files keeps the names it
    // had.
    if (out.status) {
        report(prompts, out.status, messages::kLoadFileCaption);
        return out;
    }
    const std::string bank_folder = setting(engine, &Settings::instruments_bank_dir);
    out.current_file = matching_bank_path(path, bank_folder);
    const std::string bank = find_matching_bank(path, bank_folder);
    if (!bank.empty()) {
        // Names the bank found even when the user then declines it; without one, current_file
        // keeps the expected path.
        out.current_file = bank;
        if (prompts.yes(questions::kLoadMatchingBank)) {
            // A bank that fails is shown here but does not change out.status, which speaks for the
            // score alone.
            std::optional<Refusal> bank_status = load_bank_file(engine, bank);
            report(prompts, bank_status, messages::kLoadBankCaption);
            out.bank_loaded = !bank_status;
        }
    }
    if (files) {
        files->score = path;
        // A bank the user chose not to load is not the song's.
        files->bank = out.bank_loaded ? bank : std::string();
    }
    return out;
}

ScoreLoadOutcome load_score_command(Engine& engine, const Prompts& prompts, SongFiles* files)
{
    FileDialog dialog = dialogs::open_score();
    dialog.folder = setting(engine, &Settings::tracker_dir);
    std::optional<std::string> path = prompts.choose(dialog);
    if (!path) {
        // A cancelled dialog leaves the tracker and files alone and comes back as declined, which
        // report would not show.
        ScoreLoadOutcome out;
        out.status = Refusal::declined();
        return out;
    }
    return open_score(engine, *path, prompts, files);
}

std::optional<Refusal> save_score_command(Engine& engine, const Prompts& prompts, SongFiles* files)
{
    {
        // The scope ends the lock before the dialog opens, and a song without lines is not offered
        // for saving.
        std::lock_guard lock(engine.mutex);
        if (engine.tracker.state.score_length <= 0)
            return Refusal::declined();
    }
    FileDialog dialog = dialogs::save_score();
    dialog.folder = setting(engine, &Settings::tracker_dir);
    // A song with a file of its own starts the dialog there; otherwise it starts in the folder
    // from the settings.
    if (files && !files->score.empty()) {
        dialog.folder = folder_of(files->score);
        dialog.file_name = display_name(files->score);
    }
    std::optional<std::string> path = prompts.choose(dialog);
    if (!path || !may_write(prompts, *path, questions::kOverwriteScore))
        return Refusal::declined();
    std::optional<Refusal> status = save_score_file(engine, *path);
    if (status) {
        report(prompts, status, messages::kSaveScoreCaption);
        return status;
    }
    // Set as soon as the score is written, so a bank that is declined or fails below does not undo
    // it.
    if (files) files->score = *path;
    const std::string bank = matching_bank_path(*path, setting(engine, &Settings::instruments_bank_dir));
    // One question covers both saving and replacing the bank, so save_bank_file follows without
    // may_write.
    const Question& offer = file_exists(bank) ? questions::kOverwriteBankOfScore : questions::kSaveBankOfScore;
    if (prompts.yes(offer)) {
        std::optional<Refusal> bank_status = save_bank_file(engine, bank);
        report(prompts, bank_status, messages::kSaveBankCaption);
        if (!bank_status && files) files->bank = bank;
    }
    // Empty at this point: the score was saved, and a bank failure has been shown but is not
    // returned.
    return status;
}

std::optional<Refusal> save_song_in_place(Engine& engine, const Prompts& prompts, SongFiles& files)
{
    if (files.score.empty()) return save_score_command(engine, prompts, &files);
    // The score goes first. If the bank question below is declined, the new score is already on
    // disk although the result is declined.
    std::optional<Refusal> status = save_score_file(engine, files.score);
    if (status) {
        report(prompts, status, messages::kSaveScoreCaption);
        return status;
    }
    // The song's own bank is written without a question. Otherwise the path is made from the score
    // and its own folder, not the bank folder in the settings.
    const std::string bank = files.bank.empty() ? matching_bank_path(files.score, folder_of(files.score)) : files.bank;
    // A bank of the score's name that is not the song's (not loaded with
    // it) is replaced only when the user says so.
    if (files.bank.empty() && file_exists(bank) && !prompts.yes(questions::kOverwriteBankOfScore))
        return Refusal::declined();
    status = save_bank_file(engine, bank);
    report(prompts, status, messages::kSaveBankCaption);
    // From the next save on this is the song's own bank, and the overwrite question is not asked
    // again.
    if (!status) files.bank = bank;
    return status;
}

void install_default_bank(Engine& engine, const std::string& installed_bank)
{
    auto image = std::make_unique<BankImage>();
    // An empty refusal means success, hence the negated call. An empty path or a file that is
    // refused falls back to put_default_bank without a message.
    const bool installed = !installed_bank.empty() && !read_bank_file(installed_bank, *image);
    std::lock_guard lock(engine.mutex);
    if (installed)
        install_bank(engine.tracker, *image);
    else
        put_default_bank(engine.tracker);
    engine.tracker.state.current_instrument = 1;
}

std::optional<Refusal> load_instrument_command(Engine& engine, const Prompts& prompts)
{
    bool holds_something = false;
    {
        std::lock_guard lock(engine.mutex);
        const Tracker& t = engine.tracker;
        const unsigned c = t.state.current_instrument;
        // Read under the lock, asked about after it. An instrument that has no name and that
        // instrument_used does not report goes straight to the dialog.
        holds_something = !t.instrument_name(c).empty() || instrument_used(t, c);
    }
    if (holds_something && !prompts.yes(questions::kClearInstrument))
        return Refusal::declined();
    FileDialog dialog = dialogs::load_instrument();
    dialog.folder = setting(engine, &Settings::instrument_dir);
    std::optional<std::string> path = prompts.choose(dialog);
    if (!path)
        return Refusal::declined();
    std::optional<Refusal> status = load_instrument_file(engine, *path);
    report(prompts, status, messages::kLoadInstrumentCaption);
    return status;
}

std::optional<Refusal> save_instrument_command(Engine& engine, const Prompts& prompts)
{
    FileDialog dialog = dialogs::save_instrument();
    unsigned c = 0;
    bool alone = true;
    {
        std::lock_guard lock(engine.mutex);
        const Tracker& t = engine.tracker;
        c = t.state.current_instrument;
        const uint8_t type = t.instrument(c).inst_type;
        // Type, name and folder are read under one lock, so they belong to the same instrument;
        // the refusal itself waits until the mutex is free.
        alone = type == kInstStandard || type == kInstSynth;
        dialog.file_name = safe_file_name(t.instrument_name(c).view());
        dialog.folder = engine.settings.instrument_dir;
    }
    // Refused before the dialog opens, so the user does not choose a name in vain.
    if (!alone) {
        const Refusal refused(RefusalKind::Unfit, "Instrument " + std::to_string(c),
                              "only Standard and Synth Sound instruments are saved alone; this one is kept in "
                              "the instrument bank");
        prompts.show(refused.message(), messages::kSaveInstrumentsCaption);
        return refused;
    }
    std::optional<std::string> chosen = prompts.choose(dialog);
    if (!chosen)
        return Refusal::declined();
    // The path is settled before the overwrite question, so the question is about the file that
    // will be written and not the name as chosen. An empty result counts as declined.
    const std::string path = instrument_file_path(engine, *chosen);
    if (path.empty() || !may_write(prompts, path, questions::kOverwriteInstruments))
        return Refusal::declined();
    std::optional<Refusal> status = save_instrument_file(engine, path);
    report(prompts, status, messages::kSaveInstrumentsCaption);
    return status;
}

std::optional<Refusal> load_bank_command(Engine& engine, const Prompts& prompts, SongFiles* files)
{
    if (!prompts.yes(questions::kLoadBank))
        return Refusal::declined();
    FileDialog dialog = dialogs::load_bank();
    dialog.folder = setting(engine, &Settings::instruments_bank_dir);
    std::optional<std::string> path = prompts.choose(dialog);
    if (!path)
        return Refusal::declined();
    std::optional<Refusal> status = load_bank_file(engine, *path);
    report(prompts, status, messages::kLoadBankCaption);
    // Only a bank that was loaded becomes the song's, so a failed load leaves save_song_in_place
    // with the earlier one.
    if (!status && files) files->bank = *path;
    return status;
}

std::optional<Refusal> save_bank_command(Engine& engine, const Prompts& prompts, SongFiles* files)
{
    FileDialog dialog = dialogs::save_bank();
    dialog.folder = setting(engine, &Settings::instruments_bank_dir);
    std::optional<std::string> path = prompts.choose(dialog);
    if (!path || !may_write(prompts, *path, questions::kOverwriteInstruments))
        return Refusal::declined();
    std::optional<Refusal> status = save_bank_file(engine, *path);
    report(prompts, status, messages::kSaveInstrumentsCaption);
    // From here on save_song_in_place writes the bank to this path without asking.
    if (!status && files) files->bank = *path;
    return status;
}

}  // namespace korvel::tracker
