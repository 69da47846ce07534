// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI keyboard input: a fake source's notes, sent from a thread of its own
// as the MIDI library does, are entered at the cursor and sound exactly as
// the piano keys do; the port is remembered; without ports the menu says why.
#include "tests/windows/tracker_fixture.h"

#include <QAction>
#include <QMenu>
#include <array>
#include <thread>

#include "tracker/window/midi_input.h"

namespace korvel::test {
namespace {

class FakeMidi : public MidiInput {
public:
    std::vector<std::string> names{"Fake Keys:Fake Keys MIDI 1 20:0"};
    Handler handler;
    std::string opened;

    std::vector<std::string> ports(std::string& reason) override
    {
        if (names.empty()) reason = "no MIDI device is connected";
        return names;
    }
    bool open(const std::string& port, Handler on_message, std::string&) override
    {
        handler = std::move(on_message);
        opened = port;
        return true;
    }
    void close() override { opened.clear(); }
    std::string open_port() const override { return opened; }

    // As the library does: from its own thread.
    void send(std::vector<uint8_t> message)
    {
        std::thread([this, message] { handler(message); }).join();
        QCoreApplication::processEvents();
    }
};

using TrackerMidi = TrackerWindowTest;

TEST_F(TrackerMidi, NotesFromAKeyboardAreEnteredAndSound)
{
    open_tracker();
    auto fake = std::make_unique<FakeMidi>();
    FakeMidi& midi = *fake;
    tracker_window->set_midi_input(std::move(fake));
    tracker_window->fill_midi_menu();
    const QList<QAction*> items = tracker_window->midi_menu()->actions();
    ASSERT_EQ(items.size(), 2);
    items[1]->trigger();
    EXPECT_EQ(midi.opened, midi.names[0]);
    EXPECT_EQ(engine->settings_copy().midi_input, midi.names[0]) << "remembered in the settings";

    // Score edit off: the note only sounds, C-3 on channel A, until released.
    const auto period_a = [&] {
        std::lock_guard lock(engine->mutex);
        return engine->chip.state.registers[0] | (engine->chip.state.registers[1] & 0x0F) << 8;
    };
    const auto envelope_a = [&] {
        std::lock_guard lock(engine->mutex);
        return engine->tracker.channel_runtime[0].env_state;
    };
    midi.send({0x90, 60, 100});
    const auto sounding = [&] { return envelope_a() == EnvelopePhase::Attack || envelope_a() == EnvelopePhase::Decay; };
    EXPECT_TRUE(run_until([&] { return period_a() == 480 && sounding(); }));
    EXPECT_EQ(cell(0, 0).note, 0);
    midi.send({0x80, 60, 0});
    EXPECT_TRUE(run_until([&] { return !sounding(); })) << "released";

    // Score edit on: entered at the cursor, which moves on at the release;
    // a note on with velocity 0 is a release too.
    type(keys::Backspace);
    midi.send({0x91, 64, 90});
    EXPECT_EQ(cell(0, 0).note, 41);   // E-3
    EXPECT_EQ(cell(0, 0).instrument, 1);
    EXPECT_EQ(state().cursor_line, 0);
    midi.send({0x91, 64, 0});
    EXPECT_EQ(state().cursor_line, 1);
    midi.send({0x90, 72, 90});
    midi.send({0x80, 72, 0});
    EXPECT_EQ(cell(1, 0).note, 49);
    EXPECT_EQ(tracker_window->action(QStringLiteral("Undo1"))->text().toStdString(), "Undo Note");
    shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(1, 0).note, 0);
    // Other messages and notes out of range change nothing.
    midi.send({0xB0, 7, 100});
    midi.send({0x90, 10, 100});
    EXPECT_EQ(state().cursor_line, 1);
    EXPECT_EQ(cell(1, 0).note, 0);
}

// A chord takes the channels from the cursor's on, on one line, each note
// sounding on its own channel; the cursor moves on once, when the last note
// is let go, and one undo takes the whole chord back.
TEST_F(TrackerMidi, AChordFillsTheChannelsFromTheCursorsOn)
{
    open_tracker();
    auto fake = std::make_unique<FakeMidi>();
    FakeMidi& midi = *fake;
    tracker_window->set_midi_input(std::move(fake));
    tracker_window->choose_midi_port(midi.names[0]);
    type(keys::Backspace);   // score edit on
    const auto periods = [&] {
        std::lock_guard lock(engine->mutex);
        const uint8_t* r = engine->chip.state.registers;
        return std::array<int, 3>{r[0] | (r[1] & 0x0F) << 8, r[2] | (r[3] & 0x0F) << 8, r[4] | (r[5] & 0x0F) << 8};
    };
    const auto notes = [&](int line) {
        return std::array<int, 3>{cell(line, 0).note, cell(line, 1).note, cell(line, 2).note};
    };

    // C, E and G held: C-3, E-3 and G-3 on A, B and C of line 0, all three
    // sounding; a fourth note has no voice left and is not entered.
    midi.send({0x90, 60, 100});
    midi.send({0x90, 64, 100});
    midi.send({0x90, 67, 100});
    midi.send({0x90, 71, 100});
    EXPECT_EQ(notes(0), (std::array<int, 3>{37, 41, 44}));
    EXPECT_EQ(notes(1), (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(run_until([&] { return periods() == std::array<int, 3>{480, 384, 320}; }));
    midi.send({0x80, 71, 0});
    midi.send({0x80, 64, 0});
    midi.send({0x80, 60, 0});
    EXPECT_EQ(state().cursor_line, 0) << "the chord is still held";
    midi.send({0x90, 67, 0});
    EXPECT_EQ(state().cursor_line, 1) << "one step for the chord";

    // From channel C the chord goes on with channel A.
    edit([](Tracker& t, Chip&) { tracker::set_cursor_column(t.state, 26); });
    midi.send({0x90, 62, 100});
    midi.send({0x90, 65, 100});
    midi.send({0x80, 62, 0});
    midi.send({0x80, 65, 0});
    EXPECT_EQ(notes(1), (std::array<int, 3>{42, 0, 39}));
    EXPECT_EQ(state().cursor_line, 2);

    EXPECT_EQ(tracker_window->action(QStringLiteral("Undo1"))->text().toStdString(), "Undo Chord");
    shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notes(1), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(notes(0), (std::array<int, 3>{37, 41, 44}));
    shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notes(0), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(TrackerMidi, WithoutPortsTheMenuSaysWhy)
{
    open_tracker();
    auto fake = std::make_unique<FakeMidi>();
    fake->names.clear();
    tracker_window->set_midi_input(std::move(fake));
    tracker_window->fill_midi_menu();
    const QList<QAction*> items = tracker_window->midi_menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->isChecked());   // None
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_EQ(items[1]->text().toStdString(), "No MIDI input: no MIDI device is connected");
}

}  // namespace
}  // namespace korvel::test
