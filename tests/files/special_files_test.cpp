// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader and every writer of the program against files that are not
// what a save dialog shows: pipes, endless devices, folders, huge sparse
// files, files one byte over their reader's limit; links, read-only and full
// file systems, the file-size limit, long names. A reader refuses with a
// message naming the file and leaves what it would have replaced as it was;
// a writer writes exactly what it writes to a plain new file, or refuses
// and loses nothing.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "base/files.h"
#include "base/refusal.h"
#include "engine/engine.h"
#include "engine/settings_file.h"
#include "export/export_score.h"
#include "export/sound_export.h"
#include "export/ym_export.h"
#include "formats/ym/ymk_file.h"
#include "player/player.h"
#include "player/score_reader.h"
#include "playlist/playlist.h"
#include "playlist/playlist_commands.h"
#include "tests/cli/cli_support.h"
#include "tests/support/quiet_prompts.h"
#include "tests/support/refusals.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ym_builders.h"
#include "tracker/commands/file_commands.h"

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

// The program's state as its windows drive it, with a score, a playlist, a
// tracker song and settings of its own, and its files in `dir`.
struct Program {
    // Declared first and so destroyed last: the folder outlives the members that work on files in
    // it. The engine likewise comes before the player and the playlist commands, which are
    // constructed from it.
    TempDir dir;
    std::unique_ptr<Engine> engine_ptr = std::make_unique<Engine>(uint64_t{3});
    Engine& engine = *engine_ptr;
    QuietPrompts player_view;
    Player player{engine, player_view.bind(), AdvanceLoading::Inline};
    QuietPrompts playlist_view;
    PlaylistCommands playlist{engine, playlist_view.bind()};
    // Separate from engine.settings. The settings reader and writer work on this copy, while
    // playlist_state and tracker_state look at the folders kept in engine.settings.
    Settings settings;
    std::string tune;

    // Puts recognisable content into each part, so that a reset shows when states are compared and
    // each written file has something to hold.
    Program()
    {
        HeaderOptions o;
        o.song = "Hostile";
        // The path is kept because the korvel-cli writer renders this file in a process of its
        // own, which can't see the engine here.
        tune = dir.write("tune.ym", make_ym56(korvel_test_matrix(300), o));
        EXPECT_TRUE(player.LoadYMFile(tune));
        std::vector<std::string> names;
        for (int i = 0; i < 12; ++i)
            names.push_back("/music/collection/tune number " + std::to_string(i) + ".ym");
        insert_entries(engine.playlist, names);
        engine.playlist.playlist[2].repeats = 5;
        Tracker& t = engine.tracker;
        t.state.score_length = 8;
        t.score_lines[0].cell[0].note = 13;
        t.score_lines[0].cell[0].instrument = 1;
        t.instruments[0].bytes()[0x0b] = 200;
        settings.buffer_count = 12;
        settings.ym_files_dir = "/music";
    }
};

// ---- Readers -----------------------------------------------------------------

struct Reader {
    const char* name;
    const char* extension;
    // The largest size in bytes the reader takes. The test probes it with a file of limit + 1
    // bytes, so it must match the reader's own limit exactly.
    uint64_t limit;
    // A file the reader takes.
    std::function<std::vector<uint8_t>(Program&)> good_file;
    // Reads `path`: "" when it was taken, else the message.
    std::function<std::string(Program&, const std::string&)> read;
    // The state a read replaces, as bytes to compare.
    std::function<std::string(Program&)> state;
};

// Takes the raw bytes, so a change in any field counts without the fields being listed. This suits
// comparing one object with itself at a later time; two equal objects could still differ in their
// padding.
std::string bytes_of_object(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

std::string player_state(Program& p)
{
    const PlayerState& ps = p.engine.player;
    return ps.file_name + "|" + std::to_string(ps.frame_count) + "|" + ps.song_name + "|" +
           std::string(ps.stream.begin(), ps.stream.end());
}

// The remembered folder is part of the state: a refused playlist must not move it either.
std::string playlist_state(Program& p)
{
    return bytes_of_object(&p.engine.playlist, sizeof(PlaylistState)) + p.engine.settings.playlist_dir;
}

std::string tracker_state(Program& p)
{
    const Settings& s = p.engine.settings;
    return bytes_of_object(&p.engine.tracker, sizeof(Tracker)) + s.tracker_dir + "|" + s.instrument_dir + "|" +
           s.instruments_bank_dir;
}

// The functions take the Program as an argument and hold none, so the table can be built first and
// each reader then gets a new Program.
std::vector<Reader> readers()
{
    // LoadYMFile returns only whether it worked. The text of a refusal goes to the player's
    // prompts, so it is fetched from there.
    const auto score = [](Program& p, const std::string& path) {
        return p.player.LoadYMFile(path) ? std::string() : p.player_view.last_message;
    };
    const auto playlist = [](Program& p, const std::string& path) {
        return message_of(p.playlist.read_playlist_file(path));
    };
    // The limits are in bytes: 16u << 20 is 16777216, and 1024 * 260 is 266240, which makes the
    // playlist's oversized probe 266241 bytes. The extension matters too, as .pls and .m3u share
    // one read function.
    return {
        {"YM file", ".ym", 16u << 20, [](Program&) { return make_ym56(korvel_test_matrix(20)); }, score,
         player_state},
        {"own score file", ".ymk", 16u << 20, [](Program& p) { return build_own_file(p.engine.player); }, score,
         player_state},
        {"playlist", ".pls", 1024 * 260, [](Program& p) { return encode_playlist(p.engine.playlist); }, playlist,
         playlist_state},
        {"M3U playlist", ".m3u", 4u << 20,
         [](Program&) {
             const std::string text = "#EXTM3U\n/music/a.ym\n";
             return std::vector<uint8_t>(text.begin(), text.end());
         },
         playlist, playlist_state},
        {"tracker score", ".Sco", 999997, [](Program& p) { return tracker::build_score_file(p.engine.tracker); },
         [](Program& p, const std::string& path) { return message_of(tracker::load_score_file(p.engine, path)); },
         tracker_state},
        {"instrument", ".ins", 999997,
         [](Program& p) {
             std::vector<uint8_t> bytes;
             EXPECT_EQ(tracker::build_instrument_file(p.engine.tracker, "x.ins", bytes), std::nullopt);
             return bytes;
         },
         [](Program& p, const std::string& path) {
             return message_of(tracker::load_instrument_file(p.engine, path));
         },
         tracker_state},
        {"instrument bank", ".bnk", 999997, [](Program& p) { return tracker::build_bank_file(p.engine.tracker); },
         [](Program& p, const std::string& path) { return message_of(tracker::load_bank_file(p.engine, path)); },
         tracker_state},
        {"settings", ".INI", 1u << 20,
         [](Program& p) {
             const std::string text = update_settings_text("", p.settings);
             return std::vector<uint8_t>(text.begin(), text.end());
         },
         // Read once at start: a refused file leaves the settings the
         // program starts with.
         [](Program& p, const std::string& path) {
             // Reads into a separate object that replaces p.settings only on success, so whatever
             // a refused read left in it is dropped.
             Settings read;
             std::optional<Refusal> refused;
             // A failure without a refusal still gives a text. It names no file, so the test's
             // search for the file name reports it.
             if (!load_settings_file(path, read, &refused))
                 return refused ? refused->message() : std::string("refused without a word");
             p.settings = read;
             return std::string();
         },
         [](Program& p) { return update_settings_text("", p.settings); }},
    };
}

TEST(EveryReader, RefusesWhatIsNoRegularFileOrTooLargeAndKeepsItsState)
{
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        Program p;
        const std::string ext = r.extension;
        const std::string good = p.dir.write(std::string("good") + ext, r.good_file(p));
        // Shows that the reader works with this extension, so the refusals below come from the
        // kind or size of the file. It also replaces the state, which is why `before` is taken
        // only afterwards.
        ASSERT_EQ(r.read(p, good), "") << "the known-good file";
        const std::string before = r.state(p);

        const std::string fifo = p.dir.file("pipe" + ext);
        ASSERT_TRUE(make_fifo(fifo));
        const std::string device = p.dir.file("zero" + ext);
        // Reading this device never reaches an end, so a reader that first collects the whole file
        // would not return. The link gives it the extension the reader expects.
        fs::create_symlink("/dev/zero", device);
        const std::string folder = p.dir.file("folder" + ext);
        fs::create_directory(folder);
        const std::string sparse = p.dir.file("sparse" + ext);
        // 2 << 30 is 2147483648, above the limit of each reader in the table and one more than a
        // signed 32-bit number holds.
        ASSERT_TRUE(make_sparse(sparse, uint64_t{2} << 30));
        const std::string over = p.dir.file("over" + ext);
        ASSERT_TRUE(make_sparse(over, r.limit + 1));
        struct Case {
            const char* name;
            std::string path;
            std::string problem;
        };
        const Case cases[] = {
            {"named pipe", fifo, "is a named pipe, not a regular file"},
            {"endless device", device, "is a character device, not a regular file"},
            {"folder", folder, "is a folder, not a regular file"},
            {"2 GiB sparse file", sparse, "2147483648 bytes"},
            {"one byte over the limit", over, std::to_string(r.limit + 1) + " bytes"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string message;
            // Opening a pipe for reading normally waits until somebody opens it for writing, and
            // nobody does here. The read therefore runs under expect_no_wait, which is told which
            // pipe is involved.
            expect_no_wait(fifo, [&] { message = r.read(p, c.path); });
            // The message must name the path the user gave: for the device that is the link "zero"
            // with its extension, not /dev/zero.
            EXPECT_NE(message.find(file_name_of(c.path)), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both states on failure,
            // raw object bytes included.
            EXPECT_TRUE(r.state(p) == before) << "a refused file changed the state";
        }
    }
}

TEST(ScoreFiles, TheLimitMessageSaysHowLargeARealFileIs)
{
    TempDir dir;
    const std::string big = dir.file("big.ym");
    ASSERT_TRUE(make_sparse(big, kMaxScoreFileBytes + 1));
    // Caught by hand, since both the text and the kind of the same exception are checked. Without
    // the failure after read_score, a file that was taken would pass unnoticed.
    try {
        read_score(big);
        ADD_FAILURE() << "accepted";
    } catch (const Refused& e) {
        EXPECT_EQ(std::string(e.what()), big + ": is 16777217 bytes; a score file is at most 16 MiB (a real YM "
                                               "file is at most a few MiB)");
        EXPECT_EQ(e.kind(), RefusalKind::TooLarge);
    }
}

// ---- Writers -----------------------------------------------------------------

struct Writer {
    const char* name;
    const char* extension;
    // Writes `path`: "" when written, else the message.
    std::function<std::string(Program&, const std::string&)> write;
    // What it writes over an existing file `old`, when that is not what it
    // writes to a new one.
    std::function<std::vector<uint8_t>(Program&, const std::vector<uint8_t>& old)> over = nullptr;
    // Set when what goes into a pipe differs from the file: a WAV stream
    // leaves its sizes open. It then starts with this.
    const char* pipe_magic = nullptr;
};

// GoogleTest finds this by its name and the argument's namespace. Without it, a parameter would be
// printed as the raw bytes of the struct.
void PrintTo(const Writer& w, std::ostream* out) { *out << w.name; }

std::vector<Writer> writers()
{
    const auto playlist = [](Program& p, const std::string& path) {
        return message_of(p.playlist.write_playlist_file(path));
    };
    return {
        {"own score file", ".ymk",
         [](Program& p, const std::string& path) {
             // save_own_file reports by throwing, as the two exports below do. The text of the
             // exception becomes the message, so that all writers look alike to the tests.
             try {
                 save_own_file(p.engine.player, path);
             } catch (const std::exception& e) {
                 return std::string(e.what());
             }
             return std::string();
         }},
        {"playlist", ".pls", playlist},
        {"M3U playlist", ".m3u", playlist},
        {"settings", ".INI",
         [](Program& p, const std::string& path) {
             return message_of(save_settings_file(path, p.settings));
         },
         // The lines of the old file stay.
         [](Program& p, const std::vector<uint8_t>& old) {
             // The expected bytes come from the same merge of old text and settings that a save is
             // to perform, so for the old content "old" that text is part of the result.
             const std::string text = update_settings_text({reinterpret_cast<const char*>(old.data()), old.size()},
                                                           p.settings);
             return std::vector<uint8_t>(text.begin(), text.end());
         }},
        {"tracker score", ".Sco",
         [](Program& p, const std::string& path) { return message_of(tracker::save_score_file(p.engine, path)); }},
        {"instrument", ".ins",
         [](Program& p, const std::string& path) {
             return message_of(tracker::save_instrument_file(p.engine, path));
         }},
        {"instrument bank", ".bnk",
         [](Program& p, const std::string& path) { return message_of(tracker::save_bank_file(p.engine, path)); }},
        {"tracker score exported as a YM file", ".ym",
         [](Program& p, const std::string& path) {
             try {
                 export_tracker_ym(copy_tracker_score(p.engine), path);
             } catch (const std::exception& e) {
                 return std::string(e.what());
             }
             return std::string();
         }},
        {"sound file exported from a window", ".flac",
         [](Program& p, const std::string& path) {
             SoundExportOptions options;
             // A fifth of a second keeps the file small, as each test writes it several times.
             options.seconds = 0.2;
             try {
                 export_sound(copy_player_score(p.player), options, path);
             } catch (const std::exception& e) {
                 return std::string(e.what());
             }
             return std::string();
         },
         nullptr, "fLaC"},
        {"sound file (korvel-cli render)", ".wav",
         [](Program& p, const std::string& path) {
             // The fixed seed is there so that repeated renders can be compared byte for byte. The
             // quotes keep a path with spaces in one piece for the shell. On failure the program's
             // whole output serves as the message.
             const CliResult r = run_cli("render '" + p.tune + "' --seed 1 -o '" + path + "'");
             return r.exit_code == 0 ? std::string() : r.output;
         },
         nullptr, "RIFF\xff\xff\xff\xff"},
    };
}

// Takes what a writer sends into a pipe while the writer runs.
class PipeReader {
public:
    explicit PipeReader(const std::string& path)
        // Opened for writing too, so that neither side waits for the other.
        : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK)), thread_([this] { run(); })
    {
    }
    // Covers a test that leaves its block before calling finish: destroying a thread that is still
    // joinable would end the whole program. After finish the thread is no longer joinable, so
    // nothing is done twice.
    ~PipeReader()
    {
        if (thread_.joinable())
            finish();
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // To be called once, after the writer has returned. The join comes before the close and before
    // received_ is read, so the thread is done with both and the bytes need no lock.
    std::vector<uint8_t> finish()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
        return received_;
    }

private:
    void run()
    {
        // The pipe never reports its end, because this descriptor holds it open for writing as
        // well; an empty pipe just makes the read fail. The stop flag is therefore looked at only
        // after a read that brought nothing, so bytes still waiting in the pipe are collected
        // first. The poll limits each wait to 20 ms, so a stop is soon noticed.
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 20);
            uint8_t buf[65536];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0)
                received_.insert(received_.end(), buf, buf + n);
            else if (stop_)
                return;
        }
    }

    int fd_;
    std::atomic<bool> stop_{false};
    std::vector<uint8_t> received_;
    // Must stay the last member: members are initialised in the order of declaration, and run()
    // uses the three above as soon as the thread starts.
    std::thread thread_;
};

// Searching backwards from position 0 can match only at the start of a name, so this selects the
// names beginning with ".korvel-".
std::vector<std::string> temporaries_in(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : TempDir::entries_of(folder))
        if (name.rfind(".korvel-", 0) == 0)
            found.push_back(name);
    return found;
}

// What stands in a file before a writer gets at it. Finding it again afterwards shows that a
// refused write lost nothing.
const std::vector<uint8_t> kOld{'o', 'l', 'd'};

// Each test runs once per writer with a Program of its own. SetUp saves to a plain new file, and
// the tests compare other saves with those bytes; this holds only while a test leaves the state in
// `p` alone between writes.
class EveryWriter : public ::testing::TestWithParam<Writer> {
protected:
    Program p;
    std::string ext = GetParam().extension;
    std::vector<uint8_t> reference;

    void SetUp() override
    {
        const std::string plain = p.dir.file("reference" + ext);
        ASSERT_EQ(write(plain), "");
        reference = file_bytes(plain);
        // An empty reference would make the comparisons meaningless, and the file-size test uses
        // half of its size as the limit.
        ASSERT_FALSE(reference.empty());
    }
    std::string write(const std::string& path) { return GetParam().write(p, path); }
    // What a save over `old` must leave behind: the reference, except for a writer such as the
    // settings, which keeps part of the old text.
    std::vector<uint8_t> written_over(const std::vector<uint8_t>& old)
    {
        return GetParam().over ? GetParam().over(p, old) : reference;
    }
    void expect_refused(const std::string& message, const std::string& path)
    {
        EXPECT_FALSE(message.empty()) << "written";
        EXPECT_NE(message.find(file_name_of(path)), std::string::npos) << message;
    }
};

TEST_P(EveryWriter, WritesNewAndExistingFilesAndLinksAsAPlainFile)
{
    {
        // A new file normally asks for mode 0666; less the bits of 077 that leaves 0600. The block
        // confines the umask to this one case.
        const Umask umask(077);
        const std::string fresh = p.dir.file("new" + ext);
        EXPECT_EQ(write(fresh), "");
        EXPECT_EQ(file_bytes(fresh), reference);
        EXPECT_EQ(mode_of(fresh) & 07777, 0600u) << "umask 077";
    }
    const std::string kept = p.dir.write("kept" + ext, kOld);
    ::chmod(kept.c_str(), 0600);
    EXPECT_EQ(write(kept), "");
    EXPECT_EQ(file_bytes(kept), written_over(kOld));
    EXPECT_EQ(mode_of(kept) & 07777, 0600u) << "the old file's mode";

    fs::create_directory(p.dir.file("real"));
    const std::string real = p.dir.write("real/target" + ext, kOld);
    const std::string link = p.dir.file("link" + ext);
    // The link's target is relative, so it counts from the folder of the link. A writer that
    // resolved it from the working directory would miss the file.
    fs::create_symlink("real/target" + ext, link);
    EXPECT_EQ(write(link), "");
    // A rename onto the link's own name would put a regular file in its place and leave the real
    // one with its old content.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(file_bytes(real), written_over(kOld)) << "written through the link";

    // The extension is part of the 250 bytes: ".flac" follows 245 letters. Linux file systems
    // commonly allow 255 bytes, so a temporary named after the target with more than 5 bytes added
    // would not fit.
    const std::string long_name = p.dir.file(std::string(250 - ext.size(), 'n') + ext);
    EXPECT_EQ(write(long_name), "");
    EXPECT_EQ(file_bytes(long_name), reference) << "a 250-byte name";
    // Both folders are searched, because a save through the link could leave its temporary beside
    // the link or beside the file it points to.
    EXPECT_EQ(temporaries_in(p.dir.path()), std::vector<std::string>{});
    EXPECT_EQ(temporaries_in(p.dir.file("real")), std::vector<std::string>{});
}

// The names created in a folder while alive, as inotify reports them.
class CreatedNames {
public:
    explicit CreatedNames(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // IN_MOVED_TO is watched as well, so a file that gets its final name by a rename is
        // reported like one created under it.
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~CreatedNames()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CreatedNames(const CreatedNames&) = delete;
    CreatedNames& operator=(const CreatedNames&) = delete;

    bool watching() const { return fd_ >= 0; }
    // Returns the names reported since the last call and doesn't wait: the descriptor is
    // non-blocking, so a read of the empty queue fails and ends the loop.
    std::vector<std::string> take()
    {
        std::vector<std::string> names;
        // One read can bring several events, which are read in place through a cast pointer, hence
        // the alignment.
        alignas(inotify_event) char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                return names;
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                if (ev->len > 0)
                    names.emplace_back(ev->name);
                // Events vary in length: `len` counts the bytes of the name behind the fixed part,
                // padding included. Stepping by the fixed size alone would land inside a name.
                at += ssize_t(sizeof(inotify_event) + ev->len);
            }
        }
    }

private:
    int fd_;
};

TEST_P(EveryWriter, FollowsNoLinkPlantedWhereItsTemporaryCouldBe)
{
    // Links to a victim under every name a save could be expected to use
    // beside its target.
    const std::vector<uint8_t> secret{'s', 'e', 'c', 'r', 'e', 't'};
    const std::string victim = p.dir.write("victim", secret);
    fs::create_directory(p.dir.file("out"));
    const std::string name = "saved" + ext;
    const std::string pid = std::to_string(::getpid());
    std::vector<std::string> planted;
    // The guesses include this process's id, which a writer running inside the test could put into
    // its temporary's name.
    for (const std::string& guess : {name + ".part" + pid, name + ".part", name + ".tmp", name + "~", name + ".new",
                                     "." + name + ".swp", name + ".tmp" + pid, std::string(".korvel-aaaaaaaa")}) {
        fs::create_symlink(victim, p.dir.file("out/" + guess));
        planted.push_back(guess);
    }
    // Watching starts only after the links are planted, so that they are not reported as names the
    // writer created.
    CreatedNames created(p.dir.file("out"));
    ASSERT_TRUE(created.watching());
    const std::string target = p.dir.file("out/" + name);
    EXPECT_EQ(write(target), "");
    EXPECT_EQ(file_bytes(target), reference);
    EXPECT_EQ(file_bytes(victim), secret) << "a planted link was followed";
    for (const std::string& guess : planted)
        EXPECT_TRUE(fs::is_symlink(p.dir.file("out/" + guess))) << guess;
    // Whatever it created on the way was a temporary of the shared writer,
    // which is created new and never through a link, and is gone.
    for (const std::string& made : created.take()) {
        // The target's own name is expected among the events, whether it was created directly or
        // moved into place.
        if (made == name)
            continue;
        EXPECT_EQ(made.rfind(".korvel-", 0), 0u) << made;
        // 16 characters: the 8 of ".korvel-" and 8 more, the same shape as the planted
        // ".korvel-aaaaaaaa".
        EXPECT_EQ(made.size(), 16u) << made;
        // symlink_status looks at the name itself, so a leftover link would count even if it
        // pointed nowhere.
        EXPECT_FALSE(fs::exists(fs::symlink_status(p.dir.file("out/" + made)))) << made;
    }
}

TEST_P(EveryWriter, NeverReplacesAPipeADeviceOrAFolder)
{
    const std::string fifo = p.dir.file("pipe" + ext);
    ASSERT_TRUE(make_fifo(fifo));
    {
        // The reader has to be there before the write: opening a pipe for writing alone waits for
        // a reader, or fails when asked not to wait.
        PipeReader reader(fifo);
        const std::string message = write(fifo);
        const std::vector<uint8_t> received = reader.finish();
        // Three outcomes are allowed: a stream that differs from the file and is known by its
        // first bytes, the exact bytes of the file, or a refusal that names the pipe.
        if (message.empty() && GetParam().pipe_magic) {
            // The string ends at the first NUL, so a pipe_magic can't contain one.
            const std::string magic = GetParam().pipe_magic;
            EXPECT_EQ(std::string(received.begin(), received.begin() + std::min(received.size(), magic.size())), magic);
            // More than half of the reference must arrive, so a header alone is not enough.
            EXPECT_GT(received.size(), reference.size() / 2);
        } else if (message.empty()) {
            EXPECT_EQ(received, reference);
        } else {
            expect_refused(message, fifo);
        }
    }
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));

    const std::string null = null_device(p.dir.path());
    const std::string message = write(null);
    // Writing to the null device may succeed or be refused. What counts is that the device is
    // still one afterwards.
    if (!message.empty())
        expect_refused(message, null);
    EXPECT_TRUE(S_ISCHR(mode_of(null))) << null;

    const std::string folder = p.dir.file("folder" + ext);
    fs::create_directory(folder);
    // A file inside shows that the folder was neither emptied nor replaced.
    const std::string inside = p.dir.write("folder" + ext + "/inside", kOld);
    expect_refused(write(folder), folder);
    EXPECT_EQ(file_bytes(inside), kOld);
    EXPECT_EQ(temporaries_in(p.dir.path()), std::vector<std::string>{});

    // A disk: refused with the reason, whatever root may do to it, and
    // through a link with the writer's extension as well.
    const BlockDevice disk(p.dir.path());
    // Skipping leaves the test at once, so the part that needs root comes after the checks that
    // don't.
    if (disk.path().empty())
        GTEST_SKIP() << "no block device can be made here (needs root)";
    const std::string link = p.dir.file("disk" + ext);
    ASSERT_EQ(::symlink(disk.path().c_str(), link.c_str()), 0);
    // The same disk under two names: the refusal must name the one that was passed in, so for the
    // link its own file name and not the disk's.
    for (const std::string& target : {disk.path(), link}) {
        const std::string refused = write(target);
        expect_refused(refused, target);
        EXPECT_NE(refused.find("is a block device"), std::string::npos) << refused;
    }
    EXPECT_TRUE(S_ISBLK(mode_of(disk.path())));
    // Only a loop device has disk.img behind it. The image must still be 1 << 20 = 1048576 zero
    // bytes.
    if (disk.loop()) {
        EXPECT_EQ(file_bytes(p.dir.file("disk.img")), std::vector<uint8_t>(1 << 20, 0)) << "the disk is untouched";
    }
    EXPECT_EQ(temporaries_in(p.dir.path()), std::vector<std::string>{});
}

TEST_P(EveryWriter, RefusesWhereItCannotWriteAndLosesNothing)
{
    const std::string kept = p.dir.write("kept" + ext, kOld);
    {
        // With half the reference's size allowed, the write fails after it has begun, when a
        // writer that had opened the old file for overwriting would already have destroyed it. The
        // block ends the limit before the checks.
        const FileSizeLimit limit(reference.size() / 2);
        expect_refused(write(kept), kept);
    }
    EXPECT_EQ(file_bytes(kept), kOld) << "the file-size limit";
    EXPECT_EQ(temporaries_in(p.dir.path()), std::vector<std::string>{});

    const std::string read_only = p.dir.file("read-only");
    // Root writes in any folder whatever its mode: a read-only mount holds it.
    std::optional<SmallFileSystem> read_only_mount;
    if (::geteuid() == 0) {
        read_only_mount.emplace(read_only, 64 * 1024, true);
    } else {
        fs::create_directory(read_only);
        ::chmod(read_only.c_str(), 0555);
    }
    // An ordinary user has no mount here and relies on the folder's mode, so the check runs. For
    // root it runs only if the mount worked, since otherwise the write would succeed.
    if (!read_only_mount || read_only_mount->mounted()) {
        expect_refused(write(read_only + "/new" + ext), read_only + "/new" + ext);
        // Empty also means that no temporary was left behind.
        EXPECT_TRUE(fs::is_empty(read_only));
    }
    ::chmod(read_only.c_str(), 0755);

    const SmallFileSystem full(p.dir.file("full"), 64 * 1024, false);
    if (!full.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string on_full = full.folder() + "/kept" + ext;
    // The old file is written before the file system is filled, as there would be no room for it
    // later. It is the same file as on_full, reached through the temporary folder.
    p.dir.write("full/kept" + ext, kOld);
    full.fill();
    expect_refused(write(on_full), on_full);
    EXPECT_EQ(file_bytes(on_full), kOld) << "a full file system";
    // The full file system's own folder is searched, as that is where a temporary beside the
    // target would be.
    EXPECT_EQ(temporaries_in(full.folder()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, EveryWriter, ::testing::ValuesIn(writers()),
                         [](const ::testing::TestParamInfo<Writer>& param) {
                             // The extension without its dot becomes the test's name, such as
                             // "Sco" for ".Sco". GoogleTest wants these names to be unique and
                             // made of letters, digits or underscores, so a writer added to the
                             // table needs an extension no other one uses.
                             return std::string(param.param.extension + 1);
                         });

}  // namespace
}  // namespace korvel::test
