// SPDX-License-Identifier: GPL-3.0-or-later
// What the player and the playlist commands ask through the session's one
// Prompts: each question's text and caption and what each answer does, the
// dialogs they open, and that nothing is asked or told on any thread but
// the one that built the session.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/null_wave_device.h"
#include "playlist/playlist.h"
#include "session/live_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {
namespace {

// Answers from a script and records every call, in order, with its thread.
struct Script {
    bool answer = true;
    std::optional<std::string> chosen;   // every single-file dialog
    std::vector<std::string> chosen_many;
    std::vector<std::string> calls;      // "ask|caption|text", "tell|caption|text", "warn|text", "dialog"
    std::vector<FileDialog> dialogs;
    std::vector<std::thread::id> threads;

    Prompts bind()
    {
        Prompts p;
        p.ask = [this](const Question& q) {
            heard("ask|" + std::string(q.caption) + "|" + std::string(q.text));
            return answer;
        };
        p.choose_file = [this](const FileDialog& d) {
            heard("dialog");
            dialogs.push_back(d);
            return chosen;
        };
        p.choose_files = [this](const FileDialog& d) {
            heard("dialog");
            dialogs.push_back(d);
            return chosen_many;
        };
        p.tell = [this](std::string_view text, std::string_view caption) {
            heard("tell|" + std::string(caption) + "|" + std::string(text));
        };
        p.warn = [this](std::string_view text) { heard("warn|" + std::string(text)); };
        return p;
    }
    void heard(std::string call)
    {
        calls.push_back(std::move(call));
        threads.push_back(std::this_thread::get_id());
    }
};

// A session on no sound device whose prompts follow a script.
struct Rig {
    explicit Rig(AdvanceLoading loading = AdvanceLoading::Inline)
        : session(Settings(), device, script.bind(), options(loading))
    {
    }
    static SessionOptions options(AdvanceLoading loading)
    {
        SessionOptions o;
        o.noise_seed = 1;
        o.loading = loading;
        return o;
    }
    Player& player() { return session.player(); }
    PlaylistCommands& playlist() { return session.playlist(); }
    PlaylistState& list() { return session.engine().playlist; }
    void list_files(std::vector<std::string> paths)
    {
        std::lock_guard lock(session.engine().mutex);
        ASSERT_TRUE(insert_entries(list(), paths));
    }
    int32_t listed()
    {
        std::lock_guard lock(session.engine().mutex);
        return list().playlist_count;
    }

    TempDir dir;
    NullWaveDevice device;
    Script script;
    LiveSession session;
};

// A playlist file of two entries.
Bytes two_entries()
{
    std::vector<PlaylistEntry> entries(2);
    entries[0].set_path("/x/a.ym");
    entries[1].set_path("/x/b.ym");
    return encode_playlist(entries);
}

std::string contents(const std::string& path)
{
    const Bytes b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

TEST(Prompts, EachQuestionInTheProgramsWordsAndWhatEachAnswerDoes)
{
    struct Case {
        const char* situation;
        std::function<bool(Rig&)> run;   // sets up, runs the command, returns its result
        const char* caption;
        const char* text;
        std::function<void(Rig&, bool yes)> effect;
    };
    const Case cases[] = {
        {"the main menu's Save over a file",
         [](Rig& r) {
             EXPECT_TRUE(r.player().LoadYMFile(r.dir.write("my.ym", make_ym56(korvel_test_matrix(3)))));
             r.script.chosen = r.dir.write("old.ymk", Bytes{'o', 'l', 'd'});
             return r.player().save_score();
         },
         "Save Ym Score", "Overwrite old file                  ",
         [](Rig& r, bool yes) { EXPECT_EQ(contents(*r.script.chosen) == "old", !yes); }},
        {"Load Playlist with entries listed",
         [](Rig& r) {
             r.list_files({"/x/1.ym"});
             r.script.chosen = r.dir.write("two.pls", two_entries());
             return r.playlist().load_playlist();
         },
         "Load Playlist", "Clear Playlist            ",
         [](Rig& r, bool yes) {
             EXPECT_EQ(r.listed(), yes ? 2 : 1);
             EXPECT_EQ(r.script.dialogs.size(), yes ? 1u : 0u) << "No ends before the dialog";
         }},
        {"a playlist dropped with entries listed",
         [](Rig& r) {
             r.list_files({"/x/1.ym"});
             return r.playlist().load_playlist_from(
                 r.dir.write("two.pls", two_entries()));
         },
         "Load Playlist", "Clear Playlist            ",
         [](Rig& r, bool yes) { EXPECT_EQ(r.listed(), yes ? 2 : 1); }},
        {"Save Playlist over a file",
         [](Rig& r) {
             r.list_files({"/x/1.ym"});
             r.script.chosen = r.dir.write("old.pls", Bytes{'o', 'l', 'd'});
             r.playlist().save_playlist();
             return contents(*r.script.chosen) != "old";
         },
         "Save Playlist", "Overwrite old file                  ",
         [](Rig& r, bool yes) { EXPECT_EQ(read_bytes(*r.script.chosen).size(), yes ? 260u : 3u); }},
        {"Clear Playlist",
         [](Rig& r) {
             r.list_files({"/x/1.ym", "/x/2.ym"});
             return r.playlist().clear();
         },
         "Clear Playlist", "Clear Playlist            ",
         [](Rig& r, bool yes) { EXPECT_EQ(r.listed(), yes ? 0 : 2); }},
    };
    for (const Case& c : cases)
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.situation) + (yes ? ", Yes" : ", No"));
            Rig r;
            r.script.answer = yes;
            EXPECT_EQ(c.run(r), yes);
            std::vector<std::string> asked;
            for (const std::string& call : r.script.calls)
                if (call.rfind("ask|", 0) == 0 || call.rfind("tell|", 0) == 0)
                    asked.push_back(call);
            EXPECT_EQ(asked, std::vector<std::string>{std::string("ask|") + c.caption + "|" + c.text})
                << "one question, nothing told";
            c.effect(r, yes);
        }
}

TEST(Prompts, EachDialogWithItsFilterDefaultExtensionAndFolder)
{
    struct Case {
        const char* situation;
        std::function<void(Rig&)> run;
        FileDialog::Mode mode;
        const char* name;
        const char* filter;
        const char* extension;
        const char* folder;
        const char* file_name;
    };
    const Case cases[] = {
        {"the main menu's Load", [](Rig& r) { EXPECT_FALSE(r.player().open_score()); }, FileDialog::Mode::Open,
         "OpenDialog1", "YM Files|*.ym; *.YM|Ym Korvel Files|*.ymk|Ym Bin Files|*.bin|All Files|*", "ymk", "/music", ""},
        {"the main menu's Save",
         [](Rig& r) {
             ASSERT_TRUE(r.player().LoadYMFile(r.dir.write("my.tune.ym", make_ym56(korvel_test_matrix(3)))));
             r.script.calls.clear();
             EXPECT_FALSE(r.player().save_score());
         },
         FileDialog::Mode::Save, "SaveDialog1", "Ym Korvel Files|*.ymk", "ymk", "/music", "my"},
        {"Add Score", [](Rig& r) { EXPECT_FALSE(r.playlist().add_score()); }, FileDialog::Mode::OpenMany,
         "OpenDialog1", "YM Files|*.ym; *.YM|Ymk ym Files|*.ymk; *.bin|All Files|*", "", "/music", ""},
        {"Load Playlist", [](Rig& r) { EXPECT_FALSE(r.playlist().load_playlist()); }, FileDialog::Mode::Open,
         "Load_playlist", "Playlists|*.pls; *.m3u; *.m3u8|Playlist|*.pls|M3U Playlist|*.m3u; *.m3u8|All Files|*", "",
         "/lists", ""},
        {"Save Playlist", [](Rig& r) { r.playlist().save_playlist(); }, FileDialog::Mode::Save, "Save_playlist",
         "Playlist|*.pls|M3U Playlist|*.m3u|M3U8 Playlist|*.m3u8", "pls", "/lists", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Rig r;
        {
            std::lock_guard lock(r.session.engine().mutex);
            r.session.engine().settings.ym_files_dir = "/music";
            r.session.engine().settings.playlist_dir = "/lists";
        }
        c.run(r);
        ASSERT_EQ(r.script.calls, std::vector<std::string>{"dialog"}) << "Cancel ends the command";
        const FileDialog& d = r.script.dialogs[0];
        EXPECT_EQ(d.mode, c.mode);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.filter, c.filter);
        EXPECT_EQ(d.default_extension, c.extension);
        EXPECT_EQ(d.folder, c.folder);
        EXPECT_EQ(d.file_name, c.file_name);
    }
}

// The end of a score with a playlist, its next entry unreadable and the one
// after it mended to be read: the refusal and the warning are told on the
// thread that built the session, in order, only when it takes them, whether
// a loader thread or the sound step itself read the files.
TEST(Prompts, NothingIsAskedOrToldFromTheLoaderThreadOrTheSoundStep)
{
    for (const AdvanceLoading loading : {AdvanceLoading::Background, AdvanceLoading::Inline}) {
        SCOPED_TRACE(loading == AdvanceLoading::Background ? "loader thread" : "inside the sound step");
        Rig r(loading);
        Bytes short_tail = make_ym56(korvel_test_matrix(5));
        short_tail.erase(short_tail.end() - 4 - 3, short_tail.end());   // "End!" and 3 bytes of register 15
        const std::string good = r.dir.write("good.ym", make_ym56(korvel_test_matrix(2)));
        const std::string bad = r.dir.write("bad.ym", Bytes{'n', 'o', 'p', 'e'});
        const std::string mended = r.dir.write("mended.ym", short_tail);
        r.list_files({good, bad, mended});
        ASSERT_TRUE(r.player().LoadYMFile(good));
        ASSERT_TRUE(r.player().play());

        // A thread of its own plays the part of the sound thread.
        std::thread sound([&r] {
            int16_t frame[kMaxSamplesPerFrame];
            for (int i = 0; i < 3; ++i)
                r.session.engine().render_next_frame(frame);
        });
        sound.join();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (r.player().advance_pending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(r.player().advance_pending());
        {
            std::lock_guard lock(r.session.engine().mutex);
            EXPECT_EQ(r.session.engine().player.display_name, "mended.ym");
        }
        EXPECT_TRUE(r.script.calls.empty()) << "nothing told before the building thread takes it";

        r.session.deliver_messages();
        ASSERT_EQ(r.script.calls.size(), 2u);
        EXPECT_EQ(r.script.calls[0].rfind("tell|Load File|" + bad + ": ", 0), 0u) << r.script.calls[0];
        EXPECT_EQ(r.script.calls[1], "warn|" + mended +
                                         ": the register data is 3 bytes short of 5 frames: the missing bytes of "
                                         "registers 14 and 15 are read as 0");
        for (const std::thread::id& t : r.script.threads)
            EXPECT_EQ(t, std::this_thread::get_id());
        r.session.deliver_messages();
        EXPECT_EQ(r.script.calls.size(), 2u) << "each told once";
    }
}

}  // namespace
}  // namespace korvel::test
