#pragma once
// MIDI keyboard input for the tracker: the ports of the system's MIDI
// sequencer (ALSA, through RtMidi) and the note messages of the one chosen.
// A machine without a sequencer or without ports has none to offer, with
// the reason; that is never an error.
//
// Threading: the window thread lists, opens and closes; messages arrive on
// the MIDI library's own thread, and `on_message` must hand them on to the
// window thread itself (the tracker window queues them).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel::ui {

class MidiInput {
public:
    using Handler = std::function<void(std::vector<uint8_t> message)>;
    virtual ~MidiInput() = default;
    // The input ports by name; empty with `reason` set when there are none.
    virtual std::vector<std::string> ports(std::string& reason) = 0;
    // Listens to the port of that name; false (with `error`) when it cannot.
    virtual bool open(const std::string& port, Handler on_message, std::string& error) = 0;
    virtual void close() = 0;
    virtual std::string open_port() const = 0;
};

// The system's MIDI sequencer.
std::unique_ptr<MidiInput> make_system_midi_input();

// A note message: note on (velocity above 0) or off, its channel ignored.
struct MidiNote {
    bool on = false;
    int note = 0;
};
// Reads a note message; nothing for any other message.
bool read_midi_note(const std::vector<uint8_t>& message, MidiNote& out);

}  // namespace korvel::ui
